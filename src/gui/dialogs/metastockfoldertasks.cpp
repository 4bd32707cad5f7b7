// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/metastockfoldertasks.h"

#include "core/base/errorreason.h"
#include "core/base/messageboxes.h"
#include "core/datafile/securityfiles.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <cerrno>
#include <functional>
#include <unistd.h>

namespace tessaly {

namespace {

// The library's own messages ("Can not find security: X"), kept for the task's result instead of
// shown from a thread that is not the window's.
class CollectedMessages final : public MessageBoxes {
public:
    MessageAnswer Show(std::string_view text, std::string_view, MessageButtons, MessageIcon) override {
        texts.emplace_back(text);
        return MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

std::string FolderText(const std::filesystem::path& folder) {
    return "MetaStock folder " + folder.string();
}

// Why a folder does not open: it cannot be read, or it holds no master files.
std::string OpenFailure(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error)
        return "cannot open the " + FolderText(folder) + ": " + ErrorReason(error.value());
    return "cannot open the " + FolderText(folder) + ": no readable MASTER and EMASTER files";
}

// Why a change failed: the folder cannot be written, or the library's own message.
std::string ChangeFailure(const std::filesystem::path& file, const std::string& what,
                          const std::vector<std::string>& messages) {
    std::string reason;
    if (::access(file.parent_path().c_str(), W_OK) != 0)
        reason = ErrorReason(errno);
    for (const std::string& message : messages)
        reason += (reason.empty() ? "" : "; ") + message;
    return "cannot " + what + " in " + file.string() + (reason.empty() ? "" : ": " + reason);
}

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
MetaStockFolderResult
WithFolder(const std::filesystem::path& folder,
           const std::function<void(MetaLib&, CollectedMessages&, MetaStockFolderResult&)>& change) {
    CollectedMessages messages;
    MetaLib library(messages);
    MetaStockFolderResult result;
    if (!library.OpenFolder(folder)) {
        result.errors.push_back(OpenFailure(folder));
        return result;
    }
    if (change)
        change(library, messages, result);
    library.CloseFolder();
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
    return WithFolder(folder, [&](MetaLib& library, CollectedMessages& messages,
                                  MetaStockFolderResult& result) {
        if (!library.ChangeSecurity(symbol, newName, newSymbol))
            result.errors.push_back(ChangeFailure(folder / "EMASTER", "rename " + symbol, messages.texts));
    });
}

MetaStockFolderResult DeleteMetaStockSecurities(const std::filesystem::path& folder,
                                                const std::vector<std::string>& symbols) {
    return WithFolder(
        folder, [&](MetaLib& library, CollectedMessages& messages, MetaStockFolderResult& result) {
            for (const std::string& symbol : symbols) {
                const auto listed = library.LookupSecurity(symbol);
                const std::filesystem::path file =
                    listed ? library.DataFilePath(listed->fileNumber) : folder / "MASTER";
                messages.texts.clear();
                if (!library.DeleteSecurity(symbol))
                    result.errors.push_back(ChangeFailure(file, "delete " + symbol, messages.texts));
            }
        });
}

MetaStockFolderResult DeleteMetaStockRecords(const std::filesystem::path& folder, const std::string& symbol,
                                             std::int32_t from, std::int32_t to) {
    return WithFolder(folder, [&](MetaLib& library, CollectedMessages& messages,
                                  MetaStockFolderResult& result) {
        const auto listed = library.LookupSecurity(symbol);
        if (!listed || !library.FindSecurity(symbol)) {
            result.errors.push_back("cannot open the data file of " + symbol + " in " + FolderText(folder));
            return;
        }
        const std::filesystem::path file = library.OpenDataFilePath();
        const bool deleted = library.DeleteRecords(metastock::ShortDate(from), metastock::ShortDate(to)).Ok();
        const auto first = library.FirstRecordDate();
        const auto last = library.LastRecordDate();
        if (!deleted || !first || !last) {
            result.errors.push_back(ChangeFailure(file, "delete records of " + symbol, messages.texts));
            return;
        }
        library.CloseSecurity();
        if (!library.UpdateSecurityDates(symbol, first.Value(), last.Value(),
                                         PeriodicityOfLetter(listed->periodicity)))
            result.errors.push_back(
                ChangeFailure(folder / "EMASTER", "update the dates of " + symbol, messages.texts));
    });
}

MetaStockFolderResult FindMetaStockSecurityByName(const std::filesystem::path& folder,
                                                  const std::string& name) {
    return WithFolder(folder, [&](MetaLib& library, CollectedMessages&, MetaStockFolderResult& result) {
        if (!library.FindSecurityByName(name)) {
            result.errors.push_back("no security named " + name + " in " + FolderText(folder));
            return;
        }
        const std::string file = library.OpenDataFilePath().filename().string();
        for (const MetaStockSecurity& security : library.ListSecurities()) {
            if (EqualsIgnoringCase(security.fileName, file))
                result.found = security.symbol;
        }
        library.CloseSecurity();
    });
}

} // namespace tessaly
