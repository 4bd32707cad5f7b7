// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curlsession.h"
#include "core/symbols/symboldatabase.h"
#include "core/symbols/symboldatabaseupdate.h"
#include "support/fakemakerserver.h"
#include "support/scriptedhttpserver.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace tessaly;
using tessaly::test::FakeMakerServer;
using tessaly::test::SymbolDatabaseText;
using tessaly::test::TempFolder;

namespace {

// Keeps the last figures reported and cancels when `cancelWhen` says so.
class RecordingProgress final : public Progress {
public:
    // Keeps only the latest pair and counts every call, so a count above one shows the figures
    // moved during the download rather than once at the end.
    void Report(std::int64_t newDone, std::int64_t newTotal) override {
        done = newDone;
        total = newTotal;
        ++reports;
    }
    // With no `cancelWhen` set this is always false; otherwise the function is asked afresh on
    // each poll, so it can count polls or look at outside state.
    bool Cancelled() const override { return cancelWhen && cancelWhen(); }

    std::function<bool()> cancelWhen;
    std::int64_t done = 0;
    std::int64_t total = 0;
    int reports = 0;
};

// Counts '\n' characters only, so a last line without a trailing newline is not counted; "a\nb"
// gives 1.
int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Every test starts from this one-line stored copy, so `Stored() == kOldCopy` shows an update that
// failed or was cancelled left the file as it was.
constexpr std::string_view kOldCopy = "[Old]\nLines=1\nkept line\n";

class SymbolDatabaseUpdateTest : public ::testing::Test {
protected:
    // The fake server must be running before `BaseUrl()` is read, and the endpoints point the
    // update at it; a failed start aborts the test through ASSERT.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        endpoints.makerHost = server.BaseUrl();
        folder.Write("SymbolDatabase.dta", kOldCopy);
    }

    // Runs the update and keeps what it told in `told`.
    SymbolDatabaseUpdateResult Run() {
        // The message is kept in `told` so tests can check it after the result is compared.
        const SymbolDatabaseUpdate update =
            UpdateSymbolDatabase(transport, endpoints, folder.Path(), progress);
        told = update.message;
        return update.result;
    }
    std::string Stored() const { return folder.Read("SymbolDatabase.dta"); }

    FakeMakerServer server;
    // The body cap is `kMaxSymbolDatabaseBytes`; the last test shows that a body above the cap
    // makes `OpenUrl` throw.
    CurlTransport transport{CurlLimits{std::chrono::milliseconds(2000), std::chrono::seconds(5),
                                       std::chrono::milliseconds(0), kMaxSymbolDatabaseBytes}};
    Endpoints endpoints;
    TempFolder folder;
    RecordingProgress progress;
    std::string told;
};

} // namespace

class SymbolDatabaseCopyTest : public SymbolDatabaseUpdateTest, public testing::WithParamInterface<int> {};

// The progress is the bytes received against the length the server announced and reaches its end
// with the whole text.
TEST_P(SymbolDatabaseCopyTest, CopiesEveryLineAndShowsTheBytesAgainstTheAnnouncedLength) {
    const int lines = GetParam();
    const std::string text = SymbolDatabaseText(lines);
    server.SetSymbolDatabase(text);
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Updated);
    EXPECT_EQ(Stored(), text);
    // The generated text has two more newline-ended lines than its count, so 0 gives 2 and 120
    // gives 122.
    EXPECT_EQ(LineCount(Stored()), lines + 2);
    // The total is the length the server announced, which is the full body size here.
    EXPECT_EQ(progress.total, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(progress.done, progress.total);
    // An update that stores the text reports an empty message.
    EXPECT_EQ(told, "");
    EXPECT_EQ(server.Requests().back(), "/forum/symboldatabase.txt");
    // The update reaches the server through a session whose user agent is "MySession".
    EXPECT_EQ(server.LastUserAgent(), "MySession");
}

// Names the two instances "0Lines" and "120Lines".
INSTANTIATE_TEST_SUITE_P(Counts, SymbolDatabaseCopyTest, testing::Values(0, 120),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Lines";
                         });

