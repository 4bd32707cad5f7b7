// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/plainnumbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

using Numbers = std::vector<std::string>;

// The numbers read after a date, or nothing when the text was turned down.
std::optional<Numbers> Read(std::string_view text, bool byCharacters) {
    RecordLine record;
    record.count = 1;
    const bool read =
        byCharacters ? SplitPlainNumbersByCharacters(text, record) : SplitPlainNumbers(text, record);
    if (!read)
        return std::nullopt;
    return Numbers(record.fields.begin() + 1,
                   record.fields.begin() + static_cast<std::ptrdiff_t>(record.count));
}

// Texts of 8 to 64 bytes are read eight bytes at a time, others a character at a time; the cases sit
// on both sides of those lengths.
TEST(PlainNumbersTest, ReadsFiveOrSixPlainDecimals) {
    const std::string longest(32, '9');
    struct Case {
        std::string text;
        std::optional<Numbers> numbers;
    };
    const std::vector<Case> cases = {
        {"116.89,118.06,111.17,112.29,3187758,112.29",
         Numbers{"116.89", "118.06", "111.17", "112.29", "3187758", "112.29"}},
        {"1,2,0.5,1.5,100", Numbers{"1", "2", "0.5", "1.5", "100"}},
        {"1,2,3,4,5", Numbers{"1", "2", "3", "4", "5"}},
        {".5,5.,-0,-0.0,0,-1.25", Numbers{".5", "5.", "-0", "-0.0", "0", "-1.25"}},
        {"-.5,-5.,-0,-0.0,0,-1.25", Numbers{"-.5", "-5.", "-0", "-0.0", "0", "-1.25"}},
        {longest + ",1,1,1,1", Numbers{longest, "1", "1", "1", "1"}},
        {"1,1,1,1," + longest, Numbers{"1", "1", "1", "1", longest}},
        {"-" + longest.substr(1) + ",1,1,1,1", Numbers{"-" + longest.substr(1), "1", "1", "1", "1"}},
        {longest + ",1," + longest + ",1,1", Numbers{longest, "1", longest, "1", "1"}},
        {"9" + longest + ",1,1,1,1", std::nullopt},
        {"1,1,1,1,9" + longest, std::nullopt},
        {"1,1,1,1", std::nullopt},
        {"1000,1000,1000,1000", std::nullopt},
        {"1,1,1,1,1,1,1", std::nullopt},
        {"1000,1000,1000,1000,1000,1000,1000", std::nullopt},
        {"1,1,1,1,1,", std::nullopt},
        {",1,1,1,1,1", std::nullopt},
        {"1,,1,1,1,1", std::nullopt},
        {"1000,1000,,1000,1000,1000", std::nullopt},
        {"1e2,1,1,1,1,1", std::nullopt},
        {"+1,1,1,1,1,1", std::nullopt},
        {"--1,1,1,1,1,1", std::nullopt},
        {"1-,1,1,1,1,1", std::nullopt},
        {"1.2.3,1,1,1,1,1", std::nullopt},
        {"1000,1000.2.3,1000,1000,1000", std::nullopt},
        {"1000,1000..,1000,1000,1000", std::nullopt},
        {" 1,1,1,1,1,1", std::nullopt},
        {"1000,1000 ,1000,1000,1000", std::nullopt},
        {"-,1,1,1,1,1", std::nullopt},
        {"1000,1000,-,1000,1000", std::nullopt},
        {"1000,1000,.,1000,1000", std::nullopt},
        {"1000,1000,-.,1000,1000", std::nullopt},
        {"1000,1000,.-,1000,1000", std::nullopt},
        {"1000,1000,1000,1000,1000\r", std::nullopt},
        {"1000,1000,1000,1000,10/0", std::nullopt},
        {"1000,1000,1000,1000,10\xb0", std::nullopt},
        {"1000,1000,1000,1000,10\xac", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text, false), c.numbers);
        EXPECT_EQ(Read(c.text, true), c.numbers);
    }
}

// Both readings agree on texts made mostly of the characters of numbers, in every arrangement a
// seeded generator comes to.
TEST(PlainNumbersTest, BothReadingsAgree) {
    std::mt19937 random(20261213);
    const std::string usual = "0123456789.-";
    const std::string rare = " e/+:\r\xb0\xac";
    int read = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        const auto length = std::uniform_int_distribution<std::size_t>(0, 72)(random);
        // Few commas make long numbers; many make short and empty ones.
        const int commaPermille = std::uniform_int_distribution<int>(20, 400)(random);
        for (std::size_t j = 0; j < length; ++j) {
            const int pick = std::uniform_int_distribution<int>(0, 999)(random);
            if (pick < commaPermille)
                text += ',';
            else if (pick < 985)
                text += usual[static_cast<std::size_t>(pick) % 10 == 0 ? 10 + pick % 2 : pick % 10];
            else
                text += rare[static_cast<std::size_t>(pick) % rare.size()];
        }
        const auto eightAtATime = Read(text, false);
        ASSERT_EQ(eightAtATime, Read(text, true)) << text;
        read += eightAtATime.has_value() ? 1 : 0;
    }
    EXPECT_GT(read, 1000); // the agreement covers texts that are read, not only ones turned down
}

} // namespace
} // namespace tessaly
