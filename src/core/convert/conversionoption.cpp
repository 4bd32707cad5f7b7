// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/conversionoption.h"

#include <type_traits>

namespace tessaly {

namespace {

// These are the profile's section and key names. The current option's sixteen values sit in
// CurrentOption, the preset count sits under Settings as PresetOptions, and each preset section
// holds its name under Name beside its sixteen values.
constexpr std::string_view kCurrentSection = "CurrentOption";
constexpr std::string_view kSettingsSection = "Settings";
constexpr std::string_view kPresetCount = "PresetOptions";
constexpr std::string_view kPresetName = "Name";

// The year-month-day token is the one the default header line has always carried, so a line built
// from the default fields is the default line.
constexpr std::array<std::string_view, kDateFormatCount> kDateTokens = {
    "<MM/DD/YYYY>", "<DD/MM/YYYY>", "<MM/DD/YY>",   "<DD/MM/YY>", "<DTYYYYMMDD>",
    "<YYYYDDMM>",   "<YYYY/MM/DD>", "<YYYY/DD/MM>", "<DD-MMM-YY>"};

// Preset sections are numbered from 1, so preset 3 lives in section "Option3".
std::string PresetSection(int number) {
    return "Option" + std::to_string(number);
}

// The number of presets as stored; a damaged count neither goes below 0 nor makes a listing endless.
int PresetCount(const Profile& profile) {
    const int count = profile.GetInt(kSettingsSection, kPresetCount, 0);
    // A missing key reads as 0, a stored -5 gives 0, and a stored 20000 gives kMaxPresetOptions,
    // which is 10000.
    return count < 0 ? 0 : (count > kMaxPresetOptions ? kMaxPresetOptions : count);
}

// Every one of the sixteen fields is overwritten from the section, so none of the member defaults
// of `option` survive a read.
ConversionOption ReadOption(const Profile& profile, std::string_view section) {
    ConversionOption option;
    for (const ConversionOptionField& field : kConversionOptionFields) {
        if (field.IsText())
            field.Set(option, profile.GetString(section, field.name, ""));
        else
            field.Set(option, profile.GetInt(section, field.name, 0));
    }
    return option;
}

bool WriteOption(Profile& profile, std::string_view section, const ConversionOption& option) {
    // Each write sits left of `&& ok`, so one refused write never skips the writes after it; the
    // result is false if any write failed.
    bool ok = true;
    for (const ConversionOptionField& field : kConversionOptionFields) {
        const StoredOptionValue value = field.Get(option);
        // A text field is stored as a string; flags and choices are stored as the int that Get
        // gives them.
        if (const auto* text = std::get_if<std::string>(&value))
            ok = profile.WriteString(section, field.name, *text) && ok;
        else
            ok = profile.WriteInt(section, field.name, std::get<int>(value)) && ok;
    }
    return ok;
}

// A flag or a choice from its stored number.
template <typename T>
T FromNumber(int number) {
    // Any nonzero number turns a flag on, so a hand-edited 2 or -1 reads as true. A choice keeps
    // its number even outside its enum's list.
    if constexpr (std::is_same_v<T, bool>)
        return number != 0;
    else
        return static_cast<T>(number);
}

} // namespace

// This table fixes the order in which fields are read and written, and its names are the profile
// keys. A changed name would leave values stored under the old key unread.
const std::array<ConversionOptionField, 16> kConversionOptionFields = {{
    {"Symbol", &ConversionOption::symbol},
    {"Periodicity", &ConversionOption::periodicity},
    {"Date", &ConversionOption::date},
    {"Open", &ConversionOption::open},
    {"High", &ConversionOption::high},
    {"Low", &ConversionOption::low},
    {"Close", &ConversionOption::close},
    {"Volume", &ConversionOption::volume},
    {"Interest", &ConversionOption::interest},
    {"Headers", &ConversionOption::headers},
    {"Separator", &ConversionOption::separator},
    {"DateFormat", &ConversionOption::dateFormat},
    {"HeadersLine", &ConversionOption::headersLine},
    {"Extension", &ConversionOption::extension},
    {"Single", &ConversionOption::singleFile},
    {"FileName", &ConversionOption::fileName},
}};

// For example, a separator gives kSeparatorCount - 1 = 3 and a date layout gives kDateFormatCount
// - 1 = 8.
int ConversionOptionField::HighestNumber() const {
    if (std::holds_alternative<Separator ConversionOption::*>(member))
        return kSeparatorCount - 1;
    if (std::holds_alternative<DateFormat ConversionOption::*>(member))
        return kDateFormatCount - 1;
    return IsText() ? 0 : 1;
}

// The if constexpr picks text or number for each member type at compile time, so a bool becomes 0
// or 1 and an enum becomes its index.
StoredOptionValue ConversionOptionField::Get(const ConversionOption& option) const {
    return std::visit(
        [&option](auto field) -> StoredOptionValue {
            const auto& value = option.*field;
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
                return value;
            else
                return static_cast<int>(value);
        },
        member);
}

// A value of the wrong kind leaves the field untouched, because get_if is used instead of
// std::get, which could throw.
void ConversionOptionField::Set(ConversionOption& option, const StoredOptionValue& value) const {
    std::visit(
        [&option, &value](auto field) {
            auto& target = option.*field;
            using T = std::remove_cvref_t<decltype(target)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (const auto* text = std::get_if<std::string>(&value))
                    target = *text;
            } else if (const auto* number = std::get_if<int>(&value)) {
                target = FromNumber<T>(*number);
            }
        },
        member);
}

