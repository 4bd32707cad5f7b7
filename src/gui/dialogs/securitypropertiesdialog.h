// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/tasks/backgroundtask.h"

#include <QDialog>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

class QLabel;

namespace tessaly {

// The Properties dialog of one security: its symbol, its file's path and size, first and last
// date, periodicity and number of records. The file is read beside the window, so a large file
// never holds it up; its values show once read.
class SecurityPropertiesDialog final : public QDialog {
    Q_OBJECT
public:
    // `fileName` is the real name of the security's file in `folder`; empty when none is selected.
    SecurityPropertiesDialog(QWidget* parent, const std::filesystem::path& folder,
                             const std::string& fileName);

    // The lines as the dialog shows them, a tab between name and value.
    QStringList Lines() const;
    // The file has been read (or found unreadable) and every value is shown.
    bool IsRead() const { return read_; }

private:
    enum Line { Symbol, File, Size, FirstDate, LastDate, PeriodicityLine, Records, Format, LineCount };
    void SetValue(Line line, const QString& value);

    std::vector<QLabel*> names_;
    std::vector<QLabel*> values_;
    bool read_ = false;
    BackgroundTask reading_;
};

} // namespace tessaly
