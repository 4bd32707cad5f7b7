// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/tsv.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaly::cli {
namespace {

// name names the test case, value is the input and field is the expected escaped text.
struct Escape {
    const char* name;
    std::string_view value;
    std::string_view field;
};

void PrintTo(const Escape& escape, std::ostream* out) {
    *out << escape.name;
}

class TsvFieldTest : public ::testing::TestWithParam<Escape> {};

TEST_P(TsvFieldTest, EscapesWhatWouldBreakARow) {
    EXPECT_EQ(TsvField(GetParam().value), GetParam().field);
}

using namespace std::string_view_literals;

// Backslashes are doubled so a literal "\t" cannot be read back as an escaped tab; other control
// bytes become \x and two lower-case hex digits; UTF-8 bytes and printable punctuation pass
// through unchanged. The sv literal keeps the NUL byte inside the value's length.
INSTANTIATE_TEST_SUITE_P(
    Values, TsvFieldTest,
    ::testing::Values(Escape{"Plain", "MSFT", "MSFT"}, Escape{"Empty", "", ""},
                      Escape{"Tab", "A\tB", "A\\tB"}, Escape{"LineBreak", "line\nnext", "line\\nnext"},
                      Escape{"CarriageReturn", "end\r\n", "end\\r\\n"},
                      Escape{"Backslash", "C:\\data", "C:\\\\data"}, Escape{"BackslashAndT", "\\t", "\\\\t"},
                      Escape{"EscapeSequence", "\x1b[2J", "\\x1b[2J"}, Escape{"NulByte", "a\0b"sv, "a\\x00b"},
                      Escape{"ControlBytes", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
                      Escape{"Utf8", "Nestl\xc3\xa9 S.A.", "Nestl\xc3\xa9 S.A."},
                      Escape{"Punctuation", "~ !\"#,", "~ !\"#,"}),
    [](const testing::TestParamInfo<Escape>& info) { return std::string(info.param.name); });

TEST(TsvRowTest, JoinsTheEscapedFieldsWithTabs) {
    // Each field is escaped, the fields are joined with tabs, and the row ends with a newline;
    // empty fields still get their separators.
    EXPECT_EQ(TsvRow({"12", "A\tB", "Success"}), "12\tA\\tB\tSuccess\n");
    EXPECT_EQ(TsvRow({"", "", ""}), "\t\t\n");
    EXPECT_EQ(TsvRow({"only\n"}), "only\\n\n");
}

} // namespace
} // namespace tessaly::cli
