// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a MetaStock folder: its master files' counts and numbers, and its data files' shapes.
#include "core/metastock/foldercheck.h"

#include "core/metastock/datafile.h"
#include "core/metastock/foldernames.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <bit>
#include <fcntl.h>
#include <map>
#include <set>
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

using Securities = std::vector<MetaStockSecurity>;

void CheckNumbers(const MasterDirectory& masters, const Securities& listed, Problems& problems) {
    std::unordered_map<std::uint32_t, const std::string*> owners;
    owners.reserve(listed.size());
    for (const MetaStockSecurity& security : listed) {
        const bool inRange = security.inXmaster
                                 ? security.fileNumber >= kFirstXmasterNumber
                                 : security.fileNumber >= 1 && security.fileNumber <= kMaxMasterRecords;
        if (!inRange)
            problems.push_back(
                {security.symbol + ": file number " + std::to_string(security.fileNumber) + " out of range",
                 true});
        const auto [owner, added] = owners.emplace(security.fileNumber, &security.symbol);
        if (!added)
            problems.push_back(
                {security.fileName + " is listed for both " + *owner->second + " and " + security.symbol,
                 true});
    }
    if (!masters.MasterAgreesWithEmaster())
        problems.push_back({"MASTER and EMASTER list different securities", false});
}

// What a check is given and gives besides its problems; null where the caller wants none.
struct Shapes {
    std::unordered_map<std::uint32_t, DataFileEnds>* ends = nullptr;
    const KnownShapes* known = nullptr;
    KnownShapes* seen = nullptr;
};

// The records of whole slots read into `bytes`.
std::vector<DataRecord> DecodeSlots(const std::uint8_t* bytes, std::size_t count) {
    std::vector<DataRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(DecodeRecord(bytes + i * kDataRecordSize));
    return records;
}

// The header and the first record in one read, the last records in another.
void ReadEnds(int fd, const struct stat& info, DataFileShape& shape, bool& headerRead) {
    std::uint8_t head[2 * kDataRecordSize] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    headerRead = got >= 4;
    shape.counted = ReadU16(head + 2);
    const std::size_t slots = shape.bytes / kDataRecordSize;
    if (!headerRead || slots < 2) {
        if (headerRead)
            shape.ends = DataFileEnds{info.st_mtim, slots, {}, 0, TailFingerprint({})};
        return;
    }
    if (got == static_cast<ssize_t>(sizeof head))
        shape.first = LongDate(DateFromFloat(ReadMbf(head + kDataRecordSize)));
    const std::size_t count = std::min(kFingerprintedRecords, slots - 1);
    std::vector<std::uint8_t> tail(count * kDataRecordSize);
    const auto offset = static_cast<off_t>((slots - count) * kDataRecordSize);
    if (::pread(fd, tail.data(), tail.size(), offset) != static_cast<ssize_t>(tail.size()))
        return;
    const std::vector<DataRecord> last = DecodeSlots(tail.data(), count);
    shape.last = LongDate(last.back().date);
    if (got == static_cast<ssize_t>(sizeof head))
        shape.ends = DataFileEnds{info.st_mtim, slots, DecodeRecord(head + kDataRecordSize), count,
                                  TailFingerprint(last)};
}

// The data file's shape, read without following a link or waiting on a FIFO (or taken from `known`
// when the file is still in the state given there); nullopt with `why` set when the file cannot be
// read. `state` gets the file's state.
std::optional<DataFileShape> ReadShape(const std::filesystem::path& path, const KnownShape* known,
                                       FileState& state, std::string& why) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        why = "missing";
        return std::nullopt;
    }
    state = StateOf(info);
    if (known != nullptr && S_ISREG(info.st_mode) && known->state == state)
        return known->shape;
    const int fd =
        S_ISREG(info.st_mode) ? ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) {
        why = ErrorReason(S_ISLNK(info.st_mode) ? ELOOP : !S_ISREG(info.st_mode) ? kNotRegularFile : errno);
        return std::nullopt;
    }
    DataFileShape shape;
    shape.bytes = static_cast<std::size_t>(info.st_size);
    bool headerRead = false;
    ReadEnds(fd, info, shape, headerRead);
    ::close(fd);
    if (!headerRead) {
        why = "shorter than its header";
        return std::nullopt;
    }
    return shape;
}

