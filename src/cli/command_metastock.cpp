// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "cli/metastockcommands.h"
#include "core/datafile/folderlock.h"
#include "core/metastock/folderrepair.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace tessaly::cli {

namespace {

// A subcommand: its name, operands after DIR (fewest and most), whether it writes, its usage and
// what it does.
struct SubCommand {
    // Matched against the first operand by RunMetaStock and compared again by Run to pick the
    // handler, so each name here needs a branch in Run unless it is check or repair.
    std::string_view name;
    // Counts only the operands after DIR; RunMetaStock adds 2 for the subcommand name and DIR, so
    // dump with 1 and 1 needs exactly three operands: dump, DIR, SYMBOL.
    std::size_t fewest;
    std::size_t most;
    // When true, RunMetaStock takes the folder lock before opening and refuses the folder if
    // IsDamaged finds a blocking problem; when false, both steps are skipped.
    bool writes;
    std::string_view usage;
    std::string_view help;
};

// The most for delete and delete-file, so the upper check in RunMetaStock lets them take as many
// symbols or files as are given.
constexpr std::size_t kMany = 100000;

// The order here is the order of the lines PrintAllHelp prints. repair is marked as not writing,
// yet RunMetaStock hands it to Repair before any lock or opening, so the flag is never read for
// it.
constexpr std::array kSubCommands = {
    SubCommand{"list", 0, 0, false, "list DIR",
               "Lists the securities: file, symbol, name, periodicity, first and last date, records."},
    SubCommand{"dump", 1, 1, false, "dump DIR SYMBOL",
               "Prints the records of SYMBOL: date, open, high, low, close, volume, open interest."},
    SubCommand{"add", 1, 3, true, "add DIR SYMBOL [FIRST LAST] [--name NAME]",
               "Adds SYMBOL without records, its dates FIRST and LAST (YYYYMMDD); prints its data file."},
    SubCommand{"rename", 2, 2, true, "rename DIR SYMBOL NEWSYMBOL [--name NAME]",
               "Gives SYMBOL a new symbol (and with --name a new name)."},
    SubCommand{"delete", 1, kMany, true, "delete DIR SYMBOL...",
               "Deletes the securities and their data files."},
    SubCommand{"delete-file", 1, kMany, true, "delete-file DIR FILE...",
               "Deletes the securities whose data files are FILE (F3.DAT)."},
    SubCommand{"delete-records", 3, 3, true, "delete-records DIR SYMBOL FROM TO",
               "Deletes the records of SYMBOL dated FROM to TO (YYYYMMDD)."},
    SubCommand{"update-record", 7, 8, true,
               "update-record DIR SYMBOL DATE OPEN HIGH LOW CLOSE VOLUME [OPENINTEREST]",
               "Replaces the values of SYMBOL's record of DATE (YYYYMMDD)."},
    SubCommand{"find", 1, 1, false, "find DIR NAME", "Lists the securities named NAME."},
    SubCommand{"check", 0, 0, false, "check DIR",
               "Says what is wrong in the folder; exits 1 when anything is."},
    SubCommand{"repair", 0, 0, false, "repair DIR",
               "Rewrites the folder from what can be read, keeping the old one as DIR.backup-DATE-TIME."},
};

void PrintHelp(const SubCommand& command) {
    std::cout << "Usage: tessaly-cli metastock " << command.usage << "\n" << command.help << "\n";
}

// Prints only the usage lines of all subcommands, without their help text, for --help with no
// known subcommand.
void PrintAllHelp() {
    std::cout << "Usage:\n";
    for (const SubCommand& command : kSubCommands)
        std::cout << "  tessaly-cli metastock " << command.usage << "\n";
}

// A folder whose counts or numbers cannot be trusted takes no change but a repair.
bool IsDamaged(const MetaLib& library) {
    // Only the first problem that blocks writes is printed before giving up; problems that do not
    // block writes let the change go ahead.
    for (const MetaStockProblem& problem : library.CheckFolder()) {
        if (problem.blocksWrites) {
            std::cerr << "tessaly-cli: " << library.GetFolder().string() << " is damaged (" << problem.text
                      << "); tessaly-cli metastock repair rewrites it\n";
            return true;
        }
    }
    return false;
}

int Repair(const std::string& folder) {
    MetaStockRepair repair;
    // A returned failure text means the repair stopped; the dropped and recovered lists and the
    // backup path are then not reported.
    if (const auto failure = RepairMetaStockFolder(folder, repair)) {
        std::cerr << "tessaly-cli: " << *failure << "\n";
        return kExitFailure;
    }
    for (const std::string& dropped : repair.dropped)
        std::cerr << "tessaly-cli: not carried over: " << dropped << "\n";
    for (const std::string& recovered : repair.recovered)
        std::cerr << "tessaly-cli: listed again without its symbol: " << recovered << "\n";
    std::cout << "repaired " << folder << "; the old folder is kept as " << repair.backup.string() << "\n";
    // The folder has been rewritten either way, but anything dropped makes the exit status a
    // failure; recovered entries alone still exit 0.
    return repair.dropped.empty() ? kExitOk : kExitFailure;
}

// Dispatches on the subcommand name; any name not matched above ends in CheckFolder, which is
// check, since repair never reaches here. operands[0] exists for dump because its fewest is 1.
int Run(const SubCommand& command, MetaLib& library, const MetaStockOperands& operands,
        const std::string& name) {
    const std::string_view which = command.name;
    if (which == "list")
        return ListFolder(library);
    if (which == "dump")
        return DumpSecurity(library, operands[0]);
    if (which == "add")
        return AddSecurity(library, operands, name);
    if (which == "rename")
        return RenameSecurity(library, operands, name);
    if (which == "delete")
        return DeleteSecurities(library, operands);
    if (which == "delete-file")
        return DeleteFiles(library, operands);
    if (which == "delete-records")
        return DeleteRecordRange(library, operands);
    if (which == "update-record")
        return UpdateOneRecord(library, operands);
    if (which == "find")
        return FindByName(library, operands);
    return CheckFolder(library);
}

} // namespace

