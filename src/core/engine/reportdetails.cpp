// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/reportdetails.h"

#include "core/datafile/textfile.h"
#include "core/engine/downloadreport.h"
#include "core/engine/runreport.h"
#include "core/engine/runresult.h"

#include <charconv>

namespace tessaly {

namespace {

// An engine status starts with its kind's word; a dropped-bars note may follow it.
bool StartsWith(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word && (text.size() == word.size() || text[word.size()] == ' ');
}

int ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t pos = 0;;) {
        const std::size_t tab = line.find('\t', pos);
        fields.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
        if (tab == std::string_view::npos)
            return fields;
        pos = tab + 1;
    }
}

ReportDetail DetailOfLine(std::string_view line) {
    const std::vector<std::string_view> fields = SplitTabs(line);
    ReportDetail detail;
    detail.symbol = UnescapeDetailsField(fields[0]);
    detail.records = fields.size() > 1 ? ParseCount(fields[1]) : 0;
    detail.status = fields.size() > 2 ? UnescapeDetailsField(fields[2]) : std::string{};
    detail.source = fields.size() > 3 ? UnescapeDetailsField(fields[3]) : std::string{};
    detail.kind = KindOfStatus(detail.status);
    return detail;
}

// The report file's lines in run order, with the statuses its counts stand for.
std::vector<ReportDetail> DetailsOfReport(const std::filesystem::path& reportFile) {
    std::vector<ReportDetail> details;
    std::vector<ReportRow> rows = ReadReportRows(reportFile);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        ReportDetail detail;
        detail.symbol = row->symbol;
        detail.records = row->status == "Success" ? ParseCount(row->records) : 0;
        detail.status = row->status == "Invalid symbol" ? "not found"
                        : row->status == "Success"      ? "updated"
                                                        : "no new data";
        detail.kind = KindOfStatus(detail.status);
        details.push_back(std::move(detail));
    }
    return details;
}

} // namespace

ReportKind KindOfStatus(std::string_view status) {
    if (StartsWith(status, "updated"))
        return ReportKind::Updated;
    if (StartsWith(status, "no new data"))
        return ReportKind::NoNewData;
    if (StartsWith(status, "not found"))
        return ReportKind::InvalidSymbol;
    if (status == kCancelledStatus)
        return ReportKind::Cancelled;
    if (status == "not reached")
        return ReportKind::NotReached;
    return ReportKind::Failed;
}

std::string UnescapeDetailsField(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char code = field[++i];
        unsigned byte = 0;
        if (code == 't')
            text += '\t';
        else if (code == 'n')
            text += '\n';
        else if (code == 'r')
            text += '\r';
        else if (code == 'x' && i + 2 < field.size() &&
                 std::from_chars(field.data() + i + 1, field.data() + i + 3, byte, 16).ptr ==
                     field.data() + i + 3) {
            text += static_cast<char>(byte);
            i += 2;
        } else
            text += code;
    }
    return text;
}

std::vector<ReportDetail> ReadReportDetails(const std::filesystem::path& reportFile) {
    TextFile file(reportFile.parent_path() / std::string(kReportDetailsFileName));
    if (!file.IsOpen())
        return DetailsOfReport(reportFile);
    std::vector<ReportDetail> details;
    std::string line;
    while (file.ReadLine(line))
        details.push_back(DetailOfLine(line));
    return details;
}

ReportCounts CountReportKinds(const std::vector<ReportDetail>& details) {
    ReportCounts counts;
    for (const ReportDetail& detail : details) {
        switch (detail.kind) {
        case ReportKind::Updated:
            ++counts.updated;
            break;
        case ReportKind::NoNewData:
            ++counts.noNewData;
            break;
        case ReportKind::InvalidSymbol:
            ++counts.invalidSymbols;
            break;
        case ReportKind::Cancelled:
            ++counts.cancelled;
            break;
        case ReportKind::NotReached:
            ++counts.notReached;
            break;
        case ReportKind::Failed:
            ++counts.failed;
            break;
        }
    }
    return counts;
}

} // namespace tessaly
