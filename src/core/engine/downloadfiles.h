// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The data files the download engine reads and writes in the current folder.

// The empty symbol names the file ".csv" as any other does; a symbol that could leave the folder or
// carries control characters names no file at all.
bool IsUsableSymbol(std::string_view symbol);

// The data file of symbol that exists, whatever the case of its name.
std::optional<std::filesystem::path> ExistingSecurityFile(const std::filesystem::path& folder,
                                                          std::string_view symbol);

// The name of an entry of the folder that stands where the data file of symbol would be but is no
// regular file (a FIFO, a device, a socket, a folder): the engine neither reads nor replaces it.
std::optional<std::string> UnusualSecurityFile(const std::filesystem::path& folder, std::string_view symbol);

// The data file of symbol: the existing one whatever the case of its name, else a new one named
// after the symbol exactly as given.
std::filesystem::path SecurityFilePath(const std::filesystem::path& folder, std::string_view symbol);

bool HasRecords(const std::filesystem::path& path);

// The date of the last record in the data file of symbol, as read (see ReadStoredDate).
std::optional<std::chrono::year_month_day> LastDateOf(const std::filesystem::path& folder,
                                                      std::string_view symbol);
// The same date from the whole content of a data file, as it reads once written.
std::optional<std::chrono::year_month_day> LastDateOfText(std::string_view content);

} // namespace tessaly
