// SPDX-License-Identifier: GPL-3.0-or-later
// A MetaStock folder made from a few sample histories and then brought up to date from later ones,
// compared byte for byte with folders the conversion wrote before its reading and writing were
// reworked for speed.
#include "core/metastock/metastock_support.h"
#include "core/metastock/metastockconversion.h"
#include "support/foldercompare.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

const std::filesystem::path kGolden = TESSALY_GOLDEN_FIXTURES;
const std::vector<std::string> kSymbols = {"AAA", "BBB", "CCC"};

TEST(MetaStockGoldenTest, MakesAndUpdatesTheSameFolder) {
    test::ScopedClock clock(test::TestClock());
    test::TempFolder output;
    const auto out = output / "metastock";

    const ConversionReport made = ConvertToMetaStock(kSymbols, kGolden / "input", out);
    EXPECT_TRUE(made.skipped.empty());
    EXPECT_EQ(made.converted, kSymbols.size());
    EXPECT_TRUE(test::SameFiles(kGolden / "metastock", out));
    // AAA gains two records, BBB is adjusted anew, CCC stays as it was.
    const ConversionReport updated = ConvertToMetaStock(kSymbols, kGolden / "input-later", out);
    EXPECT_TRUE(updated.skipped.empty());
    EXPECT_TRUE(test::SameFiles(kGolden / "metastock-later", out));
    EXPECT_EQ(made.notes, std::vector<std::string>{"3 unreadable lines skipped in BBB.csv"});
    EXPECT_EQ(updated.notes, made.notes);
}

} // namespace
} // namespace tessaly
