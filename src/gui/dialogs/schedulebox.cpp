// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/schedulebox.h"

#include "gui/dialogs/folderlistedit.h"
#include "gui/dialogs/timefield.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The time a schedule not yet set starts from: after the markets' close.
constexpr int kDefaultHour = 22;
// A schedule that is not on starts from 22:30.
constexpr int kDefaultMinute = 30;

// path::string() gives the path in the native narrow encoding.
QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Runs a step that waits for systemctl, which a reload of the user manager can keep for a moment.
template <typename Step>
ScheduleOutcome Waiting(Step step) {
    // The wait cursor covers the whole blocking call and is restored once the step returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ScheduleOutcome outcome = step();
    QApplication::restoreOverrideCursor();
    return outcome;
}

} // namespace

// installed_ is read once here; Report reads it again after each change, so later checks compare
// against what is installed now.
ScheduleBox::ScheduleBox(QWidget* parent)
    : QGroupBox(tr("Scheduled update"), parent)
    , installed_(ReadInstalledSchedule(UserUnitFolder())) {
    // Both Off and Foreign show unticked, with the default time and an empty folder list.
    const bool on = installed_.state == ScheduleState::On;
    enabled_ = new QCheckBox(tr("Update my library every &weekday at"));
    enabled_->setObjectName(QStringLiteral("ScheduleEnabled"));
    enabled_->setAccessibleName(tr("Update my library every weekday"));
    enabled_->setChecked(on);
    time_ = new TimeField;
    time_->setObjectName(QStringLiteral("ScheduleTime"));
    time_->setAccessibleName(tr("Time of the weekday update"));
    time_->SetTime(on ? installed_.units.schedule.timeOfDay
                      : std::chrono::hours(kDefaultHour) + std::chrono::minutes(kDefaultMinute));
    time_->setEnabled(on);
    // The time field and the folder list are enabled only while the box is ticked.
    connect(enabled_, &QCheckBox::toggled, time_, &QWidget::setEnabled);
    folders_ = new FolderListEdit(tr("Folders of the scheduled update"));
    folders_->setObjectName(QStringLiteral("ScheduleFolders"));
    // The library folders' list above has Alt+A and Alt+M.
    folders_->SetButtonTexts(tr("A&dd..."), tr("Remo&ve"));
    QStringList folders;
    if (on) {
        for (const std::filesystem::path& folder : installed_.units.schedule.folders)
            folders << FromPath(folder);
    }
    folders_->SetFolders(folders);
    folders_->setEnabled(on);
    connect(enabled_, &QCheckBox::toggled, folders_, &QWidget::setEnabled);
    connect(enabled_, &QCheckBox::toggled, this, &ScheduleBox::ShowFolders);
    connect(folders_, &FolderListEdit::Changed, this, &ScheduleBox::ShowFolders);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("ScheduleNote"));
    note_->setAccessibleName(tr("Scheduled update state"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout;
    row->addWidget(enabled_);
    row->addWidget(time_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(folders_);
    layout->addWidget(note_);
    // Called last, so the note reflects the starting state.
    ShowFolders();
}

void ScheduleBox::SetLibraryFolder(const std::filesystem::path& folder) {
    // The window names a folder with a separator at its end; the units name it without.
    const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();
    // Only an empty list of a schedule that is not on is filled, so folders the user added or the
    // installed schedule's folders are never replaced.
    if (installed_.state != ScheduleState::On && folders_->Folders().isEmpty() && !named.empty())
        folders_->SetFolders({FromPath(named)});
    ShowFolders();
}

std::optional<std::chrono::minutes> ScheduleBox::ChosenTime() const {
    return time_->Time();
}

std::vector<std::filesystem::path> ScheduleBox::ChosenFolders() const {
    std::vector<std::filesystem::path> folders;
    for (const QString& folder : folders_->Folders())
        folders.emplace_back(folder.toStdString());
    return folders;
}

void ScheduleBox::ShowFolders() {
    // The note about a foreign timer takes precedence over the hint for an empty folder list.
    if (installed_.state == ScheduleState::Foreign) {
        note_->setText(tr("%1 in %2 was not written by Tessaly; ticking the box replaces it.")
                           .arg(QString::fromLatin1(kScheduleTimerName.data(), kScheduleTimerName.size()),
                                FromPath(UserUnitFolder())));
        return;
    }
    note_->setText(folders_->Folders().isEmpty() ? tr("Add the library folders the update brings up to date.")
                                                 : QString());
}

// The checks run in order: tick, time, no change, folders, folder preparation, then the
// tessaly-cli program. Each failure stops with its reason in the note, and only the last step
// installs.
bool ScheduleBox::Apply() {
    const bool on = installed_.state == ScheduleState::On;
    // When unticked, units are removed only if the schedule is on, so an Off or Foreign state
    // returns true without touching anything.
    if (!enabled_->isChecked())
        return !on ||
               Report(Waiting([] { return UninstallSchedule(UserUnitFolder(), UserManager()); }), false);
    const std::optional<std::chrono::minutes> time = ChosenTime();
    if (!time) {
        ShowProblem(tr("\"%1\" is no time of day: type it as 18:05 or 1805.").arg(time_->text()));
        time_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An older version's service is written anew, so that a failed update shows as failed.
    Schedule schedule{*time, ChosenFolders()};
    // An installed schedule with the current service, the same time and the same folders needs no
    // write.
    if (on && installed_.units.older == OlderService::No && installed_.units.schedule == schedule)
        return true;
    std::string error;
    // An empty list is refused before PrepareScheduleFolders is called.
    if (schedule.folders.empty()) {
        ShowProblem(tr("Add a library folder first: the update brings the folders of the list up to date."));
        return false;
    }
    if (!PrepareScheduleFolders(schedule.folders, error)) {
        ShowProblem(QString::fromStdString(error));
        return false;
    }
    // The search starts from the folder of the running program; the error message also names PATH.
    const auto cli = FindCommandLineProgram(RunningProgram().parent_path());
    if (!cli) {
        ShowProblem(tr("The update runs tessaly-cli, which is neither beside Tessaly nor on PATH."));
        return false;
    }
    // The lambda captures by reference, which holds because Waiting calls it before returning.
    return Report(Waiting([&] { return InstallSchedule(schedule, *cli, UserUnitFolder(), UserManager()); }),
                  true);
}

// A set that no user manager enabled says how to enable it; an off without one needs no word.
bool ScheduleBox::Report(const ScheduleOutcome& outcome, bool set) {
    // A failed outcome leaves installed_ as it was.
    if (!outcome.done) {
        ShowProblem(QString::fromStdString(outcome.message));
        return false;
    }
    // Once this is re-read, a second Apply with the same values stops at the no-change check.
    installed_ = ReadInstalledSchedule(UserUnitFolder());
    // A manager that failed is reported both when setting and when removing; a missing manager is
    // reported only when setting.
    if (outcome.managerFailed || (set && !outcome.managed))
        QMessageBox::information(this, tr("Scheduled update"), QString::fromStdString(outcome.message));
    return true;
}

// Focus goes to the tick box; the time check in Apply moves it on to the time field afterwards.
void ScheduleBox::ShowProblem(const QString& problem) {
    note_->setText(problem);
    enabled_->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaly
