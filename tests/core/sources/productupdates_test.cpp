// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/productupdates.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>
#include <vector>

namespace tessaly {
namespace {

// One first line of an update answer, with the kind and both version texts ReadUpdateAnswer must
// produce from it.
struct VersionCase {
    const char* answer; // the first line, or nullptr for an answer without lines
    UpdateAnswer::Kind kind;
    // Digits that name the setup, an empty string when the answer carries no update.
    const char* shortVersion;
    // Dotted version shown to the user, empty when there is no update.
    const char* shownVersion;
};

// A nullptr answer is printed as "no line" because building a std::string from a null pointer is
// undefined behaviour.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << (c.answer ? testing::PrintToString(std::string(c.answer)) : std::string("no line"));
}

class UpdateAnswerTest : public testing::TestWithParam<VersionCase> {};

// A nullptr case becomes std::nullopt, which must read as Empty, kept apart from an empty line "",
// which reads as NoUpdates.
TEST_P(UpdateAnswerTest, ReadsKindAndVersions) {
    const VersionCase& c = GetParam();
    const UpdateAnswer answer =
        ReadUpdateAnswer(c.answer ? std::optional<std::string>(c.answer) : std::nullopt);
    EXPECT_EQ(answer.kind, c.kind);
    EXPECT_EQ(answer.version.shortVersion, c.shortVersion);
    EXPECT_EQ(answer.version.shownVersion, c.shownVersion);
}

// A leading "1" marks an update, and the digits after it are the version. Tracing "17": the tail
// "7" is not six digits long, so the setup name takes up to four digits, giving "7", and points go
// after the second and fourth digits, both past the end, giving "7..". "112345" has a five-digit
// tail "12345", so it gives "1234" and "12.34.5". A bare "1" leaves an empty tail, giving "" and
// "..".
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    testing::Values(VersionCase{"0", UpdateAnswer::Kind::NoUpdates, "", ""},
                    VersionCase{"", UpdateAnswer::Kind::NoUpdates, "", ""},
                    VersionCase{nullptr, UpdateAnswer::Kind::Empty, "", ""},
                    // Six digits: three for the setup name, points after the first and third.
                    VersionCase{"1107700", UpdateAnswer::Kind::Update, "107", "1.07.700"},
                    // Any other length: four for the setup name, points after the second and fourth.
                    VersionCase{"11107700", UpdateAnswer::Kind::Update, "1107", "11.07.700"},
                    VersionCase{"1107600", UpdateAnswer::Kind::Update, "107", "1.07.600"},
                    // Points past the end are appended.
                    VersionCase{"1", UpdateAnswer::Kind::Update, "", ".."},
                    VersionCase{"17", UpdateAnswer::Kind::Update, "7", "7.."},
                    VersionCase{"1123", UpdateAnswer::Kind::Update, "123", "12.3."},
                    VersionCase{"112345", UpdateAnswer::Kind::Update, "1234", "12.34.5"},
                    // A line break of either kind and blanks around the line are no part of it.
                    VersionCase{"1107700\r", UpdateAnswer::Kind::Update, "107", "1.07.700"},
                    VersionCase{" 1107700 \r\n", UpdateAnswer::Kind::Update, "107", "1.07.700"},
                    // Anything but digits after the "1" is no version.
                    VersionCase{"1.07.700", UpdateAnswer::Kind::NoUpdates, "", ""},
                    VersionCase{"1107700 beta", UpdateAnswer::Kind::NoUpdates, "", ""},
                    VersionCase{"<html><body>Not found</body></html>", UpdateAnswer::Kind::NoUpdates, "",
                                ""}));

// The request address joins the host with exactly one slash whether or not the host ends in one,
// then adds the running version and productid=2. ReleasePageUrl falls back to the product page
// when the answer names no release page, and ShownVersionOf dots 107600 the same way as a
// six-digit tail.
TEST(ProductUpdateAddresses, AreBuiltOnTheMakerHost) {
    EXPECT_EQ(UpdateRequestUrl("http://example.test/", 107600),
              "http://example.test/updates.asp?version=107600&productid=2");
    EXPECT_EQ(UpdateRequestUrl("http://example.test/tessaly", 107600),
              "http://example.test/tessaly/updates.asp?version=107600&productid=2");
    EXPECT_EQ(ProductPageUrl("http://example.test/"), "http://example.test/tessaly.htm");
    EXPECT_EQ(
        ReleasePageUrl(UpdateAnswer{UpdateAnswer::Kind::Update, {"107", "1.07.700"}}, "http://example.test/"),
        "http://example.test/tessaly.htm");
    EXPECT_EQ(
        ReleasePageUrl(UpdateAnswer{UpdateAnswer::Kind::Update, {"107", "1.07.700"}, "https://x.test/r"},
                       "http://example.test/"),
        "https://x.test/r");
    EXPECT_EQ(ShownVersionOf(107600), "1.07.600");
}

