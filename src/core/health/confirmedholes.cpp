// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/confirmedholes.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/calendar.h"

#include <fstream>
#include <sstream>

namespace tessaly {

// A missing file fails the stream, so the loop never runs and no holes come back. The file name is
// whatever comes before the first tab, so it can be empty.
ConfirmedHoles ConfirmedHoles::Of(const std::filesystem::path& folder) {
    ConfirmedHoles confirmed;
    std::ifstream file(folder / std::string(kFileName));
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        // With no first tab, npos is carried forward, so the next test skips the line without a
        // second search.
        const std::size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        if (second == std::string::npos)
            continue;
        const auto first = IsoDate(std::string_view(line).substr(tab + 1, second - tab - 1));
        const auto last = IsoDate(std::string_view(line).substr(second + 1));
        if (first && last)
            confirmed.holes_.push_back({line.substr(0, tab), *first, *last});
    }
    return confirmed;
}

// A linear scan in which a single confirmed hole must span the whole range. Two adjacent holes
// that cover it only together do not count.
bool ConfirmedHoles::Covers(std::string_view fileName, std::chrono::year_month_day first,
                            std::chrono::year_month_day last) const {
    for (const Hole& hole : holes_)
        if (hole.fileName == fileName && hole.first <= first && last <= hole.last)
            return true;
    return false;
}

// A range already inside a confirmed hole is not added again, so confirming the same hole
// repeatedly does not grow the file. A wider range that overlaps an old one is added beside it,
// not merged with it.
void ConfirmedHoles::Add(std::string fileName, std::chrono::year_month_day first,
                         std::chrono::year_month_day last) {
    if (!Covers(fileName, first, last))
        holes_.push_back({std::move(fileName), first, last});
}

// Rewrites the whole file from holes_, which includes the holes Of read, with each line ending in
// a newline.
bool ConfirmedHoles::Save(const std::filesystem::path& folder, std::string& error) const {
    std::string text;
    for (const Hole& hole : holes_)
        text += hole.fileName + '\t' + IsoText(hole.first) + '\t' + IsoText(hole.last) + '\n';
    return AtomicFile::WriteWhole(folder / std::string(kFileName), text, &error);
}

} // namespace tessaly
