// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/recordreader.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/plainrecord.h"
#include "core/metastock/sourcereadahead.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

// Both readings get this same year, so any difference in the dates they give comes from the
// reading and not from the year.
constexpr std::chrono::year kYear{2026};

// The record the general reading gives a line: RecordReader's judgement, then ConvertRecord.
std::optional<DataRecord> GeneralReading(std::string_view line) {
    const RecordLine fields = SplitRecordLine(line);
    // A line RecordReader would count as unreadable gets no record, so a line the one-pass reading
    // takes but this one refuses fails the ASSERT in ExpectSameAsGeneral.
    if (!IsReadableRecord(fields))
        return std::nullopt;
    return ConvertRecord(fields, kYear);
}

// Equal to the bit, so -0 and 0 differ as they do in the files written.
std::vector<std::uint32_t> Bits(const DataRecord& r) {
    // Bit patterns instead of float equality: == would call -0 and 0 equal, and the files would
    // not.
    return {static_cast<std::uint32_t>(r.date),          std::bit_cast<std::uint32_t>(r.open),
            std::bit_cast<std::uint32_t>(r.high),        std::bit_cast<std::uint32_t>(r.low),
            std::bit_cast<std::uint32_t>(r.close),       std::bit_cast<std::uint32_t>(r.volume),
            std::bit_cast<std::uint32_t>(r.openInterest)};
}

// A line the one-pass reading takes must give the general reading's record to the bit; a line
// it turns down is left to the general reading.
void ExpectSameAsGeneral(std::string_view line) {
    SCOPED_TRACE(line);
    const auto plain = ConvertPlainLine(line, kYear);
    const auto general = GeneralReading(line);
    // Turning a line down is always allowed, whatever the general reading makes of it, because the
    // general reading then handles the line.
    if (!plain)
        return;
    // Only one direction is required: the general reading may accept lines that the one-pass
    // reading turns down.
    ASSERT_TRUE(general);
    EXPECT_EQ(Bits(*plain), Bits(*general));
}

