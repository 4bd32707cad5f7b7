// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tasks/taskcontext.h"

namespace tessaly {

TaskContext::TaskContext(QObject& window, std::function<void(std::int64_t, std::int64_t)> showProgress)
    : window_(window)
    , showProgress_(std::move(showProgress)) {}

void TaskContext::Report(std::int64_t done, std::int64_t total) {
    done_ = done;
    total_ = total;
    // exchange returns the old flag, so only the first report since the last ShowProgress posts a
    // call; 50 reports before the window gets to it give one call with the 50th figures.
    if (!progressQueued_.exchange(true))
        Post([this] { ShowProgress(); });
}

void TaskContext::ShowProgress() {
    // The flag clears before the figures are read, so a report arriving meanwhile posts again
    // instead of being lost.
    progressQueued_ = false;
    if (showProgress_)
        showProgress_(done_.load(), total_.load());
}

void TaskContext::Cancel() {
    cancelled_ = true;
}

void TaskContext::Restart() {
    cancelled_ = false;
    const std::lock_guard lock(mutex_);
    abandoned_ = false;
}

void TaskContext::Abandon() {
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    answered_.notify_all();
}

bool TaskContext::RunOnWindow(std::function<void()> question) {
    // The flag is shared because the posted call may run after the wait below has already returned
    // on Abandon.
    auto ran = std::make_shared<bool>(false);
    Post([this, ran, question = std::move(question)] {
        {
            const std::lock_guard lock(mutex_);
            // A question that reaches the window after Abandon is skipped; its caller has already
            // returned false.
            if (abandoned_)
                return;
        }
        question();
        const std::lock_guard lock(mutex_);
        *ran = true;
        answered_.notify_all();
    });
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this, &ran] { return *ran || abandoned_; });
    return *ran;
}

} // namespace tessaly
