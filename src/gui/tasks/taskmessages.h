// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "gui/tasks/taskcontext.h"

#include <string>

namespace tessaly {

// The message boxes of work beside the window: each is shown on the window's thread by `shown`
// while the work waits for the answer, Cancel once the window has given the work up.
class TaskMessages final : public MessageBoxes {
public:
    TaskMessages(TaskContext& context, MessageBoxes& shown)
        : context_(context)
        , shown_(shown) {}

    MessageAnswer Show(std::string_view text, std::string_view caption, MessageButtons buttons,
                       MessageIcon icon) override {
        return context_.Ask([&shown = shown_, text = std::string(text), caption = std::string(caption),
                             buttons, icon] { return shown.Show(text, caption, buttons, icon); },
                            MessageAnswer::Cancel);
    }

private:
    TaskContext& context_;
    MessageBoxes& shown_;
};

} // namespace tessaly
