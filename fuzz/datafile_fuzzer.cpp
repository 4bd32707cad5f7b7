// SPDX-License-Identifier: GPL-3.0-or-later
// Reads fuzzed bytes as a security data file: the row the securities list shows of it (first and last
// date, periodicity, trend, record count), the record writers and a download's merge on it, and both
// conversions that read every record (to ASCII and into a MetaStock folder), whose quick readings of
// the usual lines must agree with the general one, as must the check's one-pass reading of a history
// and every reading of the records' dates.
// Input: the file's content.
#include "core/base/numbers.h"
#include "core/convert/asciiconverter.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/datenumber.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/securityrow.h"
#include "core/engine/storedmerge.h"
#include "core/health/storedhistory.h"
#include "core/metastock/metastockconversion.h"
#include "core/metastock/plainrecord.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

void ReadDates(const tessaly::SecurityRow& row) {
    for (const std::string& date : {row.firstDate.text, row.lastDate.text}) {
        tessaly::StoredDateToNumber(date);
        if (tessaly::IsIsoDate(date))
            tessaly::StoredDateToNumber(tessaly::IsoDateToStored(date));
    }
}

// Every reading of a date a data file holds agrees with the one reading, StoredDate: the quick
// check and the digit writers of the conversions, the general reading that orders damaged dates,
// and the ISO readings of the quote answers.
void CompareDateReadings(std::string_view text) {
    constexpr std::chrono::year kYear{2026};
    const auto date = tessaly::StoredDate(text, kYear);
    if (tessaly::IsStoredDate(text) != tessaly::StoredDate(text).has_value())
        __builtin_trap();
    if (date) {
        const tessaly::DateNumber number = tessaly::ToDateNumber(*date);
        const std::array<char, 8> digits = tessaly::StoredDateDigits(text, kYear);
        if (tessaly::StoredDateNumber(text, kYear) != number ||
            tessaly::ReadStoredDate(text, kYear) != date ||
            tessaly::StoredDateToNumber(text, kYear) != number ||
            std::string(digits.begin(), digits.end()) != std::to_string(number.Value()) ||
            tessaly::StoredDate(tessaly::StoredText(*date), kYear) != date)
            __builtin_trap();
    }
    if (tessaly::ReadIsoDateAsStored(text, kYear) !=
        tessaly::ReadStoredDate(tessaly::IsoDateToStored(text), kYear))
        __builtin_trap();
    if (const auto iso = tessaly::IsoDate(text); iso && tessaly::IsoText(*iso) != text)
        __builtin_trap();
}

// A line the MetaStock conversion reads in one pass must give the general reading's record.
void CompareRecordReadings(std::string_view text) {
    constexpr std::chrono::year kYear{2026};
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        CompareDateReadings(tessaly::FirstField(line));
        const auto plain = tessaly::ConvertPlainLine(line, kYear);
        if (!plain)
            continue;
        const tessaly::RecordLine fields = tessaly::SplitRecordLine(line);
        const auto general =
            tessaly::IsReadableRecord(fields) ? tessaly::ConvertRecord(fields, kYear) : std::nullopt;
        if (!general || std::memcmp(&*plain, &*general, sizeof *plain) != 0)
            __builtin_trap();
    }
}

