// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/mbf.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastock_support.h"
#include "support/casename.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace tessaly {
namespace {

using test::Hex;
using test::U16At;
using test::U32At;

// Raw MBF bytes rather than hex, so expected file contents can be assembled and compared byte for
// byte.
std::string Mbf(float value) {
    std::string bytes(4, '\0');
    metastock::WriteMbf(reinterpret_cast<std::uint8_t*>(bytes.data()), value);
    return bytes;
}

// Writes the float's IEEE bits low byte first, the form the EMASTER and date fields use in the
// layouts below. For example, 1.0f (0x3F800000) gives 00 00 80 3F.
std::string Ieee(float value) {
    std::string bytes(4, '\0');
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// A fixed-width field: the text is cut to `width` and padded with NULs. For example, Text("IBM",
// 14) is "IBM" followed by 11 NUL bytes.
std::string Text(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, '\0');
    return field;
}

std::string Zeros(std::size_t count) {
    return std::string(count, '\0');
}

// Only the low 16 bits are kept, low byte first. For example, U16(256) gives 00 01.
std::string U16(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Each test gets a new folder "ms" inside its own temporary folder, already created and opened.
class MetaLibTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.CreateFolder(folder));
        ASSERT_TRUE(lib.OpenFolder(folder));
    }
    std::string Read(std::string_view name) const { return test::ReadFile(folder / std::string(name)); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(folder / std::string(name)); }
    // Adds securities S<from> to S<from+count-1>, named "Name <i>", and puts the failing index in
    // the assertion message.
    void AddMany(int count, int from = 1) {
        for (int i = from; i < from + count; ++i)
            ASSERT_TRUE(
                lib.AddSecurity("S" + std::to_string(i), "Name " + std::to_string(i), Periodicity::Daily))
                << i;
    }

    // Declared before `lib`, so the fixed clock is built first and destroyed last, around every
    // call the library makes. The initial dates in the layouts below depend on it.
    test::ScopedClock clock{test::TestClock()};
    test::TempFolder temp;
    // A subfolder that does not exist yet; SetUp's CreateFolder makes it.
    std::filesystem::path folder = temp / "ms";
    MetaLib lib;
};

TEST_F(MetaLibTest, NewFolderHoldsEmptyMasterAndEmaster) {
    // A new folder has exactly one all-zero header record in each of MASTER (53 bytes) and EMASTER
    // (192 bytes).
    EXPECT_EQ(Read("MASTER"), Zeros(53));
    EXPECT_EQ(Read("EMASTER"), Zeros(192));
    EXPECT_FALSE(Exists("XMASTER"));
    EXPECT_TRUE(lib.ListSecurities().empty());
    // CreateFolder on a folder that has master files leaves them alone.
    test::WriteFile(folder / "MASTER", "keep");
    // A second CreateFolder succeeds and keeps the existing content instead of rewriting it.
    EXPECT_TRUE(lib.CreateFolder(folder));
    EXPECT_EQ(Read("MASTER"), "keep");
}

TEST_F(MetaLibTest, FirstSecurityWritesTheLayoutsByteForByte) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM Corp", Periodicity::Daily));
    // Initial dates: two years before today (11 Dec 2026), short form.
    const float start = 1241211.0f;
    // MASTER record offsets: file number at 0, name at 7 (16 bytes), first MBF date at 25, last
    // MBF date at 29, periodicity at 33, symbol at 36 (14 bytes).
    const std::string masterRecord = std::string("\x01\x65\x00\x1C\x07\x00\x00", 7) + Text("IBM Corp", 16) +
                                     Zeros(2) + Mbf(start) + Mbf(start) + "D" + Zeros(2) + Text("IBM", 14) +
                                     std::string("\x00\x20\x00", 3);
    // Guards the arithmetic of the pieces, so a wrong width fails here and not as a confusing hex
    // difference.
    ASSERT_EQ(masterRecord.size(), 53u);
    // The header starts with two little-endian counts, both 1 here, and is padded to one 53-byte
    // record.
    EXPECT_EQ(Hex(Read("MASTER")), Hex(U16(1) + U16(1) + Zeros(49) + masterRecord));

    // EMASTER record offsets: file number at 2, symbol at 11, name at 32, periodicity at 60, then
    // IEEE dates at 64 and 72, for 192 bytes in all.
    const std::string emasterRecord = Zeros(2) + U16(1) + Zeros(2) + "\x07" + Zeros(2) + "\x20" + Zeros(1) +
                                      Text("IBM", 14) + Zeros(7) + Text("IBM Corp", 16) + Zeros(12) + "D" +
                                      Zeros(3) + Ieee(start) + Zeros(4) + Ieee(start) + Zeros(116);
    ASSERT_EQ(emasterRecord.size(), 192u);
    EXPECT_EQ(Hex(Read("EMASTER")), Hex(U16(1) + U16(1) + Zeros(188) + emasterRecord));
    // An empty data file is one 28-byte header whose count at offset 2 is already 1, one more than
    // its number of records.
    EXPECT_EQ(Hex(Read("F1.DAT")), Hex(Zeros(2) + U16(1) + Zeros(24)));
}

