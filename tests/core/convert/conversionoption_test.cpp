// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/convert/conversionoption.h"
#include "core/convert/optioncolumns.h"

#include <gtest/gtest.h>

#include <utility>

namespace tessaly {
namespace {

// An option with every value changed from the defaults, so a value that is not stored or not read
// back shows.
ConversionOption Unusual() {
    // Starts from the defaults and changes all sixteen stored fields: every flag is flipped, Tab
    // is stored as 3 against Comma's 1, the day-month-name layout as 8 against YearMonthDay's 4,
    // and every text is replaced. A field that is saved or loaded wrongly therefore cannot match
    // ConversionOption{} by chance.
    ConversionOption option;
    option.symbol = true;
    option.periodicity = true;
    option.date = false;
    option.open = false;
    option.high = false;
    option.low = false;
    option.close = false;
    option.volume = false;
    option.interest = true;
    option.headers = false;
    option.separator = Separator::Tab;
    option.dateFormat = DateFormat::DayMonthNameShortYear;
    option.headersLine = "<TICKER>,<PER>,<OPENINT>";
    option.extension = "prn";
    option.singleFile = true;
    option.fileName = "all securities";
    return option;
}

// An option with every flag off and every text empty, as a section that stores only its name reads.
ConversionOption Blank() {
    // Storing one option field, even as empty text, makes LoadCurrentOption treat the option as
    // stored. Every field that is then absent reads as 0 or empty instead of its default. A key
    // such as LastDirectory in the same section does not have this effect.
    MemoryProfile profile;
    profile.WriteString("CurrentOption", "Extension", "");
    return LoadCurrentOption(profile);
}

// Covers both outcomes of a load and ties them together. With no option field stored, the load
// gives ConversionOption{}. With any field stored, absent fields read as zeros and empties, and
// SetDefaults turns those back into exactly ConversionOption{}.
TEST(ConversionOptionTest, FirstStartReadsTheDefaultsAndDefaultsAreTheTable) {
    const MemoryProfile empty;
    EXPECT_FALSE(HasStoredCurrentOption(empty));
    EXPECT_EQ(LoadCurrentOption(empty), ConversionOption{});
    // Another section's values do not count as a stored option.
    MemoryProfile other;
    // LastDirectory sits in the CurrentOption section but is not in the field table, so a profile
    // holding only it still loads the defaults.
    other.WriteString("CurrentOption", "LastDirectory", "/home/trader/data/");
    EXPECT_EQ(LoadCurrentOption(other), ConversionOption{});

    const ConversionOption blank = Blank();
    // Walks the field table instead of naming members, so a field added to the table is checked
    // here as well. Text fields must read as an empty string, and the others as the number 0:
    // flags off and choice number 0.
    for (const ConversionOptionField& field : kConversionOptionFields) {
        // StoredOptionValue holds either text or a number, so a text field compared against the
        // int 0 fails even though both mean "nothing".
        const StoredOptionValue expected = field.IsText() ? StoredOptionValue(std::string()) : 0;
        EXPECT_EQ(field.Get(blank), expected) << field.name;
    }

    ConversionOption option = blank;
    // Starting from the blank option means a field that SetDefaults does not write would keep its
    // zero or empty value and fail one of the checks below.
    SetDefaults(option);
    EXPECT_FALSE(option.symbol);
    EXPECT_FALSE(option.periodicity);
    EXPECT_TRUE(option.date);
    EXPECT_TRUE(option.open);
    EXPECT_TRUE(option.high);
    EXPECT_TRUE(option.low);
    EXPECT_TRUE(option.close);
    EXPECT_TRUE(option.volume);
    EXPECT_FALSE(option.interest);
    EXPECT_TRUE(option.headers);
    EXPECT_EQ(option.separator, Separator::Comma);
    EXPECT_EQ(option.dateFormat, DateFormat::YearMonthDay);
    EXPECT_EQ(option.headersLine, "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>");
    EXPECT_EQ(option.extension, ".txt");
    EXPECT_FALSE(option.singleFile);
    EXPECT_EQ(option.fileName, "ascii_file");
    // This ties the values listed above to the member initialisers of ConversionOption, so
    // changing only one of the two places breaks the test.
    EXPECT_EQ(option, ConversionOption{});
}

// LastDirectory is written before the save so that the save must leave keys outside the option
// untouched in the section it shares with them.
TEST(ConversionOptionTest, CurrentOptionRoundTripsUnderItsOwnNames) {
    MemoryProfile profile;
    profile.WriteString("CurrentOption", "LastDirectory", "/home/trader/data/");
    // Unusual() is used because a round trip of the defaults would still pass if the load ignored
    // the profile and fell back to the defaults.
    ASSERT_TRUE(SaveCurrentOption(profile, Unusual()));
    EXPECT_EQ(LoadCurrentOption(profile), Unusual());

    // These checks fix the key names and numbers the saved file holds: Tab is 3, the
    // day-month-name layout is 8, and a flag that is on is 1.
    EXPECT_EQ(profile.GetInt("CurrentOption", "Separator", -1), 3);
    EXPECT_EQ(profile.GetInt("CurrentOption", "DateFormat", -1), 8);
    EXPECT_EQ(profile.GetInt("CurrentOption", "Interest", -1), 1);
    EXPECT_EQ(profile.GetInt("CurrentOption", "Single", -1), 1);
    EXPECT_EQ(profile.GetString("CurrentOption", "Extension", ""), "prn");
    EXPECT_EQ(profile.GetString("CurrentOption", "FileName", ""), "all securities");
    EXPECT_EQ(profile.GetString("CurrentOption", "HeadersLine", ""), "<TICKER>,<PER>,<OPENINT>");
    // The folder kept in the same section is not part of the option.
    EXPECT_EQ(profile.GetString("CurrentOption", "LastDirectory", ""), "/home/trader/data/");
}

TEST(ConversionOptionTest, AMissingValueReadsAsZeroOrEmptyNotAsItsDefault) {
    MemoryProfile profile;
    profile.WriteInt("CurrentOption", "Separator", 3);
    profile.WriteString("CurrentOption", "Extension", "csv");
    // Only Separator and Extension are stored, so every other field must load blank. For example,
    // date stays false although its default is true.
    ConversionOption expected = Blank();
    expected.separator = Separator::Tab;
    expected.extension = "csv";
    EXPECT_EQ(LoadCurrentOption(profile), expected);
}

// A flag stored as another number than 0 or 1 reads as on; a separator or date layout stored as a
// number of none keeps that number, so that saving the option gives back what was read.
TEST(ConversionOptionTest, NumbersOfNoChoiceKeepTheirValue) {
    MemoryProfile profile;
    // 7 and -1 are no Separator or DateFormat choice. The load keeps them through the enum cast
    // instead of replacing them with a valid choice.
    profile.WriteInt("CurrentOption", "Separator", 7);
    profile.WriteInt("CurrentOption", "DateFormat", -1);
    // Any nonzero flag number loads as true, but it is saved back as 1. This is unlike the two
    // choice fields, whose odd numbers survive unchanged.
    profile.WriteInt("CurrentOption", "Symbol", 5);
    const ConversionOption option = LoadCurrentOption(profile);
    EXPECT_TRUE(option.symbol);
    EXPECT_EQ(static_cast<int>(option.separator), 7);
    EXPECT_EQ(static_cast<int>(option.dateFormat), -1);

    // A fresh profile makes sure the numbers read below come from this save and not from the
    // values written for the load.
    MemoryProfile saved;
    ASSERT_TRUE(SaveCurrentOption(saved, option));
    EXPECT_EQ(saved.GetInt("CurrentOption", "Separator", 0), 7);
    EXPECT_EQ(saved.GetInt("CurrentOption", "DateFormat", 0), -1);
    EXPECT_EQ(saved.GetInt("CurrentOption", "Symbol", 0), 1);
}

// Every value the options dialog can give is stored as the number it always was and reads back.
TEST(ConversionOptionTest, StoredNumbersOfEveryChoice) {
    // Every stored number from 0 up to below the field's count is written alone, loaded, saved to
    // a new profile and read again. A renumbered enum value, or a conversion that loses a choice,
    // therefore changes the number read back.
    for (const auto& [name, count] : {std::pair<const char*, int>{"Separator", kSeparatorCount},
                                      std::pair<const char*, int>{"DateFormat", kDateFormatCount}}) {
        for (int number = 0; number < count; ++number) {
            MemoryProfile profile;
            profile.WriteInt("CurrentOption", name, number);
            MemoryProfile saved;
            ASSERT_TRUE(SaveCurrentOption(saved, LoadCurrentOption(profile)));
            EXPECT_EQ(saved.GetInt("CurrentOption", name, -1), number) << name;
        }
    }
    const ConversionOption tabs = Unusual();
    // The field table's Get gives the same numbers the saved file holds: 3 and 8 for Unusual(),
    // and 1 and 4 for the defaults Comma and YearMonthDay.
    EXPECT_EQ(FindConversionOptionField("Separator")->Get(tabs), StoredOptionValue(3));
    EXPECT_EQ(FindConversionOptionField("DateFormat")->Get(tabs), StoredOptionValue(8));
    EXPECT_EQ(FindConversionOptionField("Separator")->Get(ConversionOption{}), StoredOptionValue(1));
    EXPECT_EQ(FindConversionOptionField("DateFormat")->Get(ConversionOption{}), StoredOptionValue(4));
}

// A line built from the default fields is the default line, so ticking a field off and on again
// gives back what the dialog first showed.
TEST(ConversionOptionTest, DefaultFieldsBuildTheDefaultHeaderLine) {
    const ConversionOption defaults;
    // The default columns are date, open, high, low, close and volume with the YearMonthDay
    // layout. Built with the option's own layout, they must give the default headersLine text
    // exactly.
    EXPECT_EQ(BuildHeaderLine(defaults, defaults.dateFormat), defaults.headersLine);
}

// One row of the header builder table. name becomes the test name. flags lists the columns that
// are on. selectedDateFormat is the date button chosen in the dialog, or nullopt when none is.
// expected is the built line.
struct HeaderCase {
    const char* name;
    const char* flags; // letters of the columns that are on: S P D O H L C V I
    std::optional<DateFormat> selectedDateFormat;
    Separator separator;
    const char* expected;
};

// gtest prints a failing parameter through this, so a failure names its case instead of dumping
// the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class HeaderLineTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLineTest, JoinsTheTokensOfTheColumnsThatAreOn) {
    const HeaderCase& c = GetParam();
    // Blank() turns every column off first, so only the letters in flags decide which columns are
    // on.
    ConversionOption option = Blank();
    test::SetColumns(option, c.flags);
    option.separator = c.separator;
    option.dateFormat =
        DateFormat::MonthDayShortYear; // the builder follows the selected button, not the stored value
    // The typed text makes the test fail if the builder returned the stored headersLine instead of
    // building from the columns.
    option.headersLine = "typed by the user";
    EXPECT_EQ(BuildHeaderLine(option, c.selectedDateFormat), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLineTest,
    testing::Values(
        HeaderCase{"AllOff", "", DateFormat::YearMonthDay, Separator::Comma, ""},
        HeaderCase{"OnlyInterest", "I", DateFormat::YearMonthDay, Separator::Comma, "<OPENINT>"},
        HeaderCase{"OnlySymbol", "S", DateFormat::YearMonthDay, Separator::Comma, "<TICKER>"},
        HeaderCase{"Example", "SDCV", DateFormat::YearMonthDay, Separator::Comma,
                   "<TICKER>,<DTYYYYMMDD>,<CLOSE>,<VOL>"},
        HeaderCase{"TabSeparatorStillCommas", "SDCV", DateFormat::YearMonthDay, Separator::Tab,
                   "<TICKER>,<DTYYYYMMDD>,<CLOSE>,<VOL>"},
        HeaderCase{"TickingClose", "DOHLCV", DateFormat::YearMonthDay, Separator::Space,
                   "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"},
        HeaderCase{"Everything", "SPDOHLCVI", DateFormat::DayMonthNameShortYear, Separator::Slash,
                   "<TICKER>,<PER>,<DD-MMM-YY>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>"},
        HeaderCase{"NoDateButton", "DC", std::nullopt, Separator::Comma, "<DATE>,<CLOSE>"},
        HeaderCase{"UnknownDateButton", "D", static_cast<DateFormat>(9), Separator::Comma, "<DATE>"},
        HeaderCase{"Format0", "D", DateFormat::MonthDayYear, Separator::Comma, "<MM/DD/YYYY>"},
        HeaderCase{"Format1", "D", DateFormat::DayMonthYear, Separator::Comma, "<DD/MM/YYYY>"},
        HeaderCase{"Format2", "D", DateFormat::MonthDayShortYear, Separator::Comma, "<MM/DD/YY>"},
        HeaderCase{"Format3", "D", DateFormat::DayMonthShortYear, Separator::Comma, "<DD/MM/YY>"},
        HeaderCase{"Format5", "D", DateFormat::YearDayMonth, Separator::Comma, "<YYYYDDMM>"},
        HeaderCase{"Format6", "D", DateFormat::SlashedYearMonthDay, Separator::Comma, "<YYYY/MM/DD>"},
        HeaderCase{"Format7", "D", DateFormat::SlashedYearDayMonth, Separator::Comma, "<YYYY/DD/MM>"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Listing presets or looking one up on an empty profile writes nothing: neither the count key nor
// an Option1 section is created.
TEST(PresetOptionTest, NoPresetsUntilTheFirstSave) {
    MemoryProfile profile;
    EXPECT_TRUE(EnumPresetOptions(profile).empty());
    EXPECT_EQ(LoadPresetOption(profile, "MyOption"), std::nullopt);
    EXPECT_FALSE(profile.HasValue("Settings", "PresetOptions"));
    EXPECT_FALSE(profile.HasSection("Option1"));
}

// Each preset is a section OptionN with its name under Name, and Settings/PresetOptions holds the
// count. Saving a name that already exists adds a new section instead of replacing the old one,
// and a load by name takes the lowest-numbered match.
TEST(PresetOptionTest, SavingAddsASectionAndLoadingFindsTheFirstOfAName) {
    MemoryProfile profile;
    ConversionOption second;
    second.separator = Separator::Space;
    ASSERT_TRUE(SavePresetOption(profile, "MyOption", Unusual()));
    ASSERT_TRUE(SavePresetOption(profile, "Weekly closes", ConversionOption{}));
    // The repeated name becomes Option3, while Option1 keeps Unusual(). The load below must
    // therefore still return Unusual().
    ASSERT_TRUE(SavePresetOption(profile, "MyOption", second));

    EXPECT_EQ(profile.GetInt("Settings", "PresetOptions", 0), 3);
    EXPECT_EQ(profile.GetString("Option1", "Name", ""), "MyOption");
    EXPECT_EQ(profile.GetString("Option2", "Name", ""), "Weekly closes");
    EXPECT_EQ(profile.GetString("Option3", "Name", ""), "MyOption");
    // Separator::Space is stored as 0.
    EXPECT_EQ(profile.GetInt("Option3", "Separator", -1), 0);
    EXPECT_EQ(profile.GetString("Option1", "FileName", ""), "all securities");

    EXPECT_EQ(EnumPresetOptions(profile),
              (std::vector<std::string>{"MyOption", "Weekly closes", "MyOption"}));
    EXPECT_EQ(LoadPresetOption(profile, "MyOption"), Unusual());
    EXPECT_EQ(LoadPresetOption(profile, "Weekly closes"), ConversionOption{});
    EXPECT_EQ(LoadPresetOption(profile, "myoption"), std::nullopt); // names match exactly
}

// Renaming changes only the name; deleting moves the later presets down a place, and a save after
// it takes the freed last place whole.
TEST(PresetOptionTest, RenameAndDeleteWorkByNumber) {
    MemoryProfile profile;
    ConversionOption spaces;
    spaces.separator = Separator::Space;
    ASSERT_TRUE(SavePresetOption(profile, "First", Unusual()));
    ASSERT_TRUE(SavePresetOption(profile, "Second", ConversionOption{}));
    ASSERT_TRUE(SavePresetOption(profile, "Third", spaces));

    // Preset numbers start at 1 and match the section names, so 2 is Option2.
    ASSERT_TRUE(RenamePresetOption(profile, 2, "Daily"));
    EXPECT_EQ(EnumPresetOptions(profile), (std::vector<std::string>{"First", "Daily", "Third"}));
    EXPECT_EQ(LoadPresetOption(profile, "Daily"), ConversionOption{});

    // Deleting number 1 moves the two later presets down to Option1 and Option2 and lowers the
    // count to 2.
    ASSERT_TRUE(DeletePresetOption(profile, 1));
    EXPECT_EQ(profile.GetInt("Settings", "PresetOptions", 0), 2);
    EXPECT_EQ(EnumPresetOptions(profile), (std::vector<std::string>{"Daily", "Third"}));
    EXPECT_EQ(LoadPresetOptionNumber(profile, 1), ConversionOption{});
    EXPECT_EQ(LoadPresetOptionNumber(profile, 2), spaces);
    EXPECT_EQ(LoadPresetOption(profile, "First"), std::nullopt);

    ASSERT_TRUE(SavePresetOption(profile, "Fourth", Unusual()));
    EXPECT_EQ(EnumPresetOptions(profile), (std::vector<std::string>{"Daily", "Third", "Fourth"}));
    // Loading by number 3 must give exactly Unusual(). No value left in that place by the earlier
    // third preset may come through.
    EXPECT_EQ(LoadPresetOptionNumber(profile, 3), Unusual());

    // 0, one past the count, and a negative number are all out of range. Each call fails, and the
    // three presets stay as they were.
    for (const int none : {0, 4, -1}) {
        EXPECT_FALSE(RenamePresetOption(profile, none, "x"));
        EXPECT_FALSE(DeletePresetOption(profile, none));
        EXPECT_EQ(LoadPresetOptionNumber(profile, none), std::nullopt);
    }
    EXPECT_EQ(EnumPresetOptions(profile).size(), std::size_t(3));
}

TEST(PresetOptionTest, HandEditedPresetsReadMissingValuesAsZeroOrEmpty) {
    MemoryProfile profile;
    // The count claims three presets but only two sections exist. The missing one is listed with
    // an empty name instead of being dropped, which keeps list positions equal to section numbers.
    profile.WriteInt("Settings", "PresetOptions", 3);
    profile.WriteString("Option1", "Name", "Closes");
    profile.WriteInt("Option1", "Close", 1);
    // Option2 is missing altogether.
    profile.WriteString("Option3", "Name", "Later");

    EXPECT_EQ(EnumPresetOptions(profile), (std::vector<std::string>{"Closes", "", "Later"}));
    ConversionOption expected = Blank();
    expected.close = true;
    // Only Close is stored for this preset, so every other field loads blank, as with the current
    // option.
    EXPECT_EQ(LoadPresetOption(profile, "Closes"), expected);

    // A fourth save goes after the three.
    ASSERT_TRUE(SavePresetOption(profile, "New", ConversionOption{}));
    EXPECT_EQ(profile.GetString("Option4", "Name", ""), "New");
}

TEST(PresetOptionTest, ADamagedCountNeitherHangsNorOverflows) {
    MemoryProfile profile;
    // A negative count lists as no presets, and the next save starts again at Option1 and stores
    // the count 1.
    profile.WriteInt("Settings", "PresetOptions", -4);
    EXPECT_TRUE(EnumPresetOptions(profile).empty());
    ASSERT_TRUE(SavePresetOption(profile, "First", ConversionOption{}));
    EXPECT_EQ(profile.GetInt("Settings", "PresetOptions", 0), 1);
    EXPECT_EQ(EnumPresetOptions(profile), std::vector<std::string>{"First"});

    // With the largest int as count, the listing stops at kMaxPresetOptions names and a lookup by
    // name still finds Option1. A save fails and leaves the stored count as it was.
    profile.WriteInt("Settings", "PresetOptions", 2147483647);
    EXPECT_EQ(EnumPresetOptions(profile).size(), static_cast<std::size_t>(kMaxPresetOptions));
    EXPECT_EQ(LoadPresetOption(profile, "First"), ConversionOption{});
    EXPECT_FALSE(SavePresetOption(profile, "Too many", ConversionOption{}));
    EXPECT_EQ(profile.GetInt("Settings", "PresetOptions", 0), 2147483647);
}

// Lookup is by exact, case-sensitive key name. LastDirectory and Name share sections with option
// fields but are no fields, so both give null. HighestNumber is the largest valid stored number: 3
// for Separator, 8 for DateFormat, and 1 for a flag such as Single.
TEST(ConversionOptionFieldTest, FindsTheSixteenNamesExactly) {
    EXPECT_EQ(FindConversionOptionField("Separator")->HighestNumber(), 3);
    EXPECT_EQ(FindConversionOptionField("DateFormat")->HighestNumber(), 8);
    EXPECT_EQ(FindConversionOptionField("Single")->HighestNumber(), 1);
    EXPECT_TRUE(FindConversionOptionField("FileName")->IsText());
    EXPECT_FALSE(FindConversionOptionField("Symbol")->IsText());
    EXPECT_EQ(kConversionOptionFields.size(), 16u);
    ASSERT_NE(FindConversionOptionField("DateFormat"), nullptr);
    EXPECT_EQ(FindConversionOptionField("DateFormat")->name, "DateFormat");
    EXPECT_EQ(FindConversionOptionField("dateformat"), nullptr);
    EXPECT_EQ(FindConversionOptionField("LastDirectory"), nullptr);
    EXPECT_EQ(FindConversionOptionField("Name"), nullptr);
}

} // namespace
} // namespace tessaly
