// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/unreachableserver.h"

#include "core/base/symbollist.h"
#include "core/engine/libraryupdate.h"
#include "support/casename.h"
#include "support/enginefakes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

const UnreachableServer kRefused{"127.0.0.1:9", "connection refused"};

SourceError Unreachable(const UnreachableServer& server) {
    return {.kind = SourceErrorKind::Network, .detail = "could not connect", .unreachable = server};
}

// How each symbol of a run fares: "-" fails to reach kRefused, "o" fails to reach another server,
// "h" gets an HTTP error, "f" fails to reach kRefused but the fallback answers, "u" is updated. The
// fallback, given only to a run with an "f", fails every other symbol as the source does.
struct RunCase {
    const char* name;
    const char* fates;
    // The symbols asked for, and the message that ended the run ("" for none).
    std::size_t tried;
    const char* message;
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreachableRunTest : public EngineTest, public ::testing::WithParamInterface<RunCase> {
protected:
    // Symbols S0, S1... each set up by its fate.
    SymbolList Arrange(std::string_view fates) {
        SymbolList symbols;
        for (std::size_t i = 0; i < fates.size(); ++i) {
            const std::string symbol = "S" + std::to_string(i);
            symbols.push_back(symbol);
            source_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5)});
            fallback_.SetHistory(symbol, {FlatBar(2007, 1, 5, 5)});
            if (const auto error = ErrorOf(fates[i])) {
                source_.SetError(Request::History, symbol, *error);
                if (fates[i] != 'f')
                    fallback_.SetError(Request::History, symbol, *error);
            }
        }
        if (fates.find('f') != std::string_view::npos)
            engine_->SetFallback(&fallback_);
        return symbols;
    }

    static std::optional<SourceError> ErrorOf(char fate) {
        switch (fate) {
        case '-':
        case 'f':
            return Unreachable(kRefused);
        case 'o':
            return Unreachable({"10.0.0.1:80", "host not found"});
        case 'h':
            return Error(SourceErrorKind::Network, "access refused (HTTP 403)", 403);
        default:
            return std::nullopt;
        }
    }
};

// Only a run whose first three symbols all fail to reach the one server stops, and then with one
// message; the rows it tried stay in the report and the others are neither asked for nor listed.
TEST_P(UnreachableRunTest, FirstSymbolsAtOneDownServerStopTheRun) {
    const RunCase& c = GetParam();
    const SymbolList symbols = Arrange(c.fates);
    const RunResult result =
        engine_->RunDownload(symbols, Query(2007, 1, 2), Query(2007, 1, 8), Periodicity::Daily);
    EXPECT_EQ(result.symbols.size(), c.tried);
    const std::string report = ReportText();
    EXPECT_EQ(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')), c.tried);
    EXPECT_EQ(DetailsText().find("not reached"), std::string::npos);
    if (*c.message == '\0') {
        EXPECT_EQ(result.end, RunEnd::Finished);
        EXPECT_FALSE(result.unreachable);
        EXPECT_TRUE(dialog_.runErrors.empty());
        return;
    }
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(result.unreachable, kRefused);
    EXPECT_EQ(result.notTried, static_cast<int>(symbols.size() - c.tried));
    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(dialog_.runErrors, (std::vector<std::string>{c.message}));
    EXPECT_TRUE(source_.CallsOf(Request::History).back().symbol == "S2");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UnreachableRunTest,
    ::testing::Values(
        RunCase{"ThreeDownStopTheRest", "------", 3,
                "cannot reach the quote server 127.0.0.1:9: connection refused; 3 symbols not tried"},
        RunCase{"OneLeft", "----", 3,
                "cannot reach the quote server 127.0.0.1:9: connection refused; 1 symbol not tried"},
        RunCase{"NothingLeftToSpare", "---", 3, ""}, RunCase{"AnAnswerBetween", "-u----", 6, ""},
        RunCase{"HttpErrorsAreAnswers", "--h---", 6, ""}, RunCase{"FallbackAnswers", "-f----", 6, ""},
        RunCase{"AnotherServer", "-o----", 6, ""}),
    NameFrom<&RunCase::name>());

// The folders of an update of a file or two each make a streak together; the message counts the
// files of every folder left untried, and the report has no line for them.
TEST(UnreachableUpdateTest, FoldersMakeOneStreak) {
    TempFolder program;
    const std::vector<UpdateBatch> batches{{"/lib/A", "A/", Periodicity::Daily, {"X", "Y"}},
                                           {"/lib/B", "B/", Periodicity::Daily, {"Z"}},
                                           {"/lib/C", "C/", Periodicity::Daily, {"V", "W"}}};
    std::vector<std::string> asked;
    const RunResult result = UpdateLibrary(
        batches,
        [&](const UpdateBatch& batch) {
            RunResult run;
            for (const std::string& symbol : batch.symbols) {
                asked.push_back(batch.place + symbol);
                run.symbols.push_back(
                    {.symbol = symbol, .kind = OutcomeKind::Failed, .error = Unreachable(kRefused)});
            }
            return run;
        },
        program.Path());
    EXPECT_EQ(asked, (std::vector<std::string>{"A/X", "A/Y", "B/Z"}));
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(result.unreachable, kRefused);
    EXPECT_EQ(result.error,
              "cannot reach the quote server 127.0.0.1:9: connection refused; 2 symbols not tried");
    EXPECT_EQ(program.Read("report.txt"), "A/X,0\r\nA/Y,0\r\nB/Z,0\r\n");
}

TEST(UnreachableTextTest, CountsTheSymbolsNotTried) {
    EXPECT_EQ(UnreachableText(kRefused, 0), "cannot reach the quote server 127.0.0.1:9: connection refused");
    EXPECT_EQ(UnreachableText({"q.example.com:443", "host not found"}, 1234),
              "cannot reach the quote server q.example.com:443: host not found; 1,234 symbols not tried");
}

} // namespace
} // namespace tessaly::test
