// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/regularfile.h"
#include "support/heldfifo.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

// A file is read whole into a buffer that held more before, and a link to it reads the same; a FIFO
// (held open, so that nothing could wait on it), a folder and a missing file read as nothing.
TEST(RegularFileTest, ReadsWholeRegularFilesAndNothingElse) {
    test::TempFolder folder;
    const std::string data = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-05,1,1,1,2,5,2";
    folder.Write("A.csv", data);
    std::filesystem::create_symlink(folder / "A.csv", folder / "LINK.csv");
    const test::HeldFifo fifo(folder / "F.csv");
    ASSERT_TRUE(fifo.IsOpen());
    std::filesystem::create_directory(folder / "D.csv");

    std::string text(1000, 'x');
    ASSERT_TRUE(ReadRegularFile(folder / "A.csv", text));
    EXPECT_EQ(text, data);
    text.clear();
    ASSERT_TRUE(ReadRegularFile(folder / "LINK.csv", text));
    EXPECT_EQ(text, data);
    for (const char* name : {"F.csv", "D.csv", "missing.csv"})
        EXPECT_FALSE(ReadRegularFile(folder / name, text)) << name;
}

} // namespace
} // namespace tessaly
