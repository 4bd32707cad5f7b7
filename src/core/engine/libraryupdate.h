// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/symbollist.h"
#include "core/datafile/periodicity.h"
#include "core/engine/runresult.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// The data files of one folder of the library that share a periodicity: what one download run
// brings up to date, each file with the periodicity its records tell.
struct UpdateBatch {
    std::filesystem::path folder;
    // The folder below the library folder the update started from, as "Stocks/Tech/"; empty there.
    std::string place;
    Periodicity periodicity = Periodicity::Daily;
    SymbolList symbols;
};

// The batches of a library folder and every folder below it (links to folders and hidden folders
// are left out), folders in name order, each with its daily, weekly and monthly files. A file with
// no records yet is daily; an entry that is no regular file is left alone, as the download leaves it. A large
// tree takes a while to read: `stopped` is asked before every folder and every thousand or so files, and the
// batches found until it says yes are returned.
std::vector<UpdateBatch> PlanLibraryUpdate(const std::filesystem::path& root,
                                           const std::function<bool()>& stopped = {});
// The one batch of the data file `file`, with the periodicity its records tell (daily when they
// cannot tell it); none when it cannot be read.
std::vector<UpdateBatch> PlanSecurityUpdate(const std::filesystem::path& file);
// The data files the batches hold together.
int SymbolCount(const std::vector<UpdateBatch>& batches);

// Brings the batches up to date one after the other with `runBatch` (a download run in the batch's
// folder) and gathers one result for them all: each symbol named by its place ("Stocks/MSFT"). A
// batch that is stopped or fails ends the update; the batches after it are not reached. A batch
// whose folder another run holds is not reached either, and the update goes on with the next. When
// the update's first symbols all failed to reach the same quote server, it ends too, and the symbols
// it did not try have no line in the report (see kUnreachableStreak). The result is then written as
// the one download report of the update into programFolder.
RunResult UpdateLibrary(const std::vector<UpdateBatch>& batches,
                        const std::function<RunResult(const UpdateBatch&)>& runBatch,
                        const std::filesystem::path& programFolder);

} // namespace tessaly
