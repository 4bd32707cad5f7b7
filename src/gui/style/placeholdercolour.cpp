// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/placeholdercolour.h"

#include <QApplication>

#include <cstdlib>

namespace tessaly {

namespace {

// Below this lightness difference from the field a placeholder no longer reads.
constexpr int kLeastLightnessStep = 48;

// The lightness of `colour` drawn over `background`, its alpha taken into account.
int ShownLightness(const QColor& colour, const QColor& background) {
    const double alpha = colour.alphaF();
    return static_cast<int>(colour.lightness() * alpha + background.lightness() * (1 - alpha));
}

} // namespace

QPalette WithReadablePlaceholder(QPalette palette) {
    // A disabled field's placeholder is meant to fade; only the groups of fields in use are mended.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = palette.color(group, QPalette::Base);
        const QColor shown = palette.color(group, QPalette::PlaceholderText);
        if (std::abs(ShownLightness(shown, base) - base.lightness()) >= kLeastLightnessStep)
            continue;
        QColor placeholder = palette.color(group, QPalette::Text);
        placeholder.setAlpha(128);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

void MendPlaceholderColour() {
    const QPalette palette = QApplication::palette();
    const QPalette mended = WithReadablePlaceholder(palette);
    if (mended != palette)
        QApplication::setPalette(mended);
}

} // namespace tessaly
