// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaly {

// The character between the columns of an ASCII line.
enum class Separator { Space, Comma, Slash, Tab };

// The layout of the date column, shown here for 29 February 2005.
enum class DateFormat {
    MonthDayYear,          // 02/29/2005
    DayMonthYear,          // 29/02/2005
    MonthDayShortYear,     // 02/29/05
    DayMonthShortYear,     // 29/02/05
    YearMonthDay,          // 20050229
    YearDayMonth,          // 20052902
    SlashedYearMonthDay,   // 2005/02/29
    SlashedYearDayMonth,   // 2005/29/02
    DayMonthNameShortYear, // 29-Feb-05
};

inline constexpr int kSeparatorCount = 4;
inline constexpr int kDateFormatCount = 9;

// One ASCII output layout: which columns, the date layout, the separator, the header line, the
// extension and whether all securities share one file. A plain value, copied freely; a
// default-made option holds the defaults. A separator or date layout read from settings that name
// none of the above keeps its stored number, and the conversion gives it the meaning it always had
// (no separator; the date as YYYYMMDD).
struct ConversionOption {
    bool symbol = false;
    bool periodicity = false;
    bool date = true;
    bool open = true;
    bool high = true;
    bool low = true;
    bool close = true;
    bool volume = true;
    bool interest = false;
    // Whether the output starts with headersLine.
    bool headers = true;
    Separator separator = Separator::Comma;
    DateFormat dateFormat = DateFormat::YearMonthDay;
    std::string headersLine = "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>";
    std::string extension = ".txt";
    // Whether all securities go into one file, named fileName.
    bool singleFile = false;
    std::string fileName = "ascii_file";

    bool operator==(const ConversionOption&) const = default;
};

// A value of an option as the settings store it: a number for a flag (0 or 1) or a choice (its
// place in the lists above), a text for a text.
using StoredOptionValue = std::variant<int, std::string>;

// One of the sixteen values of an option, by the name the settings store it under.
struct ConversionOptionField {
    std::string_view name;
    std::variant<bool ConversionOption::*, Separator ConversionOption::*, DateFormat ConversionOption::*,
                 std::string ConversionOption::*>
        member;

    bool IsText() const { return std::holds_alternative<std::string ConversionOption::*>(member); }
    // The highest number the options dialog gives the value: 1 for a flag; 0 for a text.
    int HighestNumber() const;
    StoredOptionValue Get(const ConversionOption& option) const;
    // Sets the value from its stored form; a number for a text, or a text for a number, is ignored.
    void Set(ConversionOption& option, const StoredOptionValue& value) const;
};

// The sixteen values in the record's order.
extern const std::array<ConversionOptionField, 16> kConversionOptionFields;

// The field of that name (case-sensitive), or nullptr.
const ConversionOptionField* FindConversionOptionField(std::string_view name);

void SetDefaults(ConversionOption& option);

// A header line from the option's flags: the tokens of the columns that are on, joined by commas
// whatever the separator. `selectedDateFormat` is the date layout the user has chosen at the moment,
// or none (then the date column's token is "<DATE>").
std::string BuildHeaderLine(const ConversionOption& option, std::optional<DateFormat> selectedDateFormat);

// The current option, section "CurrentOption". A first start (none of the sixteen values stored)
// gives the defaults; otherwise every value is read, a missing number as 0 and a missing text as
// empty, as a hand-edited section holds them; a flag stored as any number but 0 is on.
ConversionOption LoadCurrentOption(const Profile& profile);
bool HasStoredCurrentOption(const Profile& profile);
// Writes all sixteen values; reports whether every write succeeded.
bool SaveCurrentOption(Profile& profile, const ConversionOption& option);

// The presets live in sections "Option1", "Option2", ... counted by "Settings"/"PresetOptions"; a
// preset's number is its place in that row, from 1. Deleting one moves the presets after it down a
// place; names are not checked for duplicates.
inline constexpr int kMaxPresetOptions = 10000;

// Stores the option as a new preset; false when nothing could be stored (the store refused, or the
// settings already hold kMaxPresetOptions presets).
bool SavePresetOption(Profile& profile, std::string_view name, const ConversionOption& option);
// The names of all presets, Option1 first (empty text for a section without a name).
std::vector<std::string> EnumPresetOptions(const Profile& profile);
// The first preset whose name equals `name` exactly; nullopt when there is none.
std::optional<ConversionOption> LoadPresetOption(const Profile& profile, std::string_view name);
// The preset of that number; nullopt when there is none.
std::optional<ConversionOption> LoadPresetOptionNumber(const Profile& profile, int number);
// Gives the preset of that number a new name; false when there is no such preset or the store refused.
bool RenamePresetOption(Profile& profile, int number, std::string_view name);
// Removes the preset of that number: each later one takes the place before it and the count drops
// by one. False when there is no such preset or the store refused.
bool DeletePresetOption(Profile& profile, int number);

} // namespace tessaly
