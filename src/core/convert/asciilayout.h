// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversionoption.h"
#include "core/datafile/datenumber.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

struct RecordLine;
class TextFile;

// The column separator; empty for a value of no `Separator`.
std::string_view SeparatorText(Separator separator);

// Lines of an ASCII conversion gathered before they are written: room is made once per line, and
// the line is copied into it in place.
class AsciiLines {
public:
    AsciiLines() = default;
    AsciiLines(AsciiLines&& other) noexcept;
    AsciiLines& operator=(AsciiLines&& other) noexcept;

    // Where `bytes` more can be written after the lines held; EndAt then says how far they went.
    char* Room(std::size_t bytes);
    void EndAt(const char* end) { used_ = static_cast<std::size_t>(end - text_.get()); }

    std::string_view View() const { return {text_.get(), used_}; }
    std::size_t Size() const { return used_; }
    std::size_t Capacity() const { return capacity_; }
    void Clear() { used_ = 0; }

private:
    // Not cleared when it grows: only the bytes written are ever read.
    std::unique_ptr<char[]> text_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Buffers of lines already written, handed back for the next files, so laying out a file does not
// take fresh memory from the system each time. Shared by the threads that lay out and write.
class SpareLines {
public:
    // A spare buffer, emptied, or a new one.
    AsciiLines Take();
    // Keeps the buffer for a later Take, unless enough are kept already.
    void Give(AsciiLines lines);

private:
    std::mutex mutex_;
    std::vector<AsciiLines> spare_;
};

// How many records of a data file became lines, and how many of its lines were no readable record.
struct LaidOutCount {
    std::size_t records = 0;
    std::size_t unreadable = 0;
};

// Lays out the records of security data files as the lines of an ASCII conversion option: the
// columns the option switches on in their fixed order, joined by its separator, without separators
// at the end, each line ending in CR LF.
class AsciiLineLayout {
public:
    // `currentYear` decides the century of the stored two-digit years, as the clock does for them.
    AsciiLineLayout(const ConversionOption& option, std::chrono::year currentYear);

    // Adds the line of a readable record of `symbol`.
    void Append(AsciiLines& lines, const RecordLine& record, std::string_view symbol, char periodicity) const;
    // Adds the lines of every readable record of `input`, from its top. `blockFull`, when set, is
    // handed the lines each time they reach a block's size, so a file of any size is laid out in
    // bounded memory.
    LaidOutCount AppendFile(AsciiLines& lines, TextFile& input, std::string_view symbol, char periodicity,
                            const std::function<void(AsciiLines&)>& blockFull = {}) const;

    // The same for the whole text of a data file held in memory: its first line is the header, and
    // its lines end as those of a TextFile do.
    LaidOutCount AppendText(AsciiLines& lines, std::string_view text, std::string_view symbol,
                            char periodicity) const;

    const ConversionOption& Option() const { return option_; }

private:
    bool IsSeparatorCharacter(char c) const;
    char* PutSeparator(char* out) const;
    char* PutDate(char* out, std::string_view storedDate) const;
    char* PutPrices(char* out, const RecordLine& record) const;

    ConversionOption option_;
    std::string separator_;
    std::chrono::year currentYear_;
    std::string_view datePattern_;
    bool monthName_ = false;
    bool dateIsNumber_ = false; // YYYYMMDD
    // Where each character of the date column comes from, for a layout without a month's name.
    std::array<std::uint8_t, 10> dateSources_{};
    std::size_t dateLength_ = 0;
    // The price columns switched on as runs of fields written in one piece, first and last field.
    std::array<std::pair<std::uint8_t, std::uint8_t>, 5> priceRuns_{};
    std::size_t priceRunCount_ = 0;
};

} // namespace tessaly
