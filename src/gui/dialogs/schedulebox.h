// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/schedulefiles.h"
#include "core/schedule/schedulesetup.h"

#include <QGroupBox>

#include <filesystem>
#include <optional>

class QCheckBox;
class QLabel;

namespace tessaly {

class FolderListEdit;
class TimeField;

// The part of the Settings dialog that turns the update that runs on its own every weekday on and
// off, sets its time and names the folders it updates (a list with Add and Remove). It shows what
// the user's systemd units hold when the dialog opens and changes them, through the same core code
// as `tessaly-cli schedule`, only when the user changed the tick, the time or the folders. A new
// schedule starts with the library folder the window shows; one already set shows its own folders
// (the command line can set several), so changing the time drops none of them.
class ScheduleBox final : public QGroupBox {
    Q_OBJECT
public:
    explicit ScheduleBox(QWidget* parent = nullptr);

    // The folder a new schedule starts with.
    void SetLibraryFolder(const std::filesystem::path& folder);
    FolderListEdit* FolderList() const { return folders_; }
    // Writes or removes the units as the user left the box. False, with the reason shown in the box,
    // when that could not be done; a user manager that could not be reached is told in a message box.
    bool Apply();

private:
    // The time typed; nullopt when the field reads as no time.
    std::optional<std::chrono::minutes> ChosenTime() const;
    std::vector<std::filesystem::path> ChosenFolders() const;
    void ShowFolders();
    bool Report(const ScheduleOutcome& outcome, bool set);
    void ShowProblem(const QString& problem);

    InstalledSchedule installed_;
    QCheckBox* enabled_;
    FolderListEdit* folders_;
    TimeField* time_;
    QLabel* note_;
};

} // namespace tessaly
