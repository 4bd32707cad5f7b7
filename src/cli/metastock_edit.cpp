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

// A failure in the command's words, followed by the reason of a file that failed.
int Failure(const MetaStockError& error, const std::string& what) {
    // Each failure line starts with the program name. Only a failure of kind File adds the
    // library's own text after the command's words; other kinds print the command's words alone.
    std::cerr << "tessaly-cli: " << what;
    if (error.kind == MetaStockError::Kind::File)
        std::cerr << ": " << error.text;
    std::cerr << "\n";
    return kExitFailure;
}

// Reports a symbol missing from the folder on standard error itself, so a caller only has to
// return kExitFailure when the optional is empty.
std::optional<MetaStockSecurity> Listed(const MetaLib& library, const std::string& symbol) {
    auto security = library.LookupSecurity(symbol);
    if (!security)
        std::cerr << "tessaly-cli: no security " << symbol << " in " << library.GetFolder().string() << "\n";
    return security;
}

// The master dates of a security after its records changed: its first and last record's.
int RefreshDates(MetaLib& library, const MetaStockSecurity& security) {
    // All the records are read so that the new first and last dates can be taken from them.
    const auto read = library.ReadRecordsOf(security.symbol);
    if (!read)
        return Failure(read.Error(), "cannot read the records of " + security.symbol);
    library.CloseSecurity();
    const std::vector<DataRecord>& records = read.Value();
    // A security left with no records gets 0 as both dates, the same dates AddSecurity stores when
    // FIRST and LAST are not given.
    const std::int32_t first = records.empty() ? 0 : records.front().date;
    const std::int32_t last = records.empty() ? 0 : records.back().date;
    // The periodicity is passed back, turned from the single letter the listing holds into a
    // Periodicity.
    if (const MetaStockResult updated = library.UpdateSecurityDates(
            security.symbol, first, last, PeriodicityOfLetter(security.periodicity));
        !updated)
        return Failure(updated.Error(), "cannot update the dates of " + security.symbol);
    return kExitOk;
}

} // namespace

int AddSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name) {
    const std::string& symbol = operands[0];
    // Operands are SYMBOL [FIRST LAST]: with one, both dates are 0; with three, both are parsed;
    // two means that one date is missing.
    if (operands.size() == 2)
        return UsageError("add takes both FIRST and LAST or neither");
    // The collision check comes before the dates are parsed, so an existing symbol is reported
    // even when the dates are also bad.
    if (const auto listed = library.LookupSecurity(symbol)) {
        std::cerr << "tessaly-cli: collision: " << listed->symbol << " is already in "
                  << library.GetFolder().string() << "\n";
        return kExitFailure;
    }
    // Dates must be eight digits: "20200102" is accepted, while "2020-01-02" has ten characters
    // and is bad usage.
    const auto first = operands.size() == 3 ? ParseLongDate(operands[1]) : std::optional<std::int32_t>(0);
    const auto last = operands.size() == 3 ? ParseLongDate(operands[2]) : std::optional<std::int32_t>(0);
    if (!first || !last)
        return UsageError("dates are YYYYMMDD");
    // A new security is always daily; without --name its name is its symbol.
    const auto added =
        library.AddSecurityWithDates(symbol, name.empty() ? symbol : name, Periodicity::Daily, *first, *last);
    if (!added)
        return Failure(added.Error(), "cannot add " + symbol);
    // Prints only the last part of the path returned for the new security.
    std::cout << added.Value().filename().string() << "\n";
    return kExitOk;
}

int RenameSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name) {
    const auto security = Listed(library, operands[0]);
    if (!security)
        return kExitFailure;
    const std::string& newSymbol = operands[1];
    // A symbol held by the same security, with the same file number, is not a collision. Renaming
    // a security to the symbol it already has therefore goes through, which lets --name alone
    // change its name.
    if (const auto other = library.LookupSecurity(newSymbol);
        other && other->fileNumber != security->fileNumber) {
        std::cerr << "tessaly-cli: collision: " << other->symbol << " is already in "
                  << library.GetFolder().string() << "\n";
        return kExitFailure;
    }
    // Without --name the current name is kept.
    if (const MetaStockResult changed =
            library.ChangeSecurity(security->symbol, name.empty() ? security->name : name, newSymbol);
        !changed)
        return Failure(changed.Error(), "cannot rename " + security->symbol);
    return kExitOk;
}

