// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a MetaStock folder made from fuzzed MASTER, EMASTER, XMASTER and data file bytes and runs the
// library's lookups, reads, updates, checks and every maintenance operation on it, a conversion into
// it and a repair of it. Input: a flags byte, then up to four parts (MASTER, EMASTER, XMASTER, data
// file), each a little-endian u16 length and that many bytes. The data file's bytes also serve as
// the text of a security data file converted into the folder.
#include "core/metastock/folderrepair.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockconversion.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    tessaly::fuzz::WriteFile(path, tessaly::fuzz::AsText(bytes.data(), bytes.size()));
}

// Reads and, with `write`, changes the records of one security.
void ExerciseSecurity(tessaly::MetaLib& library, const tessaly::MetaStockSecurity& security, bool write) {
    if (library.FindSecurity(security.symbol)) {
        const auto firstDate = library.FirstRecordDate();
        const auto lastDate = library.LastRecordDate();
        const auto read = library.ReadRecords();
        const std::int32_t first = firstDate ? firstDate.Value() : 0;
        const std::int32_t last = lastDate ? lastDate.Value() : 0;
        const std::vector<tessaly::DataRecord> records =
            read ? read.Value() : std::vector<tessaly::DataRecord>{};
        if (write) {
            (void)library.AddRecord({last + 1, 1.0f, 2.0f, 0.5f, 1.5f, 100.0f, 0.0f});
            (void)library.UpdateLastRecord({last + 1, 1.0f, 2.0f, 0.5f, 1.5f, 100.0f, 0.0f});
            (void)library.UpdateRecord(first, {first, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 0.0f});
            (void)library.DeleteRecord(first);
            (void)library.DeleteRecords(first, first + 40);
            (void)library.ReplaceRecords(records);
        }
        library.CloseSecurity();
    }
    (void)library.FindSecurityByName(security.name);
    library.CloseSecurity();
}

// The maintenance operations: dates, rename, add, delete by symbol, by file and several at once.
void Maintain(tessaly::MetaLib& library, const std::vector<tessaly::MetaStockSecurity>& securities,
              std::uint8_t flags) {
    (void)library.SyncMasterWithEmaster();
    if (!securities.empty()) {
        (void)library.UpdateSecurityDates(securities.front().symbol, 1050228, 1050301,
                                          tessaly::Periodicity::Daily);
        (void)library.ChangeSecurity(securities.front().symbol, "Renamed", "REN");
    }
    (void)library.AddSecurity("NEW", "New security", tessaly::Periodicity::Daily);
    const tessaly::DataRecord record{1050228, 1, 1, 1, 1, 1, 0};
    if (library.FindSecurity("NEW"))
        (void)library.AddRecord(record);
    (void)library.AddSecurityWithDates("DATED", "Dated", tessaly::Periodicity::Weekly, 20050101, 20050131);
    (void)library.AddSecurityWithRecords("RECS", "Records", tessaly::Periodicity::Daily,
                                         std::span(&record, 1));
    if (flags & 4)
        (void)library.DeleteSecurityByFile("F1.DAT");
    if (!securities.empty())
        (void)library.DeleteSecurity(securities.back().symbol);
    for (const char* symbol : {"NEW", "REN", "DATED"})
        (void)library.DeleteSecurity(symbol);
    library.ListSecurities();
    library.CheckFolder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    std::vector<std::vector<std::uint8_t>> parts;
    std::size_t at = 1;
    while (parts.size() < 4 && at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        parts.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    parts.resize(4);

    static const tessaly::fuzz::ScratchFolder scratch("metalib");
    scratch.Clear({"ms", "data"});
    const std::filesystem::path folder = scratch.Path() / "ms";
    Write(folder / "MASTER", parts[0]);
    Write(folder / "emaster", parts[1]);
    if (flags & 1)
        Write(folder / "XMASTER", parts[2]);
    for (const char* name : {"F1.DAT", "f2.dat", "F3.DAT", "F256.MWD", "F257.MWD"})
        Write(folder / name, parts[3]);
    Write(scratch.Path() / "data" / "FUZZ.csv", parts[3]);

    if (flags & 8)
        tessaly::ConvertToMetaStock(std::vector<std::string>{"FUZZ", "fuzz", "F"}, scratch.Path() / "data",
                                    folder);
    tessaly::MetaLib library;
    if (!library.OpenFolder(folder))
        return 0;
    const auto securities = library.ListSecurities();
    library.CheckFolder();
    for (const auto& security : securities)
        ExerciseSecurity(library, security, flags & 2);
    if (flags & 2)
        Maintain(library, securities, flags);
    library.CloseFolder();
    if (flags & 16) {
        tessaly::MetaStockRepair repair;
        tessaly::RepairMetaStockFolder(folder, repair);
    }
    return 0;
}