TEST(PlainRecordTest, ReadsTheUsualShapeAsTheGeneralReadingDoes) {
    struct Case {
        const char* line;
        bool plain; // read in one pass
    };
    // Taken: an optional seventh field, forms such as ".5", "5." and "-0", and rounding ties such
    // as 16777217 (2^24 + 1, halfway between two floats). Turned down: bad dates, a lowercase
    // month, a four-digit year, spaces, exponents, a plus sign, an empty or extra field, a
    // trailing CR, and a 16-digit number.
    const Case cases[] = {
        {"15-Oct-07,116.89,118.06,111.17,112.29,3187758,112.29", true},
        {"5-Jan-05,1,2,0.5,1.5,100", true},
        {"05-Jan-05,1,2,0.5,1.5,100,0.75", true},
        {"31-Dec-26,.5,5.,-0,-0.0,0,-1.25", true},
        {"31-Dec-27,1,1,1,1,1,1", true},
        {"1-Jan-00,123456789012345,0.00000000000001,1,1,1,1", true},
        {"28-Feb-05,16777217,16777219,33554435,0.1,0.3,0.7", true},
        {"28-Feb-05,1,1,1,0,100,5", true},
        {"30-Nov-99,9999.995,0.125,0.375,2.675,4821300,1.005", true},
        {"28-Feb-05,1234567890123456,1,1,1,1,1", false},
        {"29-Feb-04,1,1,1,1,1,1", false},
        {"29-Feb-05,1,1,1,1,1,1", false},
        {"31-Apr-05,1,1,1,1,1,1", false},
        {"0-Jan-05,1,1,1,1,1,1", false},
        {"5-jan-05,1,1,1,1,1,1", false},
        {"5-Jan-2005,1,1,1,1,1,1", false},
        {"105-Jan-05,1,1,1,1,1,1", false},
        {" 5-Jan-05,1,1,1,1,1,1", false},
        {"5-Jan-05,1,1,1,1", false},
        {"5-Jan-05,1,1,1,1,1,1,1", false},
        {"5-Jan-05,1,1,1,1,1,", false},
        {"5-Jan-05,1,,1,1,1,1", false},
        {"5-Jan-05,1e2,1,1,1,1,1", false},
        {"5-Jan-05,+1,1,1,1,1,1", false},
        {"5-Jan-05,--1,1,1,1,1,1", false},
        {"5-Jan-05,1.2.3,1,1,1,1,1", false},
        {"5-Jan-05, 1,1,1,1,1,1", false},
        {"5-Jan-05,-,1,1,1,1,1", false},
        {"5-Jan-05,1,1,1,1,1,1\r", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Checks which lines the one-pass reading takes, so that accepting nothing could not pass
        // the comparison on the next line.
        EXPECT_EQ(ConvertPlainLine(c.line, kYear).has_value(), c.plain);
        ExpectSameAsGeneral(c.line);
    }
}

// Prices and volumes of every length and number of decimals, ties of the rounding to single
// precision among them, as a seeded generator writes them.
TEST(PlainRecordTest, ManyGeneratedLinesGiveTheGeneralReadingsRecords) {
    // A fixed seed gives the same 20000 lines on every run, so a failure can be reproduced.
    std::mt19937_64 random(22);
    const auto number = [&] {
        std::string text = random() % 8 == 0 ? "-" : "";
        // From 0 to 11 whole digits, so with no point this can give "" or "-", which are empty or
        // broken fields that must be turned down.
        const int whole = static_cast<int>(random() % 12);
        for (int i = 0; i < whole; ++i)
            text += static_cast<char>('0' + random() % 10);
        // Two numbers in three get a point followed by 0 to 7 digits, which yields forms such as
        // "12." and ".5".
        if (random() % 3 != 0) {
            text += '.';
            const int fraction = static_cast<int>(random() % 8);
            for (int i = 0; i < fraction; ++i)
                text += static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        // Days 1 to 28 of March always exist, and the year always has two digits, so only the
        // numbers decide whether a line is taken.
        std::string line = std::to_string(1 + random() % 28) + "-Mar-" + std::to_string(10 + random() % 90);
        // Five or six number fields, that is, lines without and with the seventh field.
        const int fields = 5 + static_cast<int>(random() % 2);
        for (int f = 0; f < fields; ++f)
            line += "," + number();
        ExpectSameAsGeneral(line);
    }
}

// A file read with the one-pass reading gives what RecordReader and ConvertRecord give, unreadable
// lines counted alike.
TEST(PlainRecordTest, AFileReadsAsRecordReaderReadsIt) {
    test::TempFolder data;
    // CRLF endings, a blank line, a padded field, a short line, 29 Feb 2004, an exponent, text for
    // a close, an overlong number, and a final line ending in a bare LF.
    const auto path = data.Write("MIX.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                            "3-Jan-05,1,2,0.5,1.5,100,1.5\r\n"
                                            "\r\n"
                                            "4-Jan-05, 1 ,2,0.5,1.5,100\r\n"
                                            "x,1,2\r\n"
                                            "29-Feb-04,1,2,0.5,1.5,100,0.7\r\n"
                                            "5-Jan-05,1,2,0.5,1.5,1e2,3\r\n"
                                            "6-Jan-05,1,2,0.5,abc,100,3\r\n"
                                            "7-Jan-05,12345678901234567,2,0.5,1.5,100,3\n");
    TextFile file;
    ASSERT_TRUE(file.Open(path));
    RecordReader reader(file);
    RecordLine line;
    std::vector<DataRecord> wanted;
    while (reader.Next(line))
        wanted.push_back(*ConvertRecord(line, kYear));
    const SourceRecords read = ReadSourceRecords(path, kYear);
    ASSERT_EQ(read.records.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(Bits(read.records[i]), Bits(wanted[i]));
    EXPECT_EQ(read.unreadable, static_cast<int>(reader.UnreadableLines()));
    // The exact count pins both readings, so two readings that each counted nothing could not pass
    // together.
    EXPECT_EQ(read.unreadable, 2);
}

} // namespace
} // namespace tessaly
