// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The holes of a folder's data files that the quote sources have no bar for either (a closure the
// trading calendar does not know, a halted day), kept in ".confirmed-holes.tsv" beside the data
// files so a check does not report them again: one hole a line, the file's name and the first and
// last day (YYYY-MM-DD), separated by tabs.
class ConfirmedHoles {
public:
    static constexpr std::string_view kFileName = ".confirmed-holes.tsv";

    // The holes confirmed in `folder`; none when the file is missing or unreadable. Lines that do
    // not read are passed over.
    static ConfirmedHoles Of(const std::filesystem::path& folder);

    // Whether every day from `first` to `last` of the file lies in a confirmed hole.
    bool Covers(std::string_view fileName, std::chrono::year_month_day first,
                std::chrono::year_month_day last) const;
    void Add(std::string fileName, std::chrono::year_month_day first, std::chrono::year_month_day last);
    // Writes the holes into `folder`'s file in one step; false with the reason in `error`.
    bool Save(const std::filesystem::path& folder, std::string& error) const;
    bool Empty() const { return holes_.empty(); }

private:
    struct Hole {
        std::string fileName;
        std::chrono::year_month_day first;
        std::chrono::year_month_day last;
    };
    std::vector<Hole> holes_;
};

} // namespace tessaly
