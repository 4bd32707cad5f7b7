// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/drawing.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

namespace {

// A positive percent moves the value that fraction of its distance to 255: 100 at 50 gives 100 +
// 155 * 50 / 100 = 177. A zero or negative percent scales it down: 200 at -25 gives 200 * 75 / 100
// = 150.
int Adjust(int value, int percent) {
    if (percent > 0)
        return value + (255 - value) * percent / 100;
    return value * (100 + percent) / 100;
}

} // namespace

QColor AdjustColor(const QColor& color, int lightnessPercent, int saturationPercent) {
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    color.getHsl(&hue, &saturation, &lightness);
    const QColor adjusted =
        QColor::fromHsl(hue, Adjust(saturation, saturationPercent), Adjust(lightness, lightnessPercent));
    // Going through rgb() makes the result an RGB colour rather than an HSL one, with an opaque
    // alpha.
    return QColor::fromRgb(adjusted.rgb());
}

std::vector<GradientBand> GradientBands(int left, int width, const QColor& from, const QColor& to) {
    if (width <= 0)
        return {};
    const int redStep = to.red() - from.red();
    const int greenStep = to.green() - from.green();
    const int blueStep = to.blue() - from.blue();
    // One band per unit of the largest component difference: from (0,0,0) to (10,4,0) gives 10
    // steps, so red rises by exactly 1 per band.
    const int steps = std::max({std::abs(redStep), std::abs(greenStep), std::abs(blueStep)});
    if (steps == 0)
        return {{left, left + width, QColor(from.red(), from.green(), from.blue())}};
    std::vector<GradientBand> bands;
    for (int i = 0; i < steps; ++i) {
        // The product is taken in double, so a large i * width cannot overflow int; the cast then
        // truncates. When width is less than steps, some bands come out empty and are skipped:
        // width 5 over 10 steps keeps only the bands for i = 1, 3, 5, 7 and 9.
        const int bandLeft = left + static_cast<int>(i * static_cast<double>(width) / steps);
        // The last band is forced to end at left + width, so truncation never leaves a gap at the
        // right edge.
        const int bandRight = i + 1 == steps
                                  ? left + width
                                  : left + static_cast<int>((i + 1) * static_cast<double>(width) / steps);
        if (bandRight <= bandLeft)
            continue;
        // Band i has colour from + i * difference / steps, truncated, so the last band is one step
        // short of `to`.
        bands.push_back({bandLeft, bandRight,
                         QColor(from.red() + i * redStep / steps, from.green() + i * greenStep / steps,
                                from.blue() + i * blueStep / steps)});
    }
    return bands;
}

namespace {

// The right-hand strip; `bottomReserve` rows at its foot are left to the bottom strip.
void AddRightShadow(std::vector<ShadowPixel>& pixels, int width, int height, int bottomReserve) {
    // Column i = 0 is the outermost, at x = width - 1. Its rows start at y = 4 + j, where j begins
    // at 2 for i = 0, 1 for i = 1 and 0 for inner columns, which rounds the top corner. Each inner
    // column also ends i rows sooner.
    for (int i = 0; i < 4; ++i) {
        const int x = width - 1 - i;
        const int end = height - (i == 0 ? 1 : 0) - i - bottomReserve;
        for (int j = i > 1 ? 0 : 2 - i; j < end; ++j) {
            // The inner columns fade in at the top: column 3 takes depths 0, 1, 2 and then 3, so
            // factors 93, 88, 83 and then 78. The outer column stays at depth 0 throughout.
            const int depth = j == 0 ? 0 : j == 1 ? (i > 1 ? 1 : 0) : j == 2 ? (i > 1 ? 2 : i) : i;
            pixels.push_back({x, 4 + j, ShadowFactor(depth)});
        }
    }
}

void RemoveOutside(std::vector<ShadowPixel>& pixels, int width, int height) {
    std::erase_if(pixels, [&](const ShadowPixel& pixel) {
        return pixel.x < 0 || pixel.y < 0 || pixel.x >= width || pixel.y >= height;
    });
}

} // namespace

std::vector<ShadowPixel> MenuShadowPixels(int width, int height) {
    std::vector<ShadowPixel> pixels;
    AddRightShadow(pixels, width, height, 5);
    // The bottom strip's columns run from x = 4 to x = width + 2. Row j = 0 is the bottom row.
    // Columns past width - 8 take fewer rows and begin higher up, which rounds the bottom-right
    // corner where this strip meets the right one.
    for (int i = 0; i <= width - 2; ++i) {
        const int x = i + 4;
        const int end = i > width - 8 ? width - i - 4 : 4;
        for (int j = i <= 1 ? 2 - i : i > width - 7 ? i - width + 7 : 0; j < end; ++j) {
            const int depth = i == 0 ? 0 : i == 1 ? (j > 1 ? 1 : 0) : i == 2 ? (j > 1 ? 2 : j) : j;
            pixels.push_back({x, height - 1 - j, ShadowFactor(depth)});
        }
    }
    // Drops the bottom strip's columns past the right edge, and any rows that fall outside a small
    // window.
    RemoveOutside(pixels, width, height);
    return pixels;
}

std::vector<ShadowPixel> OpenItemShadowPixels(int width, int height) {
    std::vector<ShadowPixel> pixels;
    // With no bottom strip, only one row is kept free at the foot instead of five.
    AddRightShadow(pixels, width, height, 1);
    RemoveOutside(pixels, width, height);
    return pixels;
}

QColor DarkenColor(const QColor& color, int factor) {
    // Each component is truncated: 200 at factor 93 gives 186. Alpha is not carried, so the result
    // is opaque.
    return QColor(color.red() * factor / 100, color.green() * factor / 100, color.blue() * factor / 100);
}

MenuColors MenuColorsFrom(const QColor& buttonFace, const QColor& highlight, bool darkPalette) {
    // `way` flips every lightness move. A button face of lightness 200 gives a background of 200 +
    // 55 * 75 / 100 = 241 on a light palette, and 200 * 25 / 100 = 50 on a dark one.
    const int way = darkPalette ? -1 : 1;
    MenuColors colors;
    colors.background = AdjustColor(buttonFace, way * 75, 0);
    colors.strip = AdjustColor(buttonFace, way * 20, 0);
    colors.selection = AdjustColor(highlight, way * 70, -57);
    colors.checkSelected = AdjustColor(highlight, way * 50, -50);
    colors.disabledSelection = AdjustColor(buttonFace, way * 73, 0);
    // The separator moves the opposite way from the background, so it ends up darker than the
    // button face on a light palette.
    colors.separator = AdjustColor(buttonFace, way * -18, 0);
    colors.disabledBullet = AdjustColor(buttonFace, way * -27, 0);
    return colors;
}

} // namespace tessaly