TEST_F(MetaLibTest, ThreeRecordsGiveA112ByteFileWithCountFour) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    ASSERT_TRUE(lib.FindSecurity("IBM"));
    EXPECT_TRUE(lib.AddRecord({1050228, 92.5f, 93.1f, 91.8f, 92.41f, 48213.0f, 0.0f}));
    EXPECT_TRUE(lib.AddRecord({1050301, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(lib.AddRecord({991231, 1, 1, 1, 1, 1, 0}));
    const std::string data = Read("F1.DAT");
    // 28 × (1 header + 3 records) = 112 bytes, and the count at offset 2 is 4, the records plus
    // one.
    ASSERT_EQ(data.size(), 112u);
    EXPECT_EQ(U16At(data, 2), 4u);
    EXPECT_EQ(Hex(data.substr(28, 28)), Hex(Mbf(1050228.0f) + Mbf(92.5f) + Mbf(93.1f) + Mbf(91.8f) +
                                            Mbf(92.41f) + Mbf(48213.0f) + Mbf(0.0f)));
    // The first record starts right after the header, and its date bytes equal those MbfBytesTest
    // expects for 1050228.
    EXPECT_EQ(Hex(data.substr(28, 4)), "A0 33 00 95");
    // The third record sits at 28 + 2 × 28 = 84. Records stay in the order they were added and are
    // not sorted, so the last date is 991231 even though it is the smallest.
    EXPECT_EQ(Hex(data.substr(84, 4)), "F0 FF 71 94");
    EXPECT_EQ(lib.FirstRecordDate().Value(), 1050228);
    EXPECT_EQ(lib.LastRecordDate().Value(), 991231);

    // UpdateLastRecord overwrites the record at 84 in place: the size and the count stay the same.
    EXPECT_TRUE(lib.UpdateLastRecord({1050302, 7, 7, 7, 7, 7, 0}));
    const std::string updated = Read("F1.DAT");
    EXPECT_EQ(updated.size(), 112u);
    EXPECT_EQ(U16At(updated, 2), 4u);
    EXPECT_EQ(updated.substr(84, 8), Mbf(1050302.0f) + Mbf(7.0f));

    // The symbol is matched without case. Both dates and the periodicity change in MASTER (MBF at
    // 25, 29 and 33) and in EMASTER (60, and IEEE at 64 and 72).
    EXPECT_TRUE(lib.UpdateSecurityDates("ibm", 1050228, 1050302, Periodicity::Weekly));
    const std::string master = Read("MASTER");
    EXPECT_EQ(master.substr(53 + 25, 9), Mbf(1050228.0f) + Mbf(1050302.0f) + "W");
    const std::string emaster = Read("EMASTER");
    EXPECT_EQ(emaster[192 + 60], 'W');
    EXPECT_EQ(emaster.substr(192 + 64, 4), Ieee(1050228.0f));
    EXPECT_EQ(emaster.substr(192 + 72, 4), Ieee(1050302.0f));
}

TEST_F(MetaLibTest, HeaderOnlyDataFileHasNoLastRecordToOverwrite) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    ASSERT_TRUE(lib.FindSecurity("IBM"));
    // A file holding only its header has no last record, so its date reads 0 and the update fails
    // without touching the file.
    EXPECT_EQ(lib.LastRecordDate().Value(), 0);
    EXPECT_EQ(lib.UpdateLastRecord({1050228, 1, 1, 1, 1, 1, 0}).Error().kind,
              MetaStockError::Kind::NoSuchRecord);
    EXPECT_EQ(Read("F1.DAT"), Zeros(2) + U16(1) + Zeros(24));
    lib.CloseSecurity();
    // After CloseSecurity no data file is open, so AddRecord fails with NoDataFile rather than
    // writing to the last one.
    EXPECT_EQ(lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}).Error().kind, MetaStockError::Kind::NoDataFile);
}

