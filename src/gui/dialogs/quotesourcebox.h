// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcesettings.h"

#include <QGroupBox>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tessaly {

// The part of the Settings dialog that chooses the quote source, the fallback source and the user's
// Tiingo token, which it shows only while "Show" is ticked. Save() writes the Sources section.
class QuoteSourceBox final : public QGroupBox {
    Q_OBJECT
public:
    QuoteSourceBox(const Profile& profile, const Endpoints& endpoints, QWidget* parent = nullptr);

    // Writes what the user chose. A choice the settings did not hold is written only when changed,
    // so that without one the historical host keeps deciding the source.
    void Save(Profile& profile) const;

private:
    QComboBox* AddSourceCombo(const QString& objectName, const QString& accessibleName, bool withNone);
    std::optional<SourceKind> Chosen(const QComboBox* combo) const;

    SourceSettings shown_;
    bool sourceStored_;
    bool fallbackStored_;
    QComboBox* source_;
    QComboBox* fallback_;
    QLineEdit* token_;
    QCheckBox* showToken_;
};

} // namespace tessaly
