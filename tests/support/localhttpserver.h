// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tessaly::test {

// What every fake server of the tests shares: an HTTP server on 127.0.0.1 run by a thread of its
// own, started on a free port and stopped again, and the bounded waits with which its handlers
// play a slow or silent server. A subclass adds its routes to Server() in its constructor, guards
// its own state with StateMutex(), and calls Stop() in its destructor, before that state goes.
class LocalHttpServer {
public:
    LocalHttpServer();
    virtual ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Starts listening on 127.0.0.1, on a free port when `port` is 0; a running server is stopped
    // first. Reports success.
    bool Start(int port = 0);
    // Ends every wait of the handlers and stops listening.
    void Stop();
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/".
    std::string BaseUrl() const;

protected:
    httplib::Server& Server() { return *server_; }
    std::mutex& StateMutex() const { return mutex_; }
    // Waits with `lock` (of StateMutex()) held until Stop(), until `done` holds when it is given, or
    // until `longest` has passed; true when the server stops.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds longest,
                   const std::function<bool()>& done = {}) const;
    // Wakes the waits so that they look at `done` again.
    void WakeWaits() { changed_.notify_all(); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopped_ = false;
};

} // namespace tessaly::test
