// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/recordreader.h"
#include "core/health/storedhistory.h"
#include "support/generatedhistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using namespace std::chrono;

// Checks that ParseStoredHistory, the fast reading the health check uses, gives bit-identical bars
// and the same unreadable lines as a slow line-by-line reading built on SplitRecordLine,
// IsReadableRecord, StoredDate and ReadDecimal. The inputs are seeded so that each run sees the
// same texts: randomly damaged generated histories, numbers of every length, and short fields in
// many shapes. A last test checks PeriodicityOfBars against the median gap computed directly. Both
// readings are given kCurrentYear, so they read dates against the same year.
constexpr year kCurrentYear{2026};

// The history of a text read line by line with the general reading alone: each line split at its
// commas, judged as RecordReader judges it, its date and numbers read field by field. The one-pass
// reading of the check must give exactly this.
StoredHistory GeneralReading(std::string_view text) {
    StoredHistory history;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        // A line ends at the first "\r" or "\n". A missing end gives npos, which min() turns into
        // the end of the text.
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        // "\r\n" is taken as one line end, and a lone "\r" or a lone "\n" each as one. A final
        // line end adds no empty line, because the loop stops once `at` reaches the size.
        at = end + (end < text.size() && text[end] == '\r' ? 1 : 0);
        at += at < text.size() && text[at] == '\n' ? 1 : 0;
    }
    // Index 0 is the header line and is never read as a record.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Blank lines, and lines of only spaces and tabs, are neither bars nor unreadable lines.
        // They still count in the line numbers below.
        if (lines[i].find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const RecordLine record = SplitRecordLine(lines[i]);
        // A record that fails IsReadableRecord is never given to StoredDate, so its fields are not
        // read.
        const auto date =
            IsReadableRecord(record) ? StoredDate(record.fields[0], kCurrentYear) : std::nullopt;
        if (date)
            history.bars.push_back({*date, ReadDecimal(record.fields[1]), ReadDecimal(record.fields[2]),
                                    ReadDecimal(record.fields[3]), ReadDecimal(record.fields[4]),
                                    ReadDecimal(record.fields[5])});
        else
            history.unreadable.push_back(
                {i + 1, history.bars.empty() ? std::nullopt : std::optional(history.bars.back().date)});
    }
    return history;
}

// Equal to the bit: a value read another way (-0 for 0, the last bit rounded otherwise) is a fault.
bool SameValue(double a, double b) {
    // Comparing the bytes makes 0.0 and -0.0 differ. It also makes two NaNs with the same bits
    // equal, which == would not.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSame(const StoredHistory& quick, const StoredHistory& general, const std::string& text) {
    // The sizes are asserted first so the loop never indexes past either vector. A failed ASSERT
    // returns only from this function.
    ASSERT_EQ(quick.bars.size(), general.bars.size()) << text;
    for (std::size_t i = 0; i < quick.bars.size(); ++i) {
        const StoredBar& a = quick.bars[i];
        const StoredBar& b = general.bars[i];
        EXPECT_TRUE(a.date == b.date && SameValue(a.open, b.open) && SameValue(a.high, b.high) &&
                    SameValue(a.low, b.low) && SameValue(a.close, b.close) && SameValue(a.volume, b.volume))
            << "bar " << i << " of\n"
            << text;
    }
    ASSERT_EQ(quick.unreadable.size(), general.unreadable.size()) << text;
    for (std::size_t i = 0; i < quick.unreadable.size(); ++i) {
        EXPECT_EQ(quick.unreadable[i].line, general.unreadable[i].line) << text;
        EXPECT_EQ(quick.unreadable[i].after, general.unreadable[i].after) << text;
    }
}

// A generated history with a few of its characters changed, dropped or added and a few lines of the
// shapes the quick reading leaves to the general one: the same seed gives the same text.
std::string DamagedHistory(unsigned seed) {
    std::mt19937 random(seed);
    // The seed also goes to the generator, so each seed gives both different rows and different
    // damage.
    auto rows = test::CleanHistory(Market::Us, 2023y / 1 / 1, 2023y / 6 / 30, seed);
    std::string text = test::Text(rows);
    static const std::vector<std::string> kPieces = {"0",
                                                     "9",
                                                     ".",
                                                     ",",
                                                     "-",
                                                     "+",
                                                     " ",
                                                     "\t",
                                                     "\r",
                                                     "\n",
                                                     "\r\n",
                                                     "e5",
                                                     "E-3",
                                                     "x",
                                                     "Jan",
                                                     "Feb",
                                                     "29",
                                                     "00",
                                                     ",,",
                                                     "1e400",
                                                     "123456789012345678",
                                                     ".5",
                                                     "5.",
                                                     "-.",
                                                     "0.000000000000001",
                                                     "1.7976931348623157e308",
                                                     "-0",
                                                     "1.2.3",
                                                     "9.9.",
                                                     "12345678.9",
                                                     "\xff",
                                                     "\x80",
                                                     "1234567",
                                                     "  12.5 ",
                                                     "29-Feb-24",
                                                     "29-Feb-23",
                                                     "31-Apr-23",
                                                     "1-Jan-00",
                                                     "01-Jan-99"};
    // The range is fixed on the undamaged length. The `% text.size()` below keeps each position in
    // range as edits shrink or grow the text.
    std::uniform_int_distribution<std::size_t> anywhere(0, text.size() - 1);
    std::uniform_int_distribution<std::size_t> anyPiece(0, kPieces.size() - 1);
    // From 0 to 39 edits, so some seeds leave the text undamaged.
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
        const std::size_t at = anywhere(random) % text.size();
        switch (random() % 3) {
        case 0:
            // Deletes one to three characters. erase() stops at the end of the text.
            text.erase(at, 1 + random() % 3);
            break;
        case 1:
            text.insert(at, kPieces[anyPiece(random)]);
            break;
        default:
            // Only the first character of the piece is used, so "\r\n" becomes "\r" and "Jan"
            // becomes "J".
            text[at] = kPieces[anyPiece(random)][0];
            break;
        }
    }
    return text;
}

