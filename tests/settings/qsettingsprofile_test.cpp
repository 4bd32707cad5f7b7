// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qsettingsprofile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace tessaly {
namespace {

QString PathOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// One profile writes and syncs in an inner scope, then a fresh profile on the same file reads the
// values back. A missing key returns the default passed in.
TEST(QSettingsProfileTest, ValuesSurviveAndMissingOnesReadAsDefault) {
    test::TempFolder folder;
    const QString file = PathOf(folder / "Tessaly.conf");
    {
        QSettingsProfile profile(file);
        EXPECT_EQ(profile.GetInt("Settings", "X", -7), -7);
        EXPECT_EQ(profile.GetString("CurrentOption", "HeadersLine", "none"), "none");
        EXPECT_FALSE(profile.HasValue("Settings", "X"));
        EXPECT_TRUE(profile.WriteInt("Settings", "X", 120));
        EXPECT_TRUE(profile.WriteString("CurrentOption", "HeadersLine", "<DATE>,<OPEN>"));
        EXPECT_TRUE(profile.WriteString("Settings", "LastDirectory", "/home/trader/data/"));
        EXPECT_TRUE(profile.Sync());
    }
    QSettingsProfile profile(file);
    EXPECT_TRUE(profile.IsReadable());
    EXPECT_EQ(profile.GetInt("Settings", "X", 0), 120);
    EXPECT_EQ(profile.GetString("CurrentOption", "HeadersLine", ""), "<DATE>,<OPEN>");
    EXPECT_EQ(profile.GetString("Settings", "LastDirectory", ""), "/home/trader/data/");
    // A text that is no number reads as the default.
    EXPECT_EQ(profile.GetInt("Settings", "LastDirectory", 5), 5);

    // Reads the raw file to check that each group written got its own section header.
    const std::string ini = test::ReadFile(folder / "Tessaly.conf");
    EXPECT_NE(ini.find("[Settings]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[CurrentOption]"), std::string::npos) << ini;
}

// A hand-written value with unquoted commas reads as one string, not a list. The padded " 2" still
// reads as the integer 2.
TEST(QSettingsProfileTest, HandEditedValuesWithCommasReadWhole) {
    test::TempFolder folder;
    folder.Write("Tessaly.conf", "[CurrentOption]\nHeadersLine=<DATE>,<OPEN>,<CLOSE>\nSeparator= 2\n");
    QSettingsProfile profile(PathOf(folder / "Tessaly.conf"));
    EXPECT_EQ(profile.GetString("CurrentOption", "HeadersLine", ""), "<DATE>,<OPEN>,<CLOSE>");
    EXPECT_EQ(profile.GetInt("CurrentOption", "Separator", 0), 2);
}

std::filesystem::perms PermissionsOf(const std::filesystem::path& file) {
    return std::filesystem::status(file).permissions();
}

// Owner read and write only, the 0600 mode expected of a file that holds a token.
constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Once a Tiingo token is stored only the owner may read the settings file, from the write that
// stores it on, through later writes, and for a file of an older version that already holds one.
TEST(QSettingsProfileTest, AFileHoldingTheTokenIsReadableByItsOwnerOnly) {
    // Sets umask 022 so a new file normally gets 0644 and the owner-only check means something.
    // Because EXPECT failures do not return early, the old mask is always restored at the end.
    const mode_t umaskBefore = umask(022);
    test::TempFolder folder;
    const std::filesystem::path file = folder / "Tessaly.conf";
    {
        QSettingsProfile profile(PathOf(file));
        EXPECT_TRUE(profile.WriteString("Endpoints", "QuoteHost", "http://127.0.0.1:1/"));
        EXPECT_TRUE(profile.Sync());
        EXPECT_NE(PermissionsOf(file), kOwnerOnly) << "no token, the file keeps the usual permissions";
        EXPECT_TRUE(profile.WriteString("Sources", "TiingoToken", "secret"));
        // Storing a non-empty token narrows the mode at once, with no Sync needed.
        EXPECT_EQ(PermissionsOf(file), kOwnerOnly) << "already on disk when WriteString returns";
        EXPECT_TRUE(profile.WriteString("Endpoints", "QuoteHost", "http://127.0.0.1:2/"));
        EXPECT_TRUE(profile.Sync());
        EXPECT_EQ(PermissionsOf(file), kOwnerOnly);
    }
    EXPECT_EQ(PermissionsOf(file), kOwnerOnly);
    EXPECT_EQ(QSettingsProfile(PathOf(file)).GetString("Endpoints", "QuoteHost", ""), "http://127.0.0.1:2/");

    // Widens the file back to 0644, as an older file holding a token would be. Merely opening a
    // profile on it must restore 0600.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    { const QSettingsProfile opened(PathOf(file)); }
    EXPECT_EQ(PermissionsOf(file), kOwnerOnly);
    umask(umaskBefore);
}

TEST(QSettingsProfileTest, AnEmptyTokenLeavesThePermissionsAlone) {
    test::TempFolder folder;
    // The file starts at 0644, and writing an empty token must leave that mode unchanged.
    const std::filesystem::path file = folder.Write("Tessaly.conf", "[Sources]\nSource=chart\n");
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    {
        QSettingsProfile profile(PathOf(file));
        EXPECT_TRUE(profile.WriteString("Sources", "TiingoToken", ""));
        EXPECT_TRUE(profile.Sync());
    }
    EXPECT_EQ(PermissionsOf(file), std::filesystem::perms(0644));
}

} // namespace
} // namespace tessaly