TEST_F(MetaLibTest, FileNumbersRunIntoXmaster) {
    // The first 255 securities get F<n>.DAT files listed in MASTER and EMASTER; numbers 256 and up
    // get F<n>.MWD files listed in XMASTER.
    AddMany(257);
    EXPECT_TRUE(Exists("F255.DAT"));
    EXPECT_TRUE(Exists("F256.MWD"));
    EXPECT_TRUE(Exists("F257.MWD"));
    EXPECT_FALSE(Exists("F256.DAT"));
    const std::string master = Read("MASTER");
    // 53 × (1 header + 255 records), and both header counts stop at 255.
    EXPECT_EQ(master.size(), 53u * 256);
    EXPECT_EQ(U16At(master, 0), 255u);
    EXPECT_EQ(U16At(master, 2), 255u);
    EXPECT_EQ(Read("EMASTER").size(), 192u * 256);

    const std::string x = Read("XMASTER");
    // One 150-byte header plus one record each for S256 and S257.
    ASSERT_EQ(x.size(), 150u * 3);
    EXPECT_EQ(Hex(x.substr(0, 22)), "5D FE 58 4D 8B 02 00 00 00 00 02 00 00 00 02 00 00 00 02 01 00 00");
    EXPECT_EQ(x.substr(22, 128), Zeros(128));
    const std::string record = x.substr(150, 150);
    // XMASTER record offsets: symbol at 1, name at 16, periodicity at 62, file number at 65, u32
    // dates at 80, 104, 108 and 116.
    const std::string expected =
        "\x01" + Text("S256", 14) + Zeros(1) + Text("Name 256", 29) + Zeros(17) + "D" + Zeros(2) + U16(256) +
        Zeros(2) + std::string("\x00\x7F", 2) + Zeros(9) + std::string("\x3B\xDB\x34\x01", 4) +
        std::string("\x3B\xDB\x34", 3) + Zeros(17) + std::string("\x3B\xDB\x34\x01\x3B\xDB\x34\x01", 8) +
        Zeros(4) + std::string("\x3B\xDB\x34\x01", 4) + Zeros(30);
    ASSERT_EQ(expected.size(), 150u);
    EXPECT_EQ(Hex(record), Hex(expected)); // 20241211 = 0x0134DB3B
    // The record at 300 is S257's and carries file number 257.
    EXPECT_EQ(U16At(x, 300 + 65), 257u);
    EXPECT_EQ(x.back(), '\0');

    ASSERT_TRUE(lib.FindSecurity("s257"));
    EXPECT_TRUE(lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}));
    // One record gives 28 + 28 = 56 bytes, the same layout as a .DAT file.
    EXPECT_EQ(Read("F257.MWD").size(), 56u);
    EXPECT_TRUE(lib.UpdateSecurityDates("S257", 1050228, 1050301, Periodicity::Daily));
    const std::string updated = Read("XMASTER");
    // XMASTER keeps dates in long form, so the short 1050228 given to UpdateSecurityDates is
    // stored as 20050228.
    EXPECT_EQ(U32At(updated, 300 + 80), 20050228u);
    EXPECT_EQ(U32At(updated, 300 + 104), 20050228u);
    EXPECT_EQ(U32At(updated, 300 + 108), 20050228u);
    EXPECT_EQ(U32At(updated, 300 + 116), 20050301u);
    // The three bytes at 84 must copy those at 80.
    EXPECT_EQ(updated.substr(300 + 84, 3), updated.substr(300 + 80, 3));

    // Opened again, the folder lists all of them.
    ASSERT_TRUE(lib.OpenFolder(folder));
    const auto securities = lib.ListSecurities();
    ASSERT_EQ(securities.size(), 257u);
    EXPECT_EQ(securities.back().fileName, "F257.MWD");
    EXPECT_EQ(securities.back().lastDate, 20050301);
}

TEST_F(MetaLibTest, FreedNumberIsReusedOnceAllWereHandedOut) {
    // All 255 MASTER numbers are used, so the number freed by S7 goes to the next security instead
    // of a file in XMASTER.
    AddMany(255);
    ASSERT_TRUE(lib.DeleteSecurity("S7"));
    EXPECT_FALSE(Exists("F7.DAT"));
    ASSERT_TRUE(lib.AddSecurity("NEW", "New", Periodicity::Daily));
    EXPECT_TRUE(Exists("F7.DAT"));
    EXPECT_FALSE(Exists("XMASTER"));
    const std::string master = Read("MASTER");
    EXPECT_EQ(U16At(master, 0), 255u);
    EXPECT_EQ(U16At(master, 2), 255u);
    // The new record is the 255th, at 53 + 254 × 53, and its first byte is the file number, 7.
    EXPECT_EQ(static_cast<unsigned char>(master[53 + 254 * 53]), 7);
}

