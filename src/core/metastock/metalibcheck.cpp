// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a MetaStock folder and the one repair a conversion makes on its own.
#include "core/metastock/littleendian.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

using namespace metastock;

namespace {

// A master file's count against the whole records it holds, and bytes left over after them.
void CheckCount(std::string_view name, std::size_t counted, std::size_t bytes, std::size_t headerSize,
                std::size_t recordSize, std::vector<MetaStockProblem>& problems) {
    // The whole records after the header are counted. With a 10-byte header and 20-byte records,
    // 75 bytes hold 3 records and leave 5 bytes over, so a count of 4 and the partial tail are
    // both reported.
    const std::size_t held = (bytes - headerSize) / recordSize;
    if (counted != held)
        problems.push_back({std::string(name) + " counts " + std::to_string(counted) + " records but holds " +
                                std::to_string(held),
                            true});
    // This is checked apart from the count, so one file can yield both problems.
    if ((bytes - headerSize) % recordSize != 0)
        problems.push_back({std::string(name) + " ends in a partial record", true});
}

// The data file's header count and size, read without following a link; nullopt with `why` set
// when the file cannot be read.
struct DataFileShape {
    std::size_t counted = 0;
    std::size_t bytes = 0;
};

// Only the first four bytes are read, because the slot count sits in bytes 2 and 3 as a 16-bit
// little-endian value. The size comes from lstat, not from the read.
std::optional<DataFileShape> ReadShape(const std::filesystem::path& path, std::string& why) {
    struct stat info {};
    // lstat reports a link as itself, so a linked data file is named as a link rather than
    // measured through it.
    if (::lstat(path.c_str(), &info) != 0) {
        why = "missing";
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        why = "a symbolic link, not written through";
        return std::nullopt;
    }
    // O_NOFOLLOW also refuses a link put in place after the lstat. The regular-file test still
    // uses the lstat mode.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        // errno is read only when open failed, before any close could change it.
        why = fd < 0 ? ErrorReason(errno) : "not a file";
        return std::nullopt;
    }
    std::uint8_t header[4] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    if (!read) {
        why = "shorter than its header";
        return std::nullopt;
    }
    return DataFileShape{ReadU16(header + 2), static_cast<std::size_t>(info.st_size)};
}

} // namespace

// A folder that is not open gives one problem and nothing else. Otherwise the counts, the numbers
// and then each listed security's data file are checked, in that order, into one list.
std::vector<MetaStockProblem> MetaLib::CheckFolder() const {
    std::vector<MetaStockProblem> problems;
    if (!IsFolderOpen())
        return {{"no MetaStock folder open", true}};
    CheckCounts(problems);
    CheckNumbers(problems);
    for (const MetaStockSecurity& security : ListSecurities())
        CheckDataFile(security, problems);
    return problems;
}

void MetaLib::CheckCounts(std::vector<MetaStockProblem>& problems) const {
    CheckCount("MASTER", ReadU16(master_.bytes.data()), master_.bytes.size(), kMasterHeaderSize,
               kMasterRecordSize, problems);
    CheckCount("EMASTER", ReadU16(emaster_.bytes.data()), emaster_.bytes.size(), kEmasterHeaderSize,
               kEmasterRecordSize, problems);
    if (!xmaster_.open)
        return;
    // XMASTER stores its count twice. The copy at kXmasterCountAgainOffset is held against the
    // file size, and a mismatch between the two copies is a problem of its own.
    const std::uint32_t counted = ReadU32(xmaster_.bytes.data() + kXmasterCountAgainOffset);
    if (ReadU32(xmaster_.bytes.data() + kXmasterCountOffset) != counted)
        problems.push_back({"XMASTER holds two different counts", true});
    CheckCount("XMASTER", counted, xmaster_.bytes.size(), kXmasterHeaderSize, kXmasterRecordSize, problems);
}

