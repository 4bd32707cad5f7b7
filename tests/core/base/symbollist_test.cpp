// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/symbollist.h"
#include "support/casename.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(SymbolListTest, EverySingleBlankEndsASymbol) {
    // Outer whitespace of any kind is trimmed first, then the text is split at each single space:
    // two spaces give an empty symbol between them, a tab inside stays part of its symbol, and an
    // empty text gives one empty symbol rather than an empty list.
    EXPECT_EQ(SplitSymbolList(" AAA BBB CCC"), (std::vector<std::string>{"AAA", "BBB", "CCC"}));
    EXPECT_EQ(SplitSymbolList("\tAAA\r\n"), (std::vector<std::string>{"AAA"}));
    EXPECT_EQ(SplitSymbolList("AAA  BBB"), (std::vector<std::string>{"AAA", "", "BBB"}));
    EXPECT_EQ(SplitSymbolList("AAA\tBBB"), (std::vector<std::string>{"AAA\tBBB"}));
    EXPECT_EQ(SplitSymbolList(""), (std::vector<std::string>{""}));
}

// name labels the case in failure output and in the test name; symbol is a string_view so that it
// can hold a NUL byte.
struct FaultCase {
    const char* name;
    std::string_view symbol;
    SymbolFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class SymbolFaultTest : public ::testing::TestWithParam<FaultCase> {};

// A symbol is one value: what would split it in a typed list or a line of output is its fault.
TEST_P(SymbolFaultTest, TellsTheFirstFault) {
    // Each case holds at most one kind of fault, so the expected value is that fault, or None when
    // there is none.
    EXPECT_EQ(FaultOf(GetParam().symbol), GetParam().fault);
}

using namespace std::string_view_literals;

// The "sv" literal keeps the NUL case whole: built from a plain char pointer, the string_view
// would stop at the NUL and hold only "AB". Empty text and bytes above ASCII carry no fault, a
// space is Blank, CR and LF are LineBreak, and tab, NUL, escape and delete are ControlCharacter.
INSTANTIATE_TEST_SUITE_P(Symbols, SymbolFaultTest,
                         ::testing::Values(FaultCase{"plain", "MSFT", SymbolFault::None},
                                           FaultCase{"index and class marks", "^GSPC.B-1=X",
                                                     SymbolFault::None},
                                           FaultCase{"not ASCII", "B\xc3\xb6rse", SymbolFault::None},
                                           FaultCase{"empty", "", SymbolFault::None},
                                           FaultCase{"blank", "AB CD", SymbolFault::Blank},
                                           FaultCase{"blank at the end", "AB ", SymbolFault::Blank},
                                           FaultCase{"line feed", "AB\nCD", SymbolFault::LineBreak},
                                           FaultCase{"carriage return", "AB\r", SymbolFault::LineBreak},
                                           FaultCase{"tab", "AB\tCD", SymbolFault::ControlCharacter},
                                           FaultCase{"NUL", "AB\0CD"sv, SymbolFault::ControlCharacter},
                                           FaultCase{"escape", "\x1b[31m", SymbolFault::ControlCharacter},
                                           FaultCase{"delete", "AB\x7f", SymbolFault::ControlCharacter}),
                         test::NameFrom<&FaultCase::name>());

} // namespace
} // namespace tessaly
