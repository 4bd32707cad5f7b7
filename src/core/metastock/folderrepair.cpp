// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/folderrepair.h"

#include "core/datafile/durablebatch.h"
#include "core/datafile/folderlock.h"
#include "core/metastock/datafile.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockdates.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <map>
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

// The securities the readable master files list: EMASTER's (or, when it is lost, MASTER's) and
// XMASTER's.
std::vector<MetaStockSecurity> ListedSecurities(const metastock::MasterDirectory& old) {
    std::vector<MetaStockSecurity> securities = old.List();
    if (!old.Has(metastock::MasterKind::Emaster)) {
        std::vector<MetaStockSecurity> master = old.ListFromMaster();
        securities.insert(securities.begin(), master.begin(), master.end());
    }
    return securities;
}

// Adds a security to `fresh` with the records of its data file.
MetaStockResult AddWithRecords(MetaLib& fresh, const MetaStockSecurity& security,
                               const std::vector<DataRecord>& records) {
    const Periodicity periodicity = PeriodicityOfLetter(security.periodicity);
    if (!records.empty())
        return fresh.AddSecurityWithRecords(security.symbol, security.name, periodicity, records);
    const auto added = fresh.AddSecurityWithDates(security.symbol, security.name, periodicity,
                                                  security.firstDate, security.lastDate);
    if (!added)
        return added.Error();
    return {};
}

// Copies every readable security of `listed` into the MetaStock folder `fresh`.
MetaStockResult CopySecurities(const metastock::MasterDirectory& old,
                               const std::vector<MetaStockSecurity>& listed, MetaLib& fresh,
                               MetaStockRepair& repair) {
    std::set<std::uint32_t> numbers;
    for (const MetaStockSecurity& security : listed) {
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
        if (MetaStockResult added = AddWithRecords(fresh, security, *records); !added)
            return added;
    }
    return {};
}

// The regular data files of `old` no readable master file lists that a lost master file would have:
// below 256 when MASTER and EMASTER are both lost, from 256 on when XMASTER is. By number.
std::map<std::uint32_t, std::filesystem::path> LostListings(const metastock::MasterDirectory& old,
                                                            const std::vector<MetaStockSecurity>& listed) {
    using metastock::MasterKind;
    const bool lowLost = !old.Has(MasterKind::Master) && !old.Has(MasterKind::Emaster);
    const bool highLost = !old.Has(MasterKind::Xmaster);
    std::map<std::uint32_t, std::filesystem::path> lost;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(old.Folder(), error)) {
        const auto number = metastock::DataFileNumber(entry.path().filename().string());
        if (number && (*number < metastock::kFirstXmasterNumber ? lowLost : highLost) &&
            entry.symlink_status(error).type() == std::filesystem::file_type::regular)
            lost.emplace(*number, entry.path());
    }
    for (const MetaStockSecurity& security : listed)
        lost.erase(security.fileNumber);
    return lost;
}

// Lists the data files of lost master files in `fresh` under their file names ("F21" for F21.DAT).
MetaStockResult RecoverLostListings(const metastock::MasterDirectory& old,
                                    const std::vector<MetaStockSecurity>& listed, MetaLib& fresh,
                                    MetaStockRepair& repair) {
    for (const auto& [number, path] : LostListings(old, listed)) {
        const auto records = ReadableRecords(path);
        if (!records) {
            repair.dropped.push_back(path.filename().string() + " unreadable");
            continue;
        }
        MetaStockSecurity security;
        security.symbol = path.stem().string();
        while (fresh.LookupSecurity(security.symbol))
            security.symbol += '_';
        security.name = security.symbol;
        if (MetaStockResult added = AddWithRecords(fresh, security, *records); !added)
            return added;
        repair.recovered.push_back(path.filename().string() + " as " + security.symbol);
    }
    return {};
}

// Copies the listed securities and the data files of lost master files into `fresh`, its files written
// at the cost of a few syncs (as a conversion writes them) where the folder tells names apart by case.
MetaStockResult CopyAll(const metastock::MasterDirectory& old, MetaLib& fresh, MetaStockRepair& repair) {
    if (!FolderIgnoresCase(fresh.GetFolder()))
        fresh.BeginBatch();
    const std::vector<MetaStockSecurity> listed = ListedSecurities(old);
    MetaStockResult copied = CopySecurities(old, listed, fresh, repair);
    if (copied)
        copied = RecoverLostListings(old, listed, fresh, repair);
    const std::vector<std::string> failures = fresh.CommitBatch();
    if (copied && !failures.empty())
        return FileError(failures.front());
    return copied;
}

// Reads the master files of `folder` for its repair; why it cannot be repaired, or nullopt.
std::optional<std::string> ReadMasters(const std::filesystem::path& folder, metastock::MasterDirectory& old) {
    const std::string cannot = "cannot open MetaStock folder " + folder.string() + ": ";
    const MetaStockResult opened = old.Open(folder);
    if (opened)
        return std::nullopt;
    if (const MetaStockResult read = old.OpenWhatReads(folder); !read)
        return cannot + read.Error().text;
    using metastock::MasterKind;
    const bool anything =
        old.Has(MasterKind::Master) || old.Has(MasterKind::Emaster) || !LostListings(old, {}).empty();
    if (!anything)
        return cannot + opened.Error().text;
    return std::nullopt;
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
    metastock::MasterDirectory old;
    if (auto unreadable = ReadMasters(folder, old))
        return unreadable;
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
        written = CopyAll(old, rebuilt, repair);
    if (!written) {
        std::filesystem::remove_all(fresh, error);
        return "cannot write the repaired folder: " + written.Error().text;
    }
    rebuilt.CloseFolder();
    old.Close();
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
