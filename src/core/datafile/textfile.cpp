// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/textfile.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/regularfile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tessaly {

namespace {

// Bytes per fread for line reading, ReadAll's later reads, line counting and Rewrite's copy.
constexpr std::size_t kReadBlock = 1 << 16;
// The first window ReadTail reads from the end of the file.
constexpr std::size_t kTailBlock = 4096;

// Removes one '\r' only, so that lines ending in "\r\n" come back without it.
void DropCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

void DropCarriageReturn(std::string_view& line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
}

} // namespace

TextFile::TextFile(std::filesystem::path path) {
    Open(std::move(path));
}

TextFile::~TextFile() {
    Close();
}

TextFile::TextFile(TextFile&& other) noexcept {
    *this = std::move(other);
}

// The other object is left with no file and zeroed positions, so its destructor closes nothing.
TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        buffer_ = std::move(other.buffer_);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        bufferOffset_ = std::exchange(other.bufferOffset_, 0);
        atEnd_ = std::exchange(other.atEnd_, false);
        writeError_ = std::exchange(other.writeError_, 0);
        notRegular_ = std::exchange(other.notRegular_, false);
    }
    return *this;
}

bool TextFile::Open(std::filesystem::path path) {
    Close();
    path_ = std::move(path);
    const Result<int, OpenError> opened = OpenRegularFile(path_);
    // notRegular_ is true only when the open failed because the path is not a regular file.
    notRegular_ = !opened && opened.Error().NotRegular();
    if (opened) {
        file_ = ::fdopen(opened.Value(), "rb");
        // When fdopen fails, the descriptor is closed here, since no stream owns it.
        if (file_ == nullptr)
            ::close(opened.Value());
    }
    // The reads go in blocks of their own into buffer_: the stream needs no buffer (nor the fstat
    // that sizes one), and a file just opened needs no seek to its start.
    if (file_ != nullptr)
        std::setvbuf(file_, nullptr, _IONBF, 0);
    begin_ = end_ = 0;
    bufferOffset_ = 0;
    // With no file, atEnd_ makes Fill, and so NextLine, return false at once.
    atEnd_ = file_ == nullptr;
    return file_ != nullptr;
}

void TextFile::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    begin_ = end_ = 0;
    bufferOffset_ = 0;
    atEnd_ = false;
}

void TextFile::Rewind() {
    begin_ = end_ = 0;
    bufferOffset_ = 0;
    atEnd_ = file_ == nullptr;
    if (file_)
        std::fseek(file_, 0, SEEK_SET);
}

