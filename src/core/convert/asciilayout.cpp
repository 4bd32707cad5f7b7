// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciilayout.h"

#include "core/datafile/calendar.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/textfile.h"
#include "core/datafile/textlines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessaly {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
// The open interest column: the data files hold none.
constexpr std::string_view kInterest = "0.0";
// Room for the longest date column of any layout.
constexpr std::size_t kLongestDate = 10;
constexpr std::size_t kColumns = 10;
// Laid-out lines are handed on in blocks of this size.
constexpr std::size_t kBlock = std::size_t{256} << 10;

// The date column of each `DateFormat`, in its order: a letter for each digit of YYYYMMDD ('a' the
// first), M for the month's name, other characters as they are. A value of no `DateFormat` shows
// the date's number.
constexpr std::array<std::string_view, kDateFormatCount> kDatePatterns = {
    "ef/gh/abcd", "gh/ef/abcd", "ef/gh/cd",   "gh/ef/cd", "abcdefgh",
    "abcdghef",   "abcd/ef/gh", "abcd/gh/ef", "gh-M-cd"};
constexpr std::string_view kDateNumberPattern = "abcdefgh";
// The digits of a date (YYYYMMDD), and the marks a layout puts between them, in the order of the
// places a date's characters are taken from.
constexpr std::size_t kDateDigits = 8;
constexpr std::string_view kDateMarks = "/-";

char* Put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

} // namespace

std::string_view SeparatorText(Separator separator) {
    switch (separator) {
    case Separator::Space:
        return " ";
    case Separator::Comma:
        return ",";
    case Separator::Slash:
        return "/";
    case Separator::Tab:
        return "\t";
    }
    return {};
}

AsciiLines::AsciiLines(AsciiLines&& other) noexcept
    : text_(std::move(other.text_))
    , capacity_(std::exchange(other.capacity_, 0))
    , used_(std::exchange(other.used_, 0)) {}

AsciiLines& AsciiLines::operator=(AsciiLines&& other) noexcept {
    text_ = std::move(other.text_);
    capacity_ = std::exchange(other.capacity_, 0);
    used_ = std::exchange(other.used_, 0);
    return *this;
}

char* AsciiLines::Room(std::size_t bytes) {
    if (capacity_ - used_ < bytes) {
        const std::size_t capacity = std::max(capacity_ * 2, used_ + bytes + kBlock);
        auto text = std::make_unique_for_overwrite<char[]>(capacity);
        if (used_ > 0)
            std::memcpy(text.get(), text_.get(), used_);
        text_ = std::move(text);
        capacity_ = capacity;
    }
    return text_.get() + used_;
}

AsciiLines SpareLines::Take() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty())
        return {};
    AsciiLines lines = std::move(spare_.back());
    spare_.pop_back();
    lines.Clear();
    return lines;
}

void SpareLines::Give(AsciiLines lines) {
    // As many as the files laid out ahead and the one being written; the buffer of an unusually long
    // history goes back to the system, so what is kept stays small.
    constexpr std::size_t kMostKept = 10;
    constexpr std::size_t kLargestKept = std::size_t{2} << 20;
    const std::lock_guard lock(mutex_);
    if (spare_.size() < kMostKept && lines.Capacity() <= kLargestKept)
        spare_.push_back(std::move(lines));
}

AsciiLineLayout::AsciiLineLayout(const ConversionOption& option, std::chrono::year currentYear)
    : option_(option)
    , separator_(SeparatorText(option.separator))
    , currentYear_(currentYear)
    , datePattern_(static_cast<std::size_t>(option.dateFormat) < kDatePatterns.size()
                       ? kDatePatterns[static_cast<std::size_t>(option.dateFormat)]
                       : kDateNumberPattern) {
    // The date's characters as places in the digits followed by the marks a layout puts between them.
    monthName_ = datePattern_.find('M') != std::string_view::npos;
    dateIsNumber_ = datePattern_ == kDateNumberPattern;
    for (const char code : datePattern_) {
        const auto mark = kDateMarks.find(code);
        dateSources_[dateLength_++] = static_cast<std::uint8_t>(
            code >= 'a' && code <= 'h' ? code - 'a'
                                       : kDateDigits + (mark == std::string_view::npos ? 0 : mark));
    }
    // The price and volume columns in their fixed order, each switched on by its flag; columns side
    // by side on the source line are copied in one piece when the separator is the line's own comma.
    const std::array<bool, 5> prices = {option.open, option.high, option.low, option.close, option.volume};
    for (std::size_t first = 0; first < prices.size(); ++first) {
        if (!prices[first])
            continue;
        std::size_t last = first;
        while (separator_ == "," && last + 1 < prices.size() && prices[last + 1])
            ++last;
        priceRuns_[priceRunCount_++] = {static_cast<std::uint8_t>(first + 1),
                                        static_cast<std::uint8_t>(last + 1)};
        first = last;
    }
}

