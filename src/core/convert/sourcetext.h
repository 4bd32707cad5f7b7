// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace tessaly {

// The whole text of one data file at a time, read with one open, one fstat and, for a file that
// does not change meanwhile, one read, into a buffer kept for the next file.
class SourceText {
public:
    enum class Status {
        Read,       // Text() holds the whole file
        Unopened,   // no regular file could be opened there (missing, a folder, a FIFO, not allowed)
        TooLarge,   // larger than asked for: not read
        ReadFailed, // opened, but a read failed
    };

    SourceText() = default;
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    // Reads `path` whole when it is a regular file of at most `mostBytes`, without waiting on a FIFO.
    Status Read(const std::filesystem::path& path, std::uint64_t mostBytes);
    // The text of the last file read; valid until the next Read or Release.
    std::string_view Text() const { return {buffer_.get(), size_}; }
    // Gives a buffer grown for an unusually large file back to the system.
    void Release();

private:
    // Room for `bytes`, the text read so far kept.
    char* Room(std::size_t bytes);
    Status ReadOpen(int fd, std::uint64_t size);

    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

} // namespace tessaly
