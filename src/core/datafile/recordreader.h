// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/textfile.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly {

// One record of a security data file, its fields as the file holds them. `fields` are date, open,
// high, low, close, volume and adjusted close; `count` says how many the line has (at most 7; a
// line without an adjusted close has 6). The fields are the pieces of `text` between its commas,
// in order, so the text from one field to a later one holds the fields between with their commas.
struct RecordLine {
    std::string_view text;
    std::array<std::string_view, 7> fields;
    std::size_t count = 0;
};

// Reads the records of a security data file in order, for every conversion. It passes over the
// header and every line that does not carry a valid date and five numbers (and a number as the
// adjusted close when the line has one), so a damaged line never becomes a record dated 0. Blank
// lines are no records and pass silently; every other line passed over is counted.
class RecordReader {
public:
    // Starts at the top of `file`, after its header.
    explicit RecordReader(TextFile& file);

    // The next readable record; false at the end of the file. `record` points into the file's
    // buffer until the next call.
    bool Next(RecordLine& record);
    std::size_t UnreadableLines() const { return unreadable_; }

    // The next line as it is, for a caller with a quicker reading of the usual shape; it hands
    // every line it does not read itself to Judge. False at the end of the file.
    bool NextLine(std::string_view& line) { return file_.NextLine(line); }
    // Whether `line` is a readable record, split into `record`, as Next judges it.
    bool Judge(std::string_view line, RecordLine& record);

private:
    TextFile& file_;
    std::size_t unreadable_ = 0;
};

// The fields of a comma-separated line; see RecordLine.
RecordLine SplitRecordLine(std::string_view line);
// A finite decimal number, blanks around it allowed.
bool IsRecordNumber(std::string_view text);
bool IsReadableRecord(const RecordLine& record);
// Whether `line` is a readable record, split into `record`, as RecordReader judges it: the quick
// reading of the usual shape first, the general one for any other line.
bool ReadsAsRecord(std::string_view line, RecordLine& record);
// A line of nothing but blanks, tabs and line breaks.
bool IsBlankLine(std::string_view line);

// "3 unreadable lines skipped in MSFT.csv"; empty for 0.
std::string UnreadableLinesMessage(std::size_t count, std::string_view fileName);

} // namespace tessaly