// The check's one-pass reading of a history gives, bit for bit, what reading it line by line with
// the general reading gives: the same bars and the same unreadable lines.
void CompareStoredHistory(std::string_view text) {
    constexpr std::chrono::year kYear{2026};
    tessaly::StoredHistory quick;
    tessaly::ParseStoredHistory(text, kYear, quick);
    std::size_t bars = 0;
    std::size_t unreadable = 0;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + (end < text.size() && text[end] == '\r' ? 1 : 0);
        at += at < text.size() && text[at] == '\n' ? 1 : 0;
        if (++number == 1 || line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const tessaly::RecordLine record = tessaly::SplitRecordLine(line);
        const auto date =
            tessaly::IsReadableRecord(record) ? tessaly::StoredDate(record.fields[0], kYear) : std::nullopt;
        if (!date) {
            if (unreadable >= quick.unreadable.size() || quick.unreadable[unreadable++].line != number)
                __builtin_trap();
            continue;
        }
        const double values[] = {
            tessaly::ReadDecimal(record.fields[1]), tessaly::ReadDecimal(record.fields[2]),
            tessaly::ReadDecimal(record.fields[3]), tessaly::ReadDecimal(record.fields[4]),
            tessaly::ReadDecimal(record.fields[5])};
        if (bars >= quick.bars.size())
            __builtin_trap();
        const tessaly::StoredBar& bar = quick.bars[bars];
        const double read[] = {bar.open, bar.high, bar.low, bar.close, bar.volume};
        if (bar.date != *date || quick.days[bars] != std::chrono::sys_days{*date} ||
            std::memcmp(values, read, sizeof values) != 0)
            __builtin_trap();
        ++bars;
    }
    if (bars != quick.bars.size() || unreadable != quick.unreadable.size())
        __builtin_trap();
}

// The conversions' quick reading of a line takes the lines the general reading takes, split alike.
void CompareRecordJudging(const std::filesystem::path& file) {
    tessaly::TextFile text(file);
    tessaly::RecordReader reader(text);
    std::string_view line;
    tessaly::RecordLine judged;
    while (reader.NextLine(line)) {
        const tessaly::RecordLine general = tessaly::SplitRecordLine(line);
        const bool readable = reader.Judge(line, judged);
        if (readable != tessaly::IsReadableRecord(general))
            __builtin_trap();
        if (readable && (judged.count != general.count ||
                         !std::equal(general.fields.begin(), general.fields.begin() + general.count,
                                     judged.fields.begin())))
            __builtin_trap();
    }
}

// A download's merge of one bar into the file keeps every record of another day, whatever the file's
// line breaks, order and damage: each comes out as it went in.
void CheckMergeKeepsRecords(std::string_view text) {
    using namespace std::chrono;
    const tessaly::Bar bar{year(2005) / January / 5, 1, 1, 1, 1, 1, 1};
    const tessaly::MergedFile merged = tessaly::MergeWithStored(text, {bar}, {bar.date, bar.date});
    tessaly::RecordLine record;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (tessaly::ReadsAsRecord(line, record) && tessaly::StoredDate(record.fields[0]) != bar.date &&
            merged.text.find(line) == std::string::npos)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::ScratchFolder scratch("datafile");
    scratch.Clear({"data", "ascii", "metastock"});
    const std::filesystem::path folder = scratch.Path() / "data";
    const std::filesystem::path file = folder / "FUZZ.csv";
    tessaly::fuzz::WriteFile(file, tessaly::fuzz::AsText(data, size));
    CompareRecordReadings(tessaly::fuzz::AsText(data, size));
    CompareStoredHistory(tessaly::fuzz::AsText(data, size));
    CompareRecordJudging(file);
    CheckMergeKeepsRecords(tessaly::fuzz::AsText(data, size));

    if (const auto row = tessaly::ReadSecurityRow(file, true))
        ReadDates(*row);

    tessaly::ConversionOption option;
    option.dateFormat = size > 0 ? static_cast<tessaly::DateFormat>(data[0] % tessaly::kDateFormatCount)
                                 : tessaly::DateFormat::YearMonthDay;
    tessaly::ConvertSymbols({"FUZZ"}, folder, scratch.Path() / "ascii", option);
    tessaly::ConvertToMetaStock(std::vector<std::string>{"FUZZ"}, folder, scratch.Path() / "metastock");

    // The writers last, as they change the file.
    tessaly::TextFile text(file);
    tessaly::AppendRecords(text, "\r\n6-Jan-05,1.00,2.00,0.50,1.50,100,1.50");
    tessaly::ReplaceLastRecord(text, "\r\n7-Jan-05,1.00,2.00,0.50,1.50,100,1.50");
    tessaly::GetTrend(text);
    return 0;
}
