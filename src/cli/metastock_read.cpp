// SPDX-License-Identifier: GPL-3.0-or-later
// The metastock subcommands that only read: list, dump, find and check.
#include "cli/commands.h"
#include "cli/metastockcommands.h"
#include "cli/tsv.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/masterrecords.h"
#include "core/metastock/metastockdates.h"

#include <charconv>
#include <iostream>

namespace tessaly::cli {

namespace {

// The shortest text that reads back as the same float.
std::string Number(float value) {
    // With no format given, to_chars writes the shortest text that reads back as the same float,
    // so 0.1f prints as 0.1; 32 characters are more than any float needs.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// Accepts only text made wholly of the parsed number and exactly eight characters long. "20240131"
// gives 20240131, while "2024013" and "20240131x" give nullopt.
std::optional<std::int32_t> ParseLongDate(const std::string& text) {
    std::int32_t date = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), date);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.size() != 8)
        return std::nullopt;
    return date;
}

// A security whose records cannot be read is still listed, with "-" as its count, and status is
// set to failure, so list and find go on to the next one.
void PrintSecurity(MetaLib& library, const MetaStockSecurity& security, int& status) {
    std::string count = "-";
    const auto records = library.ReadRecordsOf(security.symbol);
    if (records) {
        count = std::to_string(records.Value().size());
    } else {
        std::cerr << "tessaly-cli: data file missing or damaged: " << security.fileName << "\n";
        status = kExitFailure;
    }
    // The security is closed whether or not its records could be read.
    library.CloseSecurity();
    // The periodicity is the one stored letter; the dates are printed as the listing holds them,
    // with no conversion.
    std::cout << TsvRow({security.fileName, security.symbol, security.name,
                         std::string_view(&security.periodicity, 1), std::to_string(security.firstDate),
                         std::to_string(security.lastDate), count});
}

int ListFolder(MetaLib& library) {
    int status = kExitOk;
    for (const MetaStockSecurity& security : library.ListSecurities())
        PrintSecurity(library, security, status);
    return status;
}

int DumpSecurity(MetaLib& library, const std::string& symbol) {
    // An unknown symbol and an unreadable data file give different messages; both exit with
    // kExitFailure.
    if (!library.LookupSecurity(symbol)) {
        std::cerr << "tessaly-cli: no security " << symbol << " in " << library.GetFolder().string() << "\n";
        return kExitFailure;
    }
    const auto records = library.ReadRecordsOf(symbol);
    if (!records) {
        std::cerr << "tessaly-cli: data file of " << symbol << " missing or damaged\n";
        return kExitFailure;
    }
    std::string out;
    for (const DataRecord& record : records.Value()) {
        // Record dates are stored in the short form and turned back into YYYYMMDD numbers for
        // output.
        out = std::to_string(metastock::LongDate(record.date));
        for (float value :
             {record.open, record.high, record.low, record.close, record.volume, record.openInterest})
            out += '\t' + Number(value);
        out += '\n';
        std::cout << out;
    }
    return kExitOk;
}

// The securities whose name is NAME, compared as FindSecurityByName compares: without regard to case,
// NAME cut to the width of the name field.
int FindByName(MetaLib& library, const MetaStockOperands& operands) {
    const std::string& name = operands[0];
    int status = kExitOk;
    bool found = false;
    for (const MetaStockSecurity& security : library.ListSecurities()) {
        // The name width depends on whether the entry is in the XMASTER or the MASTER listing. A
        // NAME longer than that width is compared by its first width characters only.
        const std::size_t width =
            security.inXmaster ? metastock::kXmasterNameWidth : metastock::kMasterNameWidth;
        if (!EqualsIgnoringCase(security.name,
                                std::string_view(name).substr(0, std::min(name.size(), width))))
            continue;
        found = true;
        PrintSecurity(library, security, status);
    }
    // Finding no match is a failure. When there are matches, status keeps whatever PrintSecurity
    // set for records that could not be read.
    if (!found) {
        std::cerr << "tessaly-cli: no security named " << name << " in " << library.GetFolder().string()
                  << "\n";
        return kExitFailure;
    }
    return status;
}

int CheckFolder(MetaLib& library) {
    // Exits with kExitFailure when any problem is listed, each as a single line of text.
    const auto problems = library.CheckFolder();
    for (const MetaStockProblem& problem : problems)
        std::cout << problem.text << "\n";
    if (problems.empty())
        std::cout << "no problems found in " << library.GetFolder().string() << "\n";
    return problems.empty() ? kExitOk : kExitFailure;
}

} // namespace tessaly::cli
