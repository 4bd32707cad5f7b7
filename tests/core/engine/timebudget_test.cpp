// SPDX-License-Identifier: GPL-3.0-or-later
// One time budget for all the requests of one security, against a server that trickles its answer.
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "support/casename.h"
#include "support/enginefakes.h"
#include "support/scriptedhttpserver.h"

namespace tessaly::test {
namespace {

using Reply = ScriptedHttpServer::Reply;
using namespace std::chrono_literals;

struct BudgetCase {
    const char* name;
    bool withFallback;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeBudgetTest : public EngineTest, public ::testing::WithParamInterface<BudgetCase> {};

// A server that sends a few bytes every 50 ms never stalls, so only the time limit ends its answer;
// the symbol's budget goes in its first attempt, and no new attempt, pause or fallback follows.
TEST_P(TimeBudgetTest, TricklingServerGetsOneBudgetForAllAttempts) {
    ScriptedHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetReply("/table.csv", Reply{.body = std::string(4000, '1'), .delivery = Reply::Delivery::Drip});
    const std::string base = server.BaseUrl();
    CurlTransport transport;
    const auto trickling =
        MakeQuoteSource(SourceKind::Csv, Endpoints{base, base, base, ""}, SourceSettings{}, transport);
    Downloader engine(*trickling, folders_);
    engine.SetDialog(&dialog_);
    engine.SetRetryPause([this](std::chrono::milliseconds pause) { pauses_.push_back(pause.count()); });
    engine.SetTimeBudget(300ms);
    fallback_.SetHistory("SLOW", {FlatBar(2007, 1, 5, 5)}, Periodicity::Weekly);
    if (GetParam().withFallback)
        engine.SetFallback(&fallback_);
    const RunResult run =
        engine.RunDownload({"SLOW"}, Query(2007, 1, 5), Query(2007, 1, 5), Periodicity::Weekly);
    server.Stop();
    ASSERT_EQ(run.symbols.size(), 1u);
    EXPECT_EQ(run.symbols[0].kind, OutcomeKind::Failed);
    EXPECT_EQ(StatusText(run.symbols[0]), "transient: no complete answer within the time limit of 300 ms");
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(pauses_.empty());
    EXPECT_TRUE(fallback_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(data_ / "SLOW.csv"));
}

INSTANTIATE_TEST_SUITE_P(Sources, TimeBudgetTest,
                         ::testing::Values(BudgetCase{"alone", false}, BudgetCase{"with a fallback", true}),
                         NameFrom<&BudgetCase::name>());

} // namespace
} // namespace tessaly::test
