// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/progress.h"

#include <algorithm>

namespace tessaly {

int ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0)
        return 0;
    // Divided first where a product could overflow; a job's counts never come near that.
    const std::int64_t clamped = std::clamp<std::int64_t>(done, 0, total);
    if (clamped > INT64_MAX / 100)
        return static_cast<int>(clamped / (total / 100));
    return static_cast<int>(clamped * 100 / total);
}

} // namespace tessaly