TEST_F(MetaLibTest, SymbolsAreCutTo14AndMatchedWithoutCase) {
    ASSERT_TRUE(lib.AddSecurity("ABCDEFGHIJKLMNOP", "Long", Periodicity::Daily));
    // Both master files hold only the first 14 characters of the symbol.
    EXPECT_EQ(Read("EMASTER").substr(192 + 11, 14), "ABCDEFGHIJKLMN");
    EXPECT_EQ(Read("MASTER").substr(53 + 36, 14), "ABCDEFGHIJKLMN");
    // A longer symbol matches after being cut to 14, but a 13-character one is a different symbol.
    EXPECT_TRUE(lib.FindSecurity("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(lib.FindSecurity("abcdefghijklmn"));
    EXPECT_FALSE(lib.FindSecurity("ABCDEFGHIJKLM"));
    EXPECT_FALSE(lib.LookupSecurity("ABCDEFGHIJKLM"));
}

TEST_F(MetaLibTest, ExistingFilesAreFoundInAnyCase) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    lib.CloseFolder();
    // Only the case of the names changes. The library must find these files and keep writing to
    // them under their existing names, never create upper-case ones next to them.
    std::filesystem::rename(folder / "MASTER", folder / "master");
    std::filesystem::rename(folder / "EMASTER", folder / "Emaster");
    std::filesystem::rename(folder / "F1.DAT", folder / "f1.dat");
    ASSERT_TRUE(lib.OpenFolder(folder));
    ASSERT_TRUE(lib.FindSecurity("Ibm"));
    EXPECT_TRUE(lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(Read("f1.dat").size(), 56u);
    EXPECT_FALSE(Exists("F1.DAT"));
    EXPECT_TRUE(lib.UpdateSecurityDates("IBM", 1050228, 1050228, Periodicity::Daily));
    EXPECT_EQ(Read("master").substr(53 + 25, 4), Mbf(1050228.0f));
}

TEST_F(MetaLibTest, MissingSecurityIsAnError) {
    // Each of the three calls must return an error equal to the one NoSuchSecurity builds.
    const MetaStockError missing = NoSuchSecurity("NONE");
    EXPECT_EQ(missing.kind, MetaStockError::Kind::NoSecurity);
    EXPECT_EQ(lib.UpdateSecurityDates("NONE", 1, 2, Periodicity::Daily).Error(), missing);
    EXPECT_EQ(lib.DeleteSecurity("NONE").Error(), missing);
    EXPECT_EQ(lib.ChangeSecurity("NONE", "a", "b").Error(), missing);
}

// A data file no master file lists is what a killed run left: the next security takes its number
// and replaces it, under the name it has. What is no regular file is never replaced.
struct LeftOverCase {
    // Used as the case's name in gtest output.
    const char* what;
    const char* leftOver;
    bool fifo;
    const char* taken; // the data file IBM gets
};

void PrintTo(const LeftOverCase& c, std::ostream* out) {
    *out << c.what;
}

class MetaLibLeftOverTest : public MetaLibTest, public testing::WithParamInterface<LeftOverCase> {};

TEST_P(MetaLibLeftOverTest, NewSecurityTakesTheNumberOfALeftOverDataFile) {
    // Either a regular file of 28 × 5 bytes of 'x' (a header and four records' worth) or a FIFO at
    // the same path.
    const std::filesystem::path leftOver = folder / GetParam().leftOver;
    if (GetParam().fifo)
        ASSERT_EQ(::mkfifo(leftOver.c_str(), 0644), 0);
    else
        test::WriteFile(leftOver, std::string(28 * 5, 'x'));
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    // The taken file holds only a new 28-byte header: the junk is replaced, not appended to.
    EXPECT_EQ(Read(GetParam().taken), Zeros(2) + U16(1) + Zeros(24));
    // DataFilePath must give the name that is on disk, "f1.dat" in the lower-case case.
    EXPECT_EQ(lib.DataFilePath(lib.LookupSecurity("IBM")->fileNumber), folder / GetParam().taken);
    // The FIFO is left where it is, so IBM moves on to number 2.
    EXPECT_EQ(std::filesystem::is_fifo(leftOver), GetParam().fifo);
    std::size_t files = 0;
    // MASTER, EMASTER and IBM's data file make 3 entries, and the kept FIFO makes a fourth.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, GetParam().fifo ? 4u : 3u);
}

INSTANTIATE_TEST_SUITE_P(LeftOvers, MetaLibLeftOverTest,
                         testing::Values(LeftOverCase{"regular file", "F1.DAT", false, "F1.DAT"},
                                         LeftOverCase{"in small letters", "f1.dat", false, "f1.dat"},
                                         LeftOverCase{"fifo", "F1.DAT", true, "F2.DAT"}),
                         test::NameFrom<&LeftOverCase::what>());

TEST_F(MetaLibTest, DeletingTheOnlySecurityRemovesMasterFiles) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    // Once the last security is gone, MASTER and EMASTER are removed too, so the folder can no
    // longer be opened.
    ASSERT_TRUE(lib.DeleteSecurity("IBM"));
    EXPECT_FALSE(Exists("F1.DAT"));
    EXPECT_FALSE(Exists("MASTER"));
    EXPECT_FALSE(Exists("EMASTER"));
    EXPECT_FALSE(lib.OpenFolder(folder));
}

TEST_F(MetaLibTest, DeletingAMasterSecurityPromotesTheFirstXmasterOne) {
    // 256 securities put S256 alone in XMASTER, as F256.MWD.
    AddMany(256);
    ASSERT_TRUE(lib.FindSecurity("S256"));
    ASSERT_TRUE(lib.AddRecord({1050228, 1, 2, 3, 4, 5, 0}));
    // Gives S256 a record and dates, so its moved file and master records can be recognised.
    ASSERT_TRUE(lib.UpdateSecurityDates("S256", 1050228, 1050228, Periodicity::Daily));
    const std::string moved = Read("F256.MWD");
    ASSERT_TRUE(lib.DeleteSecurity("S3"));

    // Deleting S3 frees a MASTER slot. S256 takes it, its data becomes F3.DAT with the same bytes,
    // and XMASTER goes now that it lists nothing.
    EXPECT_FALSE(Exists("XMASTER"));
    EXPECT_FALSE(Exists("F256.MWD"));
    EXPECT_EQ(Read("F3.DAT"), moved);
    const std::string master = Read("MASTER");
    ASSERT_EQ(master.size(), 53u * 256);
    EXPECT_EQ(U16At(master, 0), 255u);
    // The moved security is the last MASTER record, at 53 × 255. It carries number 3 in its first
    // byte and S256's name, symbol and dates.
    const std::string last = master.substr(53 * 255, 53);
    const std::string expectedMaster = std::string("\x03\x65\x00\x1C\x07\x00\x00", 7) + Text("Name 256", 16) +
                                       Zeros(2) + Mbf(1050228.0f) + Mbf(1050228.0f) + "D" + Zeros(2) +
                                       Text("S256", 14) + std::string("\x20\x20\x00", 3);
    EXPECT_EQ(Hex(last), Hex(expectedMaster));
    const std::string emaster = Read("EMASTER");
    ASSERT_EQ(emaster.size(), 192u * 256);
    const std::string promoted = emaster.substr(192 * 255, 192);
    EXPECT_EQ(promoted.substr(0, 2), "66");
    // In EMASTER it carries file number 3 at offset 2 and its first date at 64.
    EXPECT_EQ(U16At(promoted, 2), 3u);
    EXPECT_EQ(promoted[7], '\x7F');
    EXPECT_EQ(promoted.substr(11, 14), Text("S256", 14));
    EXPECT_EQ(promoted.substr(64, 4), Ieee(1050228.0f));
    // Lookups follow the move, so S256 now opens F3.DAT and reads its record.
    EXPECT_TRUE(lib.FindSecurity("S256"));
    EXPECT_EQ(lib.FirstRecordDate().Value(), 1050228);
}

TEST_F(MetaLibTest, DeletingAnXmasterSecurityKeepsTheFileShape) {
    // S256, S257 and S258 are all in XMASTER.
    AddMany(258);
    ASSERT_TRUE(lib.DeleteSecurity("S257"));
    EXPECT_FALSE(Exists("F257.MWD"));
    const std::string x = Read("XMASTER");
    // Removing S257 still leaves a header plus two records.
    ASSERT_EQ(x.size(), 150u * 3);
    EXPECT_EQ(U32At(x, 10), 2u);
    EXPECT_EQ(U32At(x, 14), 2u);
    EXPECT_EQ(U32At(x, 18), 259u);
    // S258 now sits in the record at 300, and the last byte is still zero.
    EXPECT_EQ(U16At(x, 300 + 65), 258u);
    EXPECT_EQ(x.back(), '\0');
}

// Look-ups go through an index of the master files: it follows every addition (held in a batch or
// written at once), renaming and deletion, including the XMASTER security a deletion moves.
TEST_F(MetaLibTest, LookupsFollowAdditionsRenamesAndDeletions) {
    lib.BeginBatch();
    // Inside the batch, the index already sees each addition before CommitBatch writes anything.
    AddMany(300);
    // Security 299 lies past 255, so it is listed in XMASTER as F299.MWD.
    ASSERT_EQ(lib.LookupSecurity("s299")->fileName, "F299.MWD");
    ASSERT_TRUE(lib.CommitBatch().empty());
    // ChangeSecurity takes the old symbol, the new name and the new symbol, in that order. The old
    // symbol must stop matching.
    ASSERT_TRUE(lib.ChangeSecurity("S5", "Five", "FIVE"));
    EXPECT_FALSE(lib.LookupSecurity("S5"));
    EXPECT_EQ(lib.LookupSecurity("five")->fileName, "F5.DAT");
    // Deleting a MASTER security moves the first XMASTER one into the freed slot, so 256 and 300
    // must still be found afterwards.
    ASSERT_TRUE(lib.DeleteSecurity("S7"));
    EXPECT_FALSE(lib.LookupSecurity("S7"));
    for (int i : {1, 8, 255, 256, 300})
        EXPECT_TRUE(lib.LookupSecurity("S" + std::to_string(i))) << i;
    ASSERT_TRUE(lib.AddSecurity("S7", "Seven again", Periodicity::Daily));
    EXPECT_EQ(lib.LookupSecurity("S7")->name, "Seven again");
    // Opening the folder again rebuilds the index from the files, which must hold the new name and
    // all 300 securities.
    ASSERT_TRUE(lib.OpenFolder(folder));
    EXPECT_EQ(lib.LookupSecurity("S7")->name, "Seven again");
    EXPECT_EQ(lib.ListSecurities().size(), 300u);
}

TEST_F(MetaLibTest, DeleteSecurityByFileNumber) {
    AddMany(4);
    EXPECT_TRUE(lib.DeleteSecurityByFile("F3.DAT"));
    EXPECT_FALSE(Exists("F3.DAT"));
    EXPECT_FALSE(lib.LookupSecurity("S3"));
    EXPECT_EQ(lib.ListSecurities().size(), 3u);
    for (const char* name : {"F9.DAT", "F3.DAT", "G1.DAT", "F.DAT", "Fx.DAT"}) {
        const MetaStockResult deleted = lib.DeleteSecurityByFile(name);
        ASSERT_FALSE(deleted) << name;
        EXPECT_EQ(deleted.Error().kind, MetaStockError::Kind::NoSecurity) << name;
    }
    EXPECT_EQ(lib.ListSecurities().size(), 3u);
}

TEST_F(MetaLibTest, RecordMaintenance) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    ASSERT_TRUE(lib.FindSecurity("IBM"));
    const std::vector<DataRecord> added = {{1050228, 1, 1, 1, 1, 1, 0},
                                           {1050301, 2, 2, 2, 2, 2, 0},
                                           {1050301, 3, 3, 3, 3, 3, 0},
                                           {1050302, 4, 4, 4, 4, 4, 0}};
    ASSERT_TRUE(lib.AppendRecords(added));
    // Four appended records give a count of 5, and ReadRecords returns them in file order.
    EXPECT_EQ(U16At(Read("F1.DAT"), 2), 5u);
    EXPECT_EQ(lib.ReadRecords().Value(), added);

    // A date stored twice: only the first of the two goes.
    ASSERT_TRUE(lib.DeleteRecord(1050301));
    // 1050301 is stored twice; after the deletion the remaining 1050301 is the one with open 3.
    std::vector<DataRecord> records = lib.ReadRecords().Value();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].date, 1050301);
    EXPECT_EQ(records[1].open, 3.0f);
    const std::string data = Read("F1.DAT");
    // The file shrinks by one record to 4 × 28, and the count to 4.
    EXPECT_EQ(data.size(), 28u * 4);
    EXPECT_EQ(U16At(data, 2), 4u);
    // UpdateRecord finds the record by its old date and may change the date itself.
    EXPECT_TRUE(lib.UpdateRecord(1050302, {1050303, 9, 9, 9, 9, 9, 0}));
    records = lib.ReadRecords().Value();
    EXPECT_EQ(records[2].date, 1050303);
    EXPECT_EQ(records[2].close, 9.0f);

    // Both ends are included: 1050228 and 1050301 go, 1050303 stays, and the count drops to 2.
    EXPECT_TRUE(lib.DeleteRecords(1050228, 1050301));
    records = lib.ReadRecords().Value();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].date, 1050303);
    EXPECT_EQ(U16At(Read("F1.DAT"), 2), 2u);
    // A range of every integer finishes at once.
    EXPECT_TRUE(lib.DeleteRecords(0, 2147483647));
    // Only the 28-byte header is left.
    EXPECT_EQ(Read("F1.DAT").size(), 28u);
}

