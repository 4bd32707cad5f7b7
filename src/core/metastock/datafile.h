// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/atomicfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One price record of a MetaStock data file; the date in short form (1050228 for 28 Feb 2005).
struct DataRecord {
    std::int32_t date = 0;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    float volume = 0;
    float openInterest = 0;

    bool operator==(const DataRecord&) const = default;
};

namespace metastock {

inline constexpr std::size_t kDataRecordSize = 28;
// The header's u16 counts the header too, so a data file holds at most this many slots.
inline constexpr std::size_t kMaxDataSlots = 65535;

// The seven values of a record as stored (the date as a float), all MBF on disk.
using RecordValues = std::array<float, 7>;
RecordValues ValuesOf(const DataRecord& record);
void EncodeRecord(const RecordValues& values, std::uint8_t* out);
DataRecord DecodeRecord(const std::uint8_t* in);
// The slots of a data file holding `records`: a header (its count set when the file is written), then
// the records.
std::vector<std::uint8_t> EncodeSlots(std::span<const DataRecord> records);

// "F1.DAT" to "F255.DAT", "F256.MWD" and above.
std::string DataFileName(std::uint32_t fileNumber);

// A data file Fn.DAT or Fn.MWD: a 28-byte header whose u16 at offset 2 counts the 28-byte slots
// (the header included), then the records. Slots are counted by the file's size, so a damaged count
// never makes a read run past the end; a trailing partial slot is not a record.
class DataFile {
public:
    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens for reading and writing (reading only when the file may not be written). With `create`
    // the file is created or emptied and given a fresh header. A symbolic link is never followed:
    // opening one fails with ELOOP, so no write leaves the folder; nor does opening wait on a FIFO,
    // which fails with kNotRegularFile. Error() holds the errno of a failure.
    bool Open(const std::filesystem::path& path, bool create);
    // Opens an existing file only to read it, never through a link; its size is taken once.
    bool OpenToRead(const std::filesystem::path& path);
    void Close();
    // When the file was last modified, as it was when opened.
    const timespec& Modified() const { return modified_; }
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }
    int Error() const { return error_; }

    // Whole slots on disk, the header included; 0 when not even the header is there.
    std::size_t Slots() const;
    // The record in `slot` (1 the first); nothing past the end or when the file cannot be read.
    std::optional<DataRecord> Read(std::size_t slot) const;
    std::optional<std::vector<DataRecord>> ReadAll() const;
    // The last `count` records (fewer when the file holds fewer), in one read.
    std::optional<std::vector<DataRecord>> ReadLast(std::size_t count) const;
    // The bytes of every whole slot, the header's included.
    std::optional<std::vector<std::uint8_t>> ReadSlots() const;

private:
    bool ReadBytes(std::uint64_t offset, std::uint8_t* data, std::size_t size) const;
    // Takes over `fd` when it is a regular file; closes it otherwise.
    bool Adopt(int fd, const std::filesystem::path& path);

    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
    timespec modified_{};
    // The slots of a file opened only to read, which no write of this object changes.
    std::optional<std::size_t> readOnlySlots_;
};

// The error of a file that is no regular file (a FIFO, a device, a folder), which is neither read nor
// written; no system call gives a negative number, so it cannot be taken for another error.
inline constexpr int kNotRegularFile = -1;

// Reads a master file whole, opened without blocking and never through a symbolic link. Gives nothing
// for a file larger than `limit` (`error` 0) or one that cannot be read (`error` the errno, ELOOP for
// a link, kNotRegularFile for a FIFO or a device).
std::optional<std::vector<std::uint8_t>> LoadFile(const std::filesystem::path& path, std::size_t limit,
                                                  int& error);
// Whether a file of the folder may be replaced: 0 for a regular file or none, ELOOP for a symbolic
// link, kNotRegularFile for anything else. `missing`, when given, tells whether nothing is there.
int ReplaceableFile(const std::filesystem::path& path, bool* missing = nullptr);
// The folder's entry of that name in any case, of whatever type (a link or a FIFO too); nullopt
// when there is none.
std::optional<std::filesystem::path> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                           std::string_view name);

// Sets the header's count of `slots` (whole slots, the header first); EINVAL when they are not
// whole slots or too many, else 0.
int SetSlotCount(std::vector<std::uint8_t>& slots);
// Sets the header's count of `slots` (whole slots, the header first) and checks that they may
// replace the data file `path`: not too many, and `path` no symbolic link. Returns 0 or the errno.
int PrepareDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>& slots,
                    bool* missing = nullptr);
// Replaces the data file `path` with `slots` (whole slots, the header first, its count set here) in
// one step: a new file in the same folder, synced, renamed over the old one, and the folder synced.
// A symbolic link at `path` is not replaced. Returns 0, or the errno of the failure.
int ReplaceDataFile(const std::filesystem::path& path, std::vector<std::uint8_t> slots);
// Makes a rename or removal in `folder` durable.
void SyncFolder(const std::filesystem::path& folder);
// Why a file operation failed, in the words of a message: "disk full", "permission denied", "not a
// regular file".
std::string ErrorReason(int error);
// A file that could not be written, in the words of a message: "F3.DAT: disk full".
std::string WriteFailure(const AtomicFile& file);
// What a file written to replace a data file holds: its slots, as they are.
std::string_view SlotBytes(std::span<const std::uint8_t> slots);
// The number of a data file name ("F12.DAT", "f300.mwd"); nullopt for any other name.
std::optional<std::uint32_t> DataFileNumber(std::string_view fileName);

} // namespace metastock
} // namespace tessaly
