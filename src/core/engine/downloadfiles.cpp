// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/downloadfiles.h"

#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/textfile.h"

#include <string>

namespace tessaly {

namespace {

// The suffix of every data file name; on its own it is the name of the empty symbol's file.
constexpr std::string_view kCsv = ".csv";

} // namespace

// The empty symbol skips IsSafeSymbol, since ".csv" stays inside the folder.
bool IsUsableSymbol(std::string_view symbol) {
    return symbol.empty() || IsSafeSymbol(symbol);
}

std::optional<std::filesystem::path> ExistingSecurityFile(const std::filesystem::path& folder,
                                                          std::string_view symbol) {
    // The empty symbol's file is looked up by the suffix alone, in any case.
    if (symbol.empty())
        return FindFileIgnoringCase(folder, kCsv);
    return FindSecurityFile(folder, symbol);
}

std::optional<std::string> UnusualSecurityFile(const std::filesystem::path& folder, std::string_view symbol) {
    // A data file found under any case of its name is usable, so nothing is reported.
    if (ExistingSecurityFile(folder, symbol))
        return std::nullopt;
    const std::string name = std::string(symbol) + std::string(kCsv);
    std::error_code error;
    // An error opening or stepping through the folder ends the scan, giving nullopt.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // A link that leads nowhere is written through as before; anything else that is there counts.
        std::error_code typeError;
        const std::string entry = it->path().filename().string();
        // The entry is returned with its name as it stands on disk, whatever its case.
        if (EqualsIgnoringCase(entry, name) && !it->is_regular_file(typeError) &&
            std::filesystem::exists(it->status(typeError)))
            return entry;
    }
    return std::nullopt;
}

std::filesystem::path SecurityFilePath(const std::filesystem::path& folder, std::string_view symbol) {
    if (auto existing = ExistingSecurityFile(folder, symbol))
        return *existing;
    // No file exists yet, so the name keeps the symbol's case exactly.
    return folder / (std::string(symbol) + std::string(kCsv));
}

bool HasRecords(const std::filesystem::path& path) {
    TextFile file(path);
    // A file that cannot be opened counts as having no records.
    return file.IsOpen() && GetRecordCount(file) > 0;
}

std::optional<std::chrono::year_month_day> LastDateOf(const std::filesystem::path& folder,
                                                      std::string_view symbol) {
    TextFile file(SecurityFilePath(folder, symbol));
    return ReadStoredDate(GetLastDate(file));
}

std::optional<std::chrono::year_month_day> LastDateOfText(std::string_view content) {
    TextFile::Tail tail;
    // Only the content's tail is split, so the last date is found without opening the file.
    TextFile::SplitTail(content, 0, kTailForLastDate, tail);
    return ReadStoredDate(LastDateOfTail(tail));
}

} // namespace tessaly
