// SPDX-License-Identifier: GPL-3.0-or-later
// Every folder runs the engine on its own (its own lock, its own periodicity); the update then
// replaces the report the last of those runs left with one report of all of them.
#include "core/engine/libraryupdate.h"

#include "core/datafile/securityrow.h"
#include "core/datafile/securityrowreader.h"
#include "core/engine/runreport.h"
#include "core/engine/unreachableserver.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tessaly {

namespace {

constexpr std::array<Periodicity, 3> kPeriodicities = {Periodicity::Daily, Periodicity::Weekly,
                                                       Periodicity::Monthly};

// Adds the folders below `folder` to `folders`. A library folder holds tens of thousands of files:
// each entry is told apart by the type the listing gives, and only one of unknown type is looked at
// on its own. Links to folders, and hidden folders as the folder tree hides them, are not the
// library's; a folder that cannot be read has nothing below it.
void AddFoldersBelow(const std::filesystem::path& folder, std::vector<std::filesystem::path>& folders,
                     const std::function<bool()>& stopped) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        if (stopped())
            break;
        const std::string_view name = entry->d_name;
        if (name.starts_with('.'))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            continue;
        folders.push_back(folder / name);
        AddFoldersBelow(std::filesystem::path(folders.back()), folders, stopped);
    }
    ::closedir(listing);
}

// The folder and those below it, in name order, the folder first.
std::vector<std::filesystem::path> FoldersBelow(const std::filesystem::path& root,
                                                const std::function<bool()>& stopped) {
    std::vector<std::filesystem::path> folders{root};
    AddFoldersBelow(root, folders, stopped);
    std::sort(folders.begin() + 1, folders.end());
    return folders;
}

std::string PlaceOf(const std::filesystem::path& folder, const std::filesystem::path& root) {
    const std::filesystem::path relative = folder.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return {};
    return relative.generic_string() + "/";
}

// The files of a folder are read this many at a time, by the row reader's workers: a large folder is
// read on every core, and a stop is seen between two of these.
constexpr std::size_t kFilesBetweenLooks = 1024;

// The symbols of one folder by the periodicity their records tell, in the order of their file names.
std::map<Periodicity, SymbolList> SymbolsByPeriodicity(const std::filesystem::path& folder,
                                                       const std::function<bool()>& stopped) {
    std::vector<std::string> names = ListSecurityFileNames(folder);
    std::sort(names.begin(), names.end());
    std::map<Periodicity, SymbolList> symbols;
    // Called by one worker at a time, in the order of the names.
    const auto take = [&symbols](std::vector<SecurityRow>&& rows, bool) {
        // A file whose records cannot tell (none yet, or too few) is taken as daily.
        for (SecurityRow& row : rows)
            symbols[row.periodicity.value_or(Periodicity::Daily)].push_back(std::move(row.symbol));
    };
    for (std::size_t first = 0; first < names.size() && !stopped(); first += kFilesBetweenLooks) {
        const auto end =
            names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), first + kFilesBetweenLooks));
        SecurityRowReader(folder, {names.begin() + static_cast<std::ptrdiff_t>(first), end}, false, take)
            .Wait();
    }
    return symbols;
}

// The library folder the update of batch started from: its folder above its place.
std::filesystem::path StartFolder(const UpdateBatch& batch) {
    std::filesystem::path folder = batch.folder;
    for (const auto& part : std::filesystem::path(batch.place)) {
        if (!part.empty())
            folder = folder.parent_path();
    }
    return folder;
}

} // namespace

std::vector<UpdateBatch> PlanLibraryUpdate(const std::filesystem::path& root,
                                           const std::function<bool()>& stopped) {
    const std::function<bool()> stop = stopped ? stopped : [] { return false; };
    std::vector<UpdateBatch> batches;
    for (const std::filesystem::path& folder : FoldersBelow(root, stop)) {
        if (stop())
            break;
        auto symbols = SymbolsByPeriodicity(folder, stop);
        for (const Periodicity periodicity : kPeriodicities) {
            auto found = symbols.find(periodicity);
            if (found != symbols.end())
                batches.push_back({folder, PlaceOf(folder, root), periodicity, std::move(found->second)});
        }
    }
    return batches;
}

std::vector<UpdateBatch> PlanSecurityUpdate(const std::filesystem::path& file) {
    const auto row = ReadSecurityRow(file);
    if (!row)
        return {};
    return {{file.parent_path(), {}, row->periodicity.value_or(Periodicity::Daily), {row->symbol}}};
}

int SymbolCount(const std::vector<UpdateBatch>& batches) {
    int count = 0;
    for (const UpdateBatch& batch : batches)
        count += static_cast<int>(batch.symbols.size());
    return count;
}

RunResult UpdateLibrary(const std::vector<UpdateBatch>& batches,
                        const std::function<RunResult(const UpdateBatch&)>& runBatch,
                        const std::filesystem::path& programFolder) {
    RunResult update;
    std::vector<std::string> unreached;
    for (const UpdateBatch& batch : batches) {
        // Folders of a file or two each make no streak of their own: the update's first symbols
        // are looked at together before the next folder is asked for.
        if (update.end == RunEnd::Finished && !update.unreachable) {
            update.unreachable = FirstSymbolsUnreachable(update.symbols);
            if (update.unreachable)
                update.end = RunEnd::Failed;
        }
        if (update.end != RunEnd::Finished) {
            for (const std::string& symbol : batch.symbols)
                unreached.push_back(batch.place + symbol);
            continue;
        }
        RunResult run = runBatch(batch);
        // Another run holding one folder keeps the update from that folder alone.
        if (run.end == RunEnd::NotStarted) {
            for (const std::string& symbol : batch.symbols)
                unreached.push_back(batch.place + symbol);
            update.error = run.error;
            continue;
        }
        std::set<std::string> asked;
        for (SymbolOutcome& outcome : run.symbols) {
            asked.insert(outcome.symbol);
            outcome.symbol = batch.place + outcome.symbol;
            update.symbols.push_back(std::move(outcome));
        }
        for (const std::string& symbol : batch.symbols) {
            if (!asked.contains(symbol))
                unreached.push_back(batch.place + symbol);
        }
        update.end = run.end;
        if (!run.error.empty())
            update.error = run.error;
        update.unreachable = run.unreachable;
    }
    if (update.unreachable) {
        // The symbols not tried have no report line; one message names the server instead.
        update.notTried = static_cast<int>(unreached.size());
        update.error = UnreachableText(*update.unreachable, update.notTried);
        unreached.clear();
    }
    RunReport report;
    if (!report.Create(programFolder)) {
        update.error = report.Error();
        return update;
    }
    for (const UpdateBatch& batch : batches)
        report.NameFolder(StartFolder(batch));
    for (const SymbolOutcome& outcome : update.symbols)
        report.Write(outcome);
    for (const std::string& symbol : unreached)
        report.WriteUnreached(symbol);
    if (!report.Publish()) {
        update.error = report.Error();
        if (update.end == RunEnd::Finished)
            update.end = RunEnd::Failed;
    }
    return update;
}

} // namespace tessaly
