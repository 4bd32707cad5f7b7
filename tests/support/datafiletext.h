// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tessaly::test {

// The text of a data file holding one record, dated `date` (5-Jan-05), as the window's tests list it.
inline std::string OneRecordDataFile(const std::string& date) {
    return "Date,Open,High,Low,Close,Volume\n" + date + ",1,2,0.5,1.5,100\n";
}

} // namespace tessaly::test
