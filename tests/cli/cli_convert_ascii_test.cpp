// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/conversionoption.h"
#include "settings/qsettingsprofile.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaly {
namespace {

namespace fs = std::filesystem;

using CliRun = test::CommandRun;

// Wraps a path in single quotes so that each temporary path stays one word of the command string
// handed to RunCli, as the environment prefix in Run also relies on.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// tessaly-cli with its own settings under `config`, as a script would run it.
class CliConvertTest : public testing::Test {
protected:
    // Makes the source and output folders before each test; `config` is left absent, so a test can
    // check that a command wrote no settings file at all.
    CliConvertTest() {
        fs::create_directory(data);
        fs::create_directory(out);
    }

    // Every run gets its own XDG_CONFIG_HOME under the temporary folder, so the settings land in
    // SettingsFile(). With withStandardError set, the error and usage lines show up in `out`,
    // which is where the tests below look for them.
    CliRun Run(const std::string& arguments, bool withStandardError = false) const {
        return test::RunCli(TESSALY_CLI, arguments, withStandardError, "XDG_CONFIG_HOME=" + Quoted(config));
    }

    // Leading and trailing blanks let it sit between the command name and the symbols, as in
    // "convert-ascii" + Where() + "AAA".
    std::string Where() const { return " --folder " + Quoted(data) + " --out " + Quoted(out) + " "; }
    // The settings file the CLI uses under `config`; tests open it directly with QSettingsProfile
    // to seed presets or to read back what a command stored.
    fs::path SettingsFile() const { return config / "Norvane" / "Tessaly.conf"; }

    // Declared before the three paths, which are built from it in declaration order; declaring it
    // after them would build them from a folder not yet constructed.
    test::TempFolder folder;
    fs::path config = folder / "config";
    fs::path data = folder / "data";
    fs::path out = folder / "out";
};

// The exact output of `option show` on a fresh config: one Name=Value line per field in a fixed
// order. The tests reuse it to check the state after `option default`.
constexpr const char* kDefaults =
    "Symbol=0\nPeriodicity=0\nDate=1\nOpen=1\nHigh=1\nLow=1\nClose=1\nVolume=1\n"
    "Interest=0\nHeaders=1\nSeparator=1\nDateFormat=4\n"
    "HeadersLine=<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\nExtension=.txt\n"
    "Single=0\nFileName=ascii_file\n";

// Two source records with CRLF line ends and day-month-name-two-digit-year dates. The expected
// outputs below trace these two rows of 3 and 4 March 2005.
constexpr const char* kAaa = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                             "3-Mar-05,92.50,93.10,91.80,92.41,4821300,92.41\r\n"
                             "4-Mar-05,92.41,94.00,92.00,93.80,5100200,93.80\r\n";

TEST_F(CliConvertTest, OptionShowAndSetWorkOnTheCurrentOption) {
    const CliRun first = Run("option show");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, kDefaults);
    EXPECT_FALSE(fs::exists(SettingsFile())); // showing writes nothing

    {
        // Seeds a key of the CurrentOption group that `option set` does not handle; the last check
        // shows the set keeps it. The block ends this profile object before the CLI starts.
        QSettingsProfile profile(QString::fromStdString(SettingsFile().string()));
        profile.WriteString("CurrentOption", "LastDirectory", "/home/trader/data/");
    }
    // Quoted pairs show that a value may hold commas, angle brackets and blanks as one argument.
    // Extension is kept as given, without a dot added.
    EXPECT_EQ(Run("option set Date=1 Open=0 High=0 Low=0 Close=1 Volume=0 Headers=0 DateFormat=8 Separator=3 "
                  "'HeadersLine=<DD-MMM-YY>,<CLOSE>' Extension=csv 'FileName=all days' Single=1")
                  .status,
              0);
    // Symbol now reads 1 although the set did not name it: Single=1 turns the symbol column on.
    // This is also why "Single=1 Symbol=0" counts as bad usage below.
    const CliRun shown = Run("option show");
    EXPECT_EQ(shown.out, "Symbol=1\nPeriodicity=0\nDate=1\nOpen=0\nHigh=0\nLow=0\nClose=1\nVolume=0\n"
                         "Interest=0\nHeaders=0\nSeparator=3\nDateFormat=8\nHeadersLine=<DD-MMM-YY>,<CLOSE>\n"
                         "Extension=csv\nSingle=1\nFileName=all days\n");

    // Reads the stored option back through the library: DateFormat=8 is DayMonthNameShortYear, and
    // HeadersLine is stored verbatim.
    QSettingsProfile profile(QString::fromStdString(SettingsFile().string()));
    EXPECT_EQ(LoadCurrentOption(profile).dateFormat, DateFormat::DayMonthNameShortYear);
    EXPECT_EQ(profile.GetString("CurrentOption", "HeadersLine", ""), "<DD-MMM-YY>,<CLOSE>");
    EXPECT_EQ(profile.GetString("CurrentOption", "LastDirectory", ""), "/home/trader/data/");
}

// Each command must exit with 64 and print usage. Field names are case-sensitive (close), flags
// take only 0 or 1, Separator stops at 3, and DateFormat runs from 0 to 8. Trailing text, unknown
// options and extra or missing arguments are refused. Since the settings file never appears, a
// rejected `set` writes none of its pairs, not even the valid Close=1 of "Close=1 --force".
TEST_F(CliConvertTest, BadUsageExitsWith64AndChangesNothing) {
    for (const std::string& arguments :
         std::vector<std::string>{"option",
                                  "option list",
                                  "option show Date",
                                  "option set",
                                  "option set Close",
                                  "option set Foo=1",
                                  "option set close=1",
                                  "option set Date=2",
                                  "option set Date=",
                                  "option set Separator=4",
                                  "option set DateFormat=9",
                                  "option set DateFormat=-1",
                                  "option set Open=1x",
                                  "option set Single=1 Symbol=0",
                                  "option set Close=1 --force",
                                  "option default now",
                                  "option presets all",
                                  "option use",
                                  "option use A B",
                                  "option usage --help",
                                  "convert-ascii AAA",
                                  "convert-ascii" + Where(),
                                  "convert-ascii --colour red" + Where() + "AAA",
                                  "convert-ascii --preset" + Where()}) {
        // The usage text is looked for in the merged output, so standard error is taken too.
        const CliRun run = Run(arguments, true);
        EXPECT_EQ(run.status, 64) << arguments;
        EXPECT_NE(run.out.find("Usage: tessaly-cli"), std::string::npos) << arguments;
    }
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// BBB's only record has no line break at its end and is still read. Its row below shows the close
// 4 and the volume 5.
TEST_F(CliConvertTest, ConvertsWithTheCurrentOptionAndNamesTheSkippedSymbols) {
    test::WriteFile(data / "AAA.csv", kAaa);
    test::WriteFile(data / "BBB.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n7-Mar-05,1,2,3,4,5,6");
    // Traced on AAA's first row: Symbol=1 puts "AAA" first, DateFormat=1 turns 3-Mar-05 into
    // 03/03/2005, and Separator=3 joins the fields with tabs. Only Close 92.41 and Volume 4821300
    // stay, and Headers=0 leaves out the header line.
    ASSERT_EQ(Run("option set Symbol=1 Date=1 DateFormat=1 Open=0 High=0 Low=0 Close=1 Volume=1 Headers=0 "
                  "Separator=3 "
                  "Extension=prn")
                  .status,
              0);

    // A run where every symbol converts prints nothing.
    const CliRun all = Run("convert-ascii" + Where() + "AAA BBB", true);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, "");
    EXPECT_EQ(test::ReadFile(out / "AAA.prn"), "AAA\t03/03/2005\t92.41\t4821300\r\n"
                                               "AAA\t04/03/2005\t93.80\t5100200\r\n");
    EXPECT_EQ(test::ReadFile(out / "BBB.prn"), "BBB\t07/03/2005\t4\t5\r\n");

    // A missing source, an empty symbol and a symbol that reaches outside the folder are each
    // named, in argument order. The run still converts AAA silently and exits with 1 because some
    // symbols failed.
    const CliRun some = Run("convert-ascii" + Where() + "NOPE AAA '' ../x", true);
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.out, "tessaly-cli: NOPE: no data file\n"
                        "tessaly-cli: empty symbol\n"
                        "tessaly-cli: ../x: not a valid symbol\n");

    // Missing folders are failures, not bad usage.
    EXPECT_EQ(
        Run("convert-ascii --folder " + Quoted(folder / "none") + " --out " + Quoted(out) + " AAA").status,
        1);
    EXPECT_EQ(
        Run("convert-ascii --folder " + Quoted(data) + " --out " + Quoted(folder / "none") + " AAA").status,
        1);
}

TEST_F(CliConvertTest, ConvertsWithANamedPreset) {
    test::WriteFile(data / "AAA.csv", kAaa);
    {
        QSettingsProfile profile(QString::fromStdString(SettingsFile().string()));
        ConversionOption closes;
        closes.open = closes.high = closes.low = closes.volume = false;
        // The header line is a stored field. Without rebuilding it, the preset would keep the
        // default line that names all six columns, and the expected header would not match.
        closes.headersLine = BuildHeaderLine(closes, closes.dateFormat);
        ASSERT_TRUE(SavePresetOption(profile, "Closes", closes));
        ASSERT_TRUE(profile.Sync());
    }
    // The current option is still the default, so the two-column output can only come from the
    // preset.
    const CliRun run = Run("convert-ascii" + Where() + "--preset Closes AAA", true);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(test::ReadFile(out / "AAA.txt"),
              "<DTYYYYMMDD>,<CLOSE>\r\n20050303,92.41\r\n20050304,93.80\r\n");

    // Preset names are matched case-sensitively: "closes" fails with status 1, and the message
    // names it.
    const CliRun unknown = Run("convert-ascii" + Where() + "--preset closes AAA", true);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.out.find("closes"), std::string::npos);
}

TEST_F(CliConvertTest, RefusesToWriteOverTheDataFiles) {
    test::WriteFile(data / "AAA.csv", kAaa);
    // With Extension=csv and the output folder equal to the source folder, AAA's output path is
    // AAA.csv itself.
    ASSERT_EQ(Run("option set Date=1 Close=1 Extension=csv").status, 0);
    const CliRun run =
        Run("convert-ascii --folder " + Quoted(data) + " --out " + Quoted(data) + " AAA", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "tessaly-cli: AAA: output would overwrite its data file\n");
    // The refusal leaves the source byte for byte.
    EXPECT_EQ(test::ReadFile(data / "AAA.csv"), kAaa);
}

TEST_F(CliConvertTest, AFreshInstallConvertsWithTheDefaultLayout) {
    test::WriteFile(data / "AAA.csv", kAaa);
    // No settings file exists, so the conversion uses the kDefaults layout: a header line,
    // YYYYMMDD dates, commas, all price columns plus volume, and the .txt extension.
    const CliRun run = Run("convert-ascii" + Where() + "AAA", true);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(test::ReadFile(out / "AAA.txt"), "<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n"
                                               "20050303,92.50,93.10,91.80,92.41,4821300\r\n"
                                               "20050304,92.41,94.00,92.00,93.80,5100200\r\n");
}

TEST_F(CliConvertTest, OptionDefaultPresetsAndUse) {
    // A fresh config lists no presets and prints nothing.
    EXPECT_EQ(Run("option presets").out, "");
    {
        QSettingsProfile profile(QString::fromStdString(SettingsFile().string()));
        ConversionOption closes;
        closes.close = false;
        ASSERT_TRUE(SavePresetOption(profile, "No closes", closes));
        ASSERT_TRUE(SavePresetOption(profile, "Weekly", ConversionOption{}));
        ASSERT_TRUE(profile.Sync());
    }
    const CliRun presets = Run("option presets", true);
    EXPECT_EQ(presets.status, 0);
    // One preset name per line.
    EXPECT_EQ(presets.out, "No closes\nWeekly\n");

    // `use` copies the named preset into the current option; Close=0 is what sets it apart from
    // the defaults.
    EXPECT_EQ(Run("option use 'No closes'").status, 0);
    EXPECT_NE(Run("option show").out.find("\nClose=0\n"), std::string::npos);
    // An unknown name fails with status 1 and leaves the current option as it was, as the repeated
    // show checks.
    const CliRun unknown = Run("option use nothing", true);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "tessaly-cli: no conversion option named nothing\n");
    EXPECT_NE(Run("option show").out.find("\nClose=0\n"), std::string::npos);

    // Non-default values are set first so that `option default` has something to reset.
    ASSERT_EQ(Run("option set Separator=3 Single=1").status, 0);
    EXPECT_EQ(Run("option default").status, 0);
    EXPECT_EQ(Run("option show").out, kDefaults);
}

TEST_F(CliConvertTest, OptionActionsAnswerHelp) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"option show --help", "Usage: tessaly-cli option show: "},
        {"option set --help", "Usage: tessaly-cli option set NAME=VALUE...: "},
        {"option default --help", "Usage: tessaly-cli option default: "},
        {"option presets --help", "Usage: tessaly-cli option presets: "},
        {"option use --help", "Usage: tessaly-cli option use NAME: "},
    };
    // `rfind(start, 0) == 0` is a starts-with test. Each action's help must be exactly one line
    // and exit with 0.
    for (const auto& [arguments, start] : cases) {
        const CliRun run = Run(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    }
    // The group help lists each action on its own indented line. None of these help requests may
    // create the settings file.
    const CliRun all = Run("option --help");
    EXPECT_EQ(all.status, 0);
    for (const std::string action : {"show", "set NAME=VALUE...", "default", "presets", "use NAME"})
        EXPECT_NE(all.out.find("  tessaly-cli option " + action + "\n"), std::string::npos) << all.out;
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// The output folder already holds a data file named like the output. Unlike the earlier test, this
// folder is not the source folder.
TEST_F(CliConvertTest, WritesOverALibrarysDataFileOnlyWhenTold) {
    test::WriteFile(data / "AAA.csv", kAaa);
    const fs::path library = folder / "library";
    fs::create_directory(library);
    test::WriteFile(library / "AAA.csv", kAaa);
    // These options leave only Date and Close, comma-separated and without headers, which explains
    // the two-field rows expected after the forced write.
    ASSERT_EQ(Run("option set Open=0 High=0 Low=0 Volume=0 Headers=0 Extension=csv").status, 0);
    const std::string where = " --folder " + Quoted(data) + " --out " + Quoted(library) + " AAA";

    const CliRun refused = Run("convert-ascii" + where, true);
    EXPECT_EQ(refused.status, 1);
    // The refusal names the full path of the file it would replace and leaves that file unchanged.
    EXPECT_EQ(refused.out, "tessaly-cli: AAA: would overwrite the library data file " +
                               (library / "AAA.csv").string() + "\n");
    EXPECT_EQ(test::ReadFile(library / "AAA.csv"), kAaa);

    // --overwrite-data-files lifts only this refusal; the run then writes over the library file.
    const CliRun told = Run("convert-ascii --overwrite-data-files" + where, true);
    EXPECT_EQ(told.status, 0) << told.out;
    EXPECT_EQ(test::ReadFile(library / "AAA.csv"), "20050303,92.41\r\n20050304,93.80\r\n");
}

TEST_F(CliConvertTest, NamesUnreadableLinesAndFailsForAnEmptySource) {
    // Three lines cannot be read: "x", "5-Mar-05,1" with too few fields, and ",,,". They are
    // skipped and counted, and the two good rows still convert with status 0.
    test::WriteFile(data / "MSFT.csv", std::string(kAaa) + "x\r\n5-Mar-05,1\r\n,,,\r\n");
    test::WriteFile(data / "EMPTY.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n");
    const CliRun converted = Run("convert-ascii" + Where() + "MSFT", true);
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.out, "tessaly-cli: 3 unreadable lines skipped in MSFT.csv\n");
    // EMPTY has a header but no records, which is a failure (status 1). MSFT's skip message is
    // printed again, and no output file is created for EMPTY.
    const CliRun empty = Run("convert-ascii" + Where() + "MSFT EMPTY", true);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "tessaly-cli: 3 unreadable lines skipped in MSFT.csv\n"
                         "tessaly-cli: EMPTY: no records in EMPTY.csv\n");
    EXPECT_FALSE(fs::exists(out / "EMPTY.txt"));
}

} // namespace
} // namespace tessaly
