// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/downloadcommands.h"

#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "core/engine/downloadreport.h"
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/chartapisource.h"
#include "core/sources/endpoints.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/help/helpfile.h"
#include "gui/library/securitylistview.h"

#include <chrono>
#include <string>

namespace tessaly {

namespace {

// The securities list as the download run refreshes it.
class ListRows final : public SecuritiesList {
public:
    explicit ListRows(SecurityListView& list)
        : list_(list) {}

    void RemoveSecurityRows(std::string_view symbol) override { list_.RemoveSecurityRows(symbol); }
    void AddSecurityRow(std::string_view fileName, const std::filesystem::path& folder) override {
        list_.AddSecurityRow(std::string(fileName), folder);
    }

private:
    SecurityListView& list_;
};

} // namespace

void OpenDownloadDialog(QWidget* parent, SecurityListView& list, Profile& profile, bool settingsReadable,
                        MessageBoxes& messages) {
    MemoryProfile defaults;
    const Endpoints endpoints = LoadEndpoints(settingsReadable ? profile : defaults);
    CurlTransport curl;
    ChartApiTransport transport(curl, std::chrono::milliseconds(endpoints.minRequestIntervalMs));
    ListRows rows(list);

    DownloadSetup setup;
    setup.selectedSymbols = list.SelectedSymbols();
    setup.folder = list.Folder();
    setup.programFolder = UserDataFolder();
    setup.soundFile = AssetFolder() / "complete.wav";
    setup.endpoints = endpoints;
    setup.transport = &transport;
    setup.messages = &messages;
    setup.list = &rows;
    const HelpFile help(AssetFolder() / "help");
    DownloadDialog dialog(std::move(setup), help, parent);
    dialog.exec();
}

void OpenLastDownloadReport(QWidget* parent) {
    DownloadReportDialog dialog(UserDataFolder() / std::string(kReportFileName), parent);
    dialog.exec();
}

} // namespace tessaly
