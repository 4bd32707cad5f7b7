// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scriptedhttpserver.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace tessaly::test {

namespace {

// The longest a stalled or silent answer waits for the server to stop.
constexpr std::chrono::minutes kLongestWait{1};
// Drip sends 4 bytes every 50 ms. A 100-byte body goes out in 25 pieces, about 1.25 s.
constexpr std::size_t kDripBytes = 4;
constexpr std::chrono::milliseconds kDripPause{50};

} // namespace

struct ScriptedHttpServer::Impl {
    explicit Impl(ScriptedHttpServer& owner)
        : owner(owner) {}

    // The owner supplies the mutex that guards `replies` and `requests`, and the waits that end on
    // Stop().
    ScriptedHttpServer& owner;
    std::map<std::string, Reply> replies;
    std::vector<Received> requests;

    void Answer(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            std::lock_guard lock(owner.StateMutex());
            // Every request is kept before the lookup, including those answered 404. `target`
            // keeps the query string.
            requests.push_back({request.target, {request.headers.begin(), request.headers.end()}});
            // The lookup uses the path without its query, so "/a?x=1" and "/a?y=2" get the same
            // reply.
            const auto found = replies.find(request.path);
            if (found == replies.end()) {
                response.status = 404;
                response.set_content("no reply for this path", "text/plain");
                return;
            }
            // The reply is copied under the lock and delivered after it is released. A SetReply
            // during a slow answer does not change that answer.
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
            // Content-Length announces the whole body, but the provider writes half and returns
            // false, which ends the response. A 10-byte body sends 5.
            response.set_content_provider(reply.body.size(), "text/plain",
                                          [half = reply.body.substr(0, reply.body.size() / 2)](
                                              std::size_t, std::size_t, httplib::DataSink& sink) {
                                              sink.write(half.data(), half.size());
                                              return false;
                                          });
            return;
        case Reply::Delivery::Stall:
            // The chunked answer announces no length. It writes half, then holds the handler until
            // Stop() or one minute, and returning false ends it.
            response.set_chunked_content_provider("text/plain",
                                                  [this, half = reply.body.substr(0, reply.body.size() / 2)](
                                                      std::size_t, httplib::DataSink& sink) {
                                                      sink.write(half.data(), half.size());
                                                      WaitUntilStopped(kLongestWait);
                                                      return false;
                                                  });
            return;
        case Reply::Delivery::Silent:
            // The handler thread is held without writing anything. The 503 goes out only after
            // Stop() or the minute.
            WaitUntilStopped(kLongestWait);
            response.status = 503;
            return;
        case Reply::Delivery::Drip:
            response.set_content_provider(
                reply.body.size(), "text/plain",
                [this, body = reply.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // `offset` counts the bytes already sent. For a 10-byte body the pieces come
                    // at offsets 0, 4 and 8 with sizes 4, 4 and 2.
                    const std::size_t piece = std::min<std::size_t>(kDripBytes, body.size() - offset);
                    // Once the server stops, the provider returns false and the response ends
                    // instead of dripping on.
                    return sink.write(body.data() + offset, piece) && !WaitUntilStopped(kDripPause);
                });
            return;
        }
    }

    // Waits for the server to stop or for `pause` to pass; true when the server stops.
    bool WaitUntilStopped(std::chrono::milliseconds pause) {
        // WaitUntil needs a unique_lock of StateMutex. The condition variable releases it while
        // waiting, so other handlers and SetReply are not held up.
        std::unique_lock lock(owner.StateMutex());
        return owner.WaitUntil(lock, pause);
    }
};

ScriptedHttpServer::ScriptedHttpServer()
    : impl_(std::make_unique<Impl>(*this)) {
    // The ".*" pattern takes every GET path, so unknown paths also reach Answer and get its 404.
    Server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        impl_->Answer(request, response);
    });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    // Stop() runs here so handler threads that use impl_ end and are joined before impl_ is
    // destroyed. The base destructor would run only after impl_ is gone.
    Stop();
}

void ScriptedHttpServer::SetReply(const std::string& path, Reply reply) {
    std::lock_guard lock(StateMutex());
    impl_->replies[path] = std::move(reply);
}

std::vector<ScriptedHttpServer::Received> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(StateMutex());
    // Returns a copy taken under the lock, so the caller reads it while handlers go on appending.
    return impl_->requests;
}

} // namespace tessaly::test
