// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/sourcetext.h"

#include "core/datafile/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// What a file that grew after its fstat is read on by.
constexpr std::size_t kGrowth = std::size_t{64} << 10;
// A buffer larger than this goes back to the system on Release.
constexpr std::size_t kLargestKept = std::size_t{1} << 20;

} // namespace

char* SourceText::Room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + bytes);
        auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0)
            std::memcpy(buffer.get(), buffer_.get(), size_);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
    }
    return buffer_.get() + size_;
}

SourceText::Status SourceText::Read(const std::filesystem::path& path, std::uint64_t mostBytes) {
    size_ = 0;
    struct stat status {};
    const Result<int, OpenError> opened = OpenRegularFileToRead(path, status);
    if (!opened)
        return Status::Unopened;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const Status result = size > mostBytes ? Status::TooLarge : ReadOpen(opened.Value(), size);
    ::close(opened.Value());
    return result;
}

// A read that stops short of the size fstat told is read on; one that gives exactly that size
// ends the file, unless it filled the byte asked for beyond, which tells the file grew.
SourceText::Status SourceText::ReadOpen(int fd, std::uint64_t size) {
    std::size_t want = static_cast<std::size_t>(size) + 1;
    for (;;) {
        const ssize_t got = ::read(fd, Room(want), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Status::ReadFailed;
        size_ += static_cast<std::size_t>(got);
        if (got == 0 || (static_cast<std::size_t>(got) < want && size_ >= size))
            return Status::Read;
        want = size_ < size ? static_cast<std::size_t>(size) + 1 - size_ : kGrowth;
    }
}

void SourceText::Release() {
    if (capacity_ > kLargestKept) {
        buffer_.reset();
        capacity_ = 0;
    }
    size_ = 0;
}

} // namespace tessaly
