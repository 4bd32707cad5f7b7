// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/engine/libraryupdate.h"
#include "gui/dialogs/downloadreportdialog.h"

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace tessaly {

// What an update brings up to date and how it is shown.
struct UpdateRequest {
    // The batches, planned beside the window (a library is read file by file); the planning ends
    // early once its argument, the cancel, says yes.
    std::function<std::vector<UpdateBatch>(const std::function<bool()>&)> plan;
    // The title of the progress window.
    QString title;
    // Whether the run's report opens when it ends; without it, only a failure is told.
    bool showReport = true;
    // What is said when there is no data file to update.
    QString nothingText;
    // What the report's context menu of an invalid symbol opens.
    NewSecurityOpener newSecurity;
};

// Tools > Update Library and F5 over an open security: brings the data files of the request up to
// date, each with the periodicity its records tell, in one run beside the window (a progress window
// with Cancel), then shows the run's one report. `finished` runs on the window's thread once the
// report is closed, so that what shows the files can read them anew. The quote servers are those
// of the settings, or the default ones when the settings file could not be read.
void RunUpdate(QWidget* parent, UpdateRequest request, Profile& profile, bool settingsReadable,
               MessageBoxes& messages, std::function<void(const RunResult&)> finished);

} // namespace tessaly
