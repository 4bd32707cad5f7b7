// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/fileends.h"

#include "core/datafile/positionedio.h"
#include "core/datafile/regularfile.h"
#include "core/datafile/textlines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// The header and the first record of a data file fit in the first read with room to spare, and its
// last dozen records in the tail's.
constexpr std::size_t kHeadBlock = 512;
constexpr std::size_t kTailBlock = 4096;
// The block of the line count's scan; as large as the kernel's read-ahead serves at once.
constexpr std::size_t kScanBlock = std::size_t{128} << 10;

std::uint64_t CountLineFeeds(const char* data, std::size_t size) {
    std::uint64_t count = 0;
    const char* end = data + size;
    while (const void* found = std::memchr(data, '\n', static_cast<std::size_t>(end - data))) {
        ++count;
        data = static_cast<const char*>(found) + 1;
    }
    return count;
}

} // namespace

FileEnds::FileEnds(const std::filesystem::path& path, std::size_t tailLines) {
    struct stat info {};
    const Result<int, OpenError> opened = OpenRegularFileToRead(path, info);
    if (!opened)
        return;
    fd_ = opened.Value();
    size_ = static_cast<std::uint64_t>(info.st_size);
    modified_ = info.st_mtim;
    stamp_ = StampOf(info);
    ReadHead();
    ReadTail(tailLines);
}

FileEnds::~FileEnds() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileEnds::ReadAt(std::uint64_t offset, char* data, std::size_t size) const {
    return ReadFullyAt(fd_, offset, data, size);
}

// Reads from the start until the head holds two line feeds or the whole file.
void FileEnds::ReadHead() {
    std::size_t have = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadBlock));
    while (want > have) {
        head_.resize(want);
        if (!ReadAt(have, head_.data() + have, want - have)) {
            head_.resize(have);
            size_ = have; // the file shrank while it was read; what was read is all there is
            break;
        }
        have = want;
        const auto first = head_.find('\n');
        if (first != std::string::npos && head_.find('\n', first + 1) != std::string::npos)
            break;
        want = static_cast<std::size_t>(std::min<std::uint64_t>(size_, 2 * std::uint64_t{want}));
    }
    if (head_.empty())
        return;
    const std::string_view head(head_);
    const auto firstBreak = head.find('\n');
    header_ = WithoutCarriageReturn(head.substr(0, firstBreak));
    if (firstBreak == std::string_view::npos || firstBreak + 1 == head.size())
        return;
    const std::string_view rest = head.substr(firstBreak + 1);
    firstRecord_ = WithoutCarriageReturn(rest.substr(0, rest.find('\n')));
}

// Reads backwards from the end until the piece holds `count` whole lines or reaches the start.
void FileEnds::ReadTail(std::size_t count) {
    if (size_ <= head_.size()) {
        TextFile::SplitTail(head_, 0, count, tail_);
        lastByte_ = head_.empty() ? '\n' : head_.back();
        return;
    }
    std::uint64_t window = std::min<std::uint64_t>(size_, kTailBlock);
    std::string piece(static_cast<std::size_t>(window), '\0');
    if (!ReadAt(size_ - window, piece.data(), piece.size()))
        return;
    lastByte_ = piece.back();
    while (!TextFile::SplitTail(piece, size_ - window, count, tail_)) {
        const std::uint64_t wider = std::min<std::uint64_t>(size_, window * 4);
        std::string front(static_cast<std::size_t>(wider - window), '\0');
        if (!ReadAt(size_ - wider, front.data(), front.size()))
            return;
        piece.insert(0, front);
        window = wider;
    }
}

std::uint64_t FileEnds::CountLines() const {
    if (fd_ < 0 || size_ == 0)
        return 0;
    std::uint64_t breaks = 0;
    if (size_ <= head_.size()) {
        breaks = CountLineFeeds(head_.data(), head_.size());
    } else {
        thread_local std::vector<char> block(kScanBlock);
        for (std::uint64_t offset = 0; offset < size_;) {
            const ssize_t got = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            breaks += CountLineFeeds(block.data(), static_cast<std::size_t>(got));
            offset += static_cast<std::uint64_t>(got);
        }
    }
    return breaks + (lastByte_ == '\n' ? 0 : 1);
}

} // namespace tessaly
