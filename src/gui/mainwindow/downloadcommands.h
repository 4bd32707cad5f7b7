// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "gui/dialogs/downloadreportdialog.h"

class QWidget;

namespace tessaly {

class SecurityListView;

// Tools > Download: the Download Historical Quotes dialog over the selected rows of the list, with
// the quote servers of the settings; the list's rows are refreshed as the run writes their files.
// When the settings file could not be read (`settingsReadable` false) the default servers are used
// and nothing is written into it.
void OpenDownloadDialog(QWidget* parent, SecurityListView& list, Profile& profile, bool settingsReadable,
                        MessageBoxes& messages, NewSecurityOpener newSecurity = {});
// View > Last Download Report: the report of the last download run. `profile` keeps the dialog's
// size and notes the report as shown; null when the settings are not to be written.
void OpenLastDownloadReport(QWidget* parent, Profile* profile, const NewSecurityOpener& newSecurity = {});

} // namespace tessaly
