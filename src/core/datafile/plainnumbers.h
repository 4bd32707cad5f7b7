// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/recordreader.h"

#include <string_view>

namespace tessaly {

// The numbers of a record line of the usual shape, `text` being what follows the date and its
// comma: five or six plain decimals (-12.50, at most 32 characters each) separated by commas. They
// go into `record.fields` after the `record.count` fields there already, which `record.count` then
// counts too; false for text of any other shape, `record` then in no particular state.
bool SplitPlainNumbers(std::string_view text, RecordLine& record);
// The same reading one character at a time: what SplitPlainNumbers does for text too short or too
// long to be read eight bytes at a time, and what it must agree with.
bool SplitPlainNumbersByCharacters(std::string_view text, RecordLine& record);

} // namespace tessaly
