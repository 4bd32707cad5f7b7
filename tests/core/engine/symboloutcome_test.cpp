// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/symboloutcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace tessaly::test {
namespace {

// One row of the table. The name becomes the gtest case name through the lambda at the end of the
// instantiation, so it must be unique and made only of letters, digits or underscores.
struct StatusCase {
    const char* name;
    // Only the fields a case sets matter. The rest keep their defaults, so an Updated outcome with
    // nothing dropped, kept, set aside or found reads plain "updated".
    SymbolOutcome outcome;
    // The expected words, singular or plural by count: "1 bad bar" but "2 bad bars", "1 stored day
    // ... was kept" but "2 ... were kept". Large numbers get thousands separators, as in "5,063
    // records".
    std::string status;
    // The expected report count. An Updated outcome gives its records. NoNewData, Failed,
    // Cancelled and NotReached give 0, even when bars were dropped. InvalidSymbol gives -1, with
    // or without a SymbolFault.
    int count;
};

// Stateless parameterised fixture; every case comes from the instantiation below.
class StatusTextTest : public testing::TestWithParam<StatusCase> {};

// The words the report files and the command line give each outcome, and its report count.
TEST_P(StatusTextTest, GivesTheReportsWords) {
    // StatusText and ReportCount are checked against the same outcome, so each row pins both the
    // words of the report and the count written beside them.
    EXPECT_EQ(StatusText(GetParam().outcome), GetParam().status);
    EXPECT_EQ(ReportCount(GetParam().outcome), GetParam().count);
}

// Builds a SourceError with an empty detail and status 0 unless given. The status shows in the
// text only where a case expects it, as 503 in "server error 503", while 429 gives just "rate
// limited".
SourceError Source(SourceErrorKind kind, std::string detail = {}, int status = 0) {
    return {.kind = kind, .detail = std::move(detail), .status = status};
}

// Bars of the given days of June 2024 dropped for their zero prices.
std::vector<DroppedBar> Dropped(std::initializer_list<int> days) {
    // Each day becomes a DroppedBar with only its date set and the fault PriceNotPositive. The
    // order given is kept, and the status lists the dates in that order.
    std::vector<DroppedBar> dropped;
    for (const int day : days)
        dropped.push_back(
            {Bar{.date = std::chrono::year(2024) / std::chrono::June / day}, BarFault::PriceNotPositive});
    return dropped;
}

// A finding of the check after a run over the given days of June 2024.
NewFinding Found(std::string kind, int first, int last) {
    return {std::move(kind), std::chrono::year(2024) / std::chrono::June / first,
            std::chrono::year(2024) / std::chrono::June / last};
}

// Lists are capped in the status. Seven dropped dates show the first five and then "and 2 more" (7
// − 5). Five findings show three and then "and 2 more findings". The record count appears only
// beside a note on kept days. For a WriteError, ENOSPC and EDQUOT both read "disk full", EACCES
// adds the system's error text after the file name, and errno 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StatusTextTest,
    testing::Values(
        StatusCase{"Updated", {.kind = OutcomeKind::Updated, .records = 12}, "updated", 12},
        StatusCase{"UpdatedWithADroppedBar",
                   {.kind = OutcomeKind::Updated, .records = 1, .dropped = Dropped({27})},
                   "updated (1 bad bar dropped: 2024-06-27)",
                   1},
        StatusCase{"UpdatedKeepingStoredDays",
                   {.kind = OutcomeKind::Updated, .records = 5063, .kept = 2},
                   "updated (5,063 records; 2 stored days the source does not have were kept)",
                   5063},
        StatusCase{"UpdatedWithEveryNote",
                   {.kind = OutcomeKind::Updated,
                    .records = 1,
                    .dropped = Dropped({3, 4, 5, 6, 7, 10, 11}),
                    .kept = 1,
                    .setAside = 1},
                   "updated (1 record; 1 stored day the source does not have was kept; 7 bad bars dropped: "
                   "2024-06-03, 2024-06-04, 2024-06-05, 2024-06-06, 2024-06-07 and 2 more; 1 damaged line "
                   "moved to the health journal)",
                   1},
        StatusCase{"UpdatedLeavingAHole",
                   {.kind = OutcomeKind::Updated, .records = 5, .findings = {Found("hole", 24, 24)}},
                   "updated (hole on 2024-06-24)",
                   5},
        StatusCase{"UpdatedKeepingDaysWithFindings",
                   {.kind = OutcomeKind::Updated,
                    .records = 5,
                    .kept = 2,
                    .findings = {Found("hole", 3, 4), Found("hole", 10, 10), Found("hole", 17, 28),
                                 Found("hole", 20, 20), Found("hole", 21, 24)}},
                   "updated (5 records; 2 stored days the source does not have were kept; hole from "
                   "2024-06-03 to 2024-06-04, hole on 2024-06-10, hole from 2024-06-17 to 2024-06-28 and 2 "
                   "more findings)",
                   5},
        StatusCase{"NoNewDataWhenEveryBarWasDropped",
                   {.kind = OutcomeKind::NoNewData, .dropped = Dropped({26, 27})},
                   "no new data (2 bad bars dropped: 2024-06-26, 2024-06-27)",
                   0},
        StatusCase{"NoNewData", {.kind = OutcomeKind::NoNewData}, "no new data", 0},
        StatusCase{"NotFound", {.kind = OutcomeKind::InvalidSymbol}, "not found", -1},
        StatusCase{"RefusedWithABlank",
                   {.kind = OutcomeKind::InvalidSymbol, .error = SymbolFault::Blank},
                   "not a valid symbol: it holds a blank",
                   -1},
        StatusCase{"NotARegularFile",
                   {.kind = OutcomeKind::Failed, .error = UnusualFile{"Z.csv"}},
                   "Z.csv: not a regular file",
                   0},
        StatusCase{"Cancelled",
                   {.kind = OutcomeKind::Cancelled, .error = Source(SourceErrorKind::Cancelled)},
                   "cancelled",
                   0},
        StatusCase{"NotReached", {.kind = OutcomeKind::NotReached}, "not reached", 0},
        StatusCase{"RateLimited",
                   {.kind = OutcomeKind::Failed, .error = Source(SourceErrorKind::RateLimited, {}, 429)},
                   "rate limited",
                   0},
        StatusCase{"ServerError",
                   {.kind = OutcomeKind::Failed, .error = Source(SourceErrorKind::Transient, {}, 503)},
                   "server error 503",
                   0},
        StatusCase{"Network",
                   {.kind = OutcomeKind::Failed,
                    .error = Source(SourceErrorKind::Network, "connection refused"),
                    .dropped = Dropped({28})},
                   "network: connection refused (1 bad bar dropped: 2024-06-28)",
                   0},
        StatusCase{"DiskFull",
                   {.kind = OutcomeKind::Failed, .error = WriteError{"MSFT.csv", ENOSPC}},
                   "disk full",
                   0},
        StatusCase{"QuotaExceeded",
                   {.kind = OutcomeKind::Failed, .error = WriteError{"MSFT.csv", EDQUOT}},
                   "disk full",
                   0},
        StatusCase{"WriteRefused",
                   {.kind = OutcomeKind::Failed, .error = WriteError{"MSFT.csv", EACCES}},
                   "cannot write MSFT.csv: Permission denied",
                   0},
        StatusCase{"WriteWithoutErrno",
                   {.kind = OutcomeKind::Failed, .error = WriteError{"MSFT.csv", 0}},
                   "cannot write MSFT.csv",
                   0}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
