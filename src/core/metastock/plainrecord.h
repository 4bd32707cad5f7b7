// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datafile/plainnumbers.h"
#include "core/metastock/datafile.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace tessaly {

// The MetaStock record of a line of the shape nearly every record has (5-Jan-05, then five or six
// plain decimals), read in one pass; nullopt for a line of any other shape, which RecordReader and
// ConvertRecord then judge. A record it gives is the one they give.
std::optional<DataRecord> ConvertPlainLine(std::string_view line, std::chrono::year currentYear);

} // namespace tessaly
