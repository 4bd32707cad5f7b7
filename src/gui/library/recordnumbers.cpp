// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/recordnumbers.h"

#include "core/base/trim.h"
#include "core/datafile/calendar.h"
#include "gui/library/windowdate.h"

#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tessaly {

// Trims blanks, then counts only the run of digits right after the first point: "245.30 " gives 2,
// "1.5e3" gives 1, "12." gives 0, and a field with no point gives 0.
int DecimalsOf(std::string_view field) {
    field = TrimBlanks(field);
    const std::size_t point = field.find('.');
    if (point == std::string_view::npos)
        return 0;
    const std::string_view after = field.substr(point + 1);
    const auto digits = std::find_if_not(after.begin(), after.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return static_cast<int>(digits - after.begin());
}

QString PriceText(double value, int decimals) {
    // Uses the default QLocale, so the grouping and decimal signs follow the current locale;
    // `decimals` fixes the count and pads with zeros.
    return QLocale().toString(value, 'f', decimals);
}

QString VolumeText(double value) {
    // A whole value below 1e15 in size goes through qlonglong so it prints with no decimal part,
    // and the bound keeps the cast in range; any other value prints its shortest exact decimals.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QLocale().toString(static_cast<qlonglong>(value));
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString ReadoutText(const PriceBar& bar, int decimals) {
    const QString date = WindowDateText(bar.date);
    const QString closeAndVolume =
        QStringLiteral("C %1  V %2").arg(PriceText(bar.close, decimals), VolumeText(bar.volume));
    // A bar without a range shows only its date, close and volume.
    if (!bar.hasRange)
        return date + QStringLiteral("  ") + closeAndVolume;
    return QStringLiteral("%1  O %2  H %3  L %4  %5")
        .arg(date, PriceText(bar.open, decimals), PriceText(bar.high, decimals), PriceText(bar.low, decimals),
             closeAndVolume);
}

} // namespace tessaly
