// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/symboloutcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace tessaly::test {
namespace {

struct StatusCase {
    const char* name;
    SymbolOutcome outcome;
    std::string status;
    int count;
};

class StatusTextTest : public testing::TestWithParam<StatusCase> {};

// The words the report files and the command line give each outcome, and its report count.
TEST_P(StatusTextTest, GivesTheReportsWords) {
    EXPECT_EQ(StatusText(GetParam().outcome), GetParam().status);
    EXPECT_EQ(ReportCount(GetParam().outcome), GetParam().count);
}

SourceError Source(SourceErrorKind kind, std::string detail = {}, int status = 0) {
    return {.kind = kind, .detail = std::move(detail), .status = status};
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, StatusTextTest,
    testing::Values(
        StatusCase{"Updated", {.kind = OutcomeKind::Updated, .records = 12}, "updated", 12},
        StatusCase{"UpdatedWithDroppedBars",
                   {.kind = OutcomeKind::Updated, .records = 1, .droppedBars = 2},
                   "updated (2 bad bars dropped)",
                   1},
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
                    .droppedBars = 1},
                   "network: connection refused (1 bad bars dropped)",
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
