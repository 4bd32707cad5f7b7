// SPDX-License-Identifier: GPL-3.0-or-later
// The progress a run shows in the download dialog: the elapsed and the remaining time.
#include "core/base/clock.h"
#include "core/base/numbers.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"

#include <algorithm>

namespace tessaly {

namespace {

std::string TwoDigits(std::int64_t value) {
    std::string text = FormatInteger(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string Downloader::ElapsedText(std::int64_t elapsedSeconds) {
    const std::int64_t seconds = std::max<std::int64_t>(0, elapsedSeconds);
    return TwoDigits(seconds / 3600 % 24) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
           TwoDigits(seconds % 60);
}

std::string Downloader::RemainingText(std::int64_t elapsedSeconds, std::int64_t position,
                                      std::int64_t total) {
    const std::int64_t elapsed = std::max<std::int64_t>(0, elapsedSeconds);
    // The whole run's estimate in whole seconds: elapsed divided by the part done.
    const std::int64_t estimate = position > 0 ? elapsed * total / position : elapsed;
    const std::int64_t remaining = std::max<std::int64_t>(0, estimate - elapsed);
    return TwoDigits(remaining / 3600) + ":" + TwoDigits(remaining % 3600 / 60) + ":" +
           TwoDigits(remaining % 60);
}

void Downloader::ShowTimes(std::int64_t startSeconds, std::int64_t position, std::int64_t total) {
    const std::int64_t elapsed = Clock::Instance().NowSeconds() - startSeconds;
    dialog_->SetElapsedTime(ElapsedText(elapsed));
    dialog_->SetRemainingTime(RemainingText(elapsed, position, total));
}

} // namespace tessaly
