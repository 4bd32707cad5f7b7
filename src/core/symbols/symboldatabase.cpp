// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/symbols/symboldatabase.h"

#include "core/base/folders.h"
#include "core/base/numbers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>
#include <utility>

namespace tessaly {
namespace {

// One sector's industries, as a first industry number and a count; kIndustries holds sector k at
// index k - 1. The ranges follow on from one another: 1+17=18, 18+1=19, and so on up to
// 211+5-1=215, which is kIndustryCount.
struct IndustryRange {
    int first;
    int count;
};

// Every copy of the file numbers its industry sections this way.
constexpr std::array<IndustryRange, SymbolDatabase::kSectorCount> kIndustries{{
    {1, 17},
    {18, 1},
    {19, 32},
    {51, 33},
    {84, 16},
    {100, 19},
    {119, 60},
    {179, 32},
    {211, 5},
}};

// These are the only groups of the heading rows of the type list, and Entries gives no securities
// for them.
constexpr std::string_view kSelectSector = "Select sector ...";
constexpr std::string_view kSelectMarket = "Select market ...";

// Only space and tab are blanks here; a trailing '\r' is already dropped by NextLine.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of a directory line: the text after the first "=", the whole line without one.
std::string_view DirectoryValue(std::string_view line) {
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? line : line.substr(equals + 1);
}

// A negative count is clamped to 0, so the loops that take `count` lines read none.
std::int64_t DirectoryCount(std::string_view line) {
    return std::max<std::int64_t>(0, ReadInteger(DirectoryValue(line)));
}

// A symbol goes into a file name and into a blank-separated symbol list: one with a blank or a
// control character in it would be split or refused there, so such entries are not offered.
bool IsUsableSymbol(std::string_view symbol) {
    // The byte is cast to unsigned char before the test, so bytes from 0x80 up, such as UTF-8
    // letters, pass, while space, tab and the other control bytes fail.
    if (symbol.empty())
        return false;
    return std::none_of(symbol.begin(), symbol.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// A line must have at least two commas: field one is the name and field two the symbol, each
// trimmed. For example, "Apple , AAPL ,NYSE" gives name "Apple" and symbol "AAPL", while
// "Apple,AAPL" is rejected.
std::optional<SymbolEntry> ParseEntry(std::string_view line) {
    const auto first = line.find(',');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = line.find(',', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    SymbolEntry entry{std::string(Trim(line.substr(0, first))),
                      std::string(Trim(line.substr(first + 1, second - first - 1)))};
    if (!IsUsableSymbol(entry.symbol))
        return std::nullopt;
    return entry;
}

// The exchange a security's line names after its symbol; empty for any other line.
std::string_view ExchangeOf(std::string_view line) {
    // All text after the second comma, trimmed, is the exchange, so further commas stay inside it.
    const auto first = line.find(',');
    const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
    return second == std::string_view::npos ? std::string_view{} : Trim(line.substr(second + 1));
}

// For example, ("[Market", 3) gives "[Market3]". The closing bracket keeps "[Market1]" from
// matching the line "[Market10]" in FindLine.
std::string NumberedMarker(std::string_view prefix, int number) {
    return std::string(prefix) + FormatInteger(number) + "]";
}

// Non-regular and oversized files are refused before any buffer is sized. The text is cut back to
// gcount in case fewer bytes arrive than file_size reported. Only a bad stream fails; a short read
// still counts as loaded.
bool ReadWhole(const std::filesystem::path& path, std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > SymbolDatabase::kMaxFileSize)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

} // namespace

// Content given as text counts as loaded without any file being read.
SymbolDatabase::SymbolDatabase(std::string text, std::filesystem::path path)
    : text_(std::move(text))
    , path_(std::move(path))
    , loaded_(true) {}

SymbolDatabase::SymbolDatabase(const std::filesystem::path& path)
    : path_(path) {
    // On failure the text is cleared so that no partly read content answers questions.
    loaded_ = ReadWhole(path, text_);
    if (!loaded_)
        text_.clear();
}

SymbolDatabase SymbolDatabase::FromText(std::string text) {
    return SymbolDatabase(std::move(text), {});
}

// Candidates are tried in order, and the first with a sector directory wins at once. The first
// readable one is kept as the fallback, and any other readable copies are dropped.
SymbolDatabase SymbolDatabase::LoadFirstUsable(const std::vector<std::filesystem::path>& candidates) {
    std::optional<SymbolDatabase> firstReadable;
    for (const auto& candidate : candidates) {
        SymbolDatabase database(candidate);
        if (!database.IsLoaded())
            continue;
        if (HasListLayout(database.text_))
            return database;
        if (!firstReadable)
            firstReadable = std::move(database);
    }
    // With no readable candidate, this is a default database: not loaded, with empty text.
    return firstReadable ? std::move(*firstReadable) : SymbolDatabase();
}

SymbolDatabase SymbolDatabase::LoadInstalled() {
    const std::string name(kFileName);
    return LoadFirstUsable({UserDataFolder() / name, AssetFolder() / name});
}

bool SymbolDatabase::HasListLayout(std::string_view text) {
    // This is a plain substring test anywhere in the text, not a check of line starts.
    return text.find("SectorsNumber") != std::string_view::npos;
}

int SymbolDatabase::FirstIndustry(int sector) {
    return sector >= 1 && sector <= kSectorCount ? kIndustries[static_cast<std::size_t>(sector - 1)].first
                                                 : 0;
}

int SymbolDatabase::IndustryCount(int sector) {
    return sector >= 1 && sector <= kSectorCount ? kIndustries[static_cast<std::size_t>(sector - 1)].count
                                                 : 0;
}

// An empty needle is refused because a search for it would match at offset 0. After the match, the
// code backs up to the character after the previous '\n', so the whole line is returned even when
// the needle sits mid-line.
std::optional<SymbolDatabase::FoundLine> SymbolDatabase::FindLine(std::string_view needle) const {
    if (needle.empty())
        return std::nullopt;
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    const auto found = std::search(text_.begin(), text_.end(), searcher);
    if (found == text_.end())
        return std::nullopt;
    const auto at = static_cast<std::size_t>(found - text_.begin());
    const auto before = std::string_view(text_).substr(0, at).rfind('\n');
    std::size_t offset = before == std::string_view::npos ? 0 : before + 1;
    FoundLine line;
    NextLine(offset, line.text);
    line.next = offset;
    return line;
}

// A text ending in '\n' yields no extra empty last line, because the offset then equals the size.
// A last line without a break takes the rest of the text.
bool SymbolDatabase::NextLine(std::size_t& offset, std::string_view& line) const {
    if (offset >= text_.size())
        return false;
    const std::string_view rest = std::string_view(text_).substr(offset);
    const auto end = rest.find('\n');
    line = end == std::string_view::npos ? rest : rest.substr(0, end);
    offset += end == std::string_view::npos ? rest.size() : end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

// Fewer than `count` values come back when the text ends first.
std::vector<std::string> SymbolDatabase::DirectoryValues(std::size_t offset, std::int64_t count) const {
    std::vector<std::string> values;
    std::string_view line;
    for (std::int64_t i = 0; i < count && NextLine(offset, line); ++i)
        values.emplace_back(Trim(DirectoryValue(line)));
    return values;
}

// A family or industry directory: the block's opening line, directly followed by its count line.
std::optional<std::vector<std::string>>
SymbolDatabase::FamilyNames(std::string_view block, std::string_view countKey, std::int64_t limit) const {
    const auto opening = FindLine(block);
    if (!opening)
        return std::nullopt;
    std::size_t offset = opening->next;
    std::string_view countLine;
    // The count line must directly follow the opening line; anything else between them gives
    // nullopt.
    if (!NextLine(offset, countLine) || countLine.find(countKey) == std::string_view::npos)
        return std::nullopt;
    // The cap applies even to a larger count in the file. For example, sector 3 shows at most 32
    // industry names.
    return DirectoryValues(offset, std::min(DirectoryCount(countLine), limit));
}

std::vector<SymbolListType> SymbolDatabase::Types() const {
    std::vector<SymbolListType> types{{"Exchanges", SymbolListKind::Exchanges, 0},
                                      {"FOREX", SymbolListKind::Forex, 0}};
    // Without a sector directory the list holds only the two fixed entries, so every position from
    // 2 on gives no groups or entries.
    const auto countLine = FindLine("SectorsNumber");
    if (!countLine)
        return types;
    types.push_back({"Sectors:", SymbolListKind::SectorsHeading, 0});
    // The industry numbering knows nine sectors; names beyond the ninth have no sections.
    const auto count = std::min<std::int64_t>(DirectoryCount(countLine->text), kSectorCount);
    // Sectors are numbered 1, 2, ... in directory order, and that number picks the industry range
    // in Groups and Entries.
    int sector = 0;
    for (const auto& name : DirectoryValues(countLine->next, count))
        types.push_back({"  " + name, SymbolListKind::Sector, ++sector});
    types.push_back({"Indices:", SymbolListKind::IndicesHeading, 0});
    types.push_back({"  US Markets", SymbolListKind::UsIndices, 0});
    types.push_back({"  World Markets", SymbolListKind::WorldIndices, 0});
    types.push_back({"ETFs:", SymbolListKind::EtfsHeading, 0});
    types.push_back({"  US Markets", SymbolListKind::UsEtfs, 0});
    types.push_back({"  World Markets", SymbolListKind::WorldEtfs, 0});
    return types;
}

std::vector<std::string> SymbolDatabase::TypeEntries() const {
    std::vector<std::string> entries;
    for (auto& type : Types())
        entries.push_back(std::move(type.text));
    return entries;
}

// The type list is rebuilt, and the text rescanned, on every call.
std::optional<SymbolListType> SymbolDatabase::TypeAt(int position) const {
    auto types = Types();
    if (position < 0 || static_cast<std::size_t>(position) >= types.size())
        return std::nullopt;
    return std::move(types[static_cast<std::size_t>(position)]);
}

std::vector<std::string> SymbolDatabase::Groups(int typePosition) const {
    const auto type = TypeAt(typePosition);
    if (!type)
        return {};
    constexpr auto kUnlimited = std::numeric_limits<std::int64_t>::max();
    switch (type->kind) {
    case SymbolListKind::Exchanges: {
        const auto countLine = FindLine("MarketsNumber");
        if (!countLine)
            return {};
        // The market count is not capped; the Nth name belongs to "[MarketN]" in Entries.
        return DirectoryValues(countLine->next, DirectoryCount(countLine->text));
    }
    case SymbolListKind::Forex:
        return {"All"};
    case SymbolListKind::SectorsHeading:
        return {std::string(kSelectSector)};
    case SymbolListKind::IndicesHeading:
    case SymbolListKind::EtfsHeading:
        return {std::string(kSelectMarket)};
    case SymbolListKind::Sector: {
        // More names than the sector owns industries would label other sectors' lists.
        auto names = FamilyNames(NumberedMarker("[Sector", type->sector), "IndustryNumber",
                                 IndustryCount(type->sector));
        if (!names)
            return {};
        // "All" at position 0 shifts each industry to group g = index + 1, which Entries undoes
        // with first + g - 1.
        names->insert(names->begin(), "All");
        return std::move(*names);
    }
    case SymbolListKind::UsIndices:
        return FamilyNames("[US-Indices]", "IndexNumber", kUsIndexFamilies)
            .value_or(std::vector<std::string>{});
    case SymbolListKind::WorldIndices:
        return FamilyNames("[World-Indices]", "IndexNumber", kUnlimited).value_or(std::vector<std::string>{});
    case SymbolListKind::UsEtfs:
        return FamilyNames("[US-ETF]", "ETFNumber", kUsEtfFamilies).value_or(std::vector<std::string>{});
    case SymbolListKind::WorldEtfs:
        return FamilyNames("[World-ETF]", "ETFNumber", kUnlimited).value_or(std::vector<std::string>{});
    }
    return {};
}

std::vector<SymbolEntry> SymbolDatabase::Entries(int typePosition, int groupPosition) const {
    const auto type = TypeAt(typePosition);
    // The group count is recomputed to bound `groupPosition`; for a sector it is the number of
    // industry names plus one.
    if (!type || groupPosition < 0 || static_cast<std::size_t>(groupPosition) >= Groups(typePosition).size())
        return {};
    const int g = groupPosition;
    switch (type->kind) {
    case SymbolListKind::Exchanges:
        // Group 0 reads "[Market1]".
        return ReadSections(NumberedMarker("[Market", g + 1), 1);
    case SymbolListKind::Forex:
        return ReadSections("[FOREX]", 1);
    case SymbolListKind::SectorsHeading:
    case SymbolListKind::IndicesHeading:
    case SymbolListKind::EtfsHeading:
        return {};
    case SymbolListKind::Sector: {
        const int first = FirstIndustry(type->sector);
        // "All" reads the sector's whole run of sections in one sweep. For example, sector 3 reads
        // 32 sections from "[Industry19]", and its group 2 reads "[Industry20]".
        if (g == 0)
            return ReadSections(NumberedMarker("[Industry", first), IndustryCount(type->sector));
        return ReadSections(NumberedMarker("[Industry", first + g - 1), 1);
    }
    case SymbolListKind::UsIndices:
        return ReadSections(NumberedMarker("[Index", g + 1), 1);
    case SymbolListKind::WorldIndices:
        // World index families are numbered after the six US ones, so group 0 reads "[Index7]".
        return ReadSections(NumberedMarker("[Index", g + kUsIndexFamilies + 1), 1);
    case SymbolListKind::UsEtfs:
        return ReadSections(NumberedMarker("[ETF", g + 1), 1);
    case SymbolListKind::WorldEtfs:
        // World ETF families follow the three US ones, so group 0 reads "[ETF4]".
        return ReadSections(NumberedMarker("[ETF", g + kUsEtfFamilies + 1), 1);
    }
    return {};
}

// Reads `sections` consecutive sections from the first line containing `marker`: an empty line
// ends a section, and the line after it is the next section's header. The end of the text ends
// the sweep whatever is left to read.
std::vector<SymbolEntry> SymbolDatabase::ReadSections(const std::string& marker, int sections) const {
    std::vector<SymbolEntry> entries;
    const auto header = FindLine(marker);
    if (!header)
        return entries;
    std::size_t offset = header->next;
    std::string_view line;
    while (NextLine(offset, line)) {
        if (!line.empty()) {
            if (auto entry = ParseEntry(line))
                entries.push_back(std::move(*entry));
            continue;
        }
        // Every empty line ends a section, and the count of sections still to read drops by one.
        if (--sections <= 0)
            break;
        // The line after an empty line is taken as the next section's header and skipped unparsed,
        // even when it is empty itself.
        if (!NextLine(offset, line))
            break;
    }
    return entries;
}

std::vector<std::pair<std::string, std::string>> SymbolDatabase::SymbolExchanges() const {
    std::vector<std::pair<std::string, std::string>> found;
    std::string_view line;
    // Every line of the text is scanned, not one section.
    for (std::size_t offset = 0; NextLine(offset, line);) {
        const std::string_view exchange = ExchangeOf(line);
        // Section headers starting with '[' are skipped, as are lines with fewer than two commas
        // or nothing after the second comma. Directory lines such as "MarketsNumber=..." fall
        // among these unless they hold two commas.
        if (exchange.empty() || line.starts_with('['))
            continue;
        // ParseEntry's symbol check still applies, so such unusable symbols get no exchange
        // either.
        if (auto entry = ParseEntry(line))
            found.emplace_back(std::move(entry->symbol), std::string(exchange));
    }
    return found;
}

} // namespace tessaly
