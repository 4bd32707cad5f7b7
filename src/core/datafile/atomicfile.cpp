// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tessaly {

namespace {

// Small writes gather in this 64 KiB buffer, so each one does not cost a system call.
constexpr std::size_t kBufferSize = 1 << 16;
// IsTemporaryName matches names by this mark and suffix length. OpenTemporary spells the same mark
// out, so the two must change together.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kSuffixLength = 8;

std::string RandomSuffix() {
    // Each thread seeds its own generator once. A name clash only costs a retry, because the open
    // uses O_EXCL.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix)
        c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return suffix;
}

} // namespace

std::filesystem::path AtomicFile::FollowLinks(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    // weakly_canonical resolves every link on the way and accepts a missing last part, so a
    // dangling link yields the path it points to. On error the path is kept unchanged.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

AtomicFile::AtomicFile(const std::filesystem::path& target, TargetState known, Placement placement)
    : target_(known == TargetState::Unknown ? FollowLinks(target) : target)
    , targetMissing_(known == TargetState::Missing) {
    // O_EXCL with O_NOFOLLOW fails instead of following a link or clobbering a file that appeared
    // in the meantime. On success the content is written straight under the target's name.
    if (targetMissing_ && placement == Placement::OwnNameWhenMissing) {
        // 0666 lets the user's umask decide, as for any new file.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        inPlace_ = fd_ >= 0;
        if (inPlace_)
            temporary_ = target_;
        else if (errno == EEXIST)
            targetMissing_ = false; // a file a killed run left; its permissions are kept
    }
    // Any other failure of the in-place open, and every Temporary placement, falls back to a
    // temporary name.
    if (fd_ < 0)
        OpenTemporary();
    buffer_.reserve(kBufferSize);
}

void AtomicFile::OpenTemporary() {
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    // Up to 16 random names are tried. Only EEXIST tries again; any other error, such as EACCES,
    // stops at once. The name sits beside the target, so the rename stays on one filesystem.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = folder / ("." + target_.filename().string() + ".tmp-" + RandomSuffix());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        errorNumber_ = errno;
        error_ = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
        failed_ = true;
        // temporary_ is cleared so that Discard never unlinks a file this object did not create.
        temporary_.clear();
    }
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Fail(const std::string& what) {
    if (!failed_) {
        // Only the first failure is recorded, and errno is read before building the string below
        // can change it.
        errorNumber_ = errno;
        error_ = what + " " + temporary_.string() + ": " + std::strerror(errno);
    }
    failed_ = true;
}

bool AtomicFile::Flush() {
    if (!WriteOut(buffer_))
        return false;
    buffer_.clear();
    return true;
}

bool AtomicFile::WriteOut(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd_, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write");
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::Write(std::string_view data) {
    if (fd_ < 0 || failed_)
        return false;
    // With 60 KiB buffered, an 8 KiB write first flushes the 60 KiB and is then buffered; a 100
    // KiB write flushes and goes straight to the file.
    if (buffer_.size() + data.size() > kBufferSize) {
        if (!Flush())
            return false;
        // A block larger than the buffer goes to the file as it is.
        if (data.size() > kBufferSize)
            return WriteOut(data);
    }
    buffer_.append(data);
    return true;
}

bool AtomicFile::FlushKeepingMode() {
    if (fd_ < 0 || failed_ || !Flush()) {
        Discard();
        return false;
    }
    struct stat existing {};
    // The target's permission bits, including setuid, setgid and sticky, are copied onto the new
    // file so the rename keeps them. A missing target keeps what the umask gave.
    if (!targetMissing_ && ::stat(target_.c_str(), &existing) == 0)
        ::fchmod(fd_, existing.st_mode & 07777);
    return true;
}

bool AtomicFile::Commit() {
    if (!FlushKeepingMode())
        return false;
    // The data is synced before the rename, so after a crash the target holds either the old
    // content or the whole new one.
    if (::fsync(fd_) != 0) {
        Fail("cannot sync");
        Discard();
        return false;
    }
    return CloseDescriptor() && Publish();
}

bool AtomicFile::Close(bool startWriting) {
    if (!FlushKeepingMode())
        return false;
    // The batch's sync comes later; the disk can write this file meanwhile. Only a head start: the
    // sync still decides, and reports what fails.
    if (startWriting)
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!CloseDescriptor())
        return false;
    // A closed file may wait long in a batch of many: its buffer is not kept meanwhile.
    std::string().swap(buffer_);
    return true;
}

bool AtomicFile::CloseDescriptor() {
    // fd_ is set to -1 before close, so Discard never closes the descriptor a second time, even
    // when close fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        Fail("cannot close");
        Discard();
        return false;
    }
    return true;
}

bool AtomicFile::Publish() {
    // The file must be closed first and still be waiting. A file written in place already carries
    // the target's name, so only the bookkeeping is cleared.
    if (fd_ >= 0 || temporary_.empty())
        return false;
    if (!inPlace_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("cannot rename over " + target_.string() + " from");
        Discard();
        return false;
    }
    temporary_.clear();
    inPlace_ = false;
    return true;
}

// Discard does nothing a second time, because fd_ and temporary_ are reset. After Publish,
// temporary_ is empty, so the destructor keeps the published file.
void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    buffer_.clear();
}

void AtomicFile::Abandon(const std::string& what, int errorNumber) {
    // errno is set first because Fail reads it.
    errno = errorNumber;
    Fail(what);
    Discard();
}

bool AtomicFile::WriteWhole(const std::filesystem::path& target, std::string_view content,
                            std::string* error) {
    AtomicFile file(target);
    const bool ok = file.Write(content) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

bool AtomicFile::IsTemporaryName(std::string_view fileName) {
    const auto mark = fileName.rfind(kTemporaryMark);
    // ".prices.csv.tmp-a1b2c3d4" matches: a leading dot, the last mark at index 2 or later, and
    // exactly eight lowercase letters or digits after it.
    if (!fileName.starts_with('.') || mark == std::string_view::npos || mark < 2)
        return false;
    const std::string_view suffix = fileName.substr(mark + kTemporaryMark.size());
    return suffix.size() == kSuffixLength && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

int AtomicFile::RemoveLeftovers(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    // Errors go into the error_code, so an unreadable folder gives 0. Only regular files with a
    // temporary name are removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && IsTemporaryName(entry.path().filename().string()) &&
            std::filesystem::remove(entry.path(), error))
            ++removed;
    }
    return removed;
}

} // namespace tessaly