TEST_F(SymbolDatabaseUpdateTest, TextWithoutCountIsCopiedWhole) {
    // The text mixes "\n" and "\r\n" and has no final newline; the stored copy ends each line with
    // "\n", yet progress counts the raw bytes, "\r" included.
    const std::string text = "first\nno count here\na\nb\r\nc";
    server.SetSymbolDatabase(text);
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Updated);
    EXPECT_EQ(Stored(), "first\nno count here\na\nb\nc\n");
    EXPECT_EQ(progress.total, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(progress.done, progress.total);
}

TEST_F(SymbolDatabaseUpdateTest, CancelKeepsThePreviousCopy) {
    server.SetSymbolDatabase(SymbolDatabaseText(120));
    // The update looks at the cancel after every line, and while the request waits.
    progress.cancelWhen = [looks = 0]() mutable { return ++looks > 10; };
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Cancelled);
    EXPECT_EQ(Stored(), kOldCopy);
    EXPECT_EQ(told, "Update is cancelled");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// The server takes the request and never answers: Cancel ends the wait at once, says so without an
// error and keeps the previous copy.
TEST_F(SymbolDatabaseUpdateTest, CancelEndsTheWaitForASilentServer) {
    test::ScriptedHttpServer silent;
    ASSERT_TRUE(silent.Start());
    silent.SetReply("/forum/symboldatabase.txt",
                    {.delivery = test::ScriptedHttpServer::Reply::Delivery::Silent});
    endpoints.makerHost = silent.BaseUrl();
    // Cancels as soon as the server has logged the request, so the cancel happens while the update
    // waits for an answer that never comes.
    progress.cancelWhen = [&silent] { return !silent.Requests().empty(); };
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Cancelled);
    EXPECT_EQ(Stored(), kOldCopy);
    EXPECT_EQ(told, "Update is cancelled");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A slow server's text is taken line by line as it trickles in and stored whole at the end.
TEST_F(SymbolDatabaseUpdateTest, ADrippingAnswerIsStoredWholeOnceItHasArrived) {
    test::ScriptedHttpServer slow;
    ASSERT_TRUE(slow.Start());
    slow.SetReply("/forum/symboldatabase.txt", {.body = SymbolDatabaseText(6),
                                                .delivery = test::ScriptedHttpServer::Reply::Delivery::Drip});
    endpoints.makerHost = slow.BaseUrl();
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Updated);
    EXPECT_EQ(Stored(), SymbolDatabaseText(6));
    // The bar moved with the bytes as they came, not once at the end.
    EXPECT_GT(progress.reports, 1);
    EXPECT_EQ(progress.total, static_cast<std::int64_t>(SymbolDatabaseText(6).size()));
    EXPECT_EQ(progress.done, progress.total);
    EXPECT_EQ(told, "");
}

// An answer the update cannot use, and the words the message names it by.
struct FailedAnswer {
    // Used for the instance name and by PrintTo.
    const char* name;
    std::string body;
    // HTTP status the fake server answers with; 200 in the truncated case, so the failure there
    // comes from the line count.
    int status;
    // Only needs to appear somewhere in the message, not equal it.
    std::string words;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const FailedAnswer& c, std::ostream* out) {
    *out << c.name;
}

class SymbolDatabaseUpdateFailureTest : public SymbolDatabaseUpdateTest,
                                        public testing::WithParamInterface<FailedAnswer> {};

