// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/flatmenu.h"

#include "core/base/memoryprofile.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

const QColor kGrey(192, 192, 192);

TEST(MenuSettingsTest, DefaultsWithoutStoredValues) {
    MemoryProfile profile;
    // An empty profile gives every field its default.
    const MenuSettings settings = ReadMenuSettings(profile, kGrey);
    EXPECT_TRUE(settings.showGradient);
    EXPECT_TRUE(settings.showGradientSel);
    // Stored as 0xE4C4B4 and 0xFFFFFF, red in the low byte.
    EXPECT_EQ(settings.gradientStart, QColor(0xB4, 0xC4, 0xE4));
    EXPECT_EQ(settings.gradientEnd, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(settings.gradientWidth, 30);
}

TEST(MenuSettingsTest, StoredValuesMinusOneMasksAndSections) {
    MemoryProfile profile;
    profile.WriteInt("MenuXP", "ShowGradient", 0);
    profile.WriteInt("MenuXP", "ShowGradientSel", 0); // belongs to MenuEx: ignored here
    // A value of -1 asks for a colour derived from the face colour: here AdjustColor(kGrey, 20,
    // 0).
    profile.WriteInt("MenuXP", "GradientStart", -1);
    // Only the low three bytes are kept, read with red lowest, so the top 0x7F byte is dropped and
    // 0x56 becomes red.
    profile.WriteInt("MenuXP", "GradientEnd", 0x7F123456);
    // A negative width is clamped to 0.
    profile.WriteInt("MenuXP", "GradientWidth", -5);
    const MenuSettings settings = ReadMenuSettings(profile, kGrey);
    EXPECT_FALSE(settings.showGradient);
    EXPECT_TRUE(settings.showGradientSel);
    EXPECT_EQ(settings.gradientStart, AdjustColor(kGrey, 20, 0));
    EXPECT_EQ(settings.gradientEnd, QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(settings.gradientWidth, 0);

    // Only the MenuEx section's ShowGradientSel is read, so writing it there takes effect.
    profile.WriteInt("MenuEx", "ShowGradientSel", 0);
    profile.WriteInt("MenuXP", "GradientEnd", -1);
    const MenuSettings again = ReadMenuSettings(profile, kGrey);
    EXPECT_FALSE(again.showGradientSel);
    // For the end colour, -1 derives a different shade from the start colour: face plus 75 instead
    // of plus 20.
    EXPECT_EQ(again.gradientEnd, AdjustColor(kGrey, 75, 0));
}

TEST(MenuMetricsTest, ItemAndSeparatorHeights) {
    struct Case {
        int textHeight, item, separator;
    };
    // Text height 13 and 14 give the same item height of 20 but separators of 8 and 9, so the
    // table pins down both values at each step.
    for (const Case& c : {Case{13, 20, 8}, Case{14, 20, 9}, Case{16, 22, 10}, Case{21, 27, 12}}) {
        const MenuMetrics metrics = MenuMetricsFor(c.textHeight);
        EXPECT_EQ(metrics.itemHeight, c.item) << c.textHeight;
        EXPECT_EQ(metrics.separatorHeight, c.separator) << c.textHeight;
    }
}

TEST(MeasureMenuItemTest, SizesFromPackedData) {
    // Popup data (20, 40, 100) measures 100 + 40 + 42 = 182 wide and 20 high. A separator is 42
    // wide by its own height, and a menu-bar item is its width plus 4, with height 0.
    EXPECT_EQ(MeasureMenuItem(PackPopupItemData(20, 40, 100)), (ItemSize{182, 20}));
    EXPECT_EQ(MeasureMenuItem(PackSeparatorData(8)), (ItemSize{42, 8}));
    EXPECT_EQ(MeasureMenuItem(PackMenuBarItemData(30)), (ItemSize{34, 0}));
    EXPECT_TRUE(IsMenuBarItemData(PackMenuBarItemData(30)));
    EXPECT_FALSE(IsMenuBarItemData(PackSeparatorData(0)));
    // Values too wide for their bits are held at the largest that fits instead of wrapping.
    EXPECT_EQ(MeasureMenuItem(PackPopupItemData(300, 300, 100)), (ItemSize{100 + 255 + 42, 255}));
    // The first value fills the low byte, the second the next byte, and the third starts at bit
    // 16.
    EXPECT_EQ(PackPopupItemData(20, 40, 100), 20u | 40u << 8 | 100u << 16);
}

TEST(MenuTextTest, LabelShortcutAndAmpersand) {
    // The label is the text before the first tab, and the shortcut is everything after it,
    // including any later tabs; with no tab the shortcut is empty.
    EXPECT_EQ(MenuLabel(U"&Copy\tCtrl+C"), U"&Copy");
    EXPECT_EQ(MenuShortcut(U"&Copy\tCtrl+C"), U"Ctrl+C");
    EXPECT_EQ(MenuShortcut(U"&Copy"), U"");
    EXPECT_EQ(MenuLabel(U"a\tb\tc"), U"a");
    EXPECT_EQ(MenuShortcut(U"a\tb\tc"), U"b\tc");
    // Only the first single ampersand is removed, and a doubled "&&" is left as it is.
    EXPECT_EQ(WithoutFirstAmpersand(U"C&heck && go"), U"Check && go");
}

TEST(MatchMenuCharTest, FindsTheFirstItemWithTheMnemonic) {
    const std::vector<std::u32string> tools = {
        U"&Download ", U"&Convert to ASCII",       U"&Web data",
        U"",           U"&Update symbol database", U"C&heck for product updates"};
    struct Case {
        char32_t character;
        int expected;
    };
    // Matching ignores case, so 'c' and 'C' both give 1. 'h' reaches "C&heck" at index 5, the
    // empty string at 3 matches nothing, and neither 'x' nor '&' is a mnemonic anywhere.
    for (const Case& c : {Case{U'c', 1}, Case{U'C', 1}, Case{U'd', 0}, Case{U'h', 4 + 1}, Case{U'u', 4},
                          Case{U'x', -1}, Case{U'&', -1}}) {
        EXPECT_EQ(MatchMenuChar(tools, c.character), c.expected) << static_cast<char>(c.character);
    }
}

TEST(MatchMenuCharTest, DoubledAmpersandIsNoMnemonic) {
    // "&&" is an escaped ampersand, so the A after it is no mnemonic and the search moves on.
    EXPECT_EQ(MatchMenuChar({U"Q&&A"}, U'a'), -1);
    EXPECT_EQ(MatchMenuChar({U"Q&&A", U"&Answer"}, U'A'), 1);
    // After skipping "&&", the later "&D" still counts for the same item.
    EXPECT_EQ(MatchMenuChar({U"R&&D &Dept"}, U'd'), 0);
    // An ampersand with nothing after it marks nothing.
    EXPECT_EQ(MatchMenuChar({U"&", U"x&"}, U'x'), -1);
}

} // namespace
