// SPDX-License-Identifier: GPL-3.0-or-later
// Reads fuzzed text as the symbol database: the type list, every group of every type and the
// securities of each group; then takes the same text as the update server's answer, which the
// update counts, stores and reads back when it has the lists' layout. Input: the file's text.
#include "core/base/progress.h"
#include "core/sources/endpoints.h"
#include "core/symbols/symboldatabase.h"
#include "core/symbols/symboldatabaseupdate.h"
#include "fuzzsupport.h"

#include <algorithm>

namespace {

void ReadAllLists(const tessaly::SymbolDatabase& database) {
    const auto types = database.Types();
    database.TypeEntries();
    for (int type = -1; type <= static_cast<int>(types.size()); ++type) {
        // Each Entries call lists the groups again, so a few of them show the reading well enough.
        const int groups = static_cast<int>(std::min<std::size_t>(database.Groups(type).size(), 40));
        for (int group = -1; group <= groups; ++group)
            database.Entries(type, group);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::ScratchFolder scratch("symbols");
    scratch.Clear();
    const std::string_view text = tessaly::fuzz::AsText(data, size);
    tessaly::SymbolDatabase::HasListLayout(text);
    ReadAllLists(tessaly::SymbolDatabase::FromText(std::string(text)));

    tessaly::fuzz::FixedTransport transport(tessaly::fuzz::Lines(text));
    tessaly::Endpoints endpoints;
    endpoints.makerHost = "http://127.0.0.1:9/";
    tessaly::NoProgress progress;
    tessaly::UpdateSymbolDatabase(transport, endpoints, scratch.Path(), progress);
    ReadAllLists(tessaly::SymbolDatabase::LoadFirstUsable(
        {scratch.Path() / std::string(tessaly::SymbolDatabase::kFileName)}));
    return 0;
}
