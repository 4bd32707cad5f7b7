// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sources/quotesource.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

// A bar of the day y-m-d.
inline Bar DayBar(int y, int m, int d, double open, double high, double low, double close,
                  std::int64_t volume, double adjusted) {
    return Bar{std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) /
                   std::chrono::day(static_cast<unsigned>(d)),
               open,
               high,
               low,
               close,
               adjusted,
               volume};
}

// A bar of the day y-m-d whose prices are all `price`.
inline Bar FlatBar(int y, int m, int d, double price, std::int64_t volume = 1) {
    return DayBar(y, m, d, price, price, price, price, volume, price);
}

// A quote source that answers from the bars it is given, in the order given, and can be told to
// fail. It notes every call, so tests see what the engine asked for.
class FakeQuoteSource final : public QuoteSource {
public:
    enum class Request { History, RecentQuote, Pair };
    struct Call {
        Request request = Request::History;
        std::string symbol;
        std::chrono::year_month_day first{};
        std::chrono::year_month_day last{};
        Periodicity periodicity = Periodicity::Daily;
    };

    explicit FakeQuoteSource(std::string name = "chart")
        : name_(std::move(name)) {}

    std::string_view Name() const override { return name_; }

    // The bars of a symbol (a pair for Pair requests) at a periodicity; a symbol without bars is
    // not found.
    void SetHistory(const std::string& symbol, std::vector<Bar> bars,
                    Periodicity periodicity = Periodicity::Daily) {
        histories_[{symbol, periodicity}] = std::move(bars);
    }
    void SetRecentQuote(const std::string& symbol, Bar quote) { quotes_[symbol] = quote; }
    // The error of the next `times` requests of a kind for a symbol (every one when negative).
    void SetError(Request request, const std::string& symbol, SourceError error, int times = -1) {
        errors_[{request, symbol}] = {std::move(error), times};
    }
    void ClearErrors() { errors_.clear(); }
    // Runs before each call is answered, with the call.
    std::function<void(const Call&)> onCall;

    std::vector<Call> calls;
    std::vector<Call> CallsOf(Request request) const {
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.request == request)
                found.push_back(call);
        }
        return found;
    }

    Fetched<std::vector<Bar>> History(std::string_view symbol, std::chrono::year_month_day first,
                                      std::chrono::year_month_day last, Periodicity periodicity) override {
        return Bars({Request::History, std::string(symbol), first, last, periodicity});
    }
    Fetched<std::vector<Bar>> Pair(std::string_view pair, std::chrono::year_month_day first,
                                   std::chrono::year_month_day last, Periodicity periodicity) override {
        return Bars({Request::Pair, std::string(pair), first, last, periodicity});
    }
    Fetched<Bar> RecentQuote(std::string_view symbol) override {
        const Call call{Request::RecentQuote, std::string(symbol), {}, {}, Periodicity::Daily};
        if (auto error = Noted(call))
            return *error;
        const auto quote = quotes_.find(call.symbol);
        if (quote == quotes_.end())
            return NotFound();
        return quote->second;
    }

private:
    static SourceError NotFound() { return SourceError{.kind = SourceErrorKind::NotFound}; }

    std::optional<SourceError> Noted(const Call& call) {
        calls.push_back(call);
        if (onCall)
            onCall(call);
        const auto error = errors_.find({call.request, call.symbol});
        if (error == errors_.end() || error->second.second == 0)
            return std::nullopt;
        if (error->second.second > 0)
            --error->second.second;
        return error->second.first;
    }

    Fetched<std::vector<Bar>> Bars(const Call& call) {
        if (auto error = Noted(call))
            return *error;
        auto history = histories_.find({call.symbol, call.periodicity});
        if (history == histories_.end())
            history = histories_.find({call.symbol, Periodicity::Daily});
        if (history == histories_.end())
            return NotFound();
        std::vector<Bar> bars;
        for (const Bar& bar : history->second) {
            // A bar whose date is no calendar date goes out as it is: it is the engine's to drop.
            if (!bar.date.ok() || (bar.date >= call.first && bar.date <= call.last))
                bars.push_back(bar);
        }
        return bars;
    }

    std::string name_;
    std::map<std::pair<std::string, Periodicity>, std::vector<Bar>> histories_;
    std::map<std::string, Bar> quotes_;
    std::map<std::pair<Request, std::string>, std::pair<SourceError, int>> errors_;
};

} // namespace tessaly::test