// Changing or deleting the record of a date the data file does not hold is an error, and leaves the
// file as it was.
TEST_F(MetaLibTest, NoRecordOfTheDateIsAnError) {
    ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
    ASSERT_TRUE(lib.FindSecurity("IBM"));
    ASSERT_TRUE(lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}));
    const std::string data = Read("F1.DAT");

    // 1990101 has no record. The message shows its long form, 1990101 + 19000000 = 20990101.
    const MetaStockResult deleted = lib.DeleteRecord(1990101);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.Error().kind, MetaStockError::Kind::NoSuchRecord);
    EXPECT_EQ(deleted.Error().text, "no record of 20990101");
    const MetaStockResult updated = lib.UpdateRecord(1050301, {1050301, 9, 9, 9, 9, 9, 0});
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.Error().kind, MetaStockError::Kind::NoSuchRecord);
    // Both failed calls leave the file byte for byte as it was.
    EXPECT_EQ(Read("F1.DAT"), data);

    // A range without records is no error.
    EXPECT_TRUE(lib.DeleteRecords(1050301, 1050331));
    EXPECT_EQ(Read("F1.DAT"), data);
    lib.CloseSecurity();
    // With no security open, a deletion fails with NoDataFile, like AddRecord.
    EXPECT_EQ(lib.DeleteRecord(1050228).Error().kind, MetaStockError::Kind::NoDataFile);
}

