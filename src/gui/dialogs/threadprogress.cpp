// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/threadprogress.h"

#include "gui/dialogs/progresswindow.h"

#include <QEventLoop>
#include <QThread>

#include <utility>

namespace tessaly {

ThreadProgress::ThreadProgress(ProgressWindow& window)
    : window_(window) {
    // The lambda runs on this object's thread, and cancelled_ is atomic so that IsCancelled can
    // read it from the work's thread.
    connect(&window, &ProgressWindow::CancelRequested, this, [this] { cancelled_ = true; });
}

void ThreadProgress::SetRange(int lower, int upper, int step) {
    step_ = step;
    position_ = lower;
    // The window is only touched from this object's thread, so the new range is queued there.
    // step_ and position_ are set first, so StepIt counts from lower at once.
    QMetaObject::invokeMethod(
        this,
        [this, lower, upper, step] {
            window_.SetRange(lower, upper, step);
            window_.SetPos(lower);
        },
        Qt::QueuedConnection);
}

int ThreadProgress::SetStep(int step) {
    return std::exchange(step_, step);
}

void ThreadProgress::StepIt() {
    position_ += step_;
    // One refresh waits at a time; it shows the position reached by the time it runs.
    if (shown_.exchange(false))
        QMetaObject::invokeMethod(this, &ThreadProgress::ShowPosition, Qt::QueuedConnection);
}

void ThreadProgress::ShowPosition() {
    // The gate is reopened before position_ is read. A step made after the read then queues a
    // fresh refresh instead of being lost.
    shown_ = true;
    window_.SetPos(position_.load());
}

void RunBesideTheWindow(const std::function<void()>& work) {
    QEventLoop loop;
    QThread* thread = QThread::create(work);
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // exec keeps the caller's events running until finished quits the loop. wait then makes sure
    // the thread has ended before its object is deleted.
    loop.exec();
    thread->wait();
    delete thread;
}

} // namespace tessaly
