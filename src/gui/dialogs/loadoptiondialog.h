// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"
#include "core/convert/conversionoption.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace tessaly {

// "Preset Conversion Options": the names of the saved presets in alphabetical order, the first one
// selected; OK loads the selected preset.
class LoadOptionDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LoadOptionDialog(const Profile& profile, QWidget* parent = nullptr);

    // Loads the selected preset (nothing when the list is empty) and closes.
    void accept() override;
    // The preset loaded by OK; nullopt when nothing was loaded.
    const std::optional<ConversionOption>& Option() const { return option_; }
    QListWidget& List() { return *list_; }

private:
    const Profile& profile_;
    QListWidget* list_;
    std::optional<ConversionOption> option_;
};

} // namespace tessaly
