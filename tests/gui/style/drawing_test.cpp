// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/drawing.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <set>
#include <utility>

using namespace tessaly;

namespace {

struct AdjustCase {
    const char* name;
    QColor color;
    int lightness;
    int saturation;
    QColor expected;
};

void PrintTo(const AdjustCase& c, std::ostream* out) {
    *out << c.name;
}

class AdjustColorTest : public testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustColorTest, WorkedOutByHand) {
    const AdjustCase& c = GetParam();
    EXPECT_EQ(AdjustColor(c.color, c.lightness, c.saturation).name(), c.expected.name());
}

// QColor's HSL on 0..255. Grey 192: L 192; +20 -> 192 + 63*20/100 = 204; +75 -> 192 + 47 = 239;
// -18 -> 192*82/100 = 157. A grey has no hue, so more saturation leaves it grey.
// RGB(10,36,106): L 58, S 96/116 of 255 = 211, H 224 degrees. With +70/-57: L 58 + 197*70/100 = 195,
// S 211*43/100 = 90; q = (195 + 90 - 195*90/255) / 255, p = 2*195/255 - q: red p (174), green between
// them (186), blue q (216).
// Pure red: QColor's 8-bit lightness is 128 (127.5 rounded), so its round trip gives p = 1.
INSTANTIATE_TEST_SUITE_P(
    Colors, AdjustColorTest,
    testing::Values(AdjustCase{"GreyLighter", QColor(192, 192, 192), 20, 0, QColor(204, 204, 204)},
                    AdjustCase{"GreyMuchLighter", QColor(192, 192, 192), 75, 0, QColor(239, 239, 239)},
                    AdjustCase{"GreyDarker", QColor(192, 192, 192), -18, 0, QColor(157, 157, 157)},
                    AdjustCase{"GreySaturated", QColor(192, 192, 192), 0, 50, QColor(192, 192, 192)},
                    AdjustCase{"BlueLighterPaler", QColor(10, 36, 106), 70, -57, QColor(174, 186, 216)},
                    AdjustCase{"RedUnchanged", QColor(255, 0, 0), 0, 0, QColor(255, 1, 1)},
                    AdjustCase{"RedDarker", QColor(255, 0, 0), -50, 0, QColor(128, 0, 0)},
                    AdjustCase{"WhiteStaysWhite", QColor(255, 255, 255), 75, 0, QColor(255, 255, 255)},
                    AdjustCase{"BlackStaysBlack", QColor(0, 0, 0), -27, 0, QColor(0, 0, 0)}),
    test::NameFrom<&AdjustCase::name>());

TEST(GradientBandsTest, ThreeStepsGiveThreeBandsEndingAtTheRightEdge) {
    const std::vector<GradientBand> expected = {
        {10, 20, QColor(0, 0, 0)}, {20, 30, QColor(1, 0, 0)}, {30, 40, QColor(2, 1, 0)}};
    EXPECT_EQ(GradientBands(10, 30, QColor(0, 0, 0), QColor(3, 2, 1)), expected);
}

TEST(GradientBandsTest, EqualColoursAreOnePlainFill) {
    const QColor colour(0xEF, 0xCD, 0xAB);
    EXPECT_EQ(GradientBands(5, 22, colour, colour), (std::vector<GradientBand>{{5, 27, colour}}));
    EXPECT_TRUE(GradientBands(5, 0, QColor(0, 0, 0), QColor(255, 255, 255)).empty());
}

TEST(GradientBandsTest, MoreStepsThanPixelsCoverTheWidthOnce) {
    // The default strip: 75 steps of red over 30 pixels.
    const std::vector<GradientBand> bands =
        GradientBands(0, 30, QColor(180, 196, 228), QColor(255, 255, 255));
    ASSERT_EQ(bands.size(), 30u);
    // Bands 0 and 1 are narrower than a pixel: the first pixel shows step 2.
    EXPECT_EQ(bands.front(), (GradientBand{0, 1, QColor(182, 197, 228)}));
    for (std::size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].left, bands[i - 1].right);
    EXPECT_EQ(bands.back().right, 30);
    // Step 74 of 75: 180 + 74*75/75, 196 + 74*59/75, 228 + 74*27/75.
    EXPECT_EQ(bands.back().color, QColor(254, 254, 254));
}

TEST(GradientBandsTest, FallingComponentsAreHandled) {
    const std::vector<GradientBand> bands = GradientBands(0, 2, QColor(0, 0, 2), QColor(0, 0, 0));
    EXPECT_EQ(bands, (std::vector<GradientBand>{{0, 1, QColor(0, 0, 2)}, {1, 2, QColor(0, 0, 1)}}));
}

