// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaly {

// A price the service holds as a 32-bit float, as the double whose shortest text is the float's
// shortest text: 1.121700029 (the float nearest 1.1217) gives 1.1217, 0.00042 stays 0.00042. A
// value beyond the float's range is kept as it is.
double FromFloatPrice(double value);

} // namespace tessaly
