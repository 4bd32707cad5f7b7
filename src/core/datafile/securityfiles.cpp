// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityfiles.h"

#include <algorithm>

namespace tessaly {

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Only the text from the last dot on is checked, and only for a lower-case prefix: "msft.csv" and
// "msft.csvx" pass, but "MSFT.CSV" and "msft" do not.
bool IsSecurityFileName(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    return dot != std::string_view::npos && fileName.substr(dot).starts_with(".csv");
}

std::string SymbolFromFileName(std::string_view fileName) {
    // Without a dot, rfind gives npos and the whole name is upper-cased; "brk.b.csv" gives
    // "BRK.B".
    return ToUpperAscii(fileName.substr(0, fileName.rfind('.')));
}

bool IsSafeSymbol(std::string_view symbol) {
    if (symbol.empty() || symbol == "." || symbol == "..")
        return false;
    // Slashes, backslashes, control bytes and DEL are rejected, so the symbol joined to a folder
    // holds no path separator.
    return std::none_of(symbol.begin(), symbol.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Only ASCII a to z are folded; every other byte must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view name) {
    // The error_code overloads keep filesystem failures from throwing; a folder that cannot be
    // listed ends the loop with no match.
    std::error_code error;
    const std::filesystem::path exact = folder / std::string(name);
    if (std::filesystem::is_regular_file(exact, error))
        return exact;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        // When several entries differ only in case, the first one in directory order wins.
        if (EqualsIgnoringCase(entry, name) && it->is_regular_file(error))
            return it->path();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindSecurityFile(const std::filesystem::path& folder,
                                                      std::string_view symbol) {
    if (!IsSafeSymbol(symbol))
        return std::nullopt;
    // The lower-case ".csv" is still matched ignoring case, so "MSFT.CSV" is found for "msft".
    return FindFileIgnoringCase(folder, std::string(symbol) + ".csv");
}

} // namespace tessaly
