// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>
#include <functional>

class QSocketNotifier;

namespace tessaly {

// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) turned into a call on the window's
// thread, so the program ends the way a closed window does and keeps its settings. The signal
// handler only writes the signal's number to a pipe the window's event loop watches.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handler for both signals; `received` runs on this object's thread for each one
    // that arrives. One object at a time: a second one takes the signals over from the first.
    explicit TerminationSignals(std::function<void()> received, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handler could not be set up; the signals then end the program at
    // once, as they do by default.
    bool IsInstalled() const { return notifier_ != nullptr; }

private:
    void OnReadable();

    std::function<void()> received_;
    // The pipe: the handler writes to the first end, the event loop reads the second.
    std::array<int, 2> fds_ = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tessaly
