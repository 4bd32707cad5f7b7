// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/convert/conversionoption.h"

#include <QGroupBox>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessaly {

// The saved conversion presets of `profile` in alphabetical order, with Load (or a double click),
// Save... (the option the dialog shows, under a name asked for), Rename (the name edited in place)
// and Delete (after asking). Load, Rename and Delete need a preset selected.
class PresetListBox final : public QGroupBox {
    Q_OBJECT
public:
    // `shown` gives the option to save: what the dialog's controls show at that moment.
    PresetListBox(Profile& profile, MessageBoxes& messages, std::function<ConversionOption()> shown,
                  QWidget* parent = nullptr);

    QListWidget& List() { return *list_; }

Q_SIGNALS:
    // A preset was loaded; the dialog shows it.
    void Loaded(const ConversionOption& option);

private:
    // Lists the presets again and selects the one of `number` (or the first).
    void Refresh(int number = 0);
    void Load();
    void Save();
    void Rename();
    void Delete();
    void OnEdited(QListWidgetItem* item);
    void UpdateButtons();
    int CurrentNumber() const;

    Profile& profile_;
    MessageBoxes& messages_;
    std::function<ConversionOption()> shown_;
    QListWidget* list_;
    QPushButton* load_;
    QPushButton* rename_;
    QPushButton* delete_;
};

} // namespace tessaly
