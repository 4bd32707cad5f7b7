// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/localhttpserver.h"

#include <httplib.h>

namespace tessaly::test {

namespace {

// How long Start waits for the server's loop; the socket is bound before, so early clients wait in
// its backlog meanwhile.
constexpr std::chrono::seconds kLongestStart{2};

} // namespace

LocalHttpServer::LocalHttpServer()
    : server_(std::make_unique<httplib::Server>()) {
    // Answers go out at once: without this, the small last piece of an answer can wait for the
    // client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
}

LocalHttpServer::~LocalHttpServer() {
    Stop();
}

bool LocalHttpServer::Start(int port) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            return false;
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            return false;
        port_ = port;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + kLongestStart;
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LocalHttpServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

std::string LocalHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

bool LocalHttpServer::WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds longest,
                                const std::function<bool()>& done) const {
    changed_.wait_for(lock, longest, [&] { return stopped_ || (done && done()); });
    return stopped_;
}

} // namespace tessaly::test
