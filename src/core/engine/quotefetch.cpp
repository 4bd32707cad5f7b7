// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the quote sources, with new attempts after passing troubles and the fallback source after
// that; and what the engine does when a request or a write fails.
#include "core/datafile/textfile.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace tessaly {

namespace {

// The troubles that may pass when asked again.
bool IsPassing(const SourceError& error) {
    return error.kind == SourceErrorKind::RateLimited || error.kind == SourceErrorKind::Transient;
}

// The troubles a second source may not have: everything but an unknown symbol and a stop.
bool MayFallBack(const SourceError& error) {
    return error.kind != SourceErrorKind::NotFound && error.kind != SourceErrorKind::Cancelled;
}

constexpr std::chrono::milliseconds kStopCheck{100};

// "60 s", or milliseconds for a budget below a second.
std::string LimitText(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

} // namespace

bool Downloader::Stopping() const {
    return abort_ || (stopFlag_ != nullptr && stopFlag_->load());
}

void Downloader::Fatal(const std::string& text) {
    if (dialog_ != nullptr)
        dialog_->RunFailed(text);
    if (fatalError_.empty())
        fatalError_ = text;
}

void Downloader::Pause(std::chrono::milliseconds pause) {
    if (pause_) {
        pause_(pause);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + pause;
    while (!Stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min(kStopCheck, pause));
}

std::chrono::milliseconds Downloader::RetryPause(const SourceError& error, int attempt) {
    if (error.retryAfter)
        return std::min<std::chrono::milliseconds>(*error.retryAfter, kLongestRetryAfter);
    // Twice as long each time, plus up to half of that again so that many clients spread out.
    const std::chrono::milliseconds base = kFirstRetryPause * (1 << (attempt - 1));
    std::uniform_int_distribution<std::int64_t> spread(0, base.count() / 2);
    return base + std::chrono::milliseconds(spread(jitter_));
}

// A remainder of less than a twentieth of the budget is no time for one more attempt: the clocks
// of a transfer that ran into the limit and of its caller differ by that much.
std::chrono::milliseconds Downloader::TimeLeft() const {
    const std::chrono::milliseconds left = timeBudget_ - timeSpent_;
    return left * 20 > timeBudget_ ? left : std::chrono::milliseconds{0};
}

std::optional<SourceError> Downloader::AskWithinBudget(QuoteSource& source, const SourceCall& call) {
    source.SetTimeLeft(TimeLeft());
    const auto started = std::chrono::steady_clock::now();
    std::optional<SourceError> error = call(source);
    timeSpent_ += std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    source.SetTimeLeft(std::chrono::milliseconds{0});
    return error;
}

std::optional<SourceError> Downloader::AskOne(QuoteSource& source, const SourceCall& call) {
    if (TimeLeft().count() <= 0)
        return SourceError{.kind = SourceErrorKind::Transient,
                           .detail = "the symbol's time limit of " + LimitText(timeBudget_) + " is used up"};
    for (int attempt = 1;; ++attempt) {
        if (Stopping())
            return SourceError{.kind = SourceErrorKind::Cancelled};
        std::optional<SourceError> error = AskWithinBudget(source, call);
        if (!error || error->kind == SourceErrorKind::NotFound)
            outcome_.source = source.Name();
        if (!error || !IsPassing(*error) || attempt >= kMaxAttempts || TimeLeft().count() <= 0)
            return error;
        Pause(RetryPause(*error, attempt));
    }
}

std::optional<SourceError> Downloader::Ask(const SourceCall& call) {
    std::optional<SourceError> error = AskOne(source_, call);
    // The fallback gets what the symbol has left of its time, and is not asked without any.
    if (error && fallback_ != nullptr && MayFallBack(*error) && TimeLeft().count() > 0)
        error = AskOne(*fallback_, call);
    if (error && error->kind != SourceErrorKind::NotFound)
        outcome_.error = *error;
    return error;
}

void Downloader::WriteFailed(const TextFile& file) {
    WriteFailed(file.Path(), file.WriteError());
}

void Downloader::WriteFailed(const std::filesystem::path& path, int number) {
    outcome_.error = WriteError{path.filename().string(), number};
    if (number == ENOSPC || number == EDQUOT) {
        diskFull_ = true;
        Fatal("The disk is full: " + path.string() + " was left as it was and the download stopped.");
    }
}

} // namespace tessaly
