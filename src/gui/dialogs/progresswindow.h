// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"

#include <QPointer>
#include <QWidget>

#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaly {

class BackgroundTask;

// A small window with a progress bar and a Cancel button over the window whose work runs beside it
// (a BackgroundTask): the bar and the percentage in the title ("Updating ... [42%]") follow the
// work's reports, Cancel or Escape asks the work to stop and the button then says "Cancelling…"
// until the work has returned. While it is up the owner window takes no input. Its place on the
// screen is kept in the settings (`Settings`/`X`,`Y`).
class ProgressWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view kSettingsSection = "Settings";
    static constexpr std::string_view kXName = "X";
    static constexpr std::string_view kYName = "Y";

    // Creates and shows the window at once over the window of `parent` (the active window when
    // null). Without a profile the window is centred and its place not saved.
    ProgressWindow(QWidget* parent, const QString& title, Profile* profile = nullptr);
    // Saves the place.
    ~ProgressWindow() override;

    // Shows the progress of `task` and asks it to stop on Cancel.
    void Follow(BackgroundTask& task);
    // `done` of `total` units of the work are done; a total of 0 shows a busy bar.
    void ShowProgress(qint64 done, qint64 total);
    void Cancel();
    bool IsCancelled() const { return cancelled_; }

    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

Q_SIGNALS:
    // Cancel was clicked or Escape typed.
    void CancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RestorePosition();
    void CentreOnOwner();

    QPointer<QWidget> owner_;
    Profile* profile_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    QString title_;
    int percent_ = 0;
    bool cancelled_ = false;
};

} // namespace tessaly