// A line after the version, and the release page it names (empty for none).
struct PageCase {
    const char* line;
    const char* page;
};

// The line is printed quoted, so leading blanks and a trailing \r stay visible in a failure.
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.line));
}

class ReleasePageTest : public testing::TestWithParam<PageCase> {};

TEST_P(ReleasePageTest, OnlyAnHttpsPageIsTaken) {
    EXPECT_EQ(ReadReleasePage(GetParam().line), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReleasePageTest,
    testing::Values(
        PageCase{"https://maker.test/tessaly/1.07.700.html", "https://maker.test/tessaly/1.07.700.html"},
        PageCase{" https://maker.test/releases/1.07.700\r", "https://maker.test/releases/1.07.700"},
        PageCase{"HTTPS://maker.test", "HTTPS://maker.test"},
        PageCase{"https://maker.test/news.asp?id=7#top", "https://maker.test/news.asp?id=7#top"},
        // Programs and packages to download, for this system or another, are no page.
        PageCase{"https://maker.test/tessaly107_setup.exe", ""},
        PageCase{"https://maker.test/Tessaly107_Setup.EXE?from=check", ""},
        PageCase{"https://maker.test/tessaly.msi", ""}, PageCase{"https://maker.test/tessaly.dmg", ""},
        PageCase{"https://maker.test/tessaly_1.07.700_amd64.deb", ""},
        PageCase{"https://maker.test/tessaly.tar.gz", ""},
        // Nor is an address without https, or a line that is no address.
        PageCase{"http://maker.test/tessaly.htm", ""}, PageCase{"https://", ""},
        PageCase{"see https://maker.test/", ""}, PageCase{"0", ""}));

// One scripted step per request: an answer's lines or a failure.
using Step = std::variant<std::vector<std::string>, HttpError>;

// A transport that replays the deque of steps in order, one per opened URL, and records each URL
// and the user agent for the tests to check.
class ScriptedTransport final : public HttpTransport {
public:
    std::deque<Step> steps;
    std::vector<std::string> urls;
    std::string agent;

    // Each session keeps a reference to this transport, so the transport must outlive every
    // session it hands out.
    std::unique_ptr<HttpSession> OpenSession(std::string_view userAgent) override {
        agent = userAgent;
        return std::make_unique<Session>(*this);
    }

private:
    // An answer with status 200 whose lines are handed out one per ReadLine call until the list is
    // used up.
    class Answer final : public HttpAnswer {
    public:
        explicit Answer(std::vector<std::string> lines)
            : lines_(std::move(lines)) {}
        int Status() const override { return 200; }
        bool ReadLine(std::string& line) override {
            // Returning false once the lines run out is how the reader learns that the answer has
            // ended.
            if (next_ >= lines_.size())
                return false;
            line = lines_[next_++];
            return true;
        }

    private:
        std::vector<std::string> lines_;
        std::size_t next_ = 0;
    };

    class Session final : public HttpSession {
    public:
        explicit Session(ScriptedTransport& owner)
            : owner_(owner) {}
        // The URL is recorded before the step is taken, so failed attempts are counted as well;
        // the tests compare the number of URLs with the number of attempts.
        std::unique_ptr<HttpAnswer> OpenUrl(const std::string& url) override {
            owner_.urls.push_back(url);
            // Running out of steps throws instead of answering, so a check that asks one time too
            // many fails visibly.
            if (owner_.steps.empty())
                throw HttpError(HttpErrorKind::Other, "no more answers");
            // The front step is copied before pop_front, which destroys the element in the deque.
            Step step = owner_.steps.front();
            owner_.steps.pop_front();
            // A scripted HttpError is thrown as the request's failure, just as a real session
            // would report it.
            if (auto* error = std::get_if<HttpError>(&step))
                throw *error;
            return std::make_unique<Answer>(std::get<std::vector<std::string>>(step));
        }
        void Close() override {}

    private:
        ScriptedTransport& owner_;
    };
};

// Check passes running version 107600 and a pause callback that records each delay instead of
// sleeping, so retry pauses can be checked without waiting.
class ProductUpdateCheck : public testing::Test {
protected:
    UpdateCheckResult Check(std::string_view host = "http://maker.test/") {
        return CheckForProductUpdates(transport, host, 107600,
                                      [this](std::chrono::milliseconds delay) { waits.push_back(delay); });
    }
    ScriptedTransport transport;
    std::vector<std::chrono::milliseconds> waits;
};

// The second line "0" would read as NoUpdates if it were taken, so the Update result shows that
// only the first line was read as the version.
TEST_F(ProductUpdateCheck, SendsTheRunningVersionAndReadsOnlyTheFirstLine) {
    transport.steps.push_back(std::vector<std::string>{"1107700", "0"});
    const UpdateCheckResult result = Check();
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.answer.kind, UpdateAnswer::Kind::Update);
    EXPECT_EQ(result.answer.version.shownVersion, "1.07.700");
    ASSERT_EQ(transport.urls.size(), 1u);
    EXPECT_EQ(transport.urls[0], "http://maker.test/updates.asp?version=107600&productid=2");
    EXPECT_EQ(transport.agent, "MySession");
}