TEST(ShadowTest, MenuShadowFadesAtTheCornersAndDarkensInward) {
    const int width = 40;
    const int height = 30;
    const std::vector<ShadowPixel> pixels = MenuShadowPixels(width, height);
    auto factorAt = [&](int x, int y) {
        const auto found = std::find_if(pixels.begin(), pixels.end(),
                                        [&](const ShadowPixel& p) { return p.x == x && p.y == y; });
        return found == pixels.end() ? 100 : found->factor;
    };
    // Right strip, mid-height: outer column 93 down to the inner column 78.
    EXPECT_EQ(factorAt(39, 15), 93);
    EXPECT_EQ(factorAt(38, 15), 88);
    EXPECT_EQ(factorAt(37, 15), 83);
    EXPECT_EQ(factorAt(36, 15), 78);
    // Bottom strip, mid-width: outer row 93 up to the inner row 78.
    EXPECT_EQ(factorAt(20, 29), 93);
    EXPECT_EQ(factorAt(20, 26), 78);
    // The strips start 4 pixels in and fade: the first rows of the right strip are light.
    EXPECT_EQ(factorAt(36, 4), 93);
    EXPECT_EQ(factorAt(36, 5), 88);
    EXPECT_EQ(factorAt(36, 6), 83);
    EXPECT_EQ(factorAt(37, 5), 88);
    EXPECT_EQ(factorAt(39, 5), 100);
    EXPECT_EQ(factorAt(39, 28), 100);
    EXPECT_EQ(factorAt(4, 27), 93);
    EXPECT_EQ(factorAt(4, 29), 100);
    // Nothing above the 4th row at the right or left of the 4th column at the bottom.
    for (const ShadowPixel& p : pixels) {
        EXPECT_GE(p.x, 4);
        EXPECT_GE(p.y, 4);
        EXPECT_TRUE(p.x >= width - 4 || p.y >= height - 4) << p.x << "," << p.y;
        EXPECT_TRUE(p.factor == 93 || p.factor == 88 || p.factor == 83 || p.factor == 78);
    }
    std::set<std::pair<int, int>> unique;
    for (const ShadowPixel& p : pixels)
        EXPECT_TRUE(unique.insert({p.x, p.y}).second) << p.x << "," << p.y;
}

TEST(ShadowTest, NothingIsWrittenOutsideTheRectangle) {
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 50}, {50, 3}, {8, 8}, {12, 9}}) {
        for (const ShadowPixel& p : MenuShadowPixels(width, height)) {
            EXPECT_TRUE(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) << width << "x" << height;
        }
    }
    const std::vector<ShadowPixel> item = OpenItemShadowPixels(4, 20);
    ASSERT_FALSE(item.empty());
    int lowest = 0;
    for (const ShadowPixel& p : item) {
        EXPECT_TRUE(p.x >= 0 && p.x < 4 && p.y >= 4 && p.y < 20) << p.x << "," << p.y;
        lowest = std::max(lowest, p.y);
    }
    EXPECT_EQ(lowest, 19);
}

TEST(ShadowTest, DarkenKeepsThePercent) {
    EXPECT_EQ(DarkenColor(QColor(200, 100, 0), 78), QColor(156, 78, 0));
    EXPECT_EQ(DarkenColor(QColor(255, 255, 255), 93), QColor(237, 237, 237));
}

TEST(MenuColorsTest, DerivedFromButtonFaceAndHighlight) {
    const MenuColors colors = MenuColorsFrom(QColor(192, 192, 192), QColor(10, 36, 106));
    EXPECT_EQ(colors.background, QColor(239, 239, 239));
    EXPECT_EQ(colors.strip, QColor(204, 204, 204));
    EXPECT_EQ(colors.separator, QColor(157, 157, 157));
    EXPECT_EQ(colors.selection, QColor(174, 186, 216));
    // 192 + 63*73/100 = 237; 192*73/100 = 140.
    EXPECT_EQ(colors.disabledSelection, QColor(237, 237, 237));
    EXPECT_EQ(colors.disabledBullet, QColor(140, 140, 140));
}

TEST(MenuColorsTest, ADarkPaletteMovesEveryLightnessTheOtherWay) {
    const MenuColors colors = MenuColorsFrom(QColor(64, 64, 64), QColor(10, 36, 106), true);
    // 64 * 25 / 100 = 16; 64 * 80 / 100 = 51; 64 + 191 * 18 / 100 = 98; 64 * 27 / 100 = 17;
    // 64 + 191 * 27 / 100 = 115.
    EXPECT_EQ(colors.background, QColor(16, 16, 16));
    EXPECT_EQ(colors.strip, QColor(51, 51, 51));
    EXPECT_EQ(colors.separator, QColor(98, 98, 98));
    EXPECT_EQ(colors.disabledSelection, QColor(17, 17, 17));
    EXPECT_EQ(colors.disabledBullet, QColor(115, 115, 115));
}

// Whatever the button face, the menu background lies on the far side of it from the text, and the
// disabled text between the two: lighter than the text on a light palette, darker on a dark one.
struct FaceCase {
    const char* name;
    QColor face;
    bool dark;
};

void PrintTo(const FaceCase& c, std::ostream* out) {
    *out << c.name;
}

class MenuColorsOrderTest : public ::testing::TestWithParam<FaceCase> {};

TEST_P(MenuColorsOrderTest, DisabledTextLiesBetweenTextAndBackground) {
    const auto& [name, face, dark] = GetParam();
    const MenuColors colors = MenuColorsFrom(face, QColor(61, 174, 233), dark);
    const int way = dark ? -1 : 1;
    EXPECT_GT(way * colors.background.lightness(), way * colors.strip.lightness());
    EXPECT_GE(way * colors.strip.lightness(), way * face.lightness());
    EXPECT_LT(way * colors.separator.lightness(), way * face.lightness());
    EXPECT_GT(way * colors.selection.lightness(), way * colors.separator.lightness());
}

INSTANTIATE_TEST_SUITE_P(Faces, MenuColorsOrderTest,
                         ::testing::Values(FaceCase{"LightGrey", QColor(240, 240, 240), false},
                                           FaceCase{"LightBeige", QColor(212, 208, 200), false},
                                           FaceCase{"LightBlueGrey", QColor(239, 240, 241), false},
                                           FaceCase{"DarkGrey", QColor(53, 53, 53), true},
                                           FaceCase{"DarkBlueGrey", QColor(49, 54, 59), true},
                                           FaceCase{"DarkPurple", QColor(30, 30, 46), true}),
                         test::NameFrom<&FaceCase::name>());

} // namespace