// The dates MASTER gives the securities it lists, by file number.
std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> MasterDates(const MasterDirectory& masters) {
    std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> dates;
    const auto master = masters.Bytes(MasterKind::Master);
    for (std::size_t i = 0, count = masters.MasterCount(); i < count; ++i) {
        const std::uint8_t* record = master.data() + kMasterHeaderSize + i * kMasterRecordSize;
        dates.emplace(record[0], std::pair(LongDate(DateFromFloat(ReadMbf(record + kMasterFirstOffset))),
                                           LongDate(DateFromFloat(ReadMbf(record + kMasterLastOffset)))));
    }
    return dates;
}

// Master dates that are not the first and last record's, as a run killed between the data file and
// the master files leaves them (the next conversion mends them).
void CheckDates(const MetaStockSecurity& security, const DataFileShape& shape,
                const std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>>& masterDates,
                Problems& problems) {
    if (shape.first == 0)
        return;
    const std::pair records(shape.first, shape.last);
    std::string_view file = security.inXmaster ? "XMASTER" : "EMASTER";
    std::pair dates(security.firstDate, security.lastDate);
    if (const auto inMaster = masterDates.find(security.fileNumber);
        dates == records && !security.inXmaster && inMaster != masterDates.end()) {
        file = "MASTER";
        dates = inMaster->second;
    }
    if (dates == records)
        return;
    problems.push_back({security.symbol + ": " + std::string(file) + " dates " + security.fileName + " " +
                            std::to_string(dates.first) + " to " + std::to_string(dates.second) +
                            ", its records " + std::to_string(records.first) + " to " +
                            std::to_string(records.second),
                        false});
}

void CheckDataFile(const MasterDirectory& masters, const MetaStockSecurity& security,
                   const std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>>& masterDates,
                   Problems& problems, const Shapes& shapes) {
    const auto who = [&security] { return security.symbol + ": " + security.fileName; };
    std::string why;
    FileState state;
    const KnownShape* known = nullptr;
    if (shapes.known != nullptr) {
        const auto found = shapes.known->find(security.fileNumber);
        known = found == shapes.known->end() ? nullptr : &found->second;
    }
    const auto shape = ReadShape(masters.DataFilePath(security.fileNumber), known, state, why);
    if (!shape) {
        problems.push_back({who() + " " + why, false});
        return;
    }
    if (shapes.ends != nullptr && shape->ends)
        shapes.ends->insert_or_assign(security.fileNumber, *shape->ends);
    if (shapes.seen != nullptr)
        shapes.seen->insert_or_assign(security.fileNumber, KnownShape{state, *shape});
    const std::size_t slots = shape->bytes / kDataRecordSize;
    if (shape->counted != slots)
        problems.push_back({who() + " counts " + std::to_string(shape->counted) + " slots but holds " +
                                std::to_string(slots),
                            true});
    if (shape->bytes % kDataRecordSize != 0)
        problems.push_back({who() + " ends in a partial record", true});
    if (shape->counted == slots)
        CheckDates(security, *shape, masterDates, problems);
}

// Every file number a master file lists.
std::set<std::uint32_t> ListedNumbers(const MasterDirectory& masters, const Securities& securities) {
    std::set<std::uint32_t> listed;
    for (const MetaStockSecurity& security : securities)
        listed.insert(security.fileNumber);
    const auto master = masters.Bytes(MasterKind::Master);
    for (std::size_t i = 0, count = masters.MasterCount(); i < count; ++i)
        listed.insert(master[kMasterHeaderSize + i * kMasterRecordSize]);
    return listed;
}

