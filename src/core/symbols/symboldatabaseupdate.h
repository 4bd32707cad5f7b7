// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/progress.h"
#include "core/net/httpsession.h"
#include "core/sources/endpoints.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

inline constexpr std::string_view kSymbolDatabaseSourcePath = "forum/symboldatabase.txt";
inline constexpr std::string_view kDownloadedSymbolDatabaseName = "SymbolDatabase.dta";
// The caption of a failed update's message, and the message of a cancelled one.
inline constexpr std::string_view kSymbolDatabaseErrorCaption = "Tessaly Error Message";
inline constexpr std::string_view kSymbolDatabaseCancelledText = "Update is cancelled";
inline constexpr std::string_view kSymbolDatabaseUserAgent = "MySession";
// The most the update takes from the server; a larger answer is refused.
inline constexpr std::size_t kMaxSymbolDatabaseBytes = std::size_t{64} * 1024 * 1024;

enum class SymbolDatabaseUpdateResult { Updated, Cancelled, Failed };

// How an update ended and what to tell the user: the reason of a failure (at most 255 characters),
// kSymbolDatabaseCancelledText after a cancel, nothing after an update.
struct SymbolDatabaseUpdate {
    SymbolDatabaseUpdateResult result;
    std::string message;
};

// Fetches the symbol list text from the maker host and stores it as "SymbolDatabase.dta" in
// `folder`. The text is taken line by line as it arrives; `progress` hears of the bytes received
// against the length the server announced (0 without one) and is asked after each line whether to
// stop; its cancel also stops a request the server leaves unanswered. The text is written
// (crash-safe, through a temporary file) only when the whole of it has arrived (as many lines as the
// count says, within kMaxSymbolDatabaseBytes), so a cancel or a failure keeps the previous copy. A
// text with the layout of the listed securities ("SectorsNumber") also becomes the per-user
// "SymbolDatabaseEx2.dta" in `folder`, which the lists read before the shipped one.
SymbolDatabaseUpdate UpdateSymbolDatabase(HttpTransport& transport, const Endpoints& endpoints,
                                          const std::filesystem::path& folder, Progress& progress);

} // namespace tessaly
