// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/schedulebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// The time a schedule not yet set starts from: after the markets' close.
constexpr int kDefaultHour = 22;
constexpr int kDefaultMinute = 30;

QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Runs a step that waits for systemctl, which a reload of the user manager can keep for a moment.
template <typename Step>
ScheduleOutcome Waiting(Step step) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ScheduleOutcome outcome = step();
    QApplication::restoreOverrideCursor();
    return outcome;
}

} // namespace

ScheduleBox::ScheduleBox(QWidget* parent)
    : QGroupBox(tr("Scheduled update"), parent)
    , installed_(ReadInstalledSchedule(UserUnitFolder())) {
    const bool on = installed_.state == ScheduleState::On;
    enabled_ = new QCheckBox(tr("Update my library every &weekday at"));
    enabled_->setObjectName(QStringLiteral("ScheduleEnabled"));
    enabled_->setAccessibleName(tr("Update my library every weekday"));
    enabled_->setChecked(on);
    time_ = new QTimeEdit;
    time_->setObjectName(QStringLiteral("ScheduleTime"));
    time_->setAccessibleName(tr("Time of the weekday update"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    const auto minutes = static_cast<int>(installed_.units.schedule.timeOfDay.count());
    time_->setTime(on ? QTime(minutes / 60, minutes % 60) : QTime(kDefaultHour, kDefaultMinute));
    time_->setEnabled(on);
    connect(enabled_, &QCheckBox::toggled, time_, &QWidget::setEnabled);
    connect(enabled_, &QCheckBox::toggled, this, &ScheduleBox::ShowFolders);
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
    layout->addWidget(note_);
    ShowFolders();
}

void ScheduleBox::SetLibraryFolder(const std::filesystem::path& folder) {
    // The window names a folder with a separator at its end; the units name it without.
    libraryFolder_ = folder.has_filename() ? folder : folder.parent_path();
    ShowFolders();
}

std::chrono::minutes ScheduleBox::ChosenTime() const {
    return std::chrono::minutes(time_->time().hour() * 60 + time_->time().minute());
}

void ScheduleBox::ShowFolders() {
    if (installed_.state == ScheduleState::Foreign) {
        note_->setText(tr("%1 in %2 was not written by Tessaly; ticking the box replaces it.")
                           .arg(QString::fromLatin1(kScheduleTimerName.data(), kScheduleTimerName.size()),
                                FromPath(UserUnitFolder())));
        return;
    }
    if (installed_.state == ScheduleState::On) {
        QStringList folders;
        for (const std::filesystem::path& folder : installed_.units.schedule.folders)
            folders << FromPath(folder);
        note_->setText((folders.size() == 1 ? tr("Folder: %1") : tr("Folders: %1"))
                           .arg(folders.join(QStringLiteral(", "))));
        return;
    }
    note_->setText(libraryFolder_.empty() ? tr("Open a library folder to update it on its own.")
                                          : tr("Folder: %1").arg(FromPath(libraryFolder_)));
}

bool ScheduleBox::Apply() {
    const bool on = installed_.state == ScheduleState::On;
    if (!enabled_->isChecked())
        return !on ||
               Report(Waiting([] { return UninstallSchedule(UserUnitFolder(), UserManager()); }), false);
    // An older version's service is written anew, so that a failed update shows as failed.
    if (on && !installed_.units.older && installed_.units.schedule.timeOfDay == ChosenTime())
        return true;
    Schedule schedule{ChosenTime(), on ? installed_.units.schedule.folders
                                       : std::vector<std::filesystem::path>{libraryFolder_}};
    std::string error;
    if (!on && libraryFolder_.empty()) {
        ShowProblem(tr("Open a library folder first: the update runs over the folder the window shows."));
        return false;
    }
    if (!PrepareScheduleFolders(schedule.folders, error)) {
        ShowProblem(QString::fromStdString(error));
        return false;
    }
    const auto cli = FindCommandLineProgram(RunningProgram().parent_path());
    if (!cli) {
        ShowProblem(tr("The update runs tessaly-cli, which is neither beside Tessaly nor on PATH."));
        return false;
    }
    return Report(Waiting([&] { return InstallSchedule(schedule, *cli, UserUnitFolder(), UserManager()); }),
                  true);
}

// A set that no user manager enabled says how to enable it; an off without one needs no word.
bool ScheduleBox::Report(const ScheduleOutcome& outcome, bool set) {
    if (!outcome.done) {
        ShowProblem(QString::fromStdString(outcome.message));
        return false;
    }
    installed_ = ReadInstalledSchedule(UserUnitFolder());
    if (outcome.managerFailed || (set && !outcome.managed))
        QMessageBox::information(this, tr("Scheduled update"), QString::fromStdString(outcome.message));
    return true;
}

void ScheduleBox::ShowProblem(const QString& problem) {
    note_->setText(problem);
    enabled_->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaly
