// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/healthjournal.h"
#include "core/base/tsvfield.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/calendar.h"
#include "core/datafile/textfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// These are the only event words ReadEvent recognizes; a line with any other event text does not
// read as an entry.
constexpr std::array<JournalEvent, 4> kEvents = {JournalEvent::BadBarDropped, JournalEvent::LineSetAside,
                                                 JournalEvent::RecordHealed, JournalEvent::HoleConfirmed};
// Time, file, day, event and detail.
constexpr std::size_t kFields = 5;

// 2024-06-28T21:05:09Z
std::string TimeText(std::chrono::sys_seconds time) {
    // floor rounds toward the past even before 1970, so the time of day left over is never
    // negative.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::hh_mm_ss clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ", IsoText(std::chrono::year_month_day(day)).c_str(),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// Reads the two characters at `at` as a number no greater than `most`: "24" for hours or "60" for
// minutes gives nullopt.
std::optional<int> TwoDigits(std::string_view text, std::size_t at, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, value);
    // A single digit followed by another character fails the end check, since both characters must
    // be read.
    if (error != std::errc() || end != text.data() + at + 2 || value > most)
        return std::nullopt;
    return value;
}

std::optional<std::chrono::sys_seconds> ReadTime(std::string_view text) {
    // Accepts only the exact 20-character form TimeText writes; checking the size first keeps
    // every index below in range.
    if (text.size() != 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto day = IsoDate(text.substr(0, 10));
    const auto hours = TwoDigits(text, 11, 23);
    const auto minutes = TwoDigits(text, 14, 59);
    const auto seconds = TwoDigits(text, 17, 59);
    if (!day || !hours || !minutes || !seconds)
        return std::nullopt;
    // 2024-06-28T21:05:09Z becomes the day 2024-06-28 plus 21 hours, 5 minutes and 9 seconds.
    return std::chrono::sys_days(*day) + std::chrono::hours(*hours) + std::chrono::minutes(*minutes) +
           std::chrono::seconds(*seconds);
}

std::optional<JournalEvent> ReadEvent(std::string_view text) {
    for (const JournalEvent event : kEvents) {
        if (text == JournalEventText(event))
            return event;
    }
    return std::nullopt;
}

std::string LineOf(const JournalEntry& entry) {
    std::string line = TimeText(entry.time);
    line += '\t';
    // The path and the detail are escaped so that a tab or line break inside them cannot add
    // fields or lines.
    line += EscapeTsvField(entry.file.string());
    line += '\t';
    // An entry without a day leaves the third field empty, which EntryOf reads back as nullopt.
    if (entry.day)
        line += IsoText(*entry.day);
    line += '\t';
    line += JournalEventText(entry.event);
    line += '\t';
    line += EscapeTsvField(entry.detail);
    line += '\n';
    return line;
}

std::optional<JournalEntry> EntryOf(std::string_view line) {
    std::array<std::string_view, kFields> fields;
    std::size_t count = 0;
    // Splits on tabs: a sixth field returns nullopt at once, and fewer than five fields fail the
    // count check below.
    for (std::size_t start = 0;;) {
        if (count == kFields)
            return std::nullopt;
        const auto tab = line.find('\t', start);
        // When no tab is left, npos as the length takes the rest of the line.
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    const auto time = ReadTime(fields[0]);
    const auto day = IsoDate(fields[2]);
    const auto event = ReadEvent(fields[3]);
    // An empty day field stands for no day, but a non-empty one must parse as a date.
    if (count != kFields || !time || !event || (!day && !fields[2].empty()))
        return std::nullopt;
    return JournalEntry{*time, UnescapeTsvField(fields[1]), day, *event, UnescapeTsvField(fields[4])};
}

// Reads errno, so it must be called before anything else can change it.
std::string SystemError(const std::filesystem::path& path) {
    return "cannot write " + path.string() + ": " + std::strerror(errno);
}

// The loop goes on after a partial write and after EINTR, and fails on any other error or on a
// write of zero bytes.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The start of what an append writes: the header into a new file, a line break behind a line a
// crash cut short.
std::string StartOfAppend(int fd) {
    struct stat status {};
    // A new or empty file, or one that fstat cannot size, gets the header first.
    if (::fstat(fd, &status) != 0 || status.st_size == 0)
        return std::string(kHealthJournalHeader) + '\n';
    char last = '\n';
    // A last byte other than a line feed marks a line cut short; the added break puts the new
    // entries on lines of their own.
    if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
        return "\n";
    return {};
}

// Opens the journal and takes its lock. A trim of another process may have replaced the file while
// this one waited for the lock: then the new file is opened. -1 when it cannot be opened.
int OpenLocked(const std::filesystem::path& path) {
    for (;;) {
        // O_APPEND puts every write at the current end, even if another process appended after
        // this open.
        const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        struct stat held {};
        struct stat named {};
        // Blocks until the exclusive lock is granted, retrying when a signal interrupts the wait.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // A different inode under the path means a trim renamed a new file over the one locked, so
        // it is closed and the new file is opened and locked instead.
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
}

// The journal's newest whole lines of at most `keep` bytes under the header, when the file
// behind `fd` is larger than `trimAbove`; nothing when it is not or cannot be read.
std::optional<std::string> TrimmedText(int fd, JournalSize size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || static_cast<std::uintmax_t>(status.st_size) <= size.trimAbove)
        return std::nullopt;
    const auto total = static_cast<std::size_t>(status.st_size);
    // With 40 MiB in the file and keep at 16 MiB, reading starts 24 MiB in; keep above the total
    // starts at 0.
    const std::size_t from = total - static_cast<std::size_t>(std::min<std::uintmax_t>(size.keep, total));
    std::string tail(total - from, '\0');
    if (::pread(fd, tail.data(), tail.size(), static_cast<off_t>(from)) != static_cast<ssize_t>(tail.size()))
        return std::nullopt;
    // The first line may be cut by where the tail starts; a tail that starts a line keeps it.
    std::size_t start = 0;
    char before = '\n';
    if (from > 0 && ::pread(fd, &before, 1, static_cast<off_t>(from - 1)) != 1)
        return std::nullopt;
    if (before != '\n')
        start = tail.find('\n') == std::string::npos ? tail.size() : tail.find('\n') + 1;
    return std::string(kHealthJournalHeader) + '\n' + tail.substr(start);
}

// fsync on the folder makes the name of a newly created file durable; a failure is ignored.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The return after the switch covers HoleConfirmed and any value outside the enumerators.
std::string_view JournalEventText(JournalEvent event) {
    switch (event) {
    case JournalEvent::BadBarDropped:
        return "bad bar dropped";
    case JournalEvent::LineSetAside:
        return "line set aside";
    case JournalEvent::RecordHealed:
        return "record healed";
    case JournalEvent::HoleConfirmed:
        break;
    }
    return "hole confirmed";
}

bool AppendToJournal(const std::filesystem::path& path, const std::vector<JournalEntry>& entries,
                     std::string& error, JournalSize size) {
    // With nothing to write, neither the file nor its folder is created.
    if (entries.empty())
        return true;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code ignored;
    // An error here is ignored; a folder that cannot be made shows up as a failed open below.
    std::filesystem::create_directories(folder, ignored);
    const int fd = OpenLocked(path);
    if (fd < 0) {
        error = SystemError(path);
        return false;
    }
    std::string text = StartOfAppend(fd);
    // The text begins with the header only when StartOfAppend found the file empty, which marks
    // the file as new for the folder sync below.
    const bool created = text.starts_with(kHealthJournalHeader);
    for (const JournalEntry& entry : entries)
        text += LineOf(entry);
    // fdatasync makes the entries durable before success is reported.
    const bool written = WriteAll(fd, text) && ::fdatasync(fd) == 0;
    if (!written)
        error = SystemError(path);
    // The lock is held until the file is closed, so the trim replaces it before another append.
    if (const auto trimmed = written ? TrimmedText(fd, size) : std::nullopt)
        AtomicFile::WriteWhole(path, *trimmed);
    // Closing releases the lock; a close error replaces the result only after a successful write,
    // and the trim's own result never affects it.
    if (::close(fd) != 0 && written) {
        error = SystemError(path);
        return false;
    }
    if (written && created)
        SyncFolder(folder);
    return written;
}

std::vector<JournalEntry> ReadJournal(const std::filesystem::path& path) {
    std::vector<JournalEntry> entries;
    TextFile file(path);
    std::string_view line;
    // Each line is parsed on its own, so one bad line does not hide the ones after it.
    while (file.IsOpen() && file.NextLine(line)) {
        if (auto entry = EntryOf(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace tessaly
