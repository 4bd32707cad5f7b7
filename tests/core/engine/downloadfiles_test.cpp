// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/downloadfiles.h"
#include "support/casename.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

using namespace std::chrono;

struct LastDateCase {
    const char* name;
    std::string content;
    std::optional<year_month_day> last;
};

class LastDateOfTextTest : public testing::TestWithParam<LastDateCase> {};

// The date read from the text about to be written is the one the written file gives back.
TEST_P(LastDateOfTextTest, ReadsAsTheWrittenFile) {
    const LastDateCase& c = GetParam();
    TempFolder folder;
    folder.Write("ABC.csv", c.content);
    EXPECT_EQ(LastDateOf(folder.Path(), "ABC"), c.last);
    EXPECT_EQ(LastDateOfText(c.content), c.last);
}

const std::string kHeader = "Date,Open,High,Low,Close,Volume\r\n";
const std::string kRecord = "3-Jun-24,1,1,1,1,5";

// A last line longer than the first piece of the file's tail that is read.
std::string LongLastLine() {
    return kHeader + kRecord + "\r\n5-Jun-24," + std::string(20000, '1');
}

INSTANTIATE_TEST_SUITE_P(
    Files, LastDateOfTextTest,
    testing::Values(LastDateCase{"CR LF between lines", kHeader + "2-Jun-24,1,1,1,1,5\r\n" + kRecord,
                                 2024y / June / 3},
                    LastDateCase{"line break at the end", kHeader + kRecord + "\r\n", 2024y / June / 3},
                    LastDateCase{"LF alone", "Date,Open\n1-Jun-24,1\n4-Jun-24,2\n", 2024y / June / 4},
                    LastDateCase{"header alone", kHeader, std::nullopt},
                    LastDateCase{"empty", "", std::nullopt},
                    LastDateCase{"last line without a comma", kHeader + kRecord + "\r\nnote", std::nullopt},
                    LastDateCase{"long last line", LongLastLine(), 2024y / June / 5}),
    NameFrom<&LastDateCase::name>());

} // namespace
} // namespace tessaly::test
