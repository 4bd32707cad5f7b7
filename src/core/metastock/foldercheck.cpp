// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a MetaStock folder: its master files' counts and numbers, and its data files' shapes.
#include "core/metastock/foldercheck.h"

#include "core/metastock/datafile.h"
#include "core/metastock/littleendian.h"

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::metastock {

namespace {

using Problems = std::vector<MetaStockProblem>;

// A master file's count against the whole records it holds, and bytes left over after them.
void CheckCount(std::string_view name, std::size_t counted, std::size_t bytes, std::size_t headerSize,
                std::size_t recordSize, Problems& problems) {
    const std::size_t held = (bytes - headerSize) / recordSize;
    if (counted != held)
        problems.push_back({std::string(name) + " counts " + std::to_string(counted) + " records but holds " +
                                std::to_string(held),
                            true});
    if ((bytes - headerSize) % recordSize != 0)
        problems.push_back({std::string(name) + " ends in a partial record", true});
}

void CheckCounts(const MasterDirectory& masters, Problems& problems) {
    const auto master = masters.Bytes(MasterKind::Master);
    const auto emaster = masters.Bytes(MasterKind::Emaster);
    CheckCount("MASTER", ReadU16(master.data()), master.size(), kMasterHeaderSize, kMasterRecordSize,
               problems);
    CheckCount("EMASTER", ReadU16(emaster.data()), emaster.size(), kEmasterHeaderSize, kEmasterRecordSize,
               problems);
    if (!masters.Has(MasterKind::Xmaster))
        return;
    const auto xmaster = masters.Bytes(MasterKind::Xmaster);
    const std::uint32_t counted = ReadU32(xmaster.data() + kXmasterCountAgainOffset);
    if (ReadU32(xmaster.data() + kXmasterCountOffset) != counted)
        problems.push_back({"XMASTER holds two different counts", true});
    CheckCount("XMASTER", counted, xmaster.size(), kXmasterHeaderSize, kXmasterRecordSize, problems);
}

void CheckNumbers(const MasterDirectory& masters, Problems& problems) {
    std::map<std::uint32_t, std::string> owners;
    for (const MetaStockSecurity& security : masters.List()) {
        const bool inRange = security.inXmaster
                                 ? security.fileNumber >= kFirstXmasterNumber
                                 : security.fileNumber >= 1 && security.fileNumber <= kMaxMasterRecords;
        if (!inRange)
            problems.push_back(
                {security.symbol + ": file number " + std::to_string(security.fileNumber) + " out of range",
                 true});
        const auto [owner, added] = owners.emplace(security.fileNumber, security.symbol);
        if (!added)
            problems.push_back(
                {security.fileName + " is listed for both " + owner->second + " and " + security.symbol,
                 true});
    }
    if (!masters.MasterAgreesWithEmaster())
        problems.push_back({"MASTER and EMASTER list different securities", false});
}

// The data file's header count and size, read without following a link; nullopt with `why` set
// when the file cannot be read.
struct DataFileShape {
    std::size_t counted = 0;
    std::size_t bytes = 0;
};

std::optional<DataFileShape> ReadShape(const std::filesystem::path& path, std::string& why) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        why = "missing";
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        why = "a symbolic link, not written through";
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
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

void CheckDataFile(const MasterDirectory& masters, const MetaStockSecurity& security, Problems& problems) {
    const std::string who = security.symbol + ": " + security.fileName;
    std::string why;
    const auto shape = ReadShape(masters.DataFilePath(security.fileNumber), why);
    if (!shape) {
        problems.push_back({who + " " + why, false});
        return;
    }
    const std::size_t slots = shape->bytes / kDataRecordSize;
    if (shape->counted != slots)
        problems.push_back(
            {who + " counts " + std::to_string(shape->counted) + " slots but holds " + std::to_string(slots),
             true});
    if (shape->bytes % kDataRecordSize != 0)
        problems.push_back({who + " ends in a partial record", true});
}

} // namespace

std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters) {
    Problems problems;
    if (!masters.IsOpen())
        return {{"no MetaStock folder open", true}};
    CheckCounts(masters, problems);
    CheckNumbers(masters, problems);
    for (const MetaStockSecurity& security : masters.List())
        CheckDataFile(masters, security, problems);
    return problems;
}

} // namespace tessaly::metastock