int DeleteSecurities(MetaLib& library, const MetaStockOperands& operands) {
    int status = kExitOk;
    // Every symbol is tried even after one fails, and the status ends as kExitFailure when any of
    // them failed.
    for (const std::string& symbol : operands) {
        const auto security = Listed(library, symbol);
        if (!security) {
            status = kExitFailure;
            continue;
        }
        if (const MetaStockResult deleted = library.DeleteSecurity(security->symbol); !deleted)
            status = Failure(deleted.Error(), "cannot delete " + symbol);
    }
    return status;
}

int DeleteFiles(MetaLib& library, const MetaStockOperands& operands) {
    int status = kExitOk;
    for (const std::string& file : operands) {
        // Securities are picked here by data file name, not by symbol.
        const MetaStockResult deleted = library.DeleteSecurityByFile(file);
        if (deleted)
            continue;
        // A file that belongs to no security gets this fixed line before the general failure line
        // from Failure.
        if (deleted.Error().kind == MetaStockError::Kind::NoSecurity)
            std::cerr << "tessaly-cli: MetaLib: Can not find security file\n";
        status = Failure(deleted.Error(), "cannot delete the security of " + file);
    }
    return status;
}

int DeleteRecordRange(MetaLib& library, const MetaStockOperands& operands) {
    const auto security = Listed(library, operands[0]);
    // Both dates are parsed before Listed's result is checked. Bad dates are therefore bad usage
    // even for an unknown symbol, which Listed has already reported by then.
    const auto from = ParseLongDate(operands[1]);
    const auto to = ParseLongDate(operands[2]);
    if (!from || !to)
        return UsageError("dates are YYYYMMDD");
    if (!security)
        return kExitFailure;
    // FindSecurity selects the security that DeleteRecords then works on. Both results go into one
    // variable, so a failure of either reaches the same message.
    MetaStockResult deleted = library.FindSecurity(security->symbol);
    if (deleted)
        deleted = library.DeleteRecords(metastock::ShortDate(*from), metastock::ShortDate(*to));
    if (!deleted)
        return Failure(deleted.Error(), "cannot delete records of " + security->symbol);
    // The master dates are taken again from the records left, or set to 0 and 0 when none are
    // left.
    return RefreshDates(library, *security);
}

int UpdateOneRecord(MetaLib& library, const MetaStockOperands& operands) {
    const auto security = Listed(library, operands[0]);
    const auto date = ParseLongDate(operands[1]);
    if (!date)
        return UsageError("dates are YYYYMMDD");
    std::vector<float> values;
    // The operands after DATE are OPEN HIGH LOW CLOSE VOLUME [OI], in that order; each must start
    // with a number.
    for (std::size_t i = 2; i < operands.size(); ++i) {
        if (!StartsWithNumber(operands[i]))
            return UsageError("not a number: " + operands[i]);
        // Each value is read as a decimal by ReadDecimal and narrowed to float, the type the
        // records hold.
        values.push_back(static_cast<float>(ReadDecimal(operands[i])));
    }
    // Missing values become zero and any past the sixth are cut off. With five values given, open
    // interest is 0.
    values.resize(6, 0.0f);
    if (!security)
        return kExitFailure;
    const std::int32_t shortDate = metastock::ShortDate(*date);
    // The security is found before UpdateRecord is called, and that call uses the found security.
    if (const MetaStockResult found = library.FindSecurity(security->symbol); !found)
        return Failure(found.Error(), "cannot read the records of " + security->symbol);
    const DataRecord record{shortDate, values[0], values[1], values[2], values[3], values[4], values[5]};
    const MetaStockResult updated = library.UpdateRecord(shortDate, record);
    // Only an existing record is changed. A date with no record is reported with the date as
    // typed, and nothing is added.
    if (!updated && updated.Error().kind == MetaStockError::Kind::NoSuchRecord) {
        std::cerr << "tessaly-cli: " << security->symbol << " has no record of " << *date << "\n";
        return kExitFailure;
    }
    if (!updated)
        return Failure(updated.Error(), "cannot update the record of " + security->symbol);
    return RefreshDates(library, *security);
}

} // namespace tessaly::cli
