// SPDX-License-Identifier: GPL-3.0-or-later
#include "libraryjobs.h"

#include "core/base/folders.h"
#include "core/datafile/securityrow.h"
#include "core/datafile/securityrowreader.h"
#include "core/datafile/textfile.h"
#include "core/engine/libraryupdate.h"
#include "core/health/healthcache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::bench {

namespace {

using Names = std::vector<std::string>;

// The least the row values need: for each file one open, one fstat, a read of its first 512 bytes
// and of its last 4 KB, one close.
void ReadHeadsAndTails(const std::filesystem::path& folder, const Names& files) {
    char head[512];
    char tail[4096];
    std::uint64_t bytes = 0;
    for (const std::string& name : files) {
        const int fd = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0)
            std::_Exit(1);
        const off_t tailStart = info.st_size > 4096 ? info.st_size - 4096 : 0;
        bytes += static_cast<std::uint64_t>(::pread(fd, head, sizeof head, 0));
        bytes += static_cast<std::uint64_t>(::pread(fd, tail, sizeof tail, tailStart));
        ::close(fd);
    }
    if (bytes == 0)
        std::_Exit(1);
}

// The naive way: every line of every file read in turn.
void ReadEveryLine(const std::filesystem::path& folder, const Names& files) {
    std::uint64_t lines = 0;
    std::string line;
    for (const std::string& name : files) {
        TextFile file(folder / name);
        while (file.ReadLine(line))
            ++lines;
    }
    if (lines == 0)
        std::_Exit(1);
}

void ReadRows(const std::filesystem::path& folder, const Names& files) {
    for (const std::string& name : files) {
        if (!ReadSecurityRow(folder / name))
            std::_Exit(1);
    }
}

// The rows as the window reads them: on the reader's worker threads.
void ReadRowsInBatches(const std::filesystem::path& folder, const Names& files) {
    std::size_t rows = 0;
    SecurityRowReader reader(folder, files, false,
                             [&rows](std::vector<SecurityRow>&& batch, bool) { rows += batch.size(); });
    reader.Wait();
    if (rows != files.size())
        std::_Exit(1);
}

// What Update Library does before it goes online: it finds the folders and tells each file's
// periodicity from its records.
void PlanUpdate(const std::filesystem::path& folder, std::size_t files) {
    if (static_cast<std::size_t>(SymbolCount(PlanLibraryUpdate(folder))) != files)
        std::_Exit(1);
}

Names FileNames(const Names& symbols) {
    Names names;
    for (const std::string& symbol : symbols)
        names.push_back(symbol + ".csv");
    return names;
}

void Recreate(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

// A durable copy of the files into `target`: cp, then sync -f of its file system.
Variant DurableCopy(const BenchLibrary& library, const Names& files, const std::filesystem::path& target) {
    Names command = {"sh", "-c", "target=$1; shift; cp -- \"$@\" \"$target\" && sync -f \"$target\"", "sh",
                     target.string()};
    command.insert(command.end(), files.begin(), files.end());
    return {[target] { Recreate(target); },
            [command, &library] { return RunCommand(command, library.folder); }};
}

// The tessaly-cli built beside the benchmark, or the one TESSALY_BENCH_CLI names, to compare builds.
std::string CliProgram() {
    const char* program = std::getenv("TESSALY_BENCH_CLI");
    return program != nullptr && *program != '\0' ? program : TESSALY_CLI;
}

Variant CliCommand(
    Names arguments, std::function<void()> prepare = [] {}) {
    arguments.insert(arguments.begin(), CliProgram());
    return {std::move(prepare), [arguments] { return RunCommand(arguments); }};
}

#ifdef TESSALY_COLDSTART
// The window started on the library, the folder it remembers, until its last row is listed; against
// what it cannot do with less: its own start on an empty folder, then the row values' least I/O,
// since the window shows nothing of a row before it has its values. The settings the window reads
// are written first, in the bench's own settings folder.
std::function<void()> RememberFolder(const std::filesystem::path& folder) {
    const std::filesystem::path settings =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Norvane" / "Tessaly.conf";
    return [settings, folder] {
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::trunc)
            << "[CurrentOption]\nLastDirectory=" << folder.string() << "\n";
    };
}