TEST_F(MetaLibTest, AddWithDatesRenameAndFindByName) {
    // The dates are given in long form and come back as the data file's path; MASTER stores them
    // in short MBF form at 25 and 29.
    const auto added =
        lib.AddSecurityWithDates("IBM", "Intl Business", Periodicity::Daily, 20050228, 20050301);
    ASSERT_TRUE(added);
    EXPECT_EQ(added.Value(), folder / "F1.DAT");
    EXPECT_EQ(Read("MASTER").substr(53 + 25, 8), Mbf(1050228.0f) + Mbf(1050301.0f));
    ASSERT_TRUE(lib.ChangeSecurity("IBM", "New Name", "NEWS"));
    EXPECT_FALSE(lib.LookupSecurity("IBM"));
    ASSERT_TRUE(lib.LookupSecurity("NEWS"));
    EXPECT_EQ(lib.LookupSecurity("NEWS")->name, "New Name");
    // The new name replaces the old one in MASTER's 16-byte field at offset 7.
    EXPECT_EQ(Read("MASTER").substr(53 + 7, 16), Text("New Name", 16));
    // Names are matched without case, like symbols.
    EXPECT_TRUE(lib.FindSecurityByName("new name"));
    EXPECT_FALSE(lib.FindSecurityByName("Other"));
    EXPECT_EQ(lib.GetFolder(), folder);
}

