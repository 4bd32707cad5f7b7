// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/libraryupdate.h"

#include "core/datafile/calendar.h"
#include "core/engine/downloadreport.h"
#include "core/engine/reportdetails.h"
#include "support/casename.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using test::TempFolder;

// Header row that every bar text starts with; written alone it makes a file with no bars, as
// NEW.csv does below.
constexpr const char* kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";

// `count` bars `step` days apart from 1 Jan 2007.
std::string Bars(int count, int step) {
    std::string text = kHeader;
    for (int i = 0; i < count; ++i) {
        // Bar i falls i*step days after 1 Jan 2007; with step 7, bar 2 is 15 Jan, written as the
        // day number, a dash, MonthName of the month, then "-07".
        const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year{2007} / 1 / 1} +
                                              std::chrono::days{i * step}};
        text += std::to_string(static_cast<unsigned>(day.day())) + "-" +
                std::string(MonthName(static_cast<unsigned>(day.month()))) + "-07,1,1,1,1,1,1\n";
    }
    return text;
}

// Holds only the three UpdateBatch fields the plan test compares, with a defaulted == so EXPECT_EQ
// can compare vectors of them.
struct Batch {
    std::string place;
    Periodicity periodicity;
    SymbolList symbols;
    bool operator==(const Batch&) const = default;
};

// gtest calls this to print a Batch when an expectation fails, as the quoted place, the
// periodicity name and then the symbols.
void PrintTo(const Batch& batch, std::ostream* out) {
    *out << '"' << batch.place << "\" " << PeriodicityName(batch.periodicity) << ":";
    for (const std::string& symbol : batch.symbols)
        *out << ' ' << symbol;
}

// Drops the folder path of each UpdateBatch, keeping place, periodicity and symbols in their
// original order.
std::vector<Batch> Plain(const std::vector<UpdateBatch>& batches) {
    std::vector<Batch> plain;
    for (const UpdateBatch& batch : batches)
        plain.push_back({batch.place, batch.periodicity, batch.symbols});
    return plain;
}

TEST(LibraryUpdatePlan, GroupsEachFolderByTheFilesOwnPeriodicity) {
    TempFolder library;
    std::filesystem::create_directories(library / "Stocks/Tech");
    library.Write("A.csv", Bars(14, 1));
    library.Write("W.csv", Bars(14, 7));
    library.Write("NEW.csv", kHeader);
    library.Write("Stocks/Tech/M.csv", Bars(14, 31));
    library.Write("Stocks/B.csv", Bars(14, 1));
    // H.csv sits under a dot folder and appears in no expected batch.
    std::filesystem::create_directories(library / ".cache");
    library.Write(".cache/H.csv", Bars(14, 1));
    // The link to Stocks adds no batch, so B is planned only once, under "Stocks/".
    std::filesystem::create_directory_symlink(library / "Stocks", library / "Linked");
    // Batches go from the root down through subfolders, and Daily comes before Weekly within one
    // folder; NEW.csv, which has only a header, joins the Daily batch.
    const std::vector<Batch> expected = {{"", Periodicity::Daily, {"A", "NEW"}},
                                         {"", Periodicity::Weekly, {"W"}},
                                         {"Stocks/", Periodicity::Daily, {"B"}},
                                         {"Stocks/Tech/", Periodicity::Monthly, {"M"}}};
    EXPECT_EQ(Plain(PlanLibraryUpdate(library.Path())), expected);
    // A stop while the library is read ends the reading.
    EXPECT_TRUE(PlanLibraryUpdate(library.Path(), [] { return true; }).empty());
    EXPECT_EQ(Plain(PlanSecurityUpdate(library / "W.csv")),
              (std::vector<Batch>{{"", Periodicity::Weekly, {"W"}}}));
}

// A run that answers every symbol of a batch with `kind`, ending as `end` after `answered` symbols.
RunResult Answer(const UpdateBatch& batch, RunEnd end, std::size_t answered) {
    RunResult run;
    run.end = end;
    // Answers at most the batch's size, so 9 on a one-symbol batch answers 1; the symbols after
    // `answered` get no outcome.
    for (std::size_t i = 0; i < std::min(answered, batch.symbols.size()); ++i)
        run.symbols.push_back({.symbol = batch.symbols[i], .kind = OutcomeKind::Updated, .records = 1});
    return run;
}

struct UpdateCase {
    const char* name;
    // How the second of three batches ends.
    RunEnd secondEnd;
    std::vector<std::string> reported;
    // How many times UpdateLibrary is expected to call the runner.
    int runs;
};

class LibraryUpdateRun : public testing::TestWithParam<UpdateCase> {};

TEST_P(LibraryUpdateRun, OneReportNamesEachSymbolByItsFolder) {
    const UpdateCase& c = GetParam();
    TempFolder program;
    // Each batch holds its folder, the place that prefixes its symbols in the report, a
    // periodicity and its symbols.
    const std::vector<UpdateBatch> batches = {{"/l", "", Periodicity::Daily, {"A"}},
                                              {"/l/S", "S/", Periodicity::Weekly, {"B", "C"}},
                                              {"/l/T", "T/", Periodicity::Daily, {"D"}}};
    int runs = 0;
    const RunResult result = UpdateLibrary(
        batches,
        [&](const UpdateBatch& batch) {
            ++runs;
            // The S/ batch answers both B and C only when it finishes; otherwise it answers only
            // B.
            return batch.place == "S/" ? Answer(batch, c.secondEnd, c.secondEnd == RunEnd::Finished ? 2 : 1)
                                       : Answer(batch, RunEnd::Finished, 9);
        },
        program.Path());
    EXPECT_EQ(runs, c.runs);
    std::vector<std::string> reported;
    // Each report row becomes its symbol, already prefixed by place, followed by its status.
    for (const ReportDetail& detail : ReadReportDetails(program / std::string(kReportFileName)))
        reported.push_back(detail.symbol + " " + detail.status);
    EXPECT_EQ(reported, c.reported);
    // The report names only the library root, even though batches ran in /l/S and /l/T.
    EXPECT_EQ(ReadReportFolders(program / std::string(kReportFileName)),
              std::vector<std::filesystem::path>{"/l"});
}

// With Stopped, T is never run, and the unanswered C and D are not reached. With NotStarted, T
// still runs, and both S symbols are listed as not reached after T/D, even though B was answered.
INSTANTIATE_TEST_SUITE_P(
    Ends, LibraryUpdateRun,
    testing::Values(UpdateCase{"every batch runs",
                               RunEnd::Finished,
                               {"A updated", "S/B updated", "S/C updated", "T/D updated"},
                               3},
                    UpdateCase{"a stop ends the update",
                               RunEnd::Stopped,
                               {"A updated", "S/B updated", "S/C not reached", "T/D not reached"},
                               2},
                    UpdateCase{"a held folder is passed over",
                               RunEnd::NotStarted,
                               {"A updated", "T/D updated", "S/B not reached", "S/C not reached"},
                               3}),
    test::NameFrom<&UpdateCase::name>());

} // namespace
} // namespace tessaly