// Both runs one after the other, as one: their times added, the larger peak.
Variant OneAfterTheOther(std::function<void()> prepare, const std::function<RunFigures()>& first,
                         const std::function<RunFigures()>& second) {
    return {std::move(prepare), [first, second] {
                RunFigures figures = first();
                const RunFigures then = second();
                figures.seconds += then.seconds;
                figures.peakMegabytes = std::max(figures.peakMegabytes, then.peakMegabytes);
                figures.ok = figures.ok && then.ok;
                return figures;
            }};
}

Job ColdStartJob(const BenchLibrary& library, const Variant& headsAndTails,
                 const std::filesystem::path& empty, const std::string& count) {
    const Variant emptyStartThenReads = OneAfterTheOther(
        RememberFolder(empty),
        [] {
            return RunCommand({TESSALY_COLDSTART, "0"});
        },
        headsAndTails.run);
    return {"Window cold start to all rows, " + count + " files",
            emptyStartThenReads,
            std::nullopt,
            {RememberFolder(library.folder), [count] {
                 return RunCommand({TESSALY_COLDSTART, count});
             }}};
}

// The same cold start with the folder's last check kept, until the Health column shows its counts,
// against the cold start without one: what the column adds.
Job HealthColumnJob(const BenchLibrary& library, const std::string& count) {
    const std::filesystem::path cache = HealthCache::PathFor(UserDataFolder(), library.folder);
    const std::filesystem::path putAside = cache.string() + ".aside";
    // A shape measured before this one left the counts of its own files under the same folder's
    // name: they fit none of these files, so the column would never fill.
    std::error_code ignored;
    std::filesystem::remove(cache, ignored);
    std::filesystem::remove(putAside, ignored);
    const Names check = {"sh", "-c", "\"$0\" check --folder \"$1\" 2>/dev/null; true", CliProgram(),
                         library.folder.string()};
    const Variant checkOnce{[] {}, [check] { return RunCommand(check); }};
    const auto remember = RememberFolder(library.folder);
    const auto withCache = [cache, putAside, checkOnce, remember] {
        remember();
        std::error_code ignored;
        if (std::filesystem::exists(putAside, ignored))
            std::filesystem::rename(putAside, cache, ignored);
        else if (!std::filesystem::exists(cache, ignored))
            checkOnce.run();
    };
    const auto withoutCache = [cache, putAside, remember] {
        remember();
        std::error_code ignored;
        std::filesystem::rename(cache, putAside, ignored);
    };
    return {"Cold start with the Health column, kept",
            {withoutCache,
             [count] {
                 return RunCommand({TESSALY_COLDSTART, count});
             }},
            std::nullopt,
            {withCache, [count] {
                 return RunCommand({TESSALY_COLDSTART, count, "health"});
             }}};
}
#endif

// The file names are shared by the variants, not copied into each: every child starts from this
// process's resident set, which counts in its peak.
std::vector<Job> ListingJobs(const BenchLibrary& library) {
    const auto files = std::make_shared<const Names>(FileNames(library.symbols));
    const std::string count = std::to_string(files->size());
    const auto& folder = library.folder;
    const Variant headsAndTails{
        [] {}, [&folder, files] { return RunInChild([&] { ReadHeadsAndTails(folder, *files); }); }};
    const Variant everyLine{[] {},
                            [&folder, files] { return RunInChild([&] { ReadEveryLine(folder, *files); }); }};
    auto wc = std::make_shared<Names>(Names{"wc", "-l"});
    wc->insert(wc->end(), files->begin(), files->end());
    const std::filesystem::path empty = folder.parent_path() / "empty";
    std::filesystem::create_directories(empty);
    std::vector<Job> jobs = {
        {"tessaly-cli start-up (list of no files) vs true",
         {[] {}, [] { return RunCommand({"true"}); }},
         std::nullopt,
         CliCommand({"list", "--folder", empty.string()})},
        {"Row values, " + count + " files, one thread",
         headsAndTails,
         everyLine,
         {[] {}, [&folder, files] { return RunInChild([&] { ReadRows(folder, *files); }); }}},
        {"Row values, " + count + " files, worker pool",
         headsAndTails,
         everyLine,
         {[] {}, [&folder, files] { return RunInChild([&] { ReadRowsInBatches(folder, *files); }); }}},
        {"list --no-records, " + count + " files", headsAndTails, everyLine,
         CliCommand({"list", "--no-records", "--folder", folder.string()})},
        {"Update Library planning, " + count + " files",
         headsAndTails,
         std::nullopt,
         {[] {}, [&folder, files] { return RunInChild([&] { PlanUpdate(folder, files->size()); }); }}},
        {"list with record counts vs wc -l",
         {[] {}, [wc, &folder] { return RunCommand(*wc, folder); }},
         everyLine,
         CliCommand({"list", "--folder", folder.string()})},
    };
#ifdef TESSALY_COLDSTART
    jobs.push_back(ColdStartJob(library, headsAndTails, empty, count));
    jobs.push_back(HealthColumnJob(library, count));
#endif
    return jobs;
}

