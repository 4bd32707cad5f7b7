// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaly {

// Reads or writes `size` bytes at `offset` of an open file, going on after short transfers and
// interrupted calls; false on an error or (reading) an end of file before the last byte.
bool ReadFullyAt(int fd, std::uint64_t offset, void* data, std::size_t size);
bool WriteFullyAt(int fd, std::uint64_t offset, const void* data, std::size_t size);

} // namespace tessaly
