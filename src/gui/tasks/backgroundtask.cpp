// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tasks/backgroundtask.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

// The tasks running now; only the window's thread starts and ends them.
std::vector<const BackgroundTask*>& RunningTasks() {
    static std::vector<const BackgroundTask*> tasks;
    return tasks;
}

} // namespace

BackgroundTask::BackgroundTask(QObject* parent)
    : QObject(parent)
    , context_(std::make_shared<TaskContext>(
          *this, [this](std::int64_t done, std::int64_t total) { Q_EMIT Progressed(done, total); })) {}

BackgroundTask::~BackgroundTask() {
    Stop();
}

void BackgroundTask::Stop() {
    if (!thread_.joinable())
        return;
    // Abandon raises the cancel and wakes any question the work waits on in RunOnWindow; without
    // it the join below could wait for an answer that this thread, blocked in join, never gives.
    context_->Abandon();
    thread_.join();
    SetRunning(false);
    // Raising run_ makes OnReturned drop the return this run has already posted, so `done` never
    // runs and the thread is not joined again.
    ++run_;
}

void BackgroundTask::SetRunning(bool running) {
    running_ = running;
    std::vector<const BackgroundTask*>& tasks = RunningTasks();
    // Removing before adding keeps each task in the list at most once, even when SetRunning(true)
    // comes twice.
    tasks.erase(std::remove(tasks.begin(), tasks.end(), this), tasks.end());
    if (running)
        tasks.push_back(this);
}

QString BackgroundTask::RunningWorkName() {
    for (const BackgroundTask* task : RunningTasks())
        if (!task->workName_.isEmpty())
            return task->workName_;
    return {};
}

bool BackgroundTask::Start(Work work, std::function<void()> done) {
    if (running_)
        return false;
    if (thread_.joinable())
        thread_.join();
    context_->Restart();
    SetRunning(true);
    thread_ =
        std::thread([this, run = ++run_, context = context_, work = std::move(work), done = std::move(done)] {
            work(*context);
            context->Post([this, run, done] { OnReturned(run, done); });
        });
    return true;
}

void BackgroundTask::Cancel() {
    if (running_)
        context_->Cancel();
}

void BackgroundTask::OnReturned(unsigned run, const std::function<void()>& done) {
    // A return posted before Stop is stale: Stop raised run_ from 4 to 5, so the 4 it carries is
    // ignored.
    if (run != run_)
        return;
    thread_.join();
    SetRunning(false);
    if (done)
        done();
    Q_EMIT Finished();
}

} // namespace tessaly
