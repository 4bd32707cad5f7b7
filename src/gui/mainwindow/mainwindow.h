// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/convert/conversionoptionholder.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/dialogs/folderpicker.h"
#include "gui/dialogs/linkopener.h"
#include "gui/help/helpfile.h"
#include "gui/library/librarypanes.h"

#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;

namespace tessaly {

class FolderTreeView;
class SourceOfferBar;
class SymbolFilterBox;
class SecurityListView;
class SecurityTransfer;
class HelpFile;
struct BrowserContext;

// The main window: the folder tree and the securities list side by side in a splitter. It holds the
// current conversion option from start to a confirmed exit.
class MainWindow final : public QMainWindow, public ConversionOptionHolder {
    Q_OBJECT
public:
    // `profile` holds the settings read at start, written as they change and at the exit;
    // `writeSettings` is false when the settings file could not be read, so it is never written over. The
    // window opens `startFolder` when it is given, else the folder used last, else the user's home.
    MainWindow(Profile& profile, MessageBoxes& messages, bool writeSettings, const QString& startFolder = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    FolderTreeView& Tree() { return *tree_; }
    SecurityListView& List() { return *list_; }
    SymbolFilterBox& FilterBox() { return *filterBox_; }
    // The count of the folder's securities and of those selected, in the status bar.
    QLabel& CountPane() { return *countPane_; }
    // The offer of Settings at a first start without a quote source; nullptr when none was made.
    SourceOfferBar* SourceOffer() { return sourceOffer_; }
    // The program's help pages, for every dialog with a Help button.
    const HelpFile& Help() const { return help_; }
    // Closes the window, saving the settings; asks first only while work runs (a download, a
    // conversion, a check or an update), which then stops.
    void Exit();
    // The session ends (SIGTERM, SIGHUP): saves the settings and closes every window unasked,
    // running work stopped.
    void EndSession();
    // The name of the work running now ("A download"); empty when none runs.
    QString RunningWork() const;

    // The commands of the menus, the toolbar and the context menu.
    enum class Command {
        Open,
        Properties,
        Exit,
        Delete,
        Cut,
        Copy,
        Paste,
        SelectAll,
        ToggleStatusBar,
        LargeIcons,
        SmallIcons,
        List,
        Reports,
        About,
        Charts,
        Fundamentals,
        Settings,
        NewSecurity,
        NewFolder,
        Report,
        Download,
        ConvertToAscii,
        ConvertToMetastock,
        MetaStockFolder,
        CheckLibrary,
        UpdateSymbolDatabase,
        CheckForUpdates,
        Contents,
        Refresh,
        UpdateLibrary,
        OpenFolder,
        ClearRecentFolders,
    };
    QAction* Action(Command command) const { return actions_.at(command); }
    // A paste or a drop of data files is going on.
    bool IsTransferring() const;
    // Enables every command by its rule; run whenever a menu opens and when the list changes.
    void UpdateCommands();
    // Opens New Security with a symbol and a folder filled in, for the report's invalid symbols.
    NewSecurityOpener NewSecurityWith();
    // How File > Open Folder asks for a folder; the desktop's folder dialog unless set.
    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }
    // How Tools > Web data reaches a browser; the desktop's ways unless set.
    void SetLinkOpeners(LinkOpeners openers) { linkOpeners_ = std::move(openers); }

    ConversionOption CurrentOption() const override { return currentOption_; }
    void SetCurrentOption(const ConversionOption& option) override { currentOption_ = option; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnFolderSelected(const QString& folder);
    // Writes what the window keeps between runs: folder, order of the list, shape, option.
    void SaveState();
    // "3,412 securities, 2 selected".
    void UpdateCount();
    // File > Recent Folders: one item a folder opened last, and Clear.
    void FillRecentFolders();
    void OpenRecentFolder(const QString& folder);
    // The bar that offers Settings at a first start without a quote source.
    void OfferSources(QWidget& listPane);
    void OpenSettings();
    // Copies or moves data files dropped on the tree or the list, asking as Paste does.
    void DropSecurities(const std::vector<std::filesystem::path>& files, const std::filesystem::path& folder,
                        bool move);
    // The title names the folder shown and, in the data display, the security.
    void UpdateTitle();
    // Opens the security's page in the browser; without one, names the address to copy.
    void OpenWebPage(bool charts);
    BrowserContext MakeBrowserContext();
    // File > New > Security and Folder, Tools > Update symbol database.
    void NewSecurity();
    void NewFolder();
    void UpdateSymbolDatabaseFile();
    // The update commands need an update server: without one they are off, and their prompt says
    // where to set it.
    void UpdateServerCommands();
    // The context menus show the menu bar's own commands and submenus, so labels, keys and prompts
    // are the same wherever a command is offered.
    void ShowListContextMenu(const QPoint& position);
    void ShowTreeContextMenu(const QPoint& position);
    void ConvertToAscii();
    void ConvertToMetastock();
    void OpenMetaStockFolder();
    // Checks the folder shown in a window of its own, beside this one.
    void CheckLibrary();
    // Tools > Update Library over the folder shown (and those below it); F5 over an open security.
    void UpdateLibraryFolder();
    void UpdateShownSecurity();
    // File > Open Folder: a folder picked becomes one of the library folders the tree shows.
    void OpenLibraryFolder();
    // The tree's roots follow the library folders Settings left, `before` being those it started with.
    void FollowLibraryFolders(const QStringList& before);
    void CheckForProductUpdates();
    QAction* AddCommand(QMenu* menu, Command command, const QString& text, const QString& prompt);

    // The steps of building the window.
    void ArrangePanes();
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildViewMenu();
    void BuildShowAsMenu(QMenu* showAs);
    void BuildToolsMenu();
    void BuildHelpMenu();
    void BuildToolBar();
    void ConnectCommandUpdates();
    void ConnectPanes();
    void ConnectFilter();
    // A menu whose commands are brought up to date each time it opens.
    QMenu* CommandMenu(QMenu* menu);

    Profile& profile_;
    MessageBoxes& messages_;
    bool writeSettings_;
    bool exitConfirmed_ = false;
    bool endingSession_ = false;
    QSplitter* splitter_;
    FolderTreeView* tree_;
    SecurityListView* list_;
    SymbolFilterBox* filterBox_;
    TreeAndListPanes panes_;
    QLabel* countPane_ = nullptr;
    SourceOfferBar* sourceOffer_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QString lastDirectory_;
    ConversionOption currentOption_;
    std::map<Command, QAction*> actions_;
    // The View menu, where the toolbar's own show-or-hide command goes.
    QMenu* viewMenu_ = nullptr;
    // File > New and Tools > Web data, which the context menus show as they are.
    QMenu* newMenu_ = nullptr;
    QMenu* webDataMenu_ = nullptr;
    HelpFile help_;
    // The progress of the symbol database update while one runs.
    QPointer<QWidget> symbolDatabaseUpdate_;
    QPointer<QWidget> checkLibrary_;
    // An update of the library (or of the security shown) runs.
    bool updating_ = false;
    FolderPicker pickFolder_ = PickFolder;
    LinkOpeners linkOpeners_;
    // Pastes and drops of data files.
    SecurityTransfer* transfer_;
};

} // namespace tessaly
