// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/datafile.h"

#include "core/datafile/positionedio.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::metastock {

// The date is stored as a float like the prices; the order of the values is the order of their
// four-byte MBF fields in a slot.
RecordValues ValuesOf(const DataRecord& record) {
    return {static_cast<float>(record.date),
            record.open,
            record.high,
            record.low,
            record.close,
            record.volume,
            record.openInterest};
}

void EncodeRecord(const RecordValues& values, std::uint8_t* out) {
    WriteMbfs(out, values);
}

// The seven values are four-byte MBF fields at offsets 0 to 24, filling the 28 bytes of a slot;
// the date's float is turned back into the short form.
DataRecord DecodeRecord(const std::uint8_t* in) {
    DataRecord record;
    record.date = DateFromFloat(ReadMbf(in));
    record.open = ReadMbf(in + 4);
    record.high = ReadMbf(in + 8);
    record.low = ReadMbf(in + 12);
    record.close = ReadMbf(in + 16);
    record.volume = ReadMbf(in + 20);
    record.openInterest = ReadMbf(in + 24);
    return record;
}

std::vector<std::uint8_t> EncodeSlots(std::span<const DataRecord> records) {
    // Slot 0 is the header, left zero here; SetSlotCount fills in its count when the file is
    // written. Three records give 4 × 28 = 112 bytes.
    std::vector<std::uint8_t> slots((records.size() + 1) * kDataRecordSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        EncodeRecord(ValuesOf(records[i]), slots.data() + (i + 1) * kDataRecordSize);
    return slots;
}

std::string DataFileName(std::uint32_t fileNumber) {
    // Written in place: a folder's check names thousands of them.
    char name[16] = {'F'};
    // At most ten digits of a u32 fit between 'F' and the extension, so the name never exceeds the
    // 16 bytes: 12 gives "F12.DAT", 300 gives "F300.MWD".
    char* const end = std::to_chars(name + 1, name + 11, fileNumber).ptr;
    std::memcpy(end, fileNumber < 256u ? ".DAT" : ".MWD", 4);
    return std::string(name, end + 4);
}

DataFile::~DataFile() {
    Close();
}

bool DataFile::Open(const std::filesystem::path& path, bool create) {
    // Closing first releases any file held before, so a failed open leaves the object closed.
    Close();
    // A new or emptied file gets its header in one step, as every other write.
    error_ = create ? ReplaceDataFile(path, std::vector<std::uint8_t>(kDataRecordSize, 0)) : 0;
    if (error_ != 0)
        return false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A file that may not be written is still opened to read. O_NONBLOCK keeps a FIFO from
    // blocking the open, and O_NOFOLLOW makes a link fail.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    return Adopt(fd, path);
}

bool DataFile::OpenToRead(const std::filesystem::path& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    if (!Adopt(fd, path))
        return false;
    // This is set only after Adopt succeeds, and until then readOnlySlots_ is unset, so this
    // Slots() call measures the file with fstat and the value is kept from then on.
    readOnlySlots_ = Slots();
    return true;
}

bool DataFile::Adopt(int fd, const std::filesystem::path& path) {
    struct stat info {};
    // Checking the descriptor, not the path, tests the very file that was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = kNotRegularFile;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    modified_ = info.st_mtim;
    return true;
}

void DataFile::Close() {
    // Clearing readOnlySlots_ makes the next open measure its own file; error_ is kept, so Error()
    // still tells why an open failed.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    readOnlySlots_.reset();
}

std::size_t DataFile::Slots() const {
    if (readOnlySlots_)
        return *readOnlySlots_;
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size < 0)
        return 0;
    // The count rounds down: a 100-byte file has 3 slots, and its last 16 bytes are no record.
    return static_cast<std::size_t>(info.st_size) / kDataRecordSize;
}

bool DataFile::ReadBytes(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
    return fd_ >= 0 && ReadFullyAt(fd_, offset, data, size);
}

std::optional<DataRecord> DataFile::Read(std::size_t slot) const {
    std::uint8_t bytes[kDataRecordSize];
    // Slot 0 is the header, never a record; slot n starts at byte n × 28.
    if (slot == 0 || slot >= Slots() || !ReadBytes(slot * kDataRecordSize, bytes, sizeof bytes))
        return std::nullopt;
    return DecodeRecord(bytes);
}

std::optional<std::vector<DataRecord>> DataFile::ReadAll() const {
    const std::size_t slots = Slots();
    // A file holding only its header has no records (an empty list), while one without a header
    // gives nothing.
    if (slots < 2)
        return slots == 1 ? std::optional(std::vector<DataRecord>{}) : std::nullopt;
    std::vector<std::uint8_t> bytes((slots - 1) * kDataRecordSize);
    if (!ReadBytes(kDataRecordSize, bytes.data(), bytes.size()))
        return std::nullopt;
    std::vector<DataRecord> records;
    records.reserve(slots - 1);
    for (std::size_t i = 0; i + 1 < slots; ++i)
        records.push_back(DecodeRecord(bytes.data() + i * kDataRecordSize));
    return records;
}

