// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include <vector>

namespace tessaly {

// Moves the lightness and the saturation of QColor's HSL (each on 0..255) by a percent each: a
// positive percent moves the value that far toward 255, a negative one scales it toward 0,
// truncating. The hue stays, and the result is an opaque RGB colour of 8 bits a component.
QColor AdjustColor(const QColor& color, int lightnessPercent, int saturationPercent);

// One solid run of a left-to-right gradient: pixels left <= x < right in one colour.
struct GradientBand {
    int left = 0;
    int right = 0;
    QColor color;
    bool operator==(const GradientBand&) const = default;
};

// The bands that paint a gradient from `from` to `to` over `width` pixels starting at `left`:
// one band per step of the largest component difference, the last colour reaching the right edge.
// Equal colours (or a width of 0 or less) give one plain band.
std::vector<GradientBand> GradientBands(int left, int width, const QColor& from, const QColor& to);

// A pixel of a soft shadow: its colour components are kept at factor percent.
struct ShadowPixel {
    int x = 0;
    int y = 0;
    int factor = 100;
    bool operator==(const ShadowPixel&) const = default;
};

// Darkening factor 93 - 5 * a for a depth a from 0 (outer edge) to 3 (inner edge).
constexpr int ShadowFactor(int depth) {
    return 93 - 5 * depth;
}

// The shadow of a menu window W by H: the 4-pixel strips at its right and bottom edges.
// Only pixels inside the window are listed.
std::vector<ShadowPixel> MenuShadowPixels(int width, int height);

// The shadow of the open menu-bar item: the 4-pixel strip at its right, W by H.
std::vector<ShadowPixel> OpenItemShadowPixels(int width, int height);

// A colour with each component multiplied by factor / 100.
QColor DarkenColor(const QColor& color, int factor);

// The named colours of the menus, derived from the button-face colour B and the highlight colour H.
// On a dark palette every lightness moves the other way (toward black where a light palette moves
// toward white), so the background stays on the far side of the button face from the text and
// disabled text sits between the background and the enabled text on either palette.
struct MenuColors {
    QColor background;        // menu background, inner border lines
    QColor strip;             // image strip without gradient, open menu-bar item, joining line
    QColor selection;         // selection fill
    QColor checkSelected;     // check box of a checked item while it is selected
    QColor disabledSelection; // selection fill and check box of a disabled item
    QColor separator;         // separator line, disabled text
    QColor disabledBullet;    // disabled radio bullet
};

MenuColors MenuColorsFrom(const QColor& buttonFace, const QColor& highlight, bool darkPalette = false);

} // namespace tessaly
