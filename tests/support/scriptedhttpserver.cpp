// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedhttpserver.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaly::test {

struct ScriptedHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::map<std::string, Reply> replies;
    std::vector<Received> requests;

    void Answer(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            std::lock_guard lock(mutex);
            requests.push_back({request.target, {request.headers.begin(), request.headers.end()}});
            const auto found = replies.find(request.path);
            if (found == replies.end()) {
                response.status = 404;
                response.set_content("no reply for this path", "text/plain");
                return;
            }
            reply = found->second;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        switch (reply.delivery) {
        case Reply::Delivery::Whole:
            response.set_content(reply.body, "text/plain");
            return;
        case Reply::Delivery::Cut:
            response.set_content_provider(reply.body.size(), "text/plain",
                                          [half = reply.body.substr(0, reply.body.size() / 2)](
                                              std::size_t, std::size_t, httplib::DataSink& sink) {
                                              sink.write(half.data(), half.size());
                                              return false;
                                          });
            return;
        case Reply::Delivery::Stall:
            response.set_chunked_content_provider("text/plain",
                                                  [this, half = reply.body.substr(0, reply.body.size() / 2)](
                                                      std::size_t, httplib::DataSink& sink) {
                                                      sink.write(half.data(), half.size());
                                                      std::unique_lock lock(mutex);
                                                      stopping.wait(lock, [this] { return stopped; });
                                                      return false;
                                                  });
            return;
        case Reply::Delivery::Silent:
            WaitUntilStopped(std::chrono::hours(24));
            response.status = 503;
            return;
        case Reply::Delivery::Drip:
            response.set_content_provider(
                reply.body.size(), "text/plain",
                [this, body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t piece = std::min<std::size_t>(kDripBytes, body.size() - offset);
                    return sink.write(body.data() + offset, piece) && !WaitUntilStopped(kDripPause);
                });
            return;
        }
    }

    // Waits for the server to stop or for `pause` to pass; true when the server stops.
    bool WaitUntilStopped(std::chrono::milliseconds pause) {
        std::unique_lock lock(mutex);
        return stopping.wait_for(lock, pause, [this] { return stopped; });
    }

    static constexpr std::size_t kDripBytes = 4;
    static constexpr std::chrono::milliseconds kDripPause{50};
};

ScriptedHttpServer::ScriptedHttpServer()
    : impl_(std::make_unique<Impl>()) {
    impl_->server.set_tcp_nodelay(true);
    impl_->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        impl_->Answer(request, response);
    });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    Stop();
}

bool ScriptedHttpServer::Start() {
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        return false;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ScriptedHttpServer::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

std::string ScriptedHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

void ScriptedHttpServer::SetReply(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[path] = std::move(reply);
}

std::vector<ScriptedHttpServer::Received> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

} // namespace tessaly::test
