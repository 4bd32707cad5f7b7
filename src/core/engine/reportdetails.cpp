// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/reportdetails.h"
#include "core/base/tsvfield.h"

#include "core/base/numbers.h"
#include "core/datafile/textfile.h"
#include "core/engine/runreport.h"

#include <charconv>

namespace tessaly {

namespace {

// The kind a status of the details file stands for: a status starts with the words of its kind, a
// note of dropped bars may follow them; the words of no kind are the reason of a failure.
OutcomeKind KindOfDetailsStatus(std::string_view status) {
    // Kinds are tried in this order, and Failed is not among them. A kind matches only when its
    // words are the whole status or are followed by a space, so with words W both "W" and "W 2
    // dropped" match but "Wx" does not.
    for (const OutcomeKind kind : {OutcomeKind::Updated, OutcomeKind::NoNewData, OutcomeKind::InvalidSymbol,
                                   OutcomeKind::Cancelled, OutcomeKind::NotReached}) {
        const std::string words = StatusText({.kind = kind});
        if (status.starts_with(words) && (status.size() == words.size() || status[words.size()] == ' '))
            return kind;
    }
    // No kind's words start the status, so the status is a failure reason such as "disk full" and
    // counts as Failed.
    return OutcomeKind::Failed;
}

// The whole text must read as one int. Empty text, trailing characters ("12x"), or a value out of
// int range all give 0. A leading minus is accepted, so "-1" gives -1, which DetailOfLine relies
// on.
int ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

// There is always at least one field, even for an empty line, so DetailOfLine can read fields[0]
// without a check. A trailing tab adds an empty last field: "a\tb\t" gives "a", "b", "".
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

// A line with fewer than four fields leaves the missing ones at 0 or empty, so a short or damaged
// line still yields a detail.
ReportDetail DetailOfLine(std::string_view line) {
    const std::vector<std::string_view> fields = SplitTabs(line);
    ReportDetail detail;
    detail.symbol = UnescapeTsvField(fields[0]);
    detail.records = fields.size() > 1 ? ParseCount(fields[1]) : 0;
    detail.status = fields.size() > 2 ? UnescapeTsvField(fields[2]) : std::string{};
    detail.source = fields.size() > 3 ? UnescapeTsvField(fields[3]) : std::string{};
    // Only a symbol the source does not know or the engine refused counts -1, whatever its words.
    detail.kind = detail.records < 0 ? OutcomeKind::InvalidSymbol : KindOfDetailsStatus(detail.status);
    return detail;
}

// The report file's lines in run order, with the statuses its counts stand for.
std::vector<ReportDetail> DetailsOfReport(const std::filesystem::path& reportFile) {
    std::vector<ReportDetail> details;
    std::vector<ReportRow> rows = ReadReportRows(reportFile);
    // Rows are taken from last to first, so the details hold them in the reverse of the order
    // ReadReportRows returns.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        ReportDetail detail;
        detail.symbol = UnescapeTsvField(row->symbol);
        // Only a "Success" row keeps its count; every other row counts 0.
        detail.records = row->status == "Success" ? ParseCount(row->records) : 0;
        // Any status other than "Invalid symbol" and "Success" is read as NoNewData. The report
        // file holds no failure reasons or sources, so source stays empty.
        detail.kind = row->status == "Invalid symbol" ? OutcomeKind::InvalidSymbol
                      : row->status == "Success"      ? OutcomeKind::Updated
                                                      : OutcomeKind::NoNewData;
        // The status is rebuilt from the kind, so a detail from the report file always matches its
        // own kind in KindOfDetailsStatus.
        detail.status = StatusText({.kind = detail.kind});
        details.push_back(std::move(detail));
    }
    return details;
}

} // namespace

ReportDetail DetailOf(const SymbolOutcome& outcome) {
    return ReportDetail{.symbol = outcome.symbol,
                        .records = ReportCount(outcome),
                        .status = StatusText(outcome),
                        .source = outcome.source,
                        .kind = outcome.kind};
}

// The last field is 1 only for an updated security. Cancelled and Failed fall through to the row
// after the switch, which prints the status words themselves.
std::optional<ReportRow> PrintedRowOf(const ReportDetail& detail) {
    switch (detail.kind) {
    case OutcomeKind::Updated:
        return ReportRow{FormatInteger(detail.records), detail.symbol, "Success", 1};
    case OutcomeKind::NoNewData:
        return ReportRow{"0", detail.symbol, "No new data available", 0};
    case OutcomeKind::InvalidSymbol:
        return ReportRow{"0", detail.symbol, "Invalid symbol", 0};
    case OutcomeKind::NotReached:
        return std::nullopt;
    case OutcomeKind::Cancelled:
    case OutcomeKind::Failed:
        break;
    }
    return ReportRow{"0", detail.symbol, detail.status, 0};
}

// Without a details file beside the report, the details are rebuilt from the report file's own
// rows.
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

// A missing folders file gives no folders, and blank lines are skipped.
std::vector<std::filesystem::path> ReadReportFolders(const std::filesystem::path& reportFile) {
    TextFile file(reportFile.parent_path() / std::string(kReportFoldersFileName));
    std::vector<std::filesystem::path> folders;
    std::string line;
    while (file.IsOpen() && file.ReadLine(line)) {
        if (!line.empty())
            folders.emplace_back(UnescapeTsvField(line));
    }
    return folders;
}

// Each detail adds to exactly one count, chosen by its kind alone, not by its status text.
ReportCounts CountReportKinds(const std::vector<ReportDetail>& details) {
    ReportCounts counts;
    for (const ReportDetail& detail : details) {
        switch (detail.kind) {
        case OutcomeKind::Updated:
            ++counts.updated;
            break;
        case OutcomeKind::NoNewData:
            ++counts.noNewData;
            break;
        case OutcomeKind::InvalidSymbol:
            ++counts.invalidSymbols;
            break;
        case OutcomeKind::Cancelled:
            ++counts.cancelled;
            break;
        case OutcomeKind::NotReached:
            ++counts.notReached;
            break;
        case OutcomeKind::Failed:
            ++counts.failed;
            break;
        }
    }
    return counts;
}

} // namespace tessaly
