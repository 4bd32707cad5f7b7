// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/tasks/taskcontext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace tessaly {

// Long work of the window, run on a thread of its own while the window answers. The work gets a
// TaskContext to report its progress, see a cancel, ask the window's thread and post changes to it;
// what the window should do with its outcome runs on the window's thread once it has returned.
// Going away cancels the work and waits for it, so nothing of it outlives its owner; the work must
// therefore look at the cancel at least once a second.
class BackgroundTask final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(TaskContext&)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    // Starts `work` and, after it has returned, `done` on the window's thread (unless this task went
    // away first). False while earlier work still runs.
    bool Start(Work work, std::function<void()> done = {});
    // Starts `work` and hands what it returns to `done` on the window's thread.
    template <typename Result>
    bool Start(std::function<Result(TaskContext&)> work, std::function<void(Result)> done);

    // Asks the work to stop; it ends at its next look at the cancel.
    void Cancel();
    // Cancels the work, gives up its questions and waits until it has returned; `done` is not run.
    // For an owner that goes away while the work still runs.
    void Stop();
    bool IsRunning() const { return running_; }
    // Whether the work running, or the last one, was asked to stop.
    bool IsCancelled() const { return context_->Cancelled(); }
    // Names the work for the question asked before the program ends while it runs ("A download");
    // work without a name (reading a folder, playing a sound) ends with the window unasked.
    void SetWorkName(const QString& name) { workName_ = name; }
    // The name of a named work that runs now anywhere in the program; empty when none does.
    static QString RunningWorkName();
    // What the work sees of the window; the same for every run.
    TaskContext& Context() { return *context_; }
    // The flag the work's requests read to give up a transfer under way; the same for every run.
    const std::atomic<bool>& CancelFlag() const { return context_->CancelFlag(); }

Q_SIGNALS:
    // The work has come `done` of `total` units far. One of these waits at a time, with the latest
    // figures when it comes, however often the work reports.
    void Progressed(qint64 done, qint64 total);
    // The work has returned and `done` has run.
    void Finished();

private:
    void OnReturned(unsigned run, const std::function<void()>& done);
    void SetRunning(bool running);

    std::shared_ptr<TaskContext> context_;
    std::thread thread_;
    bool running_ = false;
    QString workName_;
    // Counts the runs, so that the return of a stopped one is known as such.
    unsigned run_ = 0;
};

template <typename Result>
bool BackgroundTask::Start(std::function<Result(TaskContext&)> work, std::function<void(Result)> done) {
    auto result = std::make_shared<Result>();
    return Start([work = std::move(work), result](TaskContext& context) { *result = work(context); },
                 [done = std::move(done), result] {
                     if (done)
                         done(std::move(*result));
                 });
}

} // namespace tessaly
