// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

namespace tessaly {

// The threads worth giving a job of `count` independent pieces: one per core, at most `most`, at
// least one, never more than the pieces.
unsigned WorkersFor(std::size_t count, unsigned most);

// Calls `work(index, worker)` once for every index below `count`, on `workers` threads of which the
// caller's is one (`worker` from 0 below `workers` tells them apart, for state kept per thread).
// Each thread takes the lowest index not yet taken, so the pieces are done roughly in order and
// whatever a piece writes into a slot of its own index comes out in that order. Once `stop()` is
// true no index is taken any more. Returns how many indexes from 0 on were all done: every one
// without a stop. An exception thrown by `work` stops the others and is thrown again here.
std::size_t RunIndexesOnWorkers(
    std::size_t count, unsigned workers, const std::function<void(std::size_t index, unsigned worker)>& work,
    const std::function<bool()>& stop = [] { return false; });

} // namespace tessaly
