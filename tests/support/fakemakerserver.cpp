// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakemakerserver.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaly::test {

namespace {

// A held answer is let go after this long even when nobody releases it, so a forgotten hold cannot
// keep a test alive.
constexpr std::chrono::seconds kLongestHold{20};

} // namespace

struct FakeMakerServer::Impl {
    void Record(const httplib::Request& request);
    void ServeSymbolDatabase(httplib::Response& response);
    void ServeUpdates(std::unique_lock<std::mutex>& lock, httplib::Response& response);

    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::string symbolDatabase;
    int symbolDatabaseStatus = 200;
    std::string updateAnswer;
    int holdCount = 0;
    int releaseGeneration = 0;
    int answeredHeld = 0;
    bool stopping = false;
    std::vector<std::string> requests;
    std::vector<std::string> userAgents;
};

void FakeMakerServer::Impl::Record(const httplib::Request& request) {
    requests.push_back(request.target);
    userAgents.push_back(request.get_header_value("User-Agent"));
}

void FakeMakerServer::Impl::ServeSymbolDatabase(httplib::Response& response) {
    response.status = symbolDatabaseStatus;
    response.set_content(symbolDatabase, "text/plain");
}

void FakeMakerServer::Impl::ServeUpdates(std::unique_lock<std::mutex>& lock, httplib::Response& response) {
    if (holdCount > 0) {
        --holdCount;
        const int generation = releaseGeneration;
        released.wait_for(lock, kLongestHold, [&] { return stopping || releaseGeneration != generation; });
        ++answeredHeld;
    }
    response.set_content(updateAnswer, "text/plain");
}

FakeMakerServer::FakeMakerServer()
    : impl_(std::make_unique<Impl>()) {
    // Answers go out at once: without this, the small last piece of an answer can wait for the
    // client's delayed acknowledgement.
    impl_->server.set_tcp_nodelay(true);
    impl_->server.Get("/.*", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(impl_->mutex);
        impl_->Record(request);
        if (request.path == "/forum/symboldatabase.txt") {
            impl_->ServeSymbolDatabase(response);
        } else if (request.path == "/updates.asp") {
            impl_->ServeUpdates(lock, response);
        } else {
            response.status = 404;
            response.set_content("<html><body>Not Found</body></html>", "text/html");
        }
    });
}

FakeMakerServer::~FakeMakerServer() {
    Stop();
}

bool FakeMakerServer::Start() {
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        return false;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void FakeMakerServer::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->released.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

std::string FakeMakerServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

void FakeMakerServer::SetSymbolDatabase(std::string body, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->symbolDatabase = std::move(body);
    impl_->symbolDatabaseStatus = status;
}

void FakeMakerServer::SetUpdateAnswer(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->updateAnswer = std::move(body);
}

void FakeMakerServer::HoldUpdateAnswers(int count) {
    std::lock_guard lock(impl_->mutex);
    impl_->holdCount = count;
}

void FakeMakerServer::ReleaseHeldAnswers() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releaseGeneration;
    }
    impl_->released.notify_all();
}

int FakeMakerServer::AnsweredHeldRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->answeredHeld;
}

std::vector<std::string> FakeMakerServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<std::string> FakeMakerServer::UserAgents() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->userAgents;
}

std::string FakeMakerServer::LastUserAgent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->userAgents.empty() ? std::string() : impl_->userAgents.back();
}

std::string SymbolDatabaseText(int lines) {
    std::string text = "[SymbolDatabase]\nLines=" + std::to_string(lines) + "\n";
    for (int i = 1; i <= lines; ++i)
        text += "Entry " + std::to_string(i) + ",SYM" + std::to_string(i) + ",NYSE\n";
    return text;
}

} // namespace tessaly::test