// Data files no master file lists: what a killed run leaves (a new security takes the number over),
// or, beyond 255 in a folder without XMASTER, the histories of a lost XMASTER, which only a repair
// lists again.
void CheckUnlisted(const MasterDirectory& masters, const Securities& securities, Problems& problems) {
    const std::set<std::uint32_t> listed = ListedNumbers(masters, securities);
    std::map<std::uint32_t, std::string> unlisted;
    for (const std::string& name : EntryNames(masters.Folder()).value_or(std::vector<std::string>{})) {
        const auto number = DataFileNumber(name);
        if (number && !listed.contains(*number))
            unlisted.emplace(*number, name);
    }
    const auto beyond = unlisted.lower_bound(kFirstXmasterNumber);
    if (!masters.Has(MasterKind::Xmaster) && beyond != unlisted.end()) {
        const auto others = static_cast<std::size_t>(std::distance(beyond, unlisted.end())) - 1;
        const std::string more = others == 0   ? " is"
                                 : others == 1 ? " and 1 other data file are"
                                               : " and " + std::to_string(others) + " other data files are";
        problems.push_back(
            {"XMASTER missing: " + beyond->second + more + " listed nowhere; a repair lists them again",
             true});
        unlisted.erase(beyond, unlisted.end());
    }
    for (const auto& [number, name] : unlisted)
        problems.push_back({name + " is listed for no security", false});
}

Problems CheckAll(const MasterDirectory& masters, const Shapes& shapes) {
    Problems problems;
    if (!masters.IsOpen())
        return {{"no MetaStock folder open", true}};
    CheckCounts(masters, problems);
    // The list is made from the master files' bytes anew at each asking: once is enough.
    const Securities listed = masters.List();
    CheckNumbers(masters, listed, problems);
    const auto masterDates = MasterDates(masters);
    for (const MetaStockSecurity& security : listed)
        CheckDataFile(masters, security, masterDates, problems, shapes);
    CheckUnlisted(masters, listed, problems);
    return problems;
}

// Zero in one form only, so records that compare equal give the same bytes.
std::uint32_t FloatBits(float value) {
    return std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
}

} // namespace

std::uint64_t TailFingerprint(std::span<const DataRecord> records) {
    // Every field's bits mixed in two at a time: a multiply by the golden ratio's odd constant
    // spreads each word over the whole, the shift folds the high bits back. Each step is one to one,
    // so records that differ in one field never give the same fingerprint.
    std::uint64_t hash = records.size();
    const auto mix = [&hash](std::uint32_t high, std::uint32_t low) {
        hash = (hash ^ (static_cast<std::uint64_t>(high) << 32 | low)) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 29;
    };
    for (const DataRecord& record : records) {
        mix(static_cast<std::uint32_t>(record.date), FloatBits(record.open));
        mix(FloatBits(record.high), FloatBits(record.low));
        mix(FloatBits(record.close), FloatBits(record.volume));
        mix(0, FloatBits(record.openInterest));
    }
    return hash;
}

FileState StateOf(const struct stat& info) {
    constexpr std::int64_t kBillion = 1000000000;
    return {info.st_size, info.st_mtim.tv_sec * kBillion + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * kBillion + info.st_ctim.tv_nsec, info.st_ino, info.st_dev};
}

std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters) {
    return CheckAll(masters, {});
}

std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters,
                                          std::unordered_map<std::uint32_t, DataFileEnds>& ends) {
    ends.clear();
    return CheckAll(masters, {&ends});
}

std::vector<MetaStockProblem> CheckFolder(const MasterDirectory& masters,
                                          std::unordered_map<std::uint32_t, DataFileEnds>& ends,
                                          const KnownShapes& known, KnownShapes& seen) {
    ends.clear();
    seen.clear();
    return CheckAll(masters, {&ends, &known, &seen});
}

} // namespace tessaly::metastock
