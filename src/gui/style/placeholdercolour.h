// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace tessaly {

// The palette with a placeholder text colour that reads on its Base colour. A desktop theme that
// gives a dark palette without a placeholder colour (Qt 6.4 reading Plasma's colours does) leaves
// the light palette's dark grey, which vanishes into a dark field; such a palette gets the text
// colour at half strength, as Qt's own palettes have it. Returns the palette unchanged otherwise.
QPalette WithReadablePlaceholder(QPalette palette);

// Gives the application that palette when its own placeholder colour does not read.
void MendPlaceholderColour();

} // namespace tessaly
