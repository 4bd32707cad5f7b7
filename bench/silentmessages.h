// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"

namespace tessaly::bench {

// Message boxes that show nothing and answer OK, for the engine in a benchmark.
struct SilentMessages final : MessageBoxes {
    MessageAnswer Show(std::string_view, std::string_view, MessageButtons, MessageIcon) override {
        return MessageAnswer::Ok;
    }
};

} // namespace tessaly::bench