TEST_P(SymbolDatabaseUpdateFailureTest, KeepsThePreviousCopyAndSaysWhy) {
    server.SetSymbolDatabase(GetParam().body, GetParam().status);
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Failed);
    EXPECT_EQ(Stored(), kOldCopy);
    EXPECT_NE(told.find(GetParam().words), std::string::npos) << told;
    // A failed update does not create the per-user list copy either.
    EXPECT_FALSE(std::filesystem::exists(folder / "SymbolDatabaseEx2.dta"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SymbolDatabaseUpdateFailureTest,
    testing::Values(FailedAnswer{"FewerLinesThanTheCount",
                                 SymbolDatabaseText(120).substr(0, SymbolDatabaseText(40).size()), 200,
                                 "incomplete (40 of 120 lines)"},
                    FailedAnswer{"AnErrorPage", "<html>gone</html>\n", 404, "HTTP status 404"},
                    FailedAnswer{"AServerError", SymbolDatabaseText(3), 500, "HTTP status 500"}),
    [](const testing::TestParamInfo<FailedAnswer>& info) { return std::string(info.param.name); });

TEST_F(SymbolDatabaseUpdateTest, UnreachableOrMissingServerLeavesTheFileUntouched) {
    // The address is read before Stop, so the first run targets a port where nothing listens any
    // more.
    const std::string address = server.BaseUrl();
    server.Stop();
    std::vector<std::string> shown;
    // Two failing hosts in turn: the stopped server's address, then an empty host.
    for (const std::string& host : {address, std::string()}) {
        SCOPED_TRACE(host);
        endpoints.makerHost = host;
        EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Failed);
        EXPECT_EQ(Stored(), kOldCopy);
        EXPECT_FALSE(told.empty());
        // The message stays within 255 characters in both cases.
        EXPECT_LE(told.size(), 255u);
        shown.push_back(told);
    }
    // An unreachable server is not reported with the wording for a missing server.
    EXPECT_EQ(shown[0].find("No update server"), std::string::npos);
    EXPECT_EQ(shown[1], MissingMakerHostText(endpoints));
    // Neither run received any bytes.
    EXPECT_EQ(progress.done, 0);
}

TEST_F(SymbolDatabaseUpdateTest, ListLayoutBecomesThePerUserListCopy) {
    // A text in the "[Directory]" layout goes to SymbolDatabaseEx2.dta and not to
    // SymbolDatabase.dta.
    const std::string lists = "[Directory]\nLines=3\nMarketsNumber=1\nMarket1=NYSE\nSectorsNumber=0\n";
    server.SetSymbolDatabase(lists);
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Updated);
    EXPECT_EQ(folder.Read("SymbolDatabaseEx2.dta"), lists);
    // The second path does not exist, so the database comes from the freshly written copy; its
    // first group lists the one market.
    const SymbolDatabase database = SymbolDatabase::LoadFirstUsable(
        {folder / "SymbolDatabaseEx2.dta", folder / "missing" / "SymbolDatabaseEx2.dta"});
    EXPECT_EQ(database.Groups(0), std::vector<std::string>{"NYSE"});

    // A text in another layout replaces only the downloaded copy.
    server.SetSymbolDatabase(SymbolDatabaseText(2));
    EXPECT_EQ(Run(), SymbolDatabaseUpdateResult::Updated);
    // The per-user list copy written by the first update is unchanged.
    EXPECT_EQ(folder.Read("SymbolDatabaseEx2.dta"), lists);
    EXPECT_EQ(Stored(), SymbolDatabaseText(2));
}

TEST(CurlLimitsTest, AnswerBeyondTheBodyLimitIsRefused) {
    FakeMakerServer server;
    ASSERT_TRUE(server.Start());
    // A 5000-byte body without a newline against a 1000-byte cap.
    server.SetSymbolDatabase(std::string(5000, 'x'));
    CurlLimits limits;
    limits.maxBodyBytes = 1000;
    CurlTransport transport(limits);
    auto session = transport.OpenSession("test");
    // BaseUrl is joined directly with "forum/…", so it carries the trailing slash.
    EXPECT_THROW(session->OpenUrl(server.BaseUrl() + "forum/symboldatabase.txt"), HttpError);
    // A cap equal to the body size is accepted: the limit is inclusive.
    limits.maxBodyBytes = 5000;
    CurlTransport enough(limits);
    auto answer = enough.OpenSession("test")->OpenUrl(server.BaseUrl() + "forum/symboldatabase.txt");
    std::string line;
    // Even without a newline, ReadLine hands back the whole 5000 bytes as one line.
    ASSERT_TRUE(answer->ReadLine(line));
    EXPECT_EQ(line.size(), 5000u);
}