int RunMetaStock(Arguments& arguments) {
    const bool help = arguments.TakeFlag("--help");
    const std::string name = arguments.TakeValue("--name").value_or("");
    auto operands = arguments.TakeOperands();
    if (!arguments.Ok())
        return UsageError(arguments.Error());
    // The subcommand is the first operand; with no operands nothing matches, so --help alone
    // prints every usage.
    const auto command = std::find_if(kSubCommands.begin(), kSubCommands.end(), [&](const SubCommand& c) {
        return !operands.empty() && c.name == operands[0];
    });
    // Help is handled before the operand count is checked, so `metastock dump --help` works
    // without DIR or SYMBOL.
    if (help) {
        command == kSubCommands.end() ? PrintAllHelp() : PrintHelp(*command);
        return kExitOk;
    }
    if (command == kSubCommands.end())
        return UsageError("metastock takes list, dump, add, rename, delete, delete-file, delete-records, "
                          "update-record, find, check or repair");
    // For update-record, with fewest 7 and most 8, there must be 9 or 10 operands, the optional
    // one being OPENINTEREST.
    if (operands.size() < 2 + command->fewest || operands.size() > 2 + command->most)
        return UsageError("usage: tessaly-cli metastock " + std::string(command->usage));
    const std::string folder = operands[1];
    if (command->name == "repair")
        return Repair(folder);
    FolderLock lock;
    // Only writing subcommands take the lock; reading ones open the folder even while another
    // process holds it.
    if (command->writes && lock.TryLock(folder) != FolderLock::Result::Locked) {
        std::cerr << "tessaly-cli: " << lock.Error() << "\n";
        return kExitFailure;
    }
    MetaLib library;
    if (const MetaStockResult opened = library.OpenFolder(folder); !opened) {
        std::cerr << "tessaly-cli: no MetaStock folder (MASTER and EMASTER) in " << folder << "\n"
                  << "tessaly-cli: " << opened.Error().text << "\n";
        return kExitFailure;
    }
    // The damage check needs the opened library, so it follows OpenFolder; reading subcommands
    // still run on a damaged folder.
    if (command->writes && IsDamaged(library))
        return kExitFailure;
    // Only the operands after DIR reach the handlers; --name is passed on even to subcommands that
    // ignore it.
    return Run(*command, library, MetaStockOperands(operands.begin() + 2, operands.end()), name);
}

} // namespace tessaly::cli
