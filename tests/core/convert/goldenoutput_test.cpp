// SPDX-License-Identifier: GPL-3.0-or-later
// The ASCII outputs of a few sample histories, compared byte for byte with files the converter
// wrote before its reading and writing were reworked for speed.
#include "core/convert/asciiconverter.h"
#include "support/foldercompare.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// The build supplies this folder. Its input subfolder holds the sample histories, and each
// layout's subfolder holds the files expected for that layout.
const std::filesystem::path kGolden = TESSALY_GOLDEN_FIXTURES;
const std::vector<std::string> kSymbols = {"AAA", "BBB", "CCC"};

struct GoldenLayout {
    std::string folder;
    ConversionOption option;
};

void PrintTo(const GoldenLayout& layout, std::ostream* out) {
    *out << layout.folder;
}

// Turns on the three columns that are off by default, and switches to Tab, the day-month-name
// layout, no header line and the prn extension.
ConversionOption EveryColumn() {
    ConversionOption option;
    option.symbol = option.periodicity = option.interest = true;
    option.separator = Separator::Tab;
    option.dateFormat = DateFormat::DayMonthNameShortYear;
    option.headers = false;
    option.extension = "prn";
    return option;
}

// Writes every symbol into one file named all, with volume off and a typed header line instead of
// the built one.
ConversionOption SingleFile() {
    ConversionOption option;
    option.singleFile = option.symbol = true;
    option.volume = false;
    option.separator = Separator::Space;
    option.dateFormat = DateFormat::DayMonthYear;
    option.fileName = "all";
    option.headersLine = "<TICKER> <DATE> <OPEN>";
    return option;
}

class AsciiGoldenTest : public testing::TestWithParam<GoldenLayout> {};

TEST_P(AsciiGoldenTest, WritesTheSameBytes) {
    test::TempFolder out;
    const auto report = RunAsciiConversion(kSymbols, kGolden / "input", out.Path(), GetParam().option);
    EXPECT_TRUE(report.skipped.empty());
    // The input's BBB.csv has three lines the reader cannot use. Every layout must report exactly
    // this note and still convert all three symbols.
    EXPECT_EQ(report.notes, std::vector<std::string>{"3 unreadable lines skipped in BBB.csv"});
    EXPECT_TRUE(test::SameFiles(kGolden / GetParam().folder, out.Path()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AsciiGoldenTest,
                         testing::Values(GoldenLayout{"ascii-default", ConversionOption{}},
                                         GoldenLayout{"ascii-columns", EveryColumn()},
                                         GoldenLayout{"ascii-single", SingleFile()}),
                         [](const auto& info) {
                             // Hyphens are removed because gtest allows only letters, digits and
                             // underscores in parameter names.
                             std::string name = info.param.folder;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace tessaly
