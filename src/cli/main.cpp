// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"
#include "core/base/folders.h"
#include "core/base/version.h"
#include "core/symbols/symboldatabase.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::cli {

namespace {

// One entry per command. Usage lines after the first that start with a blank continue the line
// above; the others are printed after "tessaly-cli ".
constexpr std::array kCommands = {
    Command{"list", "list [--folder DIR] [--no-records]",
            "Prints one line per security data file of the folder: symbol, periodicity, first date,\n"
            "last date, trend of the last closes and number of records, separated by tabs.\n"
            "\n"
            "  --folder DIR   the folder of the security data files (default: the current directory)\n"
            "  --no-records   leaves the number of records out, which spares reading whole files\n",
            RunList},
    Command{"show", "show SYMBOL [--folder DIR]",
            "Prints the records of one security: date, open, high, low, close and volume, separated by\n"
            "tabs.\n"
            "\n"
            "  --folder DIR   the folder of the security data files (default: the current directory)\n",
            RunShow},
    Command{
        "download",
        "download [--folder DIR]... [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--period daily|weekly|monthly]\n"
        "                       [--overwrite] [--source chart|tiingo|csv] [--fallback SOURCE|none] [--wait]\n"
        "                       [--historical-host URL] [--quote-host URL] [--currency-host URL]\n"
        "                       SYMBOL... | --all [--recursive]",
        "Brings the data files of the symbols up to date from the quote source, as the download\n"
        "dialog does, and prints the report: records added, symbol and status (the reason of a\n"
        "failure), separated by tabs. A symbol with a blank or a control character is refused.\n"
        "\n"
        "  --folder DIR         the folder of the security data files (default: the current directory);\n"
        "                       given more than once, each folder in turn\n"
        "  --from YYYY-MM-DD    the first day asked for (default: two years before today)\n"
        "  --to YYYY-MM-DD      the last day asked for (default: today)\n"
        "  --period PERIOD      the records' periodicity: daily, weekly or monthly (default: daily)\n"
        "  --overwrite          writes every day of the period anew instead of adding the new ones;\n"
        "                       stored days the source does not have, or sends bad, stay\n"
        "  --source SOURCE      the quote source of this run: chart, tiingo or csv (default: the\n"
        "                       settings' Sources/Source)\n"
        "  --fallback SOURCE    the source asked when the first one fails for a symbol, or none\n"
        "                       (default: the settings' Sources/FallbackSource)\n"
        "  --wait               waits for another run on the same folder to end instead of stopping\n"
        "  --all                every data file of the folder that holds records of the run's\n"
        "                       periodicity, instead of SYMBOL...\n"
        "  --recursive          with --all: every data file of the folders and of every folder below\n"
        "                       them (hidden folders and links left out), each with the periodicity\n"
        "                       its records tell, in one run with one report, as the window's Update\n"
        "                       Library does; the report names each file by its place (Tech/IBM)\n"
        "  --historical-host URL, --quote-host URL, --currency-host URL\n"
        "                       the servers of this run instead of those of the settings\n"
        "\n"
        "Exit status: 0 all fine, 1 some symbols failed (or a failure), 2 nothing could be done,\n"
        "64 bad usage, 130 interrupted; over several folders, the worst of theirs.\n",
        RunDownload},
    Command{"check",
            "check [--folder DIR] [--recursive] [--kind KIND,...] [--json] [--all] [SYMBOL...]\n"
            "                    [--heal [--source chart|tiingo|csv] [--fallback SOURCE|none] "
            "[--historical-host URL]]",
            "Checks the histories of the folder's data files (or of the symbols) against their markets'\n"
            "trading calendars and each other and prints one finding a line: symbol, kind, first and last\n"
            "date (YYYY-MM-DD) and what was found, separated by tabs; a summary on standard error.\n"
            "Kinds: hole, closed, stale, units, split, spike, bar, order, unreadable, period.\n"
            "\n"
            "  --folder DIR     the folder of the security data files (default: the current directory)\n"
            "  --recursive      the folders below it too\n"
            "  --kind KIND,...  only findings of these kinds\n"
            "  --json           the findings as a JSON array of objects with those fields\n"
            "  --all            holes confirmed by an earlier --heal too\n"
            "  --heal           mends what the quote source confirms: inserts the bars it has for holes,\n"
            "                   replaces unit switches, bad ticks and unadjusted splits where it agrees\n"
            "                   with the stored history around them, and confirms holes it has no bar\n"
            "                   for, and brings stale files up to date as download does; prints each\n"
            "                   record written (healed), each hole confirmed and each finding left with\n"
            "                   why, and keeps every change in the health journal\n"
            "  --source, --fallback, --historical-host, --quote-host, --currency-host\n"
            "                   as for download, for --heal\n"
            "\n"
            "Exit status: 0 clean (with --heal: nothing left), 1 findings, 2 nothing could be checked\n"
            "(with --heal: or another run holds a folder, which is left as it is), 64 bad usage.\n",
            RunCheck},
    Command{"report", "report",
            "Prints the report of the last download: records added, symbol and status (the reason of a\n"
            "failure), separated by tabs, the last security first.\n",
            RunReport},
    Command{"convert-ascii",
            "convert-ascii [--folder DIR] --out DIR [--preset NAME] [--overwrite-data-files] SYMBOL...",
            "Converts the data files of the symbols into ASCII files with the current conversion option,\n"
            "or with a stored one. Every symbol that had to be skipped is named on standard error.\n"
            "\n"
            "  --folder DIR   the folder of the security data files (default: the current directory)\n"
            "  --out DIR      the folder the converted files go to\n"
            "  --preset NAME  the stored conversion option NAME instead of the current one\n"
            "  --overwrite-data-files\n"
            "                 writes over files in DIR that are a library's data files (refused without)\n"
            "\n"
            "SIGINT or SIGTERM stops the run after the security in hand: the files of the securities done\n"
            "are put in place, the others left as they were, as is a single output file, which would\n"
            "lack them.\n"
            "Exit status: 0 all converted, 1 some symbols skipped (or a failure), 64 bad usage,\n"
            "130 interrupted.\n",
            RunConvertAscii},
    Command{"option",
            "option show\noption set NAME=VALUE...\noption default\noption presets\noption use NAME",
            "Shows the current conversion option as NAME=VALUE lines or changes some of its values;\n"
            "default restores the default option, presets lists the stored options by name, use makes\n"
            "one of them the current option. option ACTION --help tells more.\n",
            RunOption},
    Command{"convert-metastock", "convert-metastock [--folder DIR] --out DIR SYMBOL...",
            "Converts the data files of the symbols into a MetaStock folder, adding or updating them.\n"
            "Every symbol that had to be skipped is named on standard error.\n"
            "\n"
            "  --folder DIR   the folder of the security data files (default: the current directory)\n"
            "  --out DIR      the MetaStock folder\n"
            "\n"
            "SIGINT or SIGTERM stops the run after the security in hand: the securities done are put in\n"
            "place, the others left as they were.\n"
            "Exit status: 0 all converted, 1 some symbols skipped (or a failure), 64 bad usage,\n"
            "130 interrupted.\n",
            RunConvertMetaStock},
    Command{"metastock",
            "metastock list DIR | metastock dump DIR SYMBOL | metastock check DIR | metastock repair DIR\n"
            "metastock add DIR SYMBOL [FIRST LAST] [--name NAME]\n"
            "metastock rename DIR SYMBOL NEWSYMBOL [--name NAME]\n"
            "metastock delete DIR SYMBOL... | metastock delete-file DIR FILE...\n"
            "metastock delete-records DIR SYMBOL FROM TO | metastock find DIR NAME\n"
            "metastock update-record DIR SYMBOL DATE OPEN HIGH LOW CLOSE VOLUME [OI]",
            "Reads and maintains a MetaStock folder. list prints its securities: file, symbol, name,\n"
            "periodicity, first and last date and number of records; dump prints the records of one\n"
            "security: date, open, high, low, close, volume and open interest; both separate the values\n"
            "by tabs. check says what is wrong, repair rewrites the folder from what can be read and\n"
            "keeps the old one; the others add, rename and delete securities and records.\n"
            "metastock SUBCOMMAND --help tells more.\n",
            RunMetaStock},
    Command{
        "config", "config get SECTION/NAME | config set SECTION/NAME VALUE",
        "Reads or changes one setting, SECTION/NAME being Endpoints/HistoricalHost, Endpoints/QuoteHost,\n"
        "Endpoints/CurrencyHost, Endpoints/MakerHost, Endpoints/TiingoHost,\n"
        "Endpoints/MinRequestIntervalMs, Sources/Source, Sources/FallbackSource, Sources/TiingoToken,\n"
        "Sources/RequestTimeLimitSeconds or Sources/MaxAnswerMegabytes.\n",
        RunConfig},
    Command{"schedule", "schedule set HH:MM --folder DIR [--folder DIR]...\nschedule show\nschedule off",
            "Updates every data file of the library folders every weekday (Monday to Friday) at HH:MM,\n"
            "through a systemd user timer and service (tessaly-update.timer and tessaly-update.service in\n"
            "$XDG_CONFIG_HOME/systemd/user) that run this program's download --all --recursive over\n"
            "the folders, as the window's Update Library does.\n"
            "set writes them and enables the timer when a user manager runs, show prints what is set,\n"
            "off removes them. schedule ACTION --help tells more.\n"
            "\n"
            "Exit status: 0 all fine, 1 the user manager refused, 2 nothing could be done, 64 bad usage.\n",
            RunSchedule},
};

// Prints a command's usage lines, each of them indented.
void PrintUsageLines(std::ostream& out, std::string_view usage) {
    // Prints one usage line per pass. A trailing newline adds no empty line, because the loop ends
    // as soon as the view is empty.
    while (!usage.empty()) {
        // find gives npos when no newline is left, and min turns that into the end of the text.
        // Example: for "a\n b", end is 1 on the first pass and, with " b" left, npos becomes 2 on
        // the second.
        const std::size_t end = std::min(usage.find('\n'), usage.size());
        const std::string_view line = usage.substr(0, end);
        // A line that starts with a blank continues the one above and is printed as it stands,
        // with its own blanks, as the download usage's second to fourth lines are. Any other line
        // gets "  tessaly-cli " before it, so "option show\noption set NAME=VALUE..." prints as
        // two full commands.
        out << (line.starts_with(' ') ? "" : "  tessaly-cli ") << line << "\n";
        // end + 1 drops the newline with the line. When the last line has no newline, end equals
        // the size, and min keeps remove_prefix within the view, leaving it empty.
        usage.remove_prefix(std::min(end + 1, usage.size()));
    }
}

// The command lines come from kCommands in table order, so a new entry shows up here with no other
// change. The stream is standard output when help is asked for and standard error from UsageError.
void PrintUsage(std::ostream& out) {
    out << "Usage: tessaly-cli COMMAND [OPTIONS]\n"
           "Keeps and converts a library of end-of-day price histories (one SYMBOL.csv per security).\n"
           "\n"
           "Commands:\n";
    for (const Command& command : kCommands)
        PrintUsageLines(out, command.usage);
    // Only the options common to all commands and the overall exit statuses follow the list; each
    // command's own options and statuses are only in its help text.
    out << "\n"
           "  --folder DIR   the folder of the security data files (default: the current directory)\n"
           "  --help         show this text; tessaly-cli COMMAND --help shows a command's own\n"
           "  --version      show the version\n"
           "\n"
           "Exit status: 0 all fine, 1 some symbols failed (or a failure), 2 nothing could be done,\n"
           "64 bad usage, 130 interrupted.\n";
}

// A command's help always goes to standard output: its usage lines, printed as the general usage
// prints them, then a blank line and its help text, which ends in its own newline.
void PrintCommandHelp(const Command& command) {
    std::cout << "Usage:\n";
    PrintUsageLines(std::cout, command.usage);
    std::cout << "\n" << command.help;
}

// Whether the command's first argument asks for its help; a later one is left to the command, so
// that a command with subcommands can give each of them a help of its own.
bool AsksForHelp(const std::vector<std::string>& options) {
    // Only --help or -h as the very first argument after the command name counts. "metastock dump
    // --help" has "dump" first, so it returns false and the whole list reaches RunMetaStock.
    return !options.empty() && (options.front() == "--help" || options.front() == "-h");
}

// A program whose shipped files are not where it looks for them runs, but without its symbol lists;
// the version line is where an installation is checked, so it says so there.
void WarnWhenAssetsMissing() {
    // Only the symbol database file is looked for in the asset folder; no other shipped file is
    // checked.
    const std::filesystem::path assets = tessaly::AssetFolder();
    // The error_code overload keeps a failed status query from throwing. is_regular_file then
    // yields false, so a folder that cannot be read is reported as missing the file. A directory
    // with that name counts as missing too.
    std::error_code error;
    // The message names both the expected file name and the folder searched, so a wrong install
    // location can be seen from it.
    if (!std::filesystem::is_regular_file(assets / std::string(tessaly::SymbolDatabase::kFileName), error))
        std::cerr << "tessaly-cli: the shipped files are missing: no " << tessaly::SymbolDatabase::kFileName
                  << " in " << assets.string() << "\n";
}

} // namespace

