// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/lastreport.h"

#include "core/base/profile.h"
#include "core/engine/runreport.h"
#include "gui/dialogs/downloadreportdialog.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace tessaly {

namespace {

// The profile section and key under which the write time of the last shown report is kept.
constexpr std::string_view kWindowSection = "Window";
// When the report last shown was written, in nanoseconds since 1970.
constexpr std::string_view kLastReportShown = "LastReportShown";

// When a run last wrote its report: the details file, else the report file of an older version.
std::optional<std::int64_t> ReportTime(const std::filesystem::path& reportFile) {
    std::error_code error;
    // The details file is tried first. The error_code overload clears `error` on success, so a
    // failure on the first path does not block the second.
    for (const auto& file : {reportFile.parent_path() / std::string(kReportDetailsFileName), reportFile}) {
        const auto time = std::filesystem::last_write_time(file, error);
        if (!error) {
            // The file clock is converted to the system clock, so the stored number stays
            // comparable between runs of the program.
            const auto written = std::filesystem::file_time_type::clock::to_sys(time);
            return std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
        }
    }
    // Neither file can be read, so there is no report to show or note.
    return std::nullopt;
}

void NoteShown(Profile& profile, std::int64_t time) {
    profile.WriteString(kWindowSection, kLastReportShown, std::to_string(time));
}

} // namespace

void ExecLastReport(QWidget* parent, Profile* profile, const std::filesystem::path& reportFile,
                    const NewSecurityOpener& newSecurity) {
    DownloadReportDialog dialog(reportFile, parent);
    dialog.SetNewSecurityOpener(newSecurity);
    if (profile != nullptr) {
        dialog.KeepSizeIn(*profile);
        // The time is noted before the dialog opens, so a report shown here is not shown again at
        // the next start.
        if (const auto time = ReportTime(reportFile))
            NoteShown(*profile, *time);
    }
    dialog.exec();
}

DownloadReportDialog* ShowUnseenReport(QWidget* parent, Profile& profile,
                                       const std::filesystem::path& reportFile,
                                       const NewSecurityOpener& newSecurity) {
    const auto time = ReportTime(reportFile);
    if (!time)
        return nullptr;
    // A missing key gives an empty string. It fails to parse, so the report counts as never shown.
    const std::string shown = profile.GetString(kWindowSection, kLastReportShown, "");
    std::int64_t shownTime = 0;
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), shownTime);
    // The whole string must parse: "1700" with a report time of 1700 is skipped, while "17x" or a
    // time of 1800 shows the report.
    if (error == std::errc{} && end == shown.data() + shown.size() && *time <= shownTime)
        return nullptr;
    // The report is noted as shown before the dialog opens, so a second call finds it already
    // shown and returns nullptr.
    NoteShown(profile, *time);
    auto* dialog = new DownloadReportDialog(reportFile, parent);
    dialog->SetNewSecurityOpener(newSecurity);
    // The dialog owns itself: it is deleted once closed, and a caller that keeps the returned
    // pointer must not use it after that.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // The dialog is non-modal, so the main window stays usable while the report is open.
    dialog->setModal(false);
    dialog->KeepSizeIn(profile);
    dialog->show();
    return dialog;
}

} // namespace tessaly