// Folders written by other programs may be damaged: the library fails or skips, and never reads past
// an end. Each case starts from a folder with IBM (one record) and MSFT and damages it.
struct DamagedFolder {
    // IBM gets F1.DAT with one record (56 bytes) and MSFT gets F2.DAT. Closing the folder lets the
    // damage go to the files on disk before OpenFolder reads them again.
    void Build() {
        ASSERT_TRUE(lib.CreateFolder(folder));
        ASSERT_TRUE(lib.OpenFolder(folder));
        ASSERT_TRUE(lib.AddSecurity("IBM", "IBM", Periodicity::Daily));
        ASSERT_TRUE(lib.AddSecurity("MSFT", "MSFT", Periodicity::Daily));
        ASSERT_TRUE(lib.FindSecurity("IBM"));
        ASSERT_TRUE(lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}));
        lib.CloseFolder();
    }
    std::string Read(std::string_view name) const { return test::ReadFile(folder / std::string(name)); }
    void Write(std::string_view name, std::string_view content) const {
        test::WriteFile(folder / std::string(name), content);
    }
    void Patch(std::string_view name, std::size_t offset, std::string_view bytes) const {
        std::string content = Read(name);
        content.replace(offset, bytes.size(), bytes);
        Write(name, content);
    }

    test::ScopedClock clock{test::TestClock()};
    test::TempFolder temp;
    // The temporary folder itself serves as the MetaStock folder.
    std::filesystem::path folder = temp.Path();
    MetaLib lib;
};

struct DamageCase {
    const char* name;
    // Damages the files on disk; it runs before OpenFolder.
    std::function<void(DamagedFolder&)> damage;
    bool opens;                                     // whether OpenFolder opens the damaged folder
    std::function<void(DamagedFolder&)> check = {}; // on the opened folder
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class MetaLibDamageTest : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override { damaged.Build(); }
    DamagedFolder damaged;
};

TEST_P(MetaLibDamageTest, GivesFailuresNotCrashes) {
    // Damage first, then open. Whether the open succeeds must match `opens`, and `check` runs only
    // when a case sets one.
    GetParam().damage(damaged);
    ASSERT_EQ(damaged.lib.OpenFolder(damaged.folder).Ok(), GetParam().opens);
    if (GetParam().check)
        GetParam().check(damaged);
}