// Used by main and by the commands for every usage error. An empty message prints the usage alone.
int UsageError(std::string_view message) {
    if (!message.empty())
        std::cerr << "tessaly-cli: " << message << "\n";
    // The usage goes to standard error along with the message, so standard output carries only
    // what a command prints as its result.
    PrintUsage(std::cerr);
    return kExitUsage;
}

} // namespace tessaly::cli

// The first argument picks general help, the version or a command from kCommands. Everything after
// the command name goes to that command, wrapped in an Arguments object.
int main(int argc, char** argv) {
    using namespace tessaly::cli;
    // argv[0], the program's own path, is left out; arguments holds only what the user typed after
    // it.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Running with no arguments at all is bad usage, not a request for help.
    if (arguments.empty())
        return UsageError("no command given");
    const std::string name = arguments.front();
    // General help, asked for by --help, -h or the bare word help, goes to standard output and
    // exits with kExitOk, unlike a usage error.
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return kExitOk;
    }
    // --version counts only as the first argument; after a command name it is part of that
    // command's arguments.
    if (name == "--version") {
        std::cout << tessaly::kApplicationTitle << " " << tessaly::kVersionText << "\n";
        // The version line is printed before the check, and the status stays kExitOk even when the
        // shipped files are missing; the warning goes to standard error only.
        WarnWhenAssetsMissing();
        return kExitOk;
    }
    // The table is searched in order and a name must match exactly. "List" or "Show" finds no
    // command and ends in the unknown-command error.
    for (const Command& command : kCommands) {
        if (command.name == name) {
            // The command name is dropped; options holds every argument after it, options and
            // operands alike, in their typed order.
            std::vector<std::string> options(arguments.begin() + 1, arguments.end());
            // Help is checked before Arguments is built, so no command ever sees a leading --help
            // or -h.
            if (AsksForHelp(options)) {
                PrintCommandHelp(command);
                return kExitOk;
            }
            // The command takes its options and operands from rest, which is passed by reference.
            Arguments rest(std::move(options));
            return command.run(rest);
        }
    }
    // Any first argument that is not a command name, help or --version ends here, an option
    // included.
    return UsageError("unknown command " + name);
}
