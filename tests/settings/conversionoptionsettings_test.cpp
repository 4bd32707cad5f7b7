// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/conversionoption.h"
#include "settings/qsettingsprofile.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Turns a filesystem path into the QString that QSettingsProfile takes.
QString PathOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A settings file holding a current option and a preset as the program stores them.
constexpr std::string_view kStored = "[CurrentOption]\n"
                                     "Close=1\n"
                                     "Date=1\n"
                                     "DateFormat=8\n"
                                     "Extension=prn\n"
                                     "FileName=all securities\n"
                                     "Headers=0\n"
                                     "HeadersLine=\"<TICKER>,<PER>,<OPENINT>\"\n"
                                     "High=0\n"
                                     "Interest=1\n"
                                     "Low=0\n"
                                     "Open=0\n"
                                     "Periodicity=1\n"
                                     "Separator=3\n"
                                     "Single=1\n"
                                     "Symbol=1\n"
                                     "Volume=0\n";

// An option read from a stored settings file and saved again gives the file back byte for byte.
TEST(ConversionOptionSettingsTest, StoredOptionReadsAndWritesBackUnchanged) {
    test::TempFolder folder;
    folder.Write("Stored.conf", std::string(kStored));
    const QSettingsProfile stored(PathOf(folder / "Stored.conf"));
    const ConversionOption option = LoadCurrentOption(stored);
    EXPECT_TRUE(option.singleFile);
    EXPECT_FALSE(option.headers);
    EXPECT_EQ(option.separator, Separator::Tab);
    EXPECT_EQ(option.dateFormat, DateFormat::DayMonthNameShortYear);
    EXPECT_EQ(option.headersLine, "<TICKER>,<PER>,<OPENINT>");
    {
        // The profile sits in its own scope and is synced before the file is read back, so the
        // comparison sees everything it wrote.
        QSettingsProfile saved(PathOf(folder / "Saved.conf"));
        ASSERT_TRUE(SaveCurrentOption(saved, option));
        ASSERT_TRUE(saved.Sync());
    }
    EXPECT_EQ(folder.Read("Saved.conf"), kStored);
}

} // namespace
} // namespace tessaly
