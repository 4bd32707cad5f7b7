// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The health journal, "health-journal.tsv" in the program folder: what the program noticed about the
// library's files and did about it, one event a line, kept across runs. Its first line is the
// header "Time<TAB>File<TAB>Day<TAB>Event<TAB>Detail"; each event line has those five fields: the
// moment in UTC (2024-06-28T21:05:09Z), the file's path, the trading day the event is about
// (2024-06-27; empty for none), the event's words and a free detail. A tab, a line break, a
// backslash or another control character in a field is written as a backslash escape.
inline constexpr std::string_view kHealthJournalFileName = "health-journal.tsv";
inline constexpr std::string_view kHealthJournalHeader = "Time\tFile\tDay\tEvent\tDetail";

enum class JournalEvent {
    // A bar of an answer that could not be stored; the detail says why.
    BadBarDropped,
    // A line of a data file that did not read as a record and had no place left in the rewritten
    // file; the detail is the line.
    LineSetAside,
    // A record the health check's healing wrote from a quote source; the detail is the old line
    // (empty for a day the file lacked), " => " and the new one.
    RecordHealed,
    // A hole the quote sources have no bar for either: a closure or a halted day, not reported
    // again; the detail names the last day of the hole.
    HoleConfirmed,
};

struct JournalEntry {
    std::chrono::sys_seconds time{};
    std::filesystem::path file{};
    std::optional<std::chrono::year_month_day> day{};
    JournalEvent event = JournalEvent::BadBarDropped;
    std::string detail{};

    bool operator==(const JournalEntry&) const = default;
};

// The words of an event as the journal writes them: "bad bar dropped", "line set aside".
std::string_view JournalEventText(JournalEvent event);

// How large the journal may grow: an append that leaves it larger than `trimAbove` bytes trims it to
// its newest whole lines of at most `keep` bytes under the header, replacing the file in one step.
struct JournalSize {
    std::uintmax_t trimAbove = std::uintmax_t{32} * 1024 * 1024;
    std::uintmax_t keep = std::uintmax_t{16} * 1024 * 1024;
};

// Appends entries to the journal at `path` in one write that is synced before it returns, creating
// the file (and its folder) with the header first, then trims it when it has grown past `size`.
// Appends and trims of other processes wait for each other. A line cut short by a crash is left
// behind the next line break and skipped by the reader. False, with the reason in `error`, when
// the append fails; a trim that fails leaves the journal whole.
bool AppendToJournal(const std::filesystem::path& path, const std::vector<JournalEntry>& entries,
                     std::string& error, JournalSize size = {});

// The entries of the journal at `path` in the order written; lines that do not read as an entry
// (the header, a line cut short, an event of a later version) are passed over. None when the file
// cannot be read.
std::vector<JournalEntry> ReadJournal(const std::filesystem::path& path);

} // namespace tessaly