bool AsciiLineLayout::IsSeparatorCharacter(char c) const {
    if (separator_.size() == 1)
        return c == separator_[0];
    return separator_.find(c) != std::string_view::npos;
}

char* AsciiLineLayout::PutSeparator(char* out) const {
    if (separator_.size() == 1) {
        *out = separator_[0];
        return out + 1;
    }
    return Put(out, separator_);
}

// The date placed digit by digit, as records come by the million.
char* AsciiLineLayout::PutDate(char* out, std::string_view storedDate) const {
    const std::array<char, 8> digits = StoredDateDigits(storedDate, currentYear_);
    if (monthName_) {
        for (const char code : datePattern_) {
            if (code >= 'a' && code <= 'h') {
                *out++ = digits[static_cast<std::size_t>(code - 'a')];
            } else if (code == 'M') {
                const int month = (digits[4] - '0') * 10 + (digits[5] - '0');
                out = Put(out, MonthName(static_cast<unsigned>(month)));
            } else {
                *out++ = code;
            }
        }
        return out;
    }
    if (dateIsNumber_) {
        std::memcpy(out, digits.data(), digits.size());
        return out + digits.size();
    }
    std::array<char, kDateDigits + kDateMarks.size()> sources{};
    std::copy(digits.begin(), digits.end(), sources.begin());
    std::copy(kDateMarks.begin(), kDateMarks.end(), sources.begin() + kDateDigits);
    for (std::size_t i = 0; i < dateLength_; ++i)
        out[i] = sources[dateSources_[i]];
    return out + dateLength_;
}

// The price and volume columns switched on, each run of neighbouring columns in one piece: on the
// record's line they stand one after the other with their commas between.
char* AsciiLineLayout::PutPrices(char* out, const RecordLine& record) const {
    const auto& fields = record.fields;
    for (std::size_t run = 0; run < priceRunCount_; ++run) {
        const auto [first, last] = priceRuns_[run];
        const char* const start = fields[first].data();
        const char* const end = fields[last].data() + fields[last].size();
        out = PutSeparator(Put(out, std::string_view(start, static_cast<std::size_t>(end - start))));
    }
    return out;
}

void AsciiLineLayout::Append(AsciiLines& lines, const RecordLine& record, std::string_view symbol,
                             char periodicity) const {
    const std::string_view separator = separator_;
    // Room for every column with its separator and the line break, so the line is copied in place;
    // the price columns are pieces of the record's line.
    const std::size_t longest = symbol.size() + kLongestDate + record.text.size() + kInterest.size() +
                                kLineBreak.size() + 1 + kColumns * separator.size();
    char* const lineStart = lines.Room(longest);
    char* end = lineStart;
    if (option_.symbol)
        end = PutSeparator(Put(end, symbol));
    if (option_.periodicity)
        end = PutSeparator(Put(end, std::string_view(&periodicity, 1)));
    if (option_.date)
        end = PutSeparator(PutDate(end, record.fields[0]));
    end = PutPrices(end, record);
    if (option_.interest)
        end = PutSeparator(Put(end, kInterest));
    while (end > lineStart && IsSeparatorCharacter(end[-1]))
        --end;
    lines.EndAt(Put(end, kLineBreak));
}

LaidOutCount AsciiLineLayout::AppendFile(AsciiLines& lines, TextFile& input, std::string_view symbol,
                                         char periodicity,
                                         const std::function<void(AsciiLines&)>& blockFull) const {
    RecordReader reader(input);
    LaidOutCount count;
    RecordLine record;
    while (reader.Next(record)) {
        Append(lines, record, symbol, periodicity);
        ++count.records;
        if (blockFull && lines.Size() >= kBlock)
            blockFull(lines);
    }
    count.unreadable = reader.UnreadableLines();
    return count;
}

LaidOutCount AsciiLineLayout::AppendText(AsciiLines& lines, std::string_view text, std::string_view symbol,
                                         char periodicity) const {
    LaidOutCount count;
    RecordLine record;
    bool header = true;
    while (const auto taken = TakeLine(text)) {
        const std::string_view line = *taken;
        if (std::exchange(header, false))
            continue;
        if (ReadsAsRecord(line, record)) {
            Append(lines, record, symbol, periodicity);
            ++count.records;
        } else if (!IsBlankLine(line)) {
            ++count.unreadable;
        }
    }
    return count;
}

} // namespace tessaly