// The returned pointer points into the static table, so it stays valid for the whole run.
const ConversionOptionField* FindConversionOptionField(std::string_view name) {
    for (const ConversionOptionField& field : kConversionOptionFields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Assigning a fresh value resets every field, texts included, to its member initializer.
void SetDefaults(ConversionOption& option) {
    option = ConversionOption{};
}

std::string BuildHeaderLine(const ConversionOption& option, std::optional<DateFormat> selectedDateFormat) {
    std::string line;
    if (option.symbol)
        line += "<TICKER>,";
    if (option.periodicity)
        line += "<PER>,";
    if (option.date) {
        // Without a selected layout, `place` is set to the table size, which the bounds check
        // turns into "<DATE>". A DateFormat number past the nine entries gets "<DATE>" too.
        // YearMonthDay is index 4 and gives "<DTYYYYMMDD>".
        const auto place =
            selectedDateFormat ? static_cast<std::size_t>(*selectedDateFormat) : kDateTokens.size();
        line += place < kDateTokens.size() ? kDateTokens[place] : "<DATE>";
        line += ',';
    }
    if (option.open)
        line += "<OPEN>,";
    if (option.high)
        line += "<HIGH>,";
    if (option.low)
        line += "<LOW>,";
    if (option.close)
        line += "<CLOSE>,";
    if (option.volume)
        line += "<VOL>,";
    // The last token has no comma of its own; the loop below strips the comma left by whichever
    // column ended the line.
    if (option.interest)
        line += "<OPENINT>";
    // With only date and close on and YearMonthDay, the line "<DTYYYYMMDD>,<CLOSE>," is trimmed to
    // "<DTYYYYMMDD>,<CLOSE>". With every flag off the line is empty.
    while (!line.empty() && line.back() == ',')
        line.pop_back();
    return line;
}

// One stored key is enough to return true, so a section holding a single value is read whole, with
// the rest read as 0 or empty.
bool HasStoredCurrentOption(const Profile& profile) {
    for (const ConversionOptionField& field : kConversionOptionFields) {
        if (profile.HasValue(kCurrentSection, field.name))
            return true;
    }
    return false;
}

ConversionOption LoadCurrentOption(const Profile& profile) {
    // A first start has no stored option; the defaults make its first conversion a useful one.
    if (!HasStoredCurrentOption(profile))
        return ConversionOption{};
    return ReadOption(profile, kCurrentSection);
}

bool SaveCurrentOption(Profile& profile, const ConversionOption& option) {
    return WriteOption(profile, kCurrentSection, option);
}

bool SavePresetOption(Profile& profile, std::string_view name, const ConversionOption& option) {
    // The raw count is used here, not PresetCount, so a stored negative count starts the numbering
    // again at Option1. The count is written before the section.
    const int stored = profile.GetInt(kSettingsSection, kPresetCount, 0);
    if (stored >= kMaxPresetOptions)
        return false;
    // With 4 presets stored, the new one becomes preset 5, in section Option5.
    const int number = (stored < 0 ? 0 : stored) + 1;
    if (!profile.WriteInt(kSettingsSection, kPresetCount, number))
        return false;
    const std::string section = PresetSection(number);
    const bool named = profile.WriteString(section, kPresetName, name);
    return WriteOption(profile, section, option) && named;
}

// Index i of the result holds the name of preset i + 1.
std::vector<std::string> EnumPresetOptions(const Profile& profile) {
    std::vector<std::string> names;
    const int count = PresetCount(profile);
    for (int i = 1; i <= count; ++i)
        names.push_back(profile.GetString(PresetSection(i), kPresetName, ""));
    return names;
}

// When names repeat, the lowest-numbered preset with that name is returned.
std::optional<ConversionOption> LoadPresetOption(const Profile& profile, std::string_view name) {
    const int count = PresetCount(profile);
    for (int i = 1; i <= count; ++i) {
        const std::string section = PresetSection(i);
        if (profile.GetString(section, kPresetName, "") == name)
            return ReadOption(profile, section);
    }
    return std::nullopt;
}

std::optional<ConversionOption> LoadPresetOptionNumber(const Profile& profile, int number) {
    // Numbers are 1-based and checked against the clamped count, so 0 and count + 1 both give
    // nullopt.
    if (number < 1 || number > PresetCount(profile))
        return std::nullopt;
    return ReadOption(profile, PresetSection(number));
}

bool RenamePresetOption(Profile& profile, int number, std::string_view name) {
    if (number < 1 || number > PresetCount(profile))
        return false;
    // Only the Name key changes; the preset's sixteen values stay as they are.
    return profile.WriteString(PresetSection(number), kPresetName, name);
}

bool DeletePresetOption(Profile& profile, int number) {
    const int count = PresetCount(profile);
    if (number < 1 || number > count)
        return false;
    bool ok = true;
    // Deleting preset 2 of 4 copies Option3 into Option2 and Option4 into Option3, then writes the
    // count as 3.
    for (int later = number + 1; later <= count; ++later) {
        const std::string from = PresetSection(later);
        const std::string to = PresetSection(later - 1);
        ok = profile.WriteString(to, kPresetName, profile.GetString(from, kPresetName, "")) && ok;
        ok = WriteOption(profile, to, ReadOption(profile, from)) && ok;
    }
    // The last section stays behind unlisted; the next save writes over every value of it.
    return profile.WriteInt(kSettingsSection, kPresetCount, count - 1) && ok;
}

} // namespace tessaly
