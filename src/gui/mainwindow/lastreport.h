// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/dialogs/downloadreportdialog.h"

#include <filesystem>

class QWidget;

namespace tessaly {

class Profile;

// The report of the last download run as the window shows it. With a profile, the dialog keeps its
// size there and the run's report is noted as shown, so that the window shows a report at start
// only when a run it did not show (a scheduled update) has written one since.

// Shows the Last Download Report of reportFile and waits until it is closed.
// `newSecurity` is what the context menu of an invalid symbol's row opens.
void ExecLastReport(QWidget* parent, Profile* profile, const std::filesystem::path& reportFile,
                    const NewSecurityOpener& newSecurity = {});

// When the report in reportFile's folder is newer than the last one the window showed (or the
// window never showed one), opens it without waiting and gives the dialog, which deletes itself
// when closed; else nullptr.
DownloadReportDialog* ShowUnseenReport(QWidget* parent, Profile& profile,
                                       const std::filesystem::path& reportFile,
                                       const NewSecurityOpener& newSecurity = {});

} // namespace tessaly
