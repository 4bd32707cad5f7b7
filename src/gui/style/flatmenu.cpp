// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/flatmenu.h"

#include "core/base/profile.h"

#include <algorithm>

namespace tessaly {

namespace {

constexpr std::string_view kMenuXP = "MenuXP";
constexpr std::string_view kMenuEx = "MenuEx";

QColor ReadColor(const Profile& profile, std::string_view name, const QColor& defaultColor,
                 const QColor& adjusted) {
    // The default is packed the way the profile stores colours: (0xB4, 0xC4, 0xE4) becomes
    // 0xE4C4B4.
    const int stored = defaultColor.red() | defaultColor.green() << 8 | defaultColor.blue() << 16;
    const int value = profile.GetInt(kMenuXP, name, stored);
    if (value == -1)
        return adjusted;
    // The masks drop every bit above the 24 colour bits.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

char32_t UpperAscii(char32_t c) {
    // Only ASCII letters are raised to upper case; other characters are compared exactly as given.
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

} // namespace

MenuSettings ReadMenuSettings(const Profile& profile, const QColor& buttonFace) {
    MenuSettings settings;
    settings.showGradient = profile.GetInt(kMenuXP, "ShowGradient", 1) != 0;
    settings.showGradientSel = profile.GetInt(kMenuEx, "ShowGradientSel", 1) != 0;
    // The sentinel -1 gives the button face lightened 20 percent for the start and 75 percent for
    // the end.
    settings.gradientStart =
        ReadColor(profile, "GradientStart", settings.gradientStart, AdjustColor(buttonFace, 20, 0));
    settings.gradientEnd =
        ReadColor(profile, "GradientEnd", settings.gradientEnd, AdjustColor(buttonFace, 75, 0));
    // A negative stored width is held at 0.
    settings.gradientWidth = std::max(0, profile.GetInt(kMenuXP, "GradientWidth", settings.gradientWidth));
    return settings;
}

MenuMetrics MenuMetricsFor(int textHeight) {
    // Text height 13 gives items of max(15, 16) + 4 = 20 and separators of 13 / 2 + 2 = 8. Text
    // height 18 gives items of 24.
    return {std::max(textHeight + 2, 16) + 4, textHeight / 2 + 2};
}

std::uint32_t PackMenuBarItemData(int textWidth) {
    // The low byte is left at 0, which is what IsMenuBarItemData checks. Popup and separator data
    // hold their height at 1 or more, so neither can be taken for menu-bar data.
    return static_cast<std::uint32_t>(std::clamp(textWidth, 0, 0xFFFF)) << 16;
}

std::uint32_t PackPopupItemData(int itemHeight, int shortcutWidth, int labelWidth) {
    return static_cast<std::uint32_t>(std::clamp(itemHeight, 1, 0xFF)) |
           static_cast<std::uint32_t>(std::clamp(shortcutWidth, 0, 0xFF)) << 8 |
           static_cast<std::uint32_t>(std::clamp(labelWidth, 0, 0xFFFF)) << 16;
}

std::uint32_t PackSeparatorData(int separatorHeight) {
    return static_cast<std::uint32_t>(std::clamp(separatorHeight, 1, 0xFF));
}

ItemSize MeasureMenuItem(std::uint32_t data) {
    const int label = static_cast<int>(data >> 16);
    if (IsMenuBarItemData(data))
        return {label + 4, 0};
    // A popup item of height 20 with a 50-pixel shortcut and an 80-pixel label measures 172 by 20.
    // A separator has both widths 0, so it measures 42 wide.
    return {label + static_cast<int>((data >> 8) & 0xFF) + 42, static_cast<int>(data & 0xFF)};
}

std::u32string MenuLabel(std::u32string_view text) {
    // With no tab, find returns npos and substr keeps the whole text.
    return std::u32string(text.substr(0, text.find(U'\t')));
}

std::u32string MenuShortcut(std::u32string_view text) {
    const std::size_t tab = text.find(U'\t');
    return tab == std::u32string_view::npos ? std::u32string() : std::u32string(text.substr(tab + 1));
}

std::u32string WithoutFirstAmpersand(std::u32string_view label) {
    std::u32string result(label);
    // Only the first "&" goes, so "&&" shows as a single "&".
    if (const std::size_t ampersand = result.find(U'&'); ampersand != std::u32string::npos)
        result.erase(ampersand, 1);
    return result;
}

int MatchMenuChar(const std::vector<std::u32string>& labels, char32_t character) {
    const char32_t wanted = UpperAscii(character);
    for (std::size_t item = 0; item < labels.size(); ++item) {
        const std::u32string& label = labels[item];
        // pos starts at size - 1 and is decremented before use, so it runs from size - 2 down to 0
        // and pos + 1 is always in range; labels shorter than 2 are skipped. In "Save &As", "&" at
        // index 5 matches 'a'. In "&&x", index 1 is preceded by "&" and so is rejected.
        for (std::size_t pos = label.size() < 2 ? 0 : label.size() - 1; pos-- > 0;) {
            if (label[pos] == U'&' && UpperAscii(label[pos + 1]) == wanted &&
                (pos == 0 || label[pos - 1] != U'&'))
                return static_cast<int>(item);
        }
    }
    return -1;
}

} // namespace tessaly