void MetaLib::CheckNumbers(std::vector<MetaStockProblem>& problems) const {
    std::map<std::uint32_t, std::string> owners;
    for (const MetaStockSecurity& security : ListSecurities()) {
        // XMASTER securities need a number from kFirstXmasterNumber up; the others need one from 1
        // to kMaxMasterRecords.
        const bool inRange = security.inXmaster
                                 ? security.fileNumber >= kFirstXmasterNumber
                                 : security.fileNumber >= 1 && security.fileNumber <= kMaxMasterRecords;
        if (!inRange)
            problems.push_back(
                {security.symbol + ": file number " + std::to_string(security.fileNumber) + " out of range",
                 true});
        // emplace keeps the first symbol seen for a number, so a third security on the same number
        // is reported against the first, not the second.
        const auto [owner, added] = owners.emplace(security.fileNumber, security.symbol);
        if (!added)
            problems.push_back(
                {security.fileName + " is listed for both " + owner->second + " and " + security.symbol,
                 true});
    }
    // Unlike the range and duplicate problems, this one carries false.
    if (!MasterAgreesWithEmaster())
        problems.push_back({"MASTER and EMASTER list different securities", false});
}

// Ordered (number, symbol) pairs are compared, so the two files agree only when they have the same
// count and the same order.
bool MetaLib::MasterAgreesWithEmaster() const {
    std::vector<std::pair<std::uint32_t, std::string>> master;
    for (std::size_t i = 0, count = MasterCount(); i < count; ++i) {
        const std::uint8_t* record = master_.bytes.data() + kMasterHeaderSize + i * kMasterRecordSize;
        // MASTER keeps the file number in the record's first byte.
        master.emplace_back(record[0], GetText(record + kMasterSymbolOffset, kSymbolWidth));
    }
    std::vector<std::pair<std::uint32_t, std::string>> emaster;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i) {
        const MetaStockSecurity entry = EmasterEntry(i);
        emaster.emplace_back(entry.fileNumber, entry.symbol);
    }
    return master == emaster;
}

void MetaLib::CheckDataFile(const MetaStockSecurity& security,
                            std::vector<MetaStockProblem>& problems) const {
    const std::string who = security.symbol + ": " + security.fileName;
    std::string why;
    // A file that cannot be read gives one problem, flagged false, and no size checks follow.
    const auto shape = ReadShape(DataFilePath(security.fileNumber), why);
    if (!shape) {
        problems.push_back({who + " " + why, false});
        return;
    }
    // The header's count includes the header slot: a file of one header and four records is five
    // slots long and must count 5.
    const std::size_t slots = shape->bytes / kDataRecordSize;
    if (shape->counted != slots)
        problems.push_back(
            {who + " counts " + std::to_string(shape->counted) + " slots but holds " + std::to_string(slots),
             true});
    if (shape->bytes % kDataRecordSize != 0)
        problems.push_back({who + " ends in a partial record", true});
}

// MASTER is rebuilt from EMASTER's entries, in EMASTER's order, and keeps MASTER's own header
// bytes.
MetaStockResult MetaLib::SyncMasterWithEmaster() {
    if (!IsFolderOpen())
        return NoFolder();
    // Only a MASTER that lists other securities than EMASTER is rewritten; the dates and other bytes
    // of one that agrees stay as they are.
    if (MasterAgreesWithEmaster())
        return {};
    std::vector<std::uint8_t> master(master_.bytes.begin(), master_.bytes.begin() + kMasterHeaderSize);
    std::uint16_t highest = 0;
    for (std::size_t i = 0, count = EmasterCount(); i < count; ++i) {
        const MetaStockSecurity entry = EmasterEntry(i);
        const std::string name = entry.name;
        const SecurityFields fields{
            entry.fileNumber,         entry.symbol, name, entry.periodicity, ShortDate(entry.firstDate),
            ShortDate(entry.lastDate)};
        const MasterRecord record = MakeMasterRecord(fields);
        master.insert(master.end(), record.begin(), record.end());
        // File numbers are cut to 16 bits for this comparison.
        highest = std::max<std::uint16_t>(highest, static_cast<std::uint16_t>(entry.fileNumber));
    }
    // Bytes 0-1 take the record count. Bytes 2-3 keep the larger of their stored value and the
    // highest file number, so that value never drops: a stored 9 with numbers up to 6 stays 9.
    WriteU16(master.data(), static_cast<std::uint16_t>(EmasterCount()));
    WriteU16(master.data() + 2, std::max(ReadU16(master.data() + 2), highest));
    return Replace(master_, std::move(master));
}

} // namespace tessaly
