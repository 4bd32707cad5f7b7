// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/securityrow.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <string>

namespace tessaly {

// The one way the window writes a whole date: the locale's short date when it shows the year with
// four digits, else (and in the C locale) ISO 8601 ("2005-01-03"), so no date reads as another day
// or century. The
// files keep their own formats; this is for what the window shows alone.
QString WindowDateFormat();
// `date` in that format; empty for a day that does not exist.
QString WindowDateText(const QDate& date);
QString WindowDateText(std::chrono::year_month_day date);
// A first or last date of the list: a whole date as above, text that is none ("0", a header's
// word) as the file has it.
QString WindowDateText(const ListedDate& date);
// The same as UTF-8, for the chart's plain functions.
std::string WindowDateString(std::chrono::year_month_day date);

} // namespace tessaly
