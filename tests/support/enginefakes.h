// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/folders.h"
#include "core/base/messageboxes.h"
#include "core/engine/downloader.h"
#include "core/engine/downloadobserver.h"
#include "core/engine/securitieslist.h"
#include "support/fakequotesource.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

inline constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// The date of a request's range.
constexpr std::chrono::year_month_day Query(int year, int month, int day) {
    return std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
           std::chrono::day(static_cast<unsigned>(day));
}

// A data file's content: the header followed by the block of records.
inline std::string File(std::string_view records) {
    return std::string(kHeader) + std::string(records);
}

struct RecordingList final : SecuritiesList {
    std::vector<std::string> calls;
    void RemoveSecurityRows(std::string_view symbol) override {
        calls.push_back("remove " + std::string(symbol));
    }
    void AddSecurityRow(std::string_view fileName, const std::filesystem::path&) override {
        calls.push_back("add " + std::string(fileName));
    }
};

struct FakeDialog final : DownloadObserver {
    bool overwrite = false;
    std::vector<std::string> symbols;
    std::vector<int> positions;
    std::vector<std::string> elapsed;
    std::vector<std::string> remaining;
    int lower = -1;
    int upper = -1;
    int pauses = 0;
    int waitCursors = 0;
    int restores = 0;
    // "3/10 MSFT" for every symbol a run starts on.
    std::vector<std::string> counts;
    // "MSFT: rate limited" for every symbol that failed.
    std::vector<std::string> failures;
    // "MSFT: 2024-06-27: a price zero, negative or missing" for every bar a run dropped.
    std::vector<std::string> noted;
    // The errors that stopped a run or kept it from starting, as the run told them.
    std::vector<std::string> runErrors;
    std::function<void(FakeDialog&)> onSymbol;
    std::function<void(FakeDialog&)> onPause;

    bool OverwriteAllRecords() const override { return overwrite; }
    void SetCurrentSymbol(std::string_view symbol) override {
        symbols.emplace_back(symbol);
        if (onSymbol)
            onSymbol(*this);
    }
    void SetElapsedTime(std::string_view text) override { elapsed.emplace_back(text); }
    void SetRemainingTime(std::string_view text) override { remaining.emplace_back(text); }
    void SetProgressRange(int from, int to) override {
        lower = from;
        upper = to;
    }
    void SetProgressPosition(int position) override { positions.push_back(position); }
    void PauseBetweenSecurities() override {
        ++pauses;
        if (onPause)
            onPause(*this);
    }
    void ShowWaitCursor() override { ++waitCursors; }
    void RestoreCursor() override { ++restores; }
    void StartSymbol(int number, int total, std::string_view symbol) override {
        counts.push_back(std::to_string(number) + "/" + std::to_string(total) + " " + std::string(symbol));
    }
    void SymbolFailed(const SymbolOutcome& outcome) override {
        failures.push_back(outcome.symbol + ": " + StatusText(outcome));
    }
    void SymbolNoted(const SymbolOutcome& outcome) override {
        for (const DroppedBar& dropped : outcome.dropped)
            noted.push_back(outcome.symbol + ": " + DroppedDateText(dropped) + ": " + FaultText(dropped));
    }
    void RunFailed(std::string_view error) override { runErrors.emplace_back(error); }
};

// A source error of a kind, with a detail, a status and a Retry-After in seconds.
inline SourceError Error(SourceErrorKind kind, std::string detail = {}, int status = 0,
                         std::optional<int> retryAfterSeconds = std::nullopt) {
    SourceError error{.kind = kind, .detail = std::move(detail), .status = status};
    if (retryAfterSeconds)
        error.retryAfter = std::chrono::seconds(*retryAfterSeconds);
    return error;
}

// A day's setting: a fake quote source ("chart") and a fake fallback ("tiingo", not used until a
// test hands it to the engine), a data folder and a program folder, a clock at `today`, and an
// engine whose pauses are recorded instead of slept.
class EngineTest : public ::testing::Test {
protected:
    using Request = FakeQuoteSource::Request;

    explicit EngineTest(std::chrono::year_month_day today = std::chrono::year{2007} / 1 / 8)
        : clock_(std::make_shared<test::FixedClock>(today, 1000))
        , scopedClock_(clock_) {}

    void SetUp() override { MakeEngine(); }

    void MakeEngine() {
        engine_ = std::make_unique<Downloader>(source_, folders_);
        engine_->SetSecuritiesList(&list_);
        engine_->SetDialog(&dialog_);
        engine_->SetRetryPause([this](std::chrono::milliseconds pause) { pauses_.push_back(pause.count()); });
    }

    std::string ReadData(std::string_view name) const { return data_.Read(name); }
    void WriteData(std::string_view name, std::string_view records) const {
        data_.Write(name, std::string(kHeader) + std::string(records));
    }
    std::string ReportText() const { return ReadFile(program_ / "report.txt"); }
    std::string DetailsText() const { return ReadFile(program_ / "report-details.tsv"); }

    std::shared_ptr<test::FixedClock> clock_;
    test::ScopedClock scopedClock_;
    FakeQuoteSource source_{"chart"};
    FakeQuoteSource fallback_{"tiingo"};
    TempFolder data_;
    TempFolder program_;
    FixedFolders folders_{data_.Path(), program_.Path()};
    RecordingList list_;
    FakeDialog dialog_;
    std::vector<long long> pauses_;
    std::unique_ptr<Downloader> engine_;
};

} // namespace tessaly::test
