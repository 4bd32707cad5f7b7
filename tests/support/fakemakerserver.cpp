// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakemakerserver.h"

#include <httplib.h>

#include <chrono>
#include <mutex>

namespace tessaly::test {

namespace {

// A held answer is let go after this long even when nobody releases it, so a forgotten hold cannot
// keep a test alive.
constexpr std::chrono::seconds kLongestHold{20};

} // namespace

// Shared state for the request handler and the test-facing setters; the handler and every setter
// and getter below touch it only while holding StateMutex().
struct FakeMakerServer::Impl {
    explicit Impl(FakeMakerServer& owner)
        : owner(owner) {}
    void Record(const httplib::Request& request);
    void ServeSymbolDatabase(httplib::Response& response);
    void ServeUpdates(std::unique_lock<std::mutex>& lock, httplib::Response& response);

    FakeMakerServer& owner;
    std::string symbolDatabase;
    int symbolDatabaseStatus = 200;
    std::string updateAnswer;
    // How many upcoming update requests are still to be held; only positive values hold anything,
    // so zero or a negative count answers at once.
    int holdCount = 0;
    // Raised by each ReleaseHeldAnswers() so a waiting handler can tell that a release came after
    // it started waiting.
    int releaseGeneration = 0;
    // Counts held requests once they are answered, whether a release freed them or kLongestHold
    // ran out, since the result of WaitUntil is not checked.
    int answeredHeld = 0;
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

// The caller's lock is passed through to WaitUntil together with the predicate, so the wait
// happens on the same mutex that guards this state.
void FakeMakerServer::Impl::ServeUpdates(std::unique_lock<std::mutex>& lock, httplib::Response& response) {
    if (holdCount > 0) {
        --holdCount;
        // The generation is taken when the wait begins. With a hold count of 2, two requests both
        // see generation 0, and one release that raises it to 1 frees both.
        const int generation = releaseGeneration;
        owner.WaitUntil(lock, kLongestHold, [&] { return releaseGeneration != generation; });
        ++answeredHeld;
    }
    response.set_content(updateAnswer, "text/plain");
}

FakeMakerServer::FakeMakerServer()
    : impl_(std::make_unique<Impl>(*this)) {
    // Each GET is recorded before routing, 404s included. Routing uses request.path, so a query
    // string after "updates.asp" still reaches the update answer.
    Server().Get("/.*", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(StateMutex());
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

void FakeMakerServer::SetSymbolDatabase(std::string body, int status) {
    std::lock_guard lock(StateMutex());
    impl_->symbolDatabase = std::move(body);
    impl_->symbolDatabaseStatus = status;
}

void FakeMakerServer::SetUpdateAnswer(std::string body) {
    std::lock_guard lock(StateMutex());
    impl_->updateAnswer = std::move(body);
}

// Replaces any count still pending rather than adding to it.
void FakeMakerServer::HoldUpdateAnswers(int count) {
    std::lock_guard lock(StateMutex());
    impl_->holdCount = count;
}

// The generation is raised under the lock and the waits are woken only after the lock is dropped.
// This frees only requests that are already waiting; later ones are still held while holdCount
// stays above zero.
void FakeMakerServer::ReleaseHeldAnswers() {
    {
        std::lock_guard lock(StateMutex());
        ++impl_->releaseGeneration;
    }
    WakeWaits();
}

int FakeMakerServer::AnsweredHeldRequests() const {
    std::lock_guard lock(StateMutex());
    return impl_->answeredHeld;
}

std::vector<std::string> FakeMakerServer::Requests() const {
    std::lock_guard lock(StateMutex());
    return impl_->requests;
}

std::vector<std::string> FakeMakerServer::UserAgents() const {
    std::lock_guard lock(StateMutex());
    return impl_->userAgents;
}

// Empty string before any request has arrived.
std::string FakeMakerServer::LastUserAgent() const {
    std::lock_guard lock(StateMutex());
    return impl_->userAgents.empty() ? std::string() : impl_->userAgents.back();
}

// For lines = 2 this gives "[SymbolDatabase]\nLines=2\nEntry 1,SYM1,NYSE\nEntry 2,SYM2,NYSE\n".
std::string SymbolDatabaseText(int lines) {
    std::string text = "[SymbolDatabase]\nLines=" + std::to_string(lines) + "\n";
    for (int i = 1; i <= lines; ++i)
        text += "Entry " + std::to_string(i) + ",SYM" + std::to_string(i) + ",NYSE\n";
    return text;
}

} // namespace tessaly::test
