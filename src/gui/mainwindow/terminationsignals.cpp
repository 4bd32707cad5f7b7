// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/terminationsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr std::array<int, 2> kSignals = {SIGTERM, SIGHUP};
// The write end of the pipe of the object installed last; -1 while there is none.
volatile std::sig_atomic_t writeEnd = -1;

// The handler only saves errno, calls write and restores errno. The signal number is narrowed to
// one char, and nothing is written while writeEnd is -1.
extern "C" void OnTerminationSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<char>(number);
    // The result of write is ignored. On the nonblocking socket a full buffer drops the byte, but
    // bytes already waiting still wake the reader.
    if (writeEnd >= 0) [[maybe_unused]]
        const auto written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume elsewhere in the program.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> received, QObject* parent)
    : QObject(parent)
    , received_(std::move(received)) {
    // On failure, notifier_ stays null and no handler is installed, so IsInstalled returns false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_.data()) != 0)
        return;
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
    // The write end is published before the handler is installed, so a signal that arrives at once
    // finds the pipe.
    writeEnd = fds_[0];
    SetHandler(OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    // Defaults are restored only while this object's pipe is still the current one. A later object
    // that has taken over keeps its handler.
    if (writeEnd == fds_[0] && fds_[0] >= 0) {
        SetHandler(SIG_DFL);
        writeEnd = -1;
    }
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

void TerminationSignals::OnReadable() {
    std::array<char, 16> bytes{};
    bool any = false;
    // The loop drains until read fails on the nonblocking socket. Several queued signals lead to a
    // single call.
    while (::read(fds_[1], bytes.data(), bytes.size()) > 0)
        any = true;
    if (any && received_)
        received_();
}

} // namespace tessaly