std::vector<Job> ConversionJobs(const BenchLibrary& library, const std::filesystem::path& scratch,
                                int converted) {
    const Names symbols(library.symbols.begin(), library.symbols.begin() + converted);
    const Names files = FileNames(symbols);
    const std::string count = std::to_string(converted);
    const Variant copy = DurableCopy(library, files, scratch / "copy");
    const std::filesystem::path ascii = scratch / "ascii";
    const std::filesystem::path metastock = scratch / "metastock";
    const std::filesystem::path rerun = scratch / "metastock-rerun";
    Names asciiCommand = {"convert-ascii", "--folder", library.folder.string(), "--out", ascii.string()};
    Names metastockCommand = {"convert-metastock", "--folder", library.folder.string(), "--out",
                              metastock.string()};
    Names rerunCommand = {"convert-metastock", "--folder", library.folder.string(), "--out", rerun.string()};
    for (Names* command : {&asciiCommand, &metastockCommand, &rerunCommand})
        command->insert(command->end(), symbols.begin(), symbols.end());
    // The re-run's folder holds a conversion of the same files already, made once before it is timed,
    // and the record of the re-runs after it: every timed run is a re-run of a folder as the last run
    // left it. The first re-run after a conversion reads the files that conversion wrote once more, and
    // records them when they were written a moment before it began, which the second one surely does.
    const Variant firstRun = CliCommand(rerunCommand);
    const auto prepareRerun = [rerun, firstRun, done = std::make_shared<bool>(false)] {
        if (*done)
            return;
        Recreate(rerun);
        for (int run = 0; run < 3; ++run)
            firstRun.run();
        *done = true;
    };
    return {
        {"ASCII conversion, " + count + " files", copy, std::nullopt,
         CliCommand(asciiCommand, [ascii] { Recreate(ascii); })},
        {"MetaStock conversion, " + count + " files", copy, std::nullopt,
         CliCommand(metastockCommand, [metastock] { Recreate(metastock); })},
        {"MetaStock re-run, " + count + " files, nothing new", copy, std::nullopt,
         CliCommand(rerunCommand, prepareRerun)},
    };
}

} // namespace

std::string CheckJobTitle(int securities, int records) {
    return "check, " + std::to_string(securities) + " x " + std::to_string(records) + ", vs cat";
}

Job CheckJob(const BenchLibrary& library, int records) {
    const auto& folder = library.folder;
    auto cat = std::make_shared<Names>(Names{"cat"});
    const Names files = FileNames(library.symbols);
    cat->insert(cat->end(), files.begin(), files.end());
    // check exits 1 when it finds something, which a generated library may well give.
    const Names check = {"sh", "-c", "\"$0\" check --folder \"$1\" 2>/dev/null; test $? -le 1", CliProgram(),
                         folder.string()};
    return {CheckJobTitle(static_cast<int>(library.symbols.size()), records),
            {[] {}, [cat, &folder] { return RunCommand(*cat, folder); }},
            std::nullopt,
            {[] {}, [check, &folder] { return RunCommand(check, folder); }}};
}

std::vector<Job> LibraryJobs(const BenchLibrary& library, const std::filesystem::path& scratch,
                             const std::vector<int>& converted) {
    std::vector<Job> jobs = ListingJobs(library);
    for (const int count : converted) {
        for (Job& job : ConversionJobs(library, scratch / std::to_string(count), count))
            jobs.push_back(std::move(job));
    }
    return jobs;
}

} // namespace tessaly::bench
