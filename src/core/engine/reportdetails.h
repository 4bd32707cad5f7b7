// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/engine/downloadreport.h"
#include "core/engine/symboloutcome.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One security of the last run as the details file tells it.
struct ReportDetail {
    std::string symbol;
    int records = 0;
    // The outcome's status (see StatusText): "updated", "no new data", "not found", "cancelled",
    // "not reached" or the reason of a failure ("rate limited", "server error 503", "disk full", …).
    std::string status;
    std::string source;
    // The kind the status stands for; a status of no other kind is a failure.
    OutcomeKind kind = OutcomeKind::Failed;

    bool operator==(const ReportDetail&) const = default;
};

// The details of an outcome as the details file gives them.
ReportDetail DetailOf(const SymbolOutcome& outcome);

// The row the printed report gives a security: "Success" with its records, "Invalid symbol", "No
// new data available" only when the source answered with nothing new, and otherwise the words of
// the failure or the stop ("server error 503", "cancelled"); nullopt for a symbol the run never
// reached, which the printed report leaves out.
std::optional<ReportRow> PrintedRowOf(const ReportDetail& detail);

// The securities of the last run in the order the run took them, read from the details file beside
// the report file; when that file is missing (a run of an older version), from the report file
// itself. None when neither can be read.
std::vector<ReportDetail> ReadReportDetails(const std::filesystem::path& reportFile);

// The data folders the last run named, read from the folders file beside the report file; none
// when it is missing (a run of an older version).
std::vector<std::filesystem::path> ReadReportFolders(const std::filesystem::path& reportFile);

// How many securities of a run ended in each way.
struct ReportCounts {
    int updated = 0;
    int noNewData = 0;
    int invalidSymbols = 0;
    int failed = 0;
    int cancelled = 0;
    int notReached = 0;
};

ReportCounts CountReportKinds(const std::vector<ReportDetail>& details);

} // namespace tessaly
