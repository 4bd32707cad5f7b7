// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"

#include <QObject>

#include <atomic>
#include <functional>

namespace tessaly {

class ProgressWindow;

// The progress of work that runs beside the window on a thread of its own: the steps reach the
// progress window on the window's thread, a few at a time however fast they come, and the window's
// Cancel is read from the work's thread. The window stays answering all the while.
class ThreadProgress final : public QObject, public Progress {
    Q_OBJECT
public:
    explicit ThreadProgress(ProgressWindow& window);

    void SetRange(int lower, int upper, int step) override;
    int SetStep(int step) override;
    void StepIt() override;
    // Nothing to do: the window's thread runs its own events.
    void PumpMessages(bool) override {}
    bool IsCancelled() const override { return cancelled_.load(); }

private:
    void ShowPosition();

    ProgressWindow& window_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> position_{0};
    std::atomic<bool> shown_{true};
    int step_ = 1;
};

// Runs `work` on a thread of its own and lets the window's events run until it has returned.
void RunBesideTheWindow(const std::function<void()>& work);

} // namespace tessaly
