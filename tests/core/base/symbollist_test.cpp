// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(SymbolListTest, EverySingleBlankEndsASymbol) {
    EXPECT_EQ(SplitSymbolList(" AAA BBB CCC"), (std::vector<std::string>{"AAA", "BBB", "CCC"}));
    EXPECT_EQ(SplitSymbolList("\tAAA\r\n"), (std::vector<std::string>{"AAA"}));
    EXPECT_EQ(SplitSymbolList("AAA  BBB"), (std::vector<std::string>{"AAA", "", "BBB"}));
    EXPECT_EQ(SplitSymbolList("AAA\tBBB"), (std::vector<std::string>{"AAA\tBBB"}));
    EXPECT_EQ(SplitSymbolList(""), (std::vector<std::string>{""}));
}

} // namespace
} // namespace tessaly
