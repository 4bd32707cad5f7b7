// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/windowdate.h"

#include <QLocale>

namespace tessaly {

QString WindowDateFormat() {
    // The C locale stands for no choice of the user's: ISO is the standard then.
    const QLocale locale;
    // A short format that writes the year with fewer than four digits, such as "d/M/yy", fails the
    // test below and is replaced by ISO, so 3 January 2005 shows as "2005-01-03" rather than
    // "3/1/05".
    QString localeFormat = locale.dateFormat(QLocale::ShortFormat);
    if (locale.language() == QLocale::C || !localeFormat.contains(QStringLiteral("yyyy")))
        return QStringLiteral("yyyy-MM-dd");
    return localeFormat;
}

QString WindowDateText(const QDate& date) {
    // An invalid date gives an empty string instead of being passed to the locale for formatting.
    return date.isValid() ? QLocale().toString(date, WindowDateFormat()) : QString();
}

QString WindowDateText(std::chrono::year_month_day date) {
    if (!date.ok())
        return {};
    // The chrono month and day convert only to unsigned, so they go through unsigned before int;
    // the ok() check above keeps QDate from getting a day that does not exist.
    return WindowDateText(QDate(static_cast<int>(date.year()),
                                static_cast<int>(static_cast<unsigned>(date.month())),
                                static_cast<int>(static_cast<unsigned>(date.day()))));
}

QString WindowDateText(const ListedDate& date) {
    // A day that is present but not ok() falls back to the file's own text, as a missing day does.
    if (date.day && date.day->ok())
        return WindowDateText(*date.day);
    return QString::fromStdString(date.text);
}

std::string WindowDateString(std::chrono::year_month_day date) {
    return WindowDateText(date).toStdString();
}

} // namespace tessaly
