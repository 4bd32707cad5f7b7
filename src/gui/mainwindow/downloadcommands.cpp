// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/downloadcommands.h"

#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "core/engine/downloadreport.h"
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcefactory.h"
#include "core/sources/sourcesettings.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/help/helpfile.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/lastreport.h"

#include <atomic>
#include <memory>
#include <string>

namespace tessaly {

namespace {

// The securities list as the download run refreshes it.
class ListRows final : public SecuritiesList {
public:
    explicit ListRows(SecurityListView& list)
        : list_(list) {}

    // Only the row of the file written is read anew: a file of the same symbol in other case
    // (msft.csv beside MSFT.csv) is another security and keeps its row.
    void RemoveSecurityRows(std::string_view) override {}
    void AddSecurityRow(std::string_view fileName, const std::filesystem::path& folder) override {
        std::error_code error;
        if (std::filesystem::equivalent(folder, list_.Folder(), error))
            list_.PutSecurityRow(std::string(fileName));
        else
            list_.AddSecurityRow(std::string(fileName), folder);
    }

private:
    SecurityListView& list_;
};

} // namespace

void OpenDownloadDialog(QWidget* parent, SecurityListView& list, Profile& profile, bool settingsReadable,
                        MessageBoxes& messages, NewSecurityOpener newSecurity) {
    MemoryProfile defaults;
    Profile& used = settingsReadable ? profile : defaults;
    const Endpoints endpoints = LoadEndpoints(used);
    const SourceSettings settings = LoadSourceSettings(used, endpoints);
    // The dialog's Cancel also gives up a request under way; the dialog comes after the sources.
    const std::atomic<bool>* cancel = nullptr;
    SourceHooks hooks;
    hooks.cancelled = [&cancel] { return cancel != nullptr && cancel->load(); };
    CurlTransport curl;
    const QuoteSources sources = MakeQuoteSources(endpoints, settings, curl, hooks);
    ListRows rows(list);

    DownloadSetup setup;
    setup.selectedSymbols = list.SelectedSymbols();
    setup.folder = list.Folder();
    setup.programFolder = UserDataFolder();
    setup.soundFile = AssetFolder() / "complete.wav";
    setup.source = sources.source.get();
    setup.fallback = sources.fallback.get();
    setup.timeBudget = settings.requestTimeLimit;
    setup.messages = &messages;
    setup.list = &rows;
    Profile* const kept = settingsReadable ? &profile : nullptr;
    setup.showReport = [kept, newSecurity = std::move(newSecurity)](QWidget* owner,
                                                                    const std::filesystem::path& reportFile) {
        ExecLastReport(owner, kept, reportFile, newSecurity);
    };
    const HelpFile help(AssetFolder() / "help");
    DownloadDialog dialog(std::move(setup), help, parent);
    cancel = &dialog.CancelFlag();
    dialog.exec();
}

void OpenLastDownloadReport(QWidget* parent, Profile* profile, const NewSecurityOpener& newSecurity) {
    ExecLastReport(parent, profile, UserDataFolder() / std::string(kReportFileName), newSecurity);
}

} // namespace tessaly
