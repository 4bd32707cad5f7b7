// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/metastockfoldertasks.h"

#include "core/base/errorreason.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/folderrepair.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <cerrno>
#include <functional>
#include <unistd.h>

namespace tessaly {

namespace {

std::string FolderText(const std::filesystem::path& folder) {
    return "MetaStock folder " + folder.string();
}

// Why a folder does not open: it cannot be read, or it holds no master files.
std::string OpenFailure(const std::filesystem::path& folder) {
    std::error_code error;
    // The folder is listed only to learn why it fails. If the listing works, the master files are
    // blamed instead.
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return "cannot open the " + FolderText(folder) + ": " + ErrorReason(error.value());
    return "cannot open the " + FolderText(folder) + ": no readable MASTER and EMASTER files";
}

// Why a change failed: the folder cannot be written, or the library's own reason.
std::string ChangeFailure(const std::filesystem::path& file, const std::string& what,
                          const MetaStockError& error) {
    std::string reason;
    // access() checks write permission on the file's directory. When it fails, the errno reason is
    // put before the library's own text, joined by "; ".
    if (::access(file.parent_path().c_str(), W_OK) != 0)
        reason = ErrorReason(errno) + "; ";
    return "cannot " + what + " in " + file.string() + ": " + reason + error.text;
}

// Each row's record count comes from reading the security's records. It stays 0 when that read
// fails, and the security is closed before the next one is read.
std::vector<MetaStockFolderRow> ListRows(MetaLib& library) {
    std::vector<MetaStockFolderRow> rows;
    for (const MetaStockSecurity& security : library.ListSecurities()) {
        MetaStockFolderRow row{security.symbol,
                               security.name,
                               security.fileName,
                               security.periodicity,
                               security.firstDate,
                               security.lastDate,
                               0};
        if (const auto records = library.ReadRecordsOf(security.symbol))
            row.records = records.Value().size();
        library.CloseSecurity();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Opens the folder, runs `change` (which adds its errors), then lists the folder as it now is.
MetaStockFolderResult WithFolder(const std::filesystem::path& folder,
                                 const std::function<void(MetaLib&, MetaStockFolderResult&)>& change) {
    // The library is closed after the change and opened again, so the listing shows what the
    // change wrote.
    MetaLib library;
    MetaStockFolderResult result;
    if (!library.OpenFolder(folder)) {
        result.errors.push_back(OpenFailure(folder));
        return result;
    }
    // A null `change`, as ReadMetaStockFolder passes, just lists the folder.
    if (change)
        change(library, result);
    library.CloseFolder();
    // If reopening fails, the errors from the change are kept, the open failure is added after
    // them, and the rows stay empty.
    if (!library.OpenFolder(folder)) {
        result.errors.push_back(OpenFailure(folder));
        return result;
    }
    result.rows = ListRows(library);
    return result;
}

} // namespace

MetaStockFolderResult ReadMetaStockFolder(const std::filesystem::path& folder) {
    return WithFolder(folder, {});
}

MetaStockFolderResult RenameMetaStockSecurity(const std::filesystem::path& folder, const std::string& symbol,
                                              const std::string& newSymbol, const std::string& newName) {
    return WithFolder(folder, [&](MetaLib& library, MetaStockFolderResult& result) {
        // ChangeSecurity takes the new name before the new symbol. A failure is reported against
        // EMASTER.
        if (const MetaStockResult changed = library.ChangeSecurity(symbol, newName, newSymbol); !changed)
            result.errors.push_back(ChangeFailure(folder / "EMASTER", "rename " + symbol, changed.Error()));
    });
}

MetaStockFolderResult DeleteMetaStockSecurities(const std::filesystem::path& folder,
                                                const std::vector<std::string>& symbols) {
    return WithFolder(folder, [&](MetaLib& library, MetaStockFolderResult& result) {
        // Each symbol is deleted on its own, so one failure does not stop the others. Every
        // failure adds its own error.
        for (const std::string& symbol : symbols) {
            const auto listed = library.LookupSecurity(symbol);
            // The error names the security's data file when it is listed, and MASTER otherwise.
            const std::filesystem::path file =
                listed ? library.DataFilePath(listed->fileNumber) : folder / "MASTER";
            if (const MetaStockResult deleted = library.DeleteSecurity(symbol); !deleted)
                result.errors.push_back(ChangeFailure(file, "delete " + symbol, deleted.Error()));
        }
    });
}

MetaStockFolderResult DeleteMetaStockRecords(const std::filesystem::path& folder, const std::string& symbol,
                                             std::int32_t from, std::int32_t to) {
    return WithFolder(folder, [&](MetaLib& library, MetaStockFolderResult& result) {
        const auto listed = library.LookupSecurity(symbol);
        // The symbol has to be listed and its data file open before any record is deleted.
        if (!listed || !library.FindSecurity(symbol)) {
            result.errors.push_back("cannot open the data file of " + symbol + " in " + FolderText(folder));
            return;
        }
        const std::filesystem::path file = library.OpenDataFilePath();
        const MetaStockResult deleted =
            library.DeleteRecords(metastock::ShortDate(from), metastock::ShortDate(to));
        // The remaining first and last dates are read after the deletion, because the master entry
        // is updated with them.
        const auto first = library.FirstRecordDate();
        const auto last = library.LastRecordDate();
        if (!deleted || !first || !last) {
            // Of the three failures, the first one found is reported: the deletion itself, then
            // the first date, then the last date.
            const MetaStockError& error = !deleted ? deleted.Error() : !first ? first.Error() : last.Error();
            result.errors.push_back(ChangeFailure(file, "delete records of " + symbol, error));
            return;
        }
        // The data file is closed before the master entry is rewritten.
        library.CloseSecurity();
        if (const MetaStockResult updated = library.UpdateSecurityDates(
                symbol, first.Value(), last.Value(), PeriodicityOfLetter(listed->periodicity));
            !updated)
            result.errors.push_back(
                ChangeFailure(folder / "EMASTER", "update the dates of " + symbol, updated.Error()));
    });
}

MetaStockFolderResult FindMetaStockSecurityByName(const std::filesystem::path& folder,
                                                  const std::string& name) {
    return WithFolder(folder, [&](MetaLib& library, MetaStockFolderResult& result) {
        if (!library.FindSecurityByName(name)) {
            result.errors.push_back("no security named " + name + " in " + FolderText(folder));
            return;
        }
        // The security found is matched back to its symbol through the data file name, ignoring
        // case. The loop does not stop early, so if several listings share the name, the last one
        // wins.
        const std::string file = library.OpenDataFilePath().filename().string();
        for (const MetaStockSecurity& security : library.ListSecurities()) {
            if (EqualsIgnoringCase(security.fileName, file))
                result.found = security.symbol;
        }
        library.CloseSecurity();
    });
}

MetaStockFolderResult CheckMetaStockFolderTask(const std::filesystem::path& folder) {
    return WithFolder(folder, [&](MetaLib& library, MetaStockFolderResult& result) {
        for (const MetaStockProblem& problem : library.CheckFolder())
            result.report.push_back(problem.text);
        // With no problems found, a single line says so, so Check always shows a message.
        if (result.report.empty())
            result.report.push_back("No problems found in " + folder.string());
    });
}

MetaStockFolderResult RepairMetaStockFolderTask(const std::filesystem::path& folder) {
    // Repair does not go through WithFolder. It rebuilds the folder itself and then reads it.
    MetaStockRepair repair;
    const auto failure = RepairMetaStockFolder(folder, repair);
    // The folder is read again even after a failure, so the table shows whatever remains. The
    // repair failure is placed ahead of any errors from that read.
    MetaStockFolderResult result = ReadMetaStockFolder(folder);
    if (failure) {
        result.errors.insert(result.errors.begin(), *failure);
        return result;
    }
    // Besides where the backup went, the report lists each entry that was dropped and each one
    // listed again without its symbol.
    result.report.push_back("Repaired " + folder.string() + "; the old folder is kept as " +
                            repair.backup.string());
    for (const std::string& dropped : repair.dropped)
        result.report.push_back("Not carried over: " + dropped);
    for (const std::string& recovered : repair.recovered)
        result.report.push_back("Listed again without its symbol: " + recovered);
    return result;
}

} // namespace tessaly