bool TextFile::Fill() {
    if (atEnd_)
        return false;
    // Keep the unread part, then read a block behind it.
    if (begin_ > 0) {
        // buffer_[0] always lies at file offset bufferOffset_; with begin_ 100 and end_ 300, 200
        // bytes move to the front and bufferOffset_ grows by 100.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        bufferOffset_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    // The buffer grows only when the unread part plus a whole block does not fit, as for a line
    // longer than what is held.
    if (buffer_.size() < end_ + kReadBlock)
        buffer_.resize(end_ + kReadBlock);
    const std::size_t got = std::fread(buffer_.data() + end_, 1, kReadBlock, file_);
    end_ += got;
    // Only a read of zero bytes ends the file; a short read may be followed by more.
    if (got == 0)
        atEnd_ = true;
    return got > 0;
}

bool TextFile::ReadLine(std::string& line) {
    std::string_view view;
    if (!NextLine(view))
        return false;
    line.assign(view);
    return true;
}

// The view points into buffer_ and holds only until the next call that fills or moves it.
bool TextFile::NextLine(std::string_view& line) {
    // Bytes already searched for '\n' are not searched again after a Fill.
    std::size_t scanned = begin_;
    for (;;) {
        const char* found = nullptr;
        if (end_ > scanned)
            found = static_cast<const char*>(std::memchr(buffer_.data() + scanned, '\n', end_ - scanned));
        if (found) {
            const auto lineEnd = static_cast<std::size_t>(found - buffer_.data());
            line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
            begin_ = lineEnd + 1;
            DropCarriageReturn(line);
            return true;
        }
        const std::size_t unread = end_ - begin_;
        // With no more to read, the text after the last '\n' is a final line without a break;
        // nothing left means no line.
        if (!Fill()) {
            if (end_ == begin_)
                return false;
            line = std::string_view(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            DropCarriageReturn(line);
            return true;
        }
        // Fill moved the unread bytes to the front, so with 10 unread bytes the search resumes at
        // offset 10.
        scanned = begin_ + unread;
    }
}

std::uint64_t TextFile::Size() {
    if (!file_)
        return 0;
    // The file read, whatever its path names now.
    struct stat status {};
    // fstat on the open descriptor; any failure reads as size 0.
    return ::fstat(::fileno(file_), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool TextFile::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
    if (!file_ || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    const bool ok = std::fread(data, 1, size, file_) == size;
    // The line reader's buffer no longer matches the stream position.
    begin_ = end_ = 0;
    bufferOffset_ = 0;
    // After a random read the line reader reports end of file until Rewind.
    atEnd_ = true;
    return ok;
}

bool TextFile::ReadAll(std::string& text) {
    text.clear();
    if (!file_)
        return false;
    Rewind();
    // Read to the end, which lies further than the size told when the file grows meanwhile.
    std::size_t size = static_cast<std::size_t>(Size()) + 1;
    for (;;) {
        const std::size_t start = text.size();
        text.resize(start + size);
        const std::size_t got = std::fread(text.data() + start, 1, size, file_);
        text.resize(start + got);
        if (got < size)
            break;
        size = kReadBlock;
    }
    const bool read = std::ferror(file_) == 0;
    // Leaves the line reader at the start again.
    Rewind();
    return read;
}

std::uint64_t TextFile::CountLines() {
    Rewind();
    if (!file_)
        return 0;
    std::vector<char> block(kReadBlock);
    std::uint64_t breaks = 0;
    char last = '\n';
    std::size_t got = 0;
    bool any = false;
    while ((got = std::fread(block.data(), 1, block.size(), file_)) > 0) {
        breaks += static_cast<std::uint64_t>(std::count(block.data(), block.data() + got, '\n'));
        last = block[got - 1];
        any = true;
    }
    Rewind();
    if (!any)
        return 0;
    // "a\nb" has 1 break and ends in 'b', giving 2 lines; "a\nb\n" also gives 2; an empty file
    // gives 0.
    return breaks + (last == '\n' ? 0 : 1);
}

bool TextFile::EndsWithLineBreak() {
    const std::uint64_t size = Size();
    char last = 0;
    // An empty file has no break; ReadAt leaves line reading at its end.
    return size > 0 && ReadAt(size - 1, &last, 1) && last == '\n';
}

TextFile::Tail TextFile::ReadTail(std::size_t count) {
    Tail tail;
    const std::uint64_t size = Size();
    if (size == 0 || count == 0) {
        // Only an empty file reaches the start with no lines; a count of 0 on a non-empty file
        // does not.
        tail.reachesStart = size == 0;
        Rewind();
        return tail;
    }
    // Read ever larger pieces of the end of the file until they hold `count` whole lines.
    std::uint64_t window = std::min<std::uint64_t>(size, kTailBlock);
    std::string piece;
    for (;;) {
        const std::uint64_t start = size - window;
        piece.resize(static_cast<std::size_t>(window));
        if (!ReadAt(start, piece.data(), piece.size()) || SplitTail(piece, start, count, tail))
            break;
        // Windows go 4096, 16384, 65536 up to the size; a window of the whole file starts at 0, so
        // SplitTail then always succeeds and the loop ends.
        window = std::min<std::uint64_t>(size, window * 4);
    }
    Rewind();
    return tail;
}

bool TextFile::SplitTail(std::string_view piece, std::uint64_t start, std::size_t count, Tail& tail) {
    tail = {};
    if (piece.empty()) {
        tail.reachesStart = start == 0;
        return tail.reachesStart;
    }
    std::size_t end = piece.size();
    // Without this, a trailing break would count as an empty last line.
    if (piece[end - 1] == '\n')
        --end;                       // a line break after the last line ends it; it starts no new line
    std::vector<std::size_t> starts; // line starts inside piece, newest first
    std::size_t position = end;
    while (starts.size() < count) {
        const std::size_t found = position == 0 ? std::string_view::npos : piece.rfind('\n', position - 1);
        if (found == std::string_view::npos)
            break;
        starts.push_back(found + 1);
        position = found;
    }
    const bool complete = starts.size() == count;
    // Fewer than count breaks in a window that starts after offset 0 means its first line may be
    // cut off; false asks for a larger window.
    if (!complete && start > 0)
        return false;
    if (!complete)
        starts.push_back(0);
    std::size_t lineEnd = end;
    for (const std::size_t lineStart : starts) {
        TailLine line{start + lineStart, std::string(piece.substr(lineStart, lineEnd - lineStart))};
        DropCarriageReturn(line.text);
        tail.lines.push_back(std::move(line));
        // lineStart - 1 is the '\n' that ends the next older line.
        lineEnd = lineStart == 0 ? 0 : lineStart - 1;
    }
    // The lines were gathered newest first and are turned into file order.
    std::reverse(tail.lines.begin(), tail.lines.end());
    tail.reachesStart = !tail.lines.empty() && tail.lines.front().offset == 0;
    return true;
}

bool TextFile::Rewrite(std::uint64_t keep, std::string_view text) {
    // writeError_ stays 0 when the failure was in reading the kept part and not in writing.
    writeError_ = 0;
    AtomicFile output(path_);
    if (!output.IsOpen()) {
        writeError_ = output.ErrorNumber();
        return false;
    }
    if (keep > 0) {
        if (!file_)
            return false;
        std::vector<char> block(kReadBlock);
        std::uint64_t copied = 0;
        std::fseek(file_, 0, SEEK_SET);
        while (copied < keep) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), keep - copied));
            // A file now shorter than keep fails the copy here.
            if (std::fread(block.data(), 1, want, file_) != want)
                return false;
            if (!output.Write({block.data(), want})) {
                writeError_ = output.ErrorNumber();
                return false;
            }
            copied += want;
        }
    }
    if (!output.Write(text) || !output.Commit()) {
        writeError_ = output.ErrorNumber();
        Rewind();
        return false;
    }
    // Reopened so later reads see the new content from its start.
    Open(path_);
    return true;
}

} // namespace tessaly
