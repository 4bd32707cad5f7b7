// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/periodicity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// One security of a MetaStock folder as the folder dialog lists it; dates in the long form YYYYMMDD.
struct MetaStockFolderRow {
    std::string symbol;
    std::string name;
    std::string fileName;
    char periodicity = 'D';
    std::int32_t firstDate = 0;
    std::int32_t lastDate = 0;
    std::size_t records = 0;
};

// What one task on a MetaStock folder ends with: the folder's securities as they are afterwards,
// every error (naming the file and the reason), for a search the symbol found, and for a check or
// a repair what it found or did.
struct MetaStockFolderResult {
    std::vector<MetaStockFolderRow> rows;
    std::vector<std::string> errors;
    std::optional<std::string> found;
    std::vector<std::string> report;
};

// The tasks of the MetaStock folder dialog. Each opens the folder on its own, works through the
// maintenance operations of the MetaStock library and lists the folder again, so it may run off
// the window's thread; a folder that does not open is reported and left alone.
MetaStockFolderResult ReadMetaStockFolder(const std::filesystem::path& folder);
MetaStockFolderResult RenameMetaStockSecurity(const std::filesystem::path& folder, const std::string& symbol,
                                              const std::string& newSymbol, const std::string& newName);
MetaStockFolderResult DeleteMetaStockSecurities(const std::filesystem::path& folder,
                                                const std::vector<std::string>& symbols);
// Removes the records dated `from` to `to` (YYYYMMDD, both included) and brings the master files'
// dates of the security up to its remaining records.
MetaStockFolderResult DeleteMetaStockRecords(const std::filesystem::path& folder, const std::string& symbol,
                                             std::int32_t from, std::int32_t to);
MetaStockFolderResult FindMetaStockSecurityByName(const std::filesystem::path& folder,
                                                  const std::string& name);
// What is wrong in the folder, one line a problem, as `tessaly-cli metastock check` prints it.
MetaStockFolderResult CheckMetaStockFolderTask(const std::filesystem::path& folder);
// Rebuilds the folder as `tessaly-cli metastock repair` does, keeping the old one beside it; the
// report names what was not carried over, what was listed again and where the old folder is.
MetaStockFolderResult RepairMetaStockFolderTask(const std::filesystem::path& folder);

} // namespace tessaly