// The setup .exe line is skipped as no page, the first https page is taken, and the later page is
// ignored.
TEST_F(ProductUpdateCheck, TakesTheFirstReleasePageAfterTheVersion) {
    transport.steps.push_back(std::vector<std::string>{"1107700", "https://maker.test/tessaly107_setup.exe",
                                                       "https://maker.test/releases/1.07.700.html",
                                                       "https://maker.test/other.html"});
    const UpdateCheckResult result = Check();
    EXPECT_EQ(result.answer.kind, UpdateAnswer::Kind::Update);
    EXPECT_EQ(result.answer.releasePage, "https://maker.test/releases/1.07.700.html");
}

// A TimedOut error and an Other error whose text says "timed out" are both retried, each after a
// 200 ms pause; the third attempt answers, so there are three attempts and two waits.
TEST_F(ProductUpdateCheck, RetriesTimeOutsAfterAPause) {
    transport.steps.push_back(HttpError(HttpErrorKind::TimedOut, "The operation timed out"));
    transport.steps.push_back(HttpError(HttpErrorKind::Other, "The request timed out"));
    transport.steps.push_back(std::vector<std::string>{"0"});
    const UpdateCheckResult result = Check();
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.answer.kind, UpdateAnswer::Kind::NoUpdates);
    EXPECT_EQ(result.attempts, 3);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(200)));
}

// The script holds one more timeout than the allowed attempts, so an extra request would take it;
// a URL count equal to kUpdateCheckAttempts shows the check stopped at the limit and reported the
// last error text.
TEST_F(ProductUpdateCheck, ReportsTheTimeOutWhenTheAttemptsAreUsedUp) {
    for (int i = 0; i < kUpdateCheckAttempts + 1; ++i)
        transport.steps.push_back(HttpError(HttpErrorKind::TimedOut, "The operation timed out"));
    const UpdateCheckResult result = Check();
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.error, "The operation timed out");
    EXPECT_EQ(result.attempts, kUpdateCheckAttempts);
    EXPECT_EQ(transport.urls.size(), static_cast<std::size_t>(kUpdateCheckAttempts));
}

// A refused connection is not retried and there is no pause. Its 300-character text is cut to 255,
// and the answer stays Empty.
TEST_F(ProductUpdateCheck, OtherErrorsEndTheCheckAtOnceWithTheirTextCut) {
    transport.steps.push_back(HttpError(HttpErrorKind::ConnectionRefused, std::string(300, 'x')));
    const UpdateCheckResult result = Check();
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.error.size(), 255u);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(result.answer.kind, UpdateAnswer::Kind::Empty);
}

// A request given up because the user cancelled is no failure and is not tried again.
TEST_F(ProductUpdateCheck, ACancelledCheckEndsWithoutAnErrorOrANewAttempt) {
    // The failure is marked Cancelled and the cancel callback returns true. The update answer left
    // in the script must remain unused, which proves that no second attempt was made.
    transport.steps.push_back(
        HttpError(HttpErrorKind::Other, "cancelled", HttpFailure::Cancelled, "cancelled"));
    transport.steps.push_back(std::vector<std::string>{"1107700"});
    const UpdateCheckResult result = CheckForProductUpdates(
        transport, "http://maker.test/", 107600,
        [this](std::chrono::milliseconds delay) { waits.push_back(delay); }, [] { return true; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.answer.kind, UpdateAnswer::Kind::Empty);
    EXPECT_EQ(transport.urls.size(), 1u);
    EXPECT_TRUE(waits.empty());
}

// A host of blanks counts as missing: the error names the MakerHost setting and no URL is opened.
TEST_F(ProductUpdateCheck, SendsNothingWithoutAMakerHost) {
    const UpdateCheckResult result = Check("  ");
    EXPECT_TRUE(result.Failed());
    EXPECT_NE(result.error.find("MakerHost"), std::string::npos);
    EXPECT_TRUE(transport.urls.empty());
}

} // namespace
} // namespace tessaly
