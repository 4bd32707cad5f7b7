// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/folderrepair.h"

#include "core/datafile/folderlock.h"
#include "core/metastock/datafile.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <set>

namespace tessaly {

namespace {

// The records of a data file that carry a date, read by the file's size whatever its count says.
std::optional<std::vector<DataRecord>> ReadableRecords(const std::filesystem::path& path) {
    metastock::DataFile file;
    if (!file.Open(path, false) || file.Slots() == 0)
        return std::nullopt;
    auto records = file.ReadAll();
    if (records)
        std::erase_if(*records, [](const DataRecord& record) { return record.date == 0; });
    return records;
}

// Copies every readable security of `old` into the empty MetaStock folder `fresh`.
MetaStockResult CopySecurities(MetaLib& old, MetaLib& fresh, MetaStockRepair& repair) {
    std::set<std::uint32_t> numbers;
    for (const MetaStockSecurity& security : old.ListSecurities()) {
        if (!numbers.insert(security.fileNumber).second) {
            repair.dropped.push_back(security.symbol + ": " + security.fileName +
                                     " belongs to another security");
            continue;
        }
        const auto records = ReadableRecords(old.DataFilePath(security.fileNumber));
        if (!records) {
            repair.dropped.push_back(security.symbol + ": " + security.fileName + " missing or unreadable");
            continue;
        }
        const Periodicity periodicity = PeriodicityOfLetter(security.periodicity);
        if (records->empty()) {
            const auto added = fresh.AddSecurityWithDates(security.symbol, security.name, periodicity,
                                                          security.firstDate, security.lastDate);
            if (!added)
                return added.Error();
        } else if (MetaStockResult added =
                       fresh.AddSecurityWithRecords(security.symbol, security.name, periodicity, *records);
                   !added) {
            return added;
        }
    }
    return {};
}

std::filesystem::path BackupPath(const std::filesystem::path& folder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, ".backup-%Y%m%d-%H%M%S", &local);
    return folder.parent_path() / (folder.filename().string() + stamp);
}

} // namespace

std::optional<std::string> RepairMetaStockFolder(const std::filesystem::path& given,
                                                 MetaStockRepair& repair) {
    const std::filesystem::path folder = given.lexically_normal().has_filename()
                                             ? given.lexically_normal()
                                             : given.lexically_normal().parent_path();
    FolderLock lock;
    if (lock.TryLock(folder) != FolderLock::Result::Locked)
        return lock.Error();
    MetaLib old;
    if (const MetaStockResult opened = old.OpenFolder(folder); !opened)
        return "cannot open MetaStock folder " + folder.string() + ": " + opened.Error().text;
    const std::filesystem::path fresh = folder.parent_path() / (folder.filename().string() + ".repair");
    std::error_code error;
    if (!std::filesystem::create_directory(fresh, error))
        return "cannot create " + fresh.string() + ": " +
               (error ? metastock::ErrorReason(error.value()) : "it exists already");
    MetaLib rebuilt;
    MetaStockResult written = rebuilt.CreateFolder(fresh);
    if (written)
        written = rebuilt.OpenFolder(fresh);
    if (written)
        written = CopySecurities(old, rebuilt, repair);
    if (!written) {
        std::filesystem::remove_all(fresh, error);
        return "cannot write the repaired folder: " + written.Error().text;
    }
    rebuilt.CloseFolder();
    old.CloseFolder();
    repair.backup = BackupPath(folder);
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0) {
        const int failure = errno;
        std::filesystem::remove_all(fresh, error);
        return "cannot put the repaired folder in place: " + metastock::ErrorReason(failure);
    }
    // `fresh` now names the old folder.
    std::filesystem::rename(fresh, repair.backup, error);
    metastock::SyncFolder(folder.parent_path());
    if (error)
        repair.backup = fresh;
    return std::nullopt;
}

} // namespace tessaly