TEST(StoredHistoryTest, TheQuickReadingIsTheGeneralOneOnDamagedHistories) {
    // `quick` is reused across seeds. A parse that kept bars from an earlier text would fail the
    // size check, so this also checks that each call resets its output.
    StoredHistory quick;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const std::string text = DamagedHistory(seed);
        ParseStoredHistory(text, kCurrentYear, quick);
        ExpectSame(quick, GeneralReading(text), text);
        // Stops at the first failing seed, so the output shows only one damaged text.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(StoredHistoryTest, NumbersOfEveryLengthReadAsReadDecimalReadsThem) {
    std::mt19937 random(11);
    std::string text = "Date,Open,High,Low,Close,Volume";
    for (int i = 0; i < 3000; ++i) {
        // About one number in four is negative.
        std::string number = random() % 4 == 0 ? "-" : "";
        const std::size_t digits = 1 + random() % 18;
        // The point goes before digit `point`. With 3 digits, point 0 gives ".123" and point 1
        // gives "1.23". Point 3 or 4 gives no point at all, "123".
        const std::size_t point = random() % (digits + 2);
        for (std::size_t d = 0; d < digits; ++d) {
            if (d == point)
                number += '.';
            number += static_cast<char>('0' + random() % 10);
        }
        // The number fills both open and low, so it is read in two field positions on each line.
        text += "\r\n5-Jan-05," + number + ",1," + number + ",2,3";
    }
    StoredHistory quick;
    ParseStoredHistory(text, kCurrentYear, quick);
    ExpectSame(quick, GeneralReading(text), "numbers");
}

// Lines of short numbers as most files hold them, some of each near-miss shape: five to seven fields
// of numbers up to nine characters, empty ones, lone points, two points, signs and stray letters.
TEST(StoredHistoryTest, ShortNumbersOfEveryShapeReadAsTheGeneralReadingReadsThem) {
    static const std::vector<std::string> kFields = {
        "12.34",    "5", ".5", "5.",   "1234567", "12345678", "123456789", "1.2345678", "0",   "00.10",
        "99999.99", "",  ".",  "-1.5", "1.2.3",   "1x",       "-",         "+1",        "1e3", "12.3.",
    };
    std::mt19937 random(23);
    // The header names a seventh column, and lines have five to seven fields after the date, so
    // some lines are short and some carry an extra field.
    std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*";
    for (int line = 0; line < 4000; ++line) {
        // Every third line ends in "\n", the others in "\r\n".
        text += line % 3 == 0 ? "\n" : "\r\n";
        // Days 1 to 28 keep every date valid in March.
        text += std::to_string(1 + line % 28) + "-Mar-21";
        const std::size_t fields = 5 + random() % 3;
        for (std::size_t field = 0; field < fields; ++field)
            text += "," + kFields[random() % 4 == 0 ? random() % kFields.size() : random() % 10];
    }
    StoredHistory quick;
    ParseStoredHistory(text, kCurrentYear, quick);
    ExpectSame(quick, GeneralReading(text), "short numbers");
}

// The periodicity by counting gaps gives what the middle gap of them all gives.
TEST(StoredHistoryTest, PeriodicityIsThatOfTheMiddleGap) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<StoredBar> bars;
        sys_days day{2020y / 1 / 1};
        // Zero to eleven bars, so the cases with fewer than two bars, and so no gap, are covered.
        const std::size_t count = random() % 12;
        for (std::size_t i = 0; i < count; ++i) {
            // Steps run from -5 to 34 days, so dates can repeat or go backwards and gaps can be
            // zero or negative.
            day += days{static_cast<int>(random() % 40) - 5};
            bars.push_back({year_month_day{day}});
        }
        std::optional<Periodicity> expected;
        if (bars.size() >= 2) {
            std::vector<int> gaps;
            for (std::size_t i = 1; i < bars.size(); ++i)
                gaps.push_back(
                    static_cast<int>((sys_days{bars[i].date} - sys_days{bars[i - 1].date}).count()));
            // This finds the element at index size/2 of the sorted gaps. For an even count it is
            // the upper of the two middle ones: gaps {3, 12} give 12, so Monthly.
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                             gaps.end());
            const int middle = gaps[gaps.size() / 2];
            // For example, a middle gap of 4 is Daily, 7 is Weekly and 11 is Monthly.
            expected = middle <= 4    ? Periodicity::Daily
                       : middle <= 10 ? Periodicity::Weekly
                                      : Periodicity::Monthly;
        }
        EXPECT_EQ(PeriodicityOfBars(bars), expected) << trial;
    }
}

} // namespace
} // namespace tessaly