// A security whose master record names file number `number`: the security cannot be opened.
DamageCase FileNumberOutOfRange(const char* name, std::uint32_t number) {
    // Offset 192 + 2 is the file number of EMASTER's first record, IBM's. IBM must stay
    // unopenable, whether the number is 0, past 255 or at the u16 maximum.
    return {name, [number](DamagedFolder& f) { f.Patch("EMASTER", 192 + 2, U16(number)); }, true,
            [](DamagedFolder& f) { EXPECT_FALSE(f.lib.FindSecurity("IBM")); }};
}

INSTANTIATE_TEST_SUITE_P(
    MetaLib, MetaLibDamageTest,
    testing::Values(
        // Headers shorter than their size.
        DamageCase{"ShortMaster", [](DamagedFolder& f) { f.Write("MASTER", Zeros(20)); }, false},
        DamageCase{"ShortXmaster", [](DamagedFolder& f) { f.Write("XMASTER", Zeros(20)); }, false},
        // A count beyond the records held: only the records there are listed.
        DamageCase{"CountsBeyondTheMasterRecords",
                   [](DamagedFolder& f) {
                       // Both headers claim 500 records with only two present. Just the two are
                       // listed, and an addition still gives 3.
                       f.Patch("EMASTER", 0, U16(500));
                       f.Patch("MASTER", 0, U16(500));
                   },
                   true,
                   [](DamagedFolder& f) {
                       EXPECT_EQ(f.lib.ListSecurities().size(), 2u);
                       EXPECT_FALSE(f.lib.FindSecurity("NONE"));
                       ASSERT_TRUE(f.lib.AddSecurity("DELL", "DELL", Periodicity::Daily));
                       EXPECT_EQ(f.lib.ListSecurities().size(), 3u);
                   }},
        FileNumberOutOfRange("FileNumber0", 0), FileNumberOutOfRange("FileNumber256", 256),
        FileNumberOutOfRange("FileNumber65535", 65535),
        DamageCase{"DataFileShorterThanItsHeader", [](DamagedFolder& f) { f.Write("F1.DAT", Zeros(10)); },
                   true, [](DamagedFolder& f) { EXPECT_FALSE(f.lib.FindSecurity("IBM")); }},
        DamageCase{"DataFileCountBeyondItsRecordsAndATruncatedRecord",
                   [](DamagedFolder& f) {
                       // A count of 900 and three stray bytes after the one record. Only whole
                       // records inside the file are read, so IBM has one record, and the next one
                       // replaces the stray bytes: 84 bytes, count 3.
                       f.Patch("F1.DAT", 2, U16(900));
                       f.Write("F1.DAT", f.Read("F1.DAT") + "\x01\x02\x03");
                   },
                   true,
                   [](DamagedFolder& f) {
                       ASSERT_TRUE(f.lib.FindSecurity("IBM"));
                       EXPECT_EQ(f.lib.LastRecordDate().Value(), 1050228);
                       EXPECT_EQ(f.lib.ReadRecords().Value().size(), 1u);
                       EXPECT_TRUE(f.lib.AddRecord({1050301, 2, 2, 2, 2, 2, 0}));
                       EXPECT_EQ(f.Read("F1.DAT").size(), 84u);
                       EXPECT_EQ(U16At(f.Read("F1.DAT"), 2), 3u);
                   }},
        DamageCase{"MbfExponentsOf0And255",
                   [](DamagedFolder& f) {
                       // The first record's date becomes FF FF FF FF and its open 00 00 00 00. The
                       // date must come out as 0, not as a wrapped integer.
                       f.Patch("F1.DAT", 28, std::string_view("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8));
                   },
                   true,
                   [](DamagedFolder& f) {
                       ASSERT_TRUE(f.lib.FindSecurity("IBM"));
                       EXPECT_EQ(f.lib.FirstRecordDate().Value(), 0);
                   }},
        DamageCase{"MissingDataFile", [](DamagedFolder& f) { std::filesystem::remove(f.folder / "F1.DAT"); },
                   true,
                   [](DamagedFolder& f) {
                       // The data file is gone but MASTER still lists IBM: LookupSecurity finds
                       // it, while FindSecurity and AddRecord fail.
                       EXPECT_FALSE(f.lib.FindSecurity("IBM"));
                       EXPECT_TRUE(f.lib.LookupSecurity("IBM"));
                       EXPECT_FALSE(f.lib.AddRecord({1050228, 1, 1, 1, 1, 1, 0}));
                   }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly
