// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/scheduleunits.h"
#include "support/casename.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono_literals;

// The first line of both written units. Reading treats a unit without it as not written by this
// program.
constexpr const char* kHeader =
    "# Written by Tessaly (Settings, or tessaly-cli schedule set); tessaly-cli schedule off removes it.\n";

// Mon..Fri at the schedule's time. Persistent=true makes systemd run a missed update once the
// computer is on again, and WantedBy lets enable hook the timer into timers.target.
TEST(ScheduleUnits, TimerFiresEveryWeekdayAndCatchesUpAfterTheComputerWasOff) {
    const Schedule schedule{22h + 30min, {"/home/ann/Library"}};
    EXPECT_EQ(ScheduleTimerText(schedule),
              std::string(kHeader) + "[Unit]\n"
                                     "Description=Tessaly: update the library every weekday at 22:30\n"
                                     "\n"
                                     "[Timer]\n"
                                     "OnCalendar=Mon..Fri 22:30\n"
                                     "Persistent=true\n"
                                     "\n"
                                     "[Install]\n"
                                     "WantedBy=timers.target\n");
}

// One download over every folder: a folder that fails leaves the next its run, and the run's worst
// status is the service's, so that systemd shows a failed update as failed.
TEST(ScheduleUnits, ServiceRunsOneDownloadOverEveryFolderAndFailsWithIt) {
    // One oneshot ExecStart passes every folder with its own --folder, followed by --all
    // --recursive. There is no SuccessExitStatus line, so the download's failing status becomes
    // the service's.
    const Schedule schedule{7h + 5min, {"/home/ann/Library", "/srv/quotes"}};
    EXPECT_EQ(ScheduleServiceText(schedule, "/usr/bin/tessaly-cli"),
              std::string(kHeader) + "[Unit]\n"
                                     "Description=Tessaly: update the library\n"
                                     "\n"
                                     "[Service]\n"
                                     "Type=oneshot\n"
                                     "ExecStart=/usr/bin/tessaly-cli download --folder /home/ann/Library "
                                     "--folder /srv/quotes --all --recursive\n");
}

// The services of older versions (one download per folder with every failure counted a success;
// one download of the folders' own daily files) still read as the schedule they are, marked for
// writing anew.
TEST(ScheduleUnits, OlderServiceReadsAsOlder) {
    // Two earlier service forms. perFolder has SuccessExitStatus=1 2 and one ExecStart per folder.
    // ownFilesOnly has a single command without --recursive. Each still reads back as the same
    // schedule and program, with older set to its kind; the current text reads with
    // OlderService::No.
    const Schedule schedule{7h + 5min, {"/home/ann/Library", "/srv/quotes"}};
    const std::string start = std::string(kHeader) + "[Unit]\n"
                                                     "Description=Tessaly: update the library\n"
                                                     "\n"
                                                     "[Service]\n"
                                                     "Type=oneshot\n";
    const std::string perFolder = start +
                                  "SuccessExitStatus=1 2\n"
                                  "ExecStart=/usr/bin/tessaly-cli download --folder /home/ann/Library --all\n"
                                  "ExecStart=/usr/bin/tessaly-cli download --folder /srv/quotes --all\n";
    const std::string ownFilesOnly =
        start +
        "ExecStart=/usr/bin/tessaly-cli download --folder /home/ann/Library --folder /srv/quotes --all\n";
    // Each older text is paired with the OlderService value it must read as.
    for (const auto& [older, kind] : {std::pair{perFolder, OlderService::FailuresCountedAsSuccess},
                                      std::pair{ownFilesOnly, OlderService::OwnDailyFilesOnly}}) {
        const auto units = ReadScheduleUnits(ScheduleTimerText(schedule), older);
        ASSERT_TRUE(units) << older;
        EXPECT_EQ(units->schedule, schedule);
        EXPECT_EQ(units->cli, "/usr/bin/tessaly-cli");
        EXPECT_EQ(units->older, kind) << older;
    }
    const auto current =
        ReadScheduleUnits(ScheduleTimerText(schedule), ScheduleServiceText(schedule, "/usr/bin/tessaly-cli"));
    ASSERT_TRUE(current);
    EXPECT_EQ(current->older, OlderService::No);
}

// A folder name and how it must appear as one ExecStart= argument.
struct FolderCase {
    const char* name;
    const char* folder;
    const char* argument; // as the ExecStart= line holds it
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class ExecStartFolderTest : public ::testing::TestWithParam<FolderCase> {};

// Every folder name comes back from the unit files as it went in, whatever systemd would otherwise
// split, expand or unescape in it.
TEST_P(ExecStartFolderTest, QuotesTheFolderAndReadsItBack) {
    const FolderCase& folder = GetParam();
    // The argument is checked on its own, then inside a whole service text, and then read back
    // from that text to the same schedule and program.
    EXPECT_EQ(ExecStartArgument(folder.folder), folder.argument);
    const Schedule schedule{22h + 30min, {"/first", folder.folder}};
    const std::string service = ScheduleServiceText(schedule, "/usr/bin/tessaly-cli");
    EXPECT_NE(service.find(std::string(" --folder ") + folder.argument + " --all --recursive\n"),
              std::string::npos)
        << service;
    const auto units = ReadScheduleUnits(ScheduleTimerText(schedule), service);
    ASSERT_TRUE(units) << service;
    EXPECT_EQ(units->schedule, schedule);
    EXPECT_EQ(units->cli, "/usr/bin/tessaly-cli");
}

// A name with only safe characters stays unquoted. Any other name is put in double quotes, "%" and
// "$" are doubled, and quotes and backslashes get a backslash. Tab and line break become \t and
// \n, and other control characters become \x escapes (bell → \x07). Non-ASCII text stays as it is,
// and a semicolon is quoted even when it stands alone.
INSTANTIATE_TEST_SUITE_P(
    Folders, ExecStartFolderTest,
    ::testing::Values(FolderCase{"Plain", "/home/ann/Library-2.old", "/home/ann/Library-2.old"},
                      FolderCase{"Blank", "/home/ann/My Library", "\"/home/ann/My Library\""},
                      FolderCase{"Percent", "/data/100%", "\"/data/100%%\""},
                      FolderCase{"Specifier", "/data/%h", "\"/data/%%h\""},
                      FolderCase{"Variable", "/data/$HOME", "\"/data/$$HOME\""},
                      FolderCase{"BracedVariable", "/data/${X}", "\"/data/$${X}\""},
                      FolderCase{"Quotes", "/data/\"q\" 'a'", "\"/data/\\\"q\\\" 'a'\""},
                      FolderCase{"Backslashes", "/data/back\\slash\\", "\"/data/back\\\\slash\\\\\""},
                      FolderCase{"NonAscii", "/data/Börse 株", "\"/data/Börse 株\""},
                      FolderCase{"TabAndLineBreak", "/data/tab\there\nnew", "\"/data/tab\\there\\nnew\""},
                      FolderCase{"ControlCharacter", "/data/bell\x07", "\"/data/bell\\x07\""},
                      FolderCase{"Semicolon", ";", "\";\""},
                      FolderCase{"SemicolonInside", "/data/a;b", "\"/data/a;b\""}),
    test::NameFrom<&FolderCase::name>());

// systemd expands specifiers in the program's path but no variables, so only "%" is doubled there.
TEST(ScheduleUnits, ProgramPathDoublesPercentButNotDollar) {
    // In the program path, "%" is doubled and "$" is kept. The path is quoted only because of its
    // blank, and it reads back unchanged from the service.
    EXPECT_EQ(ExecStartProgram("/usr/bin/tessaly-cli"), "/usr/bin/tessaly-cli");
    EXPECT_EQ(ExecStartProgram("/opt/my tools/100%/$X/tessaly-cli"),
              "\"/opt/my tools/100%%/$X/tessaly-cli\"");
    const Schedule schedule{0min, {"/lib"}};
    const auto units = ReadScheduleUnits(ScheduleTimerText(schedule),
                                         ScheduleServiceText(schedule, "/opt/my tools/100%/$X/tessaly-cli"));
    ASSERT_TRUE(units);
    EXPECT_EQ(units->cli, "/opt/my tools/100%/$X/tessaly-cli");
}

// Accepted paths are absolute, and may hold blanks, "%", "$" and non-ASCII text. Refused are an
// empty or relative path, and any path with an apostrophe, a double quote, a backslash or a line
// break.
TEST(ScheduleUnits, ProgramPathsSystemdRefusesAreTold) {
    EXPECT_TRUE(IsRunnableProgramPath("/usr/bin/tessaly-cli"));
    EXPECT_TRUE(IsRunnableProgramPath("/opt/my tools/100%/$X/Börse/tessaly-cli"));
    for (const char* path :
         {"", "tessaly-cli", "bin/tessaly-cli", "/opt/o'brien/tessaly-cli", "/opt/\"q\"/tessaly-cli",
          "/opt/back\\slash/tessaly-cli", "/opt/new\nline/tessaly-cli"})
        EXPECT_FALSE(IsRunnableProgramPath(path)) << path;
}

// The splitter accepts only the forms the writer makes: words split on runs of blanks, quoted
// words, and the escapes \x41 → "A" and \t. It refuses any bare "%" or "$", a backslash-escaped
// blank, an unclosed quote, text glued to a quote, an unknown escape such as \q, and a quote
// inside a word.
TEST(ScheduleUnits, SplitsOnlyWhatItWrites) {
    EXPECT_EQ(SplitExecStartArguments("/bin/x a  \"b c\" \"\\x41\\t\""),
              (std::vector<std::string>{"/bin/x", "a", "b c", "A\t"}));
    for (const char* line : {"/bin/x %h", "/bin/x $HOME", "/bin/x a\\ b", "/bin/x \"open", "/bin/x \"a\"b",
                             "/bin/x \"\\q\"", "/bin/x a\"b\""})
        EXPECT_FALSE(SplitExecStartArguments(line)) << line;
}

// One hand edit made to freshly written units: the first occurrence of from is replaced by to.
struct EditCase {
    const char* what;
    bool timer; // the edit is made in the timer, else in the service
    const char* from;
    const char* to;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.what;
}

class ForeignUnitsTest : public ::testing::TestWithParam<EditCase> {};

// Units changed by hand, or written by someone else under these names, are not read as a schedule.
TEST_P(ForeignUnitsTest, AnyChangeMakesThemForeign) {
    // The untouched pair must read first, so a failure after the edit comes from the edit alone.
    const EditCase& edit = GetParam();
    const Schedule schedule{22h + 30min, {"/home/ann/Library", "/srv/quotes"}};
    std::string timer = ScheduleTimerText(schedule);
    std::string service = ScheduleServiceText(schedule, "/usr/bin/tessaly-cli");
    ASSERT_TRUE(ReadScheduleUnits(timer, service));
    std::string& text = edit.timer ? timer : service;
    const std::size_t at = text.find(edit.from);
    // The edited text must be present, or the replace below would change nothing and the test
    // would prove nothing.
    ASSERT_NE(at, std::string::npos) << edit.what;
    text.replace(at, std::string_view(edit.from).size(), edit.to);
    EXPECT_FALSE(ReadScheduleUnits(timer, service)) << edit.what;
}

// Each edit is small but still turns the units foreign. It may change the days or the time, drop
// catching up or the header, or add a line. It may also change the command or an option, add a
// second program, a specifier or an environment, bring back SuccessExitStatus, or use a "\r\n"
// line end.
INSTANTIATE_TEST_SUITE_P(
    Edits, ForeignUnitsTest,
    ::testing::Values(EditCase{"other days", true, "Mon..Fri", "Sat"},
                      EditCase{"time beside the description", true, "OnCalendar=Mon..Fri 22:30",
                               "OnCalendar=Mon..Fri 22:31"},
                      EditCase{"no catching up", true, "Persistent=true\n", ""},
                      EditCase{"an added line", true, "[Install]\n", "[Install]\nAlias=x.timer\n"},
                      EditCase{"no header", true, "# Written", "# Changed"},
                      EditCase{"a symbol list", false, " --all --recursive\n", " IBM\n"},
                      EditCase{"another command", false, "download --folder /home", "list --folder /home"},
                      EditCase{"another option", false, "--folder /srv", "--from /srv"},
                      EditCase{
                          "two programs", false, " --recursive\n",
                          " --recursive\nExecStart=/usr/local/bin/tessaly-cli download --folder /x --all "
                          "--recursive\n"},
                      EditCase{"a specifier", false, "/home/ann/Library", "%h/Library"},
                      EditCase{"an environment", false, "Type=oneshot\n", "Type=oneshot\nEnvironment=A=1\n"},
                      EditCase{"failures counted as success", false, "Type=oneshot\n",
                               "Type=oneshot\nSuccessExitStatus=1 2\n"},
                      EditCase{"Windows line ends", false, "Type=oneshot\n", "Type=oneshot\r\n"}),
    test::NameFrom<&EditCase::what>());

// A schedule with no folders yields a service with no command, and that pair is not read as a
// schedule; neither are two empty texts.
TEST(ScheduleUnits, ServiceWithoutCommandsIsForeign) {
    const Schedule none{22h + 30min, {}};
    EXPECT_FALSE(
        ReadScheduleUnits(ScheduleTimerText(none), ScheduleServiceText(none, "/usr/bin/tessaly-cli")));
    EXPECT_FALSE(ReadScheduleUnits("", ""));
}

} // namespace
} // namespace tessaly