std::optional<std::vector<DataRecord>> DataFile::ReadLast(std::size_t count) const {
    const std::size_t slots = Slots();
    if (slots == 0)
        return std::nullopt;
    // The count is capped at the records there are: with 10 slots, asking for 20 reads 9 from byte
    // 28. A file holding only its header gives an empty list without reading.
    count = std::min(count, slots - 1);
    std::vector<std::uint8_t> bytes(count * kDataRecordSize);
    if (!bytes.empty() && !ReadBytes((slots - count) * kDataRecordSize, bytes.data(), bytes.size()))
        return std::nullopt;
    std::vector<DataRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(DecodeRecord(bytes.data() + i * kDataRecordSize));
    return records;
}

std::optional<std::vector<std::uint8_t>> DataFile::ReadSlots() const {
    // A file with no whole slot gives an empty vector, not nullopt.
    std::vector<std::uint8_t> bytes(Slots() * kDataRecordSize, 0);
    if (!bytes.empty() && !ReadBytes(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> LoadFile(const std::filesystem::path& path, std::size_t limit,
                                                  int& error) {
    error = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode))
        error = kNotRegularFile;
    // The size is checked against `limit` before anything is allocated, and a file too large
    // leaves `error` at 0.
    ok = ok && error == 0 && info.st_size >= 0 && static_cast<std::uint64_t>(info.st_size) <= limit;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        ok = bytes.empty() || ReadFullyAt(fd, 0, bytes.data(), bytes.size());
        if (!ok)
            error = errno != 0 ? errno : EIO;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

int ReplaceableFile(const std::filesystem::path& path, bool* missing) {
    struct stat existing {};
    // lstat looks at a link itself rather than at its target. `missing` is true only for ENOENT;
    // any other failure of lstat returns 0.
    const bool found = ::lstat(path.c_str(), &existing) == 0;
    if (missing != nullptr)
        *missing = !found && errno == ENOENT;
    if (!found || S_ISREG(existing.st_mode))
        return 0;
    return S_ISLNK(existing.st_mode) ? ELOOP : kNotRegularFile;
}

std::optional<std::filesystem::path> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                           std::string_view name) {
    std::error_code error;
    const std::filesystem::path exact = folder / std::string(name);
    // symlink_status does not follow a link, so an exact entry is found even as a dangling link.
    // Otherwise the folder is scanned, and an error while listing it ends the scan with nullopt.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error)))
        return exact;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (EqualsIgnoringCase(it->path().filename().string(), name))
            return it->path();
    }
    return std::nullopt;
}

int SetSlotCount(std::vector<std::uint8_t>& slots) {
    if (slots.size() < kDataRecordSize || slots.size() % kDataRecordSize != 0 ||
        slots.size() / kDataRecordSize > kMaxDataSlots)
        return EINVAL;
    // The largest count allowed, 65535, fits the u16 at offset 2: 112 bytes give 4.
    WriteU16(slots.data() + 2, static_cast<std::uint16_t>(slots.size() / kDataRecordSize));
    return 0;
}

int PrepareDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>& slots, bool* missing) {
    if (const int error = SetSlotCount(slots); error != 0)
        return error;
    return ReplaceableFile(path, missing);
}

// `slots` is taken by value, so the count is set on this function's own copy.
int ReplaceDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots) {
    bool missing = false;
    if (const int error = PrepareDataFile(path, slots, &missing); error != 0)
        return error;
    AtomicFile file(path, missing ? AtomicFile::TargetState::Missing : AtomicFile::TargetState::RegularFile);
    if (!file.Write(SlotBytes(slots)) || !file.Commit())
        return file.ErrorNumber() != 0 ? file.ErrorNumber() : EIO;
    // The folder is synced after the commit so that the rename persists.
    SyncFolder(path.parent_path());
    return 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    // An empty parent path means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string ErrorReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "disk full";
    case EACCES:
    case EPERM:
    case EROFS:
        return "permission denied";
    case ELOOP:
        return "a symbolic link, not written through";
    // kNotRegularFile is −1, which strerror has no text for, so it gets its own words.
    case kNotRegularFile:
        return "not a regular file";
    default:
        return std::strerror(error);
    }
}

std::string WriteFailure(const AtomicFile& file) {
    return file.Target().filename().string() + ": " + ErrorReason(file.ErrorNumber());
}

std::string_view SlotBytes(std::span<const std::uint8_t> slots) {
    return {reinterpret_cast<const char*>(slots.data()), slots.size()};
}

std::optional<std::uint32_t> DataFileNumber(std::string_view fileName) {
    const std::size_t dot = fileName.find('.');
    // A dot at index 2 to 6 leaves one to five digits, at most 99999, so the number cannot
    // overflow.
    if (fileName.size() < 2 || (fileName[0] != 'F' && fileName[0] != 'f') || dot == std::string_view::npos ||
        dot < 2 || dot > 6)
        return std::nullopt;
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.size() != 3)
        return std::nullopt;
    // Clearing bit 0x20 turns the extension's lowercase ASCII letters to uppercase: "f300.mwd"
    // gives "MWD" and then 300.
    const std::string upper{static_cast<char>(extension[0] & ~0x20), static_cast<char>(extension[1] & ~0x20),
                            static_cast<char>(extension[2] & ~0x20)};
    if (upper != "DAT" && upper != "MWD")
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : fileName.substr(1, dot - 1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

} // namespace tessaly::metastock
