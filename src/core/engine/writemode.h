// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaly {

// What a download of a security's history is. Either way the bars it got are merged into the
// records the data file holds (see MergeWithStored).
enum class WriteMode {
    NewFile,       // a download of the whole range: a missing file is created even without a bar
    OverLastRecord // an update from the file's last date on
};

} // namespace tessaly
