// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/regularfile.h"
#include "core/datafile/textfile.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The two ends of a data file, which is all the securities list's row values need: one open, one
// fstat, a read of the head and one of the tail (each grown only when its lines do not fit), so a
// row costs the same for a file of any length. The file stays open until the object is destroyed.
class FileEnds {
public:
    // Reads the first two lines and the last `tailLines` lines of `path`; IsOpen() is false when it
    // cannot be opened or is no regular file (a folder, a FIFO, a device), which is never waited on.
    FileEnds(const std::filesystem::path& path, std::size_t tailLines);
    ~FileEnds();
    FileEnds(const FileEnds&) = delete;
    FileEnds& operator=(const FileEnds&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // When the file was last modified, as its open descriptor tells.
    const timespec& Modified() const { return modified_; }
    // Its size and time as the same fstat told them, taken before anything was read.
    const FileStamp& Stamp() const { return stamp_; }
    // The first two lines without their line breaks, nullopt where the file has fewer.
    std::optional<std::string_view> Header() const { return header_; }
    std::optional<std::string_view> FirstRecord() const { return firstRecord_; }
    const TextFile::Tail& Tail() const { return tail_; }
    // The number of lines as TextFile::CountLines counts them, found by scanning the whole file for
    // line feeds in large blocks.
    std::uint64_t CountLines() const;

private:
    void ReadHead();
    void ReadTail(std::size_t count);
    bool ReadAt(std::uint64_t offset, char* data, std::size_t size) const;

    int fd_ = -1;
    std::uint64_t size_ = 0;
    timespec modified_{};
    FileStamp stamp_;
    std::string head_;
    std::optional<std::string_view> header_;
    std::optional<std::string_view> firstRecord_;
    TextFile::Tail tail_;
    char lastByte_ = '\n';
};

} // namespace tessaly
