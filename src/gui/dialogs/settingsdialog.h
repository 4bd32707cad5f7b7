// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"
#include "core/sources/endpointtest.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>

#include <filesystem>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tessaly {

class FolderListEdit;
class HelpFile;
class QuoteSourceBox;
class ScheduleBox;

// Tools > Settings: the quote source, its fallback and the Tiingo token, the library folders, the
// update that runs on its own every weekday and, folded under Advanced, the base URLs of the quote
// sources and of the maker's server and the least time between two chart requests. OK writes them to the
// Sources and Endpoints sections and the user's systemd units; Cancel changes nothing; Help shows its help
// page.
class SettingsDialog final : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(Profile& profile, const HelpFile& help, QWidget* parent = nullptr);

    void accept() override;
    // Asks the source at one quote endpoint, as typed, for the test symbol beside the window and
    // shows what came back; a silent server keeps the dialog answering, and closing it gives the
    // request up.
    void TestEndpoint(EndpointKind kind);
    bool IsTesting() const { return test_.IsRunning(); }
    // The folder the window shows, which a new scheduled update updates.
    void SetLibraryFolder(const std::filesystem::path& folder);
    // The library folders the tree shows as roots; OK keeps the list as the user left it.
    FolderListEdit* LibraryFolderList() const { return libraryFolders_; }

private:
    QGroupBox* BuildLibraryFolders();
    QGroupBox* BuildAdvanced(QGridLayout* grid);
    QLineEdit* AddHostRow(QGridLayout* grid, int row, const QString& label, const QString& name,
                          const std::string& value, EndpointKind* testKind);

    Profile& profile_;
    QuoteSourceBox* sources_;
    QLineEdit* historicalHost_;
    QLineEdit* quoteHost_;
    QLineEdit* currencyHost_;
    QLineEdit* makerHost_;
    QSpinBox* interval_;
    QLineEdit* testSymbol_;
    QLabel* testResult_;
    FolderListEdit* libraryFolders_ = nullptr;
    ScheduleBox* schedule_;
    BackgroundTask test_;
};

} // namespace tessaly
