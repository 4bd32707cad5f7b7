// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaly {

// What work beside the window sees of the window: where it reports its progress and reads the
// cancel, how it asks the window's thread (a question to the user, say) and waits for the answer,
// and how it hands changes to the window's thread without waiting. Questions and changes run in
// the order they are made.
class TaskContext final : public Progress {
public:
    // `window` is an object of the window's thread that lives at least as long as the work; the
    // progress goes to `showProgress` there.
    TaskContext(QObject& window, std::function<void(std::int64_t, std::int64_t)> showProgress);

    void Report(std::int64_t done, std::int64_t total) override;
    bool Cancelled() const override { return cancelled_.load(); }
    const std::atomic<bool>& CancelFlag() const { return cancelled_; }
    void Cancel();
    // A new run starts: not cancelled, and the window answers again.
    void Restart();
    // No one is left to answer: every question waiting or still to come gets its fallback.
    void Abandon();

    // Runs `question` on the window's thread and returns its answer; `fallback` when the window
    // gave the work up before it was answered.
    template <typename Answer, typename Question>
    Answer Ask(Question question, Answer fallback);
    // Runs `change` on the window's thread and waits until it has run (or the window gave the work
    // up), for work whose next step depends on the window having seen it.
    template <typename Change>
    void Show(Change change) {
        RunOnWindow(std::move(change));
    }
    // Runs `change` on the window's thread soon.
    template <typename Change>
    void Post(Change change) {
        QMetaObject::invokeMethod(&window_, std::move(change), Qt::QueuedConnection);
    }

private:
    // Runs `question` on the window's thread and waits until it has run; false when given up.
    bool RunOnWindow(std::function<void()> question);
    void ShowProgress();

    QObject& window_;
    std::function<void(std::int64_t, std::int64_t)> showProgress_;
    std::atomic<bool> cancelled_{false};
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> total_{0};
    std::atomic<bool> progressQueued_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
    bool abandoned_ = false;
};

template <typename Answer, typename Question>
Answer TaskContext::Ask(Question question, Answer fallback) {
    auto answer = std::make_shared<std::optional<Answer>>();
    if (!RunOnWindow([answer, question = std::move(question)]() mutable { *answer = question(); }))
        return fallback;
    return answer->value_or(std::move(fallback));
}

} // namespace tessaly
