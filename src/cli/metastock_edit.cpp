// SPDX-License-Identifier: GPL-3.0-or-later
// The metastock subcommands that change a folder: add, rename, delete, delete-file, delete-records
// and update-record. Each names the security and the reason when it fails.
#include "cli/commands.h"
#include "cli/metastockcommands.h"
#include "core/base/numbers.h"
#include "core/metastock/metastockdates.h"

#include <iostream>

namespace tessaly::cli {

namespace {

int Failure(const MetaLib& library, const std::string& what) {
    std::cerr << "tessaly-cli: " << what;
    if (!library.LastError().empty())
        std::cerr << ": " << library.LastError();
    std::cerr << "\n";
    return kExitFailure;
}

std::optional<MetaStockSecurity> Listed(const MetaLib& library, const std::string& symbol) {
    auto security = library.LookupSecurity(symbol);
    if (!security)
        std::cerr << "tessaly-cli: no security " << symbol << " in " << library.GetFolder().string() << "\n";
    return security;
}

// The master dates of a security after its records changed: its first and last record's.
int RefreshDates(MetaLib& library, const MetaStockSecurity& security) {
    std::vector<DataRecord> records;
    if (library.FindSecurity(security.symbol) != 0 || library.ReadRecords(records) != 0)
        return Failure(library, "cannot read the records of " + security.symbol);
    library.CloseSecurity();
    const std::int32_t first = records.empty() ? 0 : records.front().date;
    const std::int32_t last = records.empty() ? 0 : records.back().date;
    if (library.UpdateSecurityDates(security.symbol, first, last,
                                    PeriodicityOfLetter(security.periodicity)) != 0)
        return Failure(library, "cannot update the dates of " + security.symbol);
    return kExitOk;
}

} // namespace

int AddSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name) {
    const std::string& symbol = operands[0];
    if (operands.size() == 2)
        return UsageError("add takes both FIRST and LAST or neither");
    if (const auto listed = library.LookupSecurity(symbol)) {
        std::cerr << "tessaly-cli: collision: " << listed->symbol << " is already in "
                  << library.GetFolder().string() << "\n";
        return kExitFailure;
    }
    const auto first = operands.size() == 3 ? ParseLongDate(operands[1]) : std::optional<std::int32_t>(0);
    const auto last = operands.size() == 3 ? ParseLongDate(operands[2]) : std::optional<std::int32_t>(0);
    if (!first || !last)
        return UsageError("dates are YYYYMMDD");
    std::filesystem::path dataFile;
    if (library.AddSecurityWithDates(symbol, name.empty() ? symbol : name, Periodicity::Daily, *first, *last,
                                     dataFile) != 0)
        return Failure(library, "cannot add " + symbol);
    std::cout << dataFile.filename().string() << "\n";
    return kExitOk;
}

int RenameSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name) {
    const auto security = Listed(library, operands[0]);
    if (!security)
        return kExitFailure;
    const std::string& newSymbol = operands[1];
    if (const auto other = library.LookupSecurity(newSymbol);
        other && other->fileNumber != security->fileNumber) {
        std::cerr << "tessaly-cli: collision: " << other->symbol << " is already in "
                  << library.GetFolder().string() << "\n";
        return kExitFailure;
    }
    if (library.ChangeSecurity(security->symbol, name.empty() ? security->name : name, newSymbol) != 0)
        return Failure(library, "cannot rename " + security->symbol);
    return kExitOk;
}

int DeleteSecurities(MetaLib& library, const MetaStockOperands& operands) {
    int status = kExitOk;
    for (const std::string& symbol : operands) {
        const auto security = Listed(library, symbol);
        if (!security || library.DeleteSecurity(security->symbol) != 0)
            status = security ? Failure(library, "cannot delete " + symbol) : kExitFailure;
    }
    return status;
}

int DeleteFiles(MetaLib& library, const MetaStockOperands& operands) {
    int status = kExitOk;
    for (const std::string& file : operands)
        if (library.DeleteSecurityByFile(file) != 0)
            status = Failure(library, "cannot delete the security of " + file);
    return status;
}

int DeleteRecordRange(MetaLib& library, const MetaStockOperands& operands) {
    const auto security = Listed(library, operands[0]);
    const auto from = ParseLongDate(operands[1]);
    const auto to = ParseLongDate(operands[2]);
    if (!from || !to)
        return UsageError("dates are YYYYMMDD");
    if (!security)
        return kExitFailure;
    if (library.FindSecurity(security->symbol) != 0 ||
        library.DeleteRecords(metastock::ShortDate(*from), metastock::ShortDate(*to)) != 0)
        return Failure(library, "cannot delete records of " + security->symbol);
    return RefreshDates(library, *security);
}

int UpdateOneRecord(MetaLib& library, const MetaStockOperands& operands) {
    const auto security = Listed(library, operands[0]);
    const auto date = ParseLongDate(operands[1]);
    if (!date)
        return UsageError("dates are YYYYMMDD");
    std::vector<float> values;
    for (std::size_t i = 2; i < operands.size(); ++i) {
        if (!StartsWithNumber(operands[i]))
            return UsageError("not a number: " + operands[i]);
        values.push_back(static_cast<float>(ReadDecimal(operands[i])));
    }
    values.resize(6, 0.0f);
    if (!security)
        return kExitFailure;
    const std::int32_t shortDate = metastock::ShortDate(*date);
    int found = 0;
    if (library.FindSecurity(security->symbol) != 0 || library.FindRecord(shortDate, found) != 0)
        return Failure(library, "cannot read the records of " + security->symbol);
    if (!found) {
        std::cerr << "tessaly-cli: " << security->symbol << " has no record of " << *date << "\n";
        return kExitFailure;
    }
    if (library.UpdateRecord(shortDate, shortDate, values[0], values[1], values[2], values[3], values[4],
                             values[5]) != 0)
        return Failure(library, "cannot update the record of " + security->symbol);
    return RefreshDates(library, *security);
}

} // namespace tessaly::cli
