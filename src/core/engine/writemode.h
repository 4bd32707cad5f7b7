// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaly {

// How a download writes the records it got into a security's data file.
enum class WriteMode {
    NewFile,       // the file is written anew: its header, then the records
    OverLastRecord // the records take the place of the file's last record and follow it
};

} // namespace tessaly
