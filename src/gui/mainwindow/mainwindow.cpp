// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/mainwindow.h"

#include "core/base/folders.h"
#include "core/base/memoryprofile.h"
#include "core/base/numbers.h"
#include "core/base/version.h"
#include "core/datafile/securityfiles.h"
#include "core/engine/reportdetails.h"
#include "core/net/curlsession.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcefactory.h"
#include "core/sources/sourcesettings.h"
#include "core/symbols/symboldatabase.h"
#include "core/symbols/symboldatabaseupdate.h"
#include "gui/dialogs/asciiconversiondialog.h"
#include "gui/dialogs/checklibrarydialog.h"
#include "gui/dialogs/folderpicker.h"
#include "gui/dialogs/metastockconversiondialog.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/newfolderdialog.h"
#include "gui/dialogs/newsecuritydialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/help/helpfile.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/libraryfolders.h"
#include "gui/library/securitylistview.h"
#include "gui/library/securitytransfer.h"
#include "gui/library/symbolfilterbox.h"
#include "gui/mainwindow/libraryupdatecommand.h"
#include "gui/mainwindow/sourceofferbar.h"
#include "gui/mainwindow/webdatapages.h"
#include "gui/mainwindow/windowshape.h"
#include "gui/style/flatmenustyle.h"
#include "gui/tasks/backgroundtask.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tessaly {

namespace {
// The profile section of kLastDirectory, the folder shown last, written on each folder choice and
// at the exit and read at start.
constexpr std::string_view kOptionSection = "CurrentOption";

constexpr std::string_view kLastDirectory = "LastDirectory";
// Where the order of the securities list is kept: the column (-1 for none) and whether it goes down.
constexpr std::string_view kListSection = "SecurityList";
constexpr std::string_view kSortColumn = "SortColumn";
// 1 for a descending order and 0 for ascending; read with a default of 0.
constexpr std::string_view kSortDescending = "SortDescending";
} // namespace

// Members are built in their declaration order, which matches this list, so tree_ and list_ exist
// before panes_ takes them. The list and the filter box have no parent until ArrangePanes puts
// them in the list pane's layout.
MainWindow::MainWindow(Profile& profile, MessageBoxes& messages, bool writeSettings,
                       const QString& startFolder, QWidget* parent)
    : QMainWindow(parent)
    , profile_(profile)
    , messages_(messages)
    , writeSettings_(writeSettings)
    , splitter_(new QSplitter(this))
    , tree_(new FolderTreeView(splitter_))
    , list_(new SecurityListView)
    , filterBox_(new SymbolFilterBox)
    , panes_(*tree_, *list_)
    , currentOption_(LoadCurrentOption(profile))
    , help_(AssetFolder() / "help")
    , transfer_(new SecurityTransfer(this)) {
    // Paired with RemoveMenuHook in the destructor.
    InstallMenuHook(profile_);
    EnableMenuLook(this);
    setWindowTitle(QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
    // ArrangePanes comes before the connections, since UpdateCount, connected in
    // ConnectCommandUpdates, writes into countPane_, which ArrangePanes makes. BuildMenus fills
    // actions_ before any UpdateCommands call, because Action uses at() and throws
    // std::out_of_range for a command not yet built.
    ArrangePanes();
    BuildMenus();
    BuildToolBar();
    ConnectCommandUpdates();
    ConnectPanes();
    ConnectFilter();
    // Without saved values the column is -1 (no order) and the order ascending; any nonzero
    // SortDescending gives a descending order.
    list_->SortBy(profile_.GetInt(kListSection, kSortColumn, -1),
                  profile_.GetInt(kListSection, kSortDescending, 0) != 0 ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
    list_->Chart()->KeepSettingsIn(profile_, writeSettings_);
    // A new order is kept at once, so an end the window does not see loses nothing of it.
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this] {
        // Without writable settings a click still reorders the list; only the saving is skipped.
        if (!writeSettings_)
            return;
        profile_.WriteInt(kListSection, kSortColumn, list_->Model().SortColumn());
        profile_.WriteInt(kListSection, kSortDescending,
                          list_->Model().SortOrder() == Qt::DescendingOrder ? 1 : 0);
    });

    // The tree is the active pane at start.
    tree_->setFocus(Qt::OtherFocusReason);
    // The library folders become the tree's roots before the last folder is restored.
    for (const QString& folder : LoadLibraryFolders(profile_))
        tree_->AddLibraryFolder(folder);
    const std::string last = profile_.GetString(kOptionSection, kLastDirectory, "");
    // A folder given at start wins over the saved one: started with a folder, the saved last
    // folder is not used.
    tree_->RestoreLastFolder(startFolder.isEmpty() ? QString::fromStdString(last) : startFolder);
    // The tree's current folder after the restore is recorded, not the raw argument; the saved
    // last folder is not added here, as it already came from the settings.
    if (!startFolder.isEmpty() && writeSettings_)
        AddRecentFolder(profile_, tree_->CurrentFolder());
    // Sets every command's first state once the menus, the panes and the connections all exist.
    UpdateCommands();
}

void MainWindow::ArrangePanes() {
    setCentralWidget(splitter_);
    // The filter box sits over the list, in the list's pane.
    auto* listPane = new QWidget(splitter_);
    auto* layout = new QVBoxLayout(listPane);
    // No margins, so the filter box and the list line up with the pane's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    filterBox_->setToolTip(tr("Show only the securities whose symbol holds this text (Ctrl+F)"));
    layout->addWidget(filterBox_);
    layout->addWidget(list_);
    list_->setAccessibleName(tr("Securities"));
    tree_->setAccessibleName(tr("Folders"));
    // Takes the splitter and the list's header, so it runs once both panes and the header exist.
    RestoreWindowShape(profile_, *this, *splitter_, *list_->header());
    statusBar()->showMessage(QString());
    // UpdateCount writes the security count here.
    countPane_ = new QLabel(statusBar());
    countPane_->setAccessibleName(tr("Securities count"));
    statusBar()->addWidget(countPane_);
    // Runs last, once the layout holds the filter box and the list, since the offer bar is
    // inserted above both.
    OfferSources(*listPane);
}

void MainWindow::OfferSources(QWidget& listPane) {
    // The || stops before OfferOnce is asked when settings are not written, so the profile is not
    // consulted then.
    if (!writeSettings_ || !SourceOfferBar::OfferOnce(profile_))
        return;
    sourceOffer_ = new SourceOfferBar(&listPane);
    // The cast holds because ArrangePanes gave the list pane a QVBoxLayout; index 0 puts the bar
    // above the filter box.
    static_cast<QVBoxLayout*>(listPane.layout())->insertWidget(0, sourceOffer_);
    connect(sourceOffer_, &SourceOfferBar::SettingsRequested, this, &MainWindow::OpenSettings);
}

void MainWindow::UpdateCount() {
    const int total = list_->Model().rowCount();
    // Only one row gets the singular; any other count, zero included, takes the plural, so 0 rows
    // give "0 securities".
    QString text =
        total == 1 ? tr("1 security") : tr("%1 securities").arg(QString::fromStdString(FormatCount(total)));
    const auto selected = static_cast<std::int64_t>(list_->SelectedSymbols().size());
    // The selected part is added only when at least one row is selected.
    if (selected > 0)
        text += tr(", %1 selected").arg(QString::fromStdString(FormatCount(selected)));
    // With no folder shown the pane is blank rather than reading "0 securities".
    countPane_->setText(list_->Folder().empty() ? QString() : text);
}

// The commands' states follow the list, its selection and the clipboard.
void MainWindow::ConnectCommandUpdates() {
    // Both UpdateCommands and UpdateCount follow the same signals; Qt calls the slots in
    // connection order, so the commands are updated before the count.
    connect(&list_->Model(), &SecurityListModel::CountChanged, this, &MainWindow::UpdateCommands);
    // The clipboard's content decides whether Paste is on.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::UpdateCommands);
    connect(list_, &SecurityListView::DisplayModeChanged, this, &MainWindow::UpdateCommands);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::UpdateCommands);
    connect(&list_->Model(), &SecurityListModel::CountChanged, this, &MainWindow::UpdateCount);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::UpdateCount);
}

void MainWindow::ConnectPanes() {
    // With CustomContextMenu the pane emits customContextMenuRequested instead of running its own
    // context menu handling.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowListContextMenu);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowTreeContextMenu);
    connect(tree_, &FolderTreeView::FolderSelected, this, &MainWindow::OnFolderSelected);
    // Delete and New Folder follow whether the tree has the focus, so a focus change updates them.
    connect(tree_, &FolderTreeView::FocusChanged, this, &MainWindow::UpdateCommands);
    // Drops on either pane go to the same handler.
    connect(tree_, &FolderTreeView::SecuritiesDropped, this, &MainWindow::DropSecurities);
    connect(list_, &SecurityListView::SecuritiesDropped, this, &MainWindow::DropSecurities);
    // The refusal is told once the name's editor has closed.
    connect(
        tree_, &FolderTreeView::RenameRefused, this,
        [this](const QString& message) {
            messages_.Show(message.toStdString(), "", MessageButtons::Ok, MessageIcon::Warning);
        },
        Qt::QueuedConnection);
    connect(tree_, &FolderTreeView::FolderRefused, this, [this](const QString& folder) {
        messages_.Show("The folder " + folder.toStdString() + " cannot be opened.", "", MessageButtons::Ok,
                       MessageIcon::Warning);
    });
    // F6 and Shift+F6 move the keyboard focus to the other pane.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        // Each key gets its own action, added to the window so the shortcut works wherever the
        // focus is inside it.
        auto* nextPane = new QAction(this);
        nextPane->setShortcut(key);
        connect(nextPane, &QAction::triggered, this, [this] {
            // Only the tree's focus is checked: from the list, the filter box or anywhere else,
            // the key sends the focus to the tree.
            if (tree_->hasFocus())
                list_->setFocus(Qt::ShortcutFocusReason);
            else
                tree_->setFocus(Qt::ShortcutFocusReason);
        });
        addAction(nextPane);
    }
}

MainWindow::~MainWindow() {
    // A transfer still going on ends first: it works on the list.
    delete transfer_;
    // The panes are destroyed after this frame's members; their last signals (focus leaving the
    // tree, the list emptying) must not reach it.
    for (const QObject* sender : std::initializer_list<const QObject*>{
             tree_, list_, filterBox_, &list_->Model(), list_->selectionModel(), QApplication::clipboard()})
        disconnect(sender, nullptr, this, nullptr);
    // Undoes the InstallMenuHook of the constructor.
    RemoveMenuHook();
}

bool MainWindow::IsTransferring() const {
    return transfer_->IsRunning();
}

// The files are taken once the drop is over: a question asked inside it would keep the program the
// files came from waiting.
void MainWindow::DropSecurities(const std::vector<std::filesystem::path>& files,
                                const std::filesystem::path& folder, bool move) {
    // The files, the folder and the flag are copied into the lambda, so the queued call does not
    // rely on the arguments outliving the drop; with the window as context, the call is dropped if
    // the window is gone first.
    QMetaObject::invokeMethod(
        this, [this, files, folder, move] { transfer_->Start(this, files, folder, move, *list_, messages_); },
        Qt::QueuedConnection);
}

void MainWindow::OnFolderSelected(const QString& folder) {
    // Kept for SaveState and as the starting folder of File > Open Folder.
    lastDirectory_ = folder;
    list_->ShowFolder(folder.toStdString());
    // The title and the count follow the folder now shown.
    UpdateTitle();
    UpdateCount();
    // The folder is kept as soon as it is chosen, so an end the window does not see loses nothing.
    if (writeSettings_)
        profile_.WriteString(kOptionSection, kLastDirectory, lastDirectory_.toStdString());
}

// "FOLDER — Tessaly", and "SYMBOL — FOLDER — Tessaly" while a security's records are shown.
void MainWindow::UpdateTitle() {
    // An em dash with a space on each side.
    const QString separator = QStringLiteral(" \u2014 ");
    QString title = QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size());
    // An empty folder title leaves the bare application title.
    if (!tree_->CurrentTitle().isEmpty())
        title = tree_->CurrentTitle() + separator + title;
    // The symbol is prepended after the folder, so it comes first: "SYMBOL — FOLDER — Tessaly".
    if (list_->IsDataDisplayMode())
        title = list_->ShownSymbol() + separator + title;
    setWindowTitle(title);
}

// Ctrl+F goes to the filter box; Escape there empties it and goes back to the list.
void MainWindow::ConnectFilter() {
    // Every change of the box's text filters the list anew.
    connect(filterBox_, &QLineEdit::textChanged, list_, &SecurityListView::SetFilter);
    connect(filterBox_, &SymbolFilterBox::Escaped, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        // Ctrl+F does nothing while a security's records are shown, as the box is hidden then.
        if (list_->IsDataDisplayMode())
            return;
        filterBox_->setFocus(Qt::ShortcutFocusReason);
        // The old text is selected, so typing replaces it.
        filterBox_->selectAll();
    });
    addAction(find);
    // The records of one security have nothing to filter: the box goes while they are shown.
    connect(list_, &SecurityListView::DisplayModeChanged, this, [this] {
        filterBox_->setVisible(!list_->IsDataDisplayMode());
        UpdateTitle();
    });
}

void MainWindow::UpdateCommands() {
    const bool dataMode = list_->IsDataDisplayMode();
    // In the data display no row counts: with 40 rows shown there, hasRows is false, so Open, Copy
    // and Select All go off while the security commands below stay on through securityRule.
    const bool hasRows = list_->Model().rowCount() > 0 && !dataMode;
    const bool listRule = hasRows && list_->HasSelection();
    Action(Command::Open)->setEnabled(listRule);
    const bool treeInUse = tree_->HasFocus();
    // Delete acts on the pane in use: on the tree it needs an editable current folder, on the list
    // a selected row.
    Action(Command::Delete)->setEnabled(treeInUse ? tree_->CanEditCurrentFolder() : listRule);
    Action(Command::Delete)
        ->setStatusTip(treeInUse ? tr("Move the folder to the trash when it is empty")
                                 : tr("Delete selected security"));
    Action(Command::Copy)->setEnabled(listRule);
    Action(Command::Cut)->setEnabled(listRule);
    Action(Command::Charts)->setEnabled(listRule);
    Action(Command::Fundamentals)->setEnabled(listRule);
    // The security shown is one selected row for the commands that act on securities.
    const bool securityRule = listRule || dataMode;
    Action(Command::Properties)->setEnabled(securityRule);
    Action(Command::ConvertToAscii)->setEnabled(securityRule);
    Action(Command::ConvertToMetastock)->setEnabled(securityRule);
    Action(Command::Download)->setEnabled(securityRule);
    // Off while an update runs and when no folder is shown; the update's completion turns
    // updating_ back off.
    Action(Command::UpdateLibrary)->setEnabled(!updating_ && !list_->Folder().empty());
    Action(Command::Refresh)
        ->setStatusTip(dataMode ? tr("Update the security shown from the quote server")
                                : tr("Read the securities of the current folder anew"));
    // These commands are on in every state.
    Action(Command::OpenFolder)->setEnabled(true);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    Action(Command::Paste)
        ->setEnabled(!dataMode && clipboard &&
                     ((clipboard->hasText() && !clipboard->text().isEmpty()) || clipboard->hasUrls()));
    Action(Command::SelectAll)->setEnabled(hasRows);
    Action(Command::NewSecurity)->setEnabled(true);
    Action(Command::NewFolder)->setEnabled(tree_->HasFocus());
    UpdateServerCommands();
    // The view modes need rows to show.
    for (Command command : {Command::LargeIcons, Command::SmallIcons, Command::List, Command::Reports})
        Action(command)->setEnabled(hasRows);
}

void MainWindow::UpdateServerCommands() {
    // An empty text from MissingMakerHostText counts as a configured update server.
    const bool hasServer = MissingMakerHostText(LoadEndpoints(profile_)).empty();
    for (Command command : {Command::UpdateSymbolDatabase, Command::CheckForUpdates}) {
        QAction* action = Action(command);
        // The prompt the command has when it can run, kept while the other one shows.
        const char* const kPrompt = "promptWithServer";
        // The first call stores the prompt set when the menus were built, before it can ever be
        // replaced, so later calls bring it back when a server appears.
        if (!action->property(kPrompt).isValid())
            action->setProperty(kPrompt, action->statusTip());
        action->setEnabled(hasServer);
        action->setStatusTip(hasServer ? action->property(kPrompt).toString()
                                       : tr("No update server is configured: set one in Tools > Settings"));
    }
}

BrowserContext MainWindow::MakeBrowserContext() {
    // The symbol database paths are the user data folder's copy first and the assets' copy second;
    // the last member is left at its default.
    return BrowserContext{
        panes_,
        messages_,
        &profile_,
        help_,
        {UserDataFolder() / SymbolDatabase::kFileName, AssetFolder() / SymbolDatabase::kFileName},
        {}};
}

void MainWindow::NewSecurity() {
    // The pane that has the focus opens the dialog.
    QWidget* pane = tree_->HasFocus() ? static_cast<QWidget*>(tree_) : static_cast<QWidget*>(list_);
    NewSecurityDialog dialog(pane, MakeBrowserContext());
    dialog.exec();
    // The commands are refreshed once the modal dialog has closed.
    UpdateCommands();
}

NewSecurityOpener MainWindow::NewSecurityWith() {
    // The returned callable captures this, so it may only be called while the window exists.
    return [this](QWidget* parent, const std::filesystem::path& folder, const QString& symbol) {
        NewSecurityDialog dialog(parent, MakeBrowserContext());
        // QFile::decodeName turns the path's native bytes into a QString, as Prefill takes the
        // folder.
        dialog.Prefill(symbol, QFile::decodeName(folder.c_str()));
        dialog.exec();
        UpdateCommands();
    };
}

void MainWindow::NewFolder() {
    NewFolderDialog dialog(tree_, MakeBrowserContext());
    dialog.exec();
    UpdateCommands();
}

void MainWindow::UpdateSymbolDatabaseFile() {
    // One update at a time: the QPointer turns null once the progress window is destroyed, which
    // lets the next one start.
    if (symbolDatabaseUpdate_)
        return;
    auto* progress = new ProgressWindow(this, tr("Updating symbol database ..."), &profile_);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    symbolDatabaseUpdate_ = progress;
    // The task is a child of the progress window, so it goes with it.
    auto* task = new BackgroundTask(progress);
    task->SetWorkName(tr("An update of the symbol database"));
    // The progress window follows the task before it starts, so it sees it from the beginning.
    progress->Follow(*task);
    const Endpoints endpoints = LoadEndpoints(profile_);
    CurlLimits limits;
    limits.maxBodyBytes = kMaxSymbolDatabaseBytes;
    // The download is capped in size and limited in time by the quote sources' request time limit.
    limits.totalTimeout = LoadSourceSettings(profile_, endpoints).requestTimeLimit;
    task->Start<SymbolDatabaseUpdate>(
        [endpoints, limits, folder = UserDataFolder()](TaskContext& context) {
            CurlTransport transport(limits);
            return UpdateSymbolDatabase(transport, endpoints, folder, context);
        },
        [this, progress](const SymbolDatabaseUpdate& update) {
            // A finished update shows no message; only a failed or a cancelled one does.
            progress->deleteLater();
            if (update.result == SymbolDatabaseUpdateResult::Failed)
                messages_.Show(update.message, kSymbolDatabaseErrorCaption, MessageButtons::Ok,
                               MessageIcon::Error);
            else if (update.result == SymbolDatabaseUpdateResult::Cancelled)
                messages_.Show(update.message, "", MessageButtons::Ok, MessageIcon::Information);
        });
}

void MainWindow::OpenWebPage(bool charts) {
    const std::string fileName = list_->FirstSelectedFileName();
    // Only the first selected security is used; with none selected nothing happens.
    if (fileName.empty())
        return;
    const QString symbol = QString::fromStdString(SymbolFromFileName(fileName));
    const QString base = QString::fromStdString(WebPagesBase(LoadEndpoints(profile_)));
    const QString address =
        (charts ? ChartsPageUrl(symbol, base) : FundamentalsPageUrl(symbol, base)).toString();
    // Any opener of linkOpeners_ that starts a browser ends here; otherwise the address is shown
    // for copying.
    if (OpenLink(address, linkOpeners_))
        return;
    messages_.Show("No web browser could be started to show the page. To see it, copy its address into a "
                   "browser:\n" +
                       address.toStdString(),
                   "", MessageButtons::Ok, MessageIcon::Warning);
}

void MainWindow::ConvertToAscii() {
    AsciiConversionDialog dialog(QString::fromStdString(list_->SelectedSymbolsText()), list_->Folder(), *this,
                                 profile_, messages_, help_, this);
    dialog.exec();
}

void MainWindow::ConvertToMetastock() {
    MetaStockConversionDialog dialog(QString::fromStdString(list_->SelectedSymbolsText()), list_->Folder(),
                                     profile_, messages_, this);
    dialog.exec();
}

namespace {

// The quote sources of the settings, for Heal; made on the healing's thread.
MakeHealingSources SettingsSources(Profile& profile, bool settingsReadable) {
    MemoryProfile defaults;
    // When the settings could not be read, defaults in memory stand in, so the sources use default
    // endpoints and settings.
    Profile& used = settingsReadable ? profile : defaults;
    const Endpoints endpoints = LoadEndpoints(used);
    const SourceSettings settings = LoadSourceSettings(used, endpoints);
    // The endpoints and settings are captured by value, so the profile is not read when the
    // sources are made.
    return [endpoints, settings](const std::atomic<bool>& cancel) {
        HealingSources sources;
        // The transport is owned by the returned HealingSources together with the sources made
        // over it.
        sources.transport = std::make_unique<CurlTransport>();
        SourceHooks hooks;
        // Captures the cancel flag by reference, so the hook may only run while that atomic lives.
        hooks.cancelled = [&cancel] { return cancel.load(); };
        QuoteSources made = MakeQuoteSources(endpoints, settings, *sources.transport, hooks);
        sources.source = std::move(made.source);
        sources.fallback = std::move(made.fallback);
        return sources;
    };
}

} // namespace

void MainWindow::CheckLibrary() {
    // A new check closes the one open; the QPointer is null when it has already closed.
    if (checkLibrary_)
        checkLibrary_->close();
    auto* dialog = new CheckLibraryDialog(
        list_->Folder(),
        [this](const std::string& fileName, std::chrono::year_month_day first, std::chrono::year_month_day) {
            // The third argument, the last date, is not used: the security opens at the first
            // date.
            list_->ShowSecurityAt(fileName, first);
        },
        SettingsSources(profile_, writeSettings_), UserDataFolder(), &profile_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A finished check reloads the list's health marks.
    connect(dialog, &CheckLibraryDialog::Checked, list_, &SecurityListView::ReloadHealth);
    checkLibrary_ = dialog;
    dialog->show();
}

void MainWindow::UpdateLibraryFolder() {
    const std::filesystem::path folder = list_->Folder();
    // Nothing starts while an update runs or when no folder is shown.
    if (updating_ || folder.empty())
        return;
    // Set before RunUpdate so that UpdateCommands turns Update Library off for its whole length.
    updating_ = true;
    UpdateCommands();
    UpdateRequest request{
        [folder](const std::function<bool()>& stopped) { return PlanLibraryUpdate(folder, stopped); },
        tr("Updating the library ..."), true,
        tr("There are no securities to update in %1 or the folders below it.")
            .arg(QString::fromStdString(folder.string())),
        NewSecurityWith()};
    // The completion clears the flag, reads the list anew and re-enables the commands.
    RunUpdate(this, std::move(request), profile_, writeSettings_, messages_, [this](const RunResult&) {
        updating_ = false;
        list_->Refresh();
        UpdateCommands();
    });
}

void MainWindow::UpdateShownSecurity() {
    const std::filesystem::path file = list_->ShownFile();
    // Nothing runs while another update does or when no security file is shown.
    if (updating_ || file.empty())
        return;
    updating_ = true;
    UpdateCommands();
    // The plan of one security ignores the stop test.
    UpdateRequest request{[file](const std::function<bool()>&) { return PlanSecurityUpdate(file); },
                          tr("Updating %1 ...").arg(list_->ShownSymbol()), false,
                          tr("%1 cannot be read.").arg(QString::fromStdString(file.string())),
                          NewSecurityWith()};
    RunUpdate(this, std::move(request), profile_, writeSettings_, messages_, [this](const RunResult& result) {
        updating_ = false;
        list_->ReloadShownSecurity();
        // Only the first symbol's status is shown, prefixed by the symbol shown.
        if (!result.symbols.empty())
            statusBar()->showMessage(tr("%1: %2").arg(
                list_->ShownSymbol(), QString::fromStdString(DetailOf(result.symbols.front()).status)));
        UpdateCommands();
    });
}

void MainWindow::OpenLibraryFolder() {
    // pickFolder_ can be replaced by SetFolderPicker; an empty answer means nothing was picked.
    const QString picked = pickFolder_(this, tr("Open Folder"), lastDirectory_);
    if (picked.isEmpty())
        return;
    // cleanPath removes doubled and trailing separators, so "/data//stocks/" becomes
    // "/data/stocks" and one folder is not kept under two spellings.
    const QString folder = QDir::cleanPath(picked);
    tree_->AddLibraryFolder(folder);
    AddLibraryFolderSetting(profile_, folder);
    tree_->RestoreLastFolder(folder);
    AddRecentFolder(profile_, folder);
}

void MainWindow::FillRecentFolders() {
    recentMenu_->clear();
    const QStringList folders = LoadRecentFolders(profile_);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QString label = folders[i];
        // A single & would become a mnemonic; doubled, it shows as written.
        label.replace(u'&', QStringLiteral("&&"));
        // The first nine are reached by their number.
        if (i < 9)
            label = QStringLiteral("&%1 %2").arg(i + 1).arg(label);
        QAction* item = recentMenu_->addAction(label);
        item->setStatusTip(tr("Open %1").arg(folders[i]));
        // Each item captures its own folder by value.
        connect(item, &QAction::triggered, this, [this, folder = folders[i]] { OpenRecentFolder(folder); });
    }
    recentMenu_->addSeparator();
    recentMenu_->addAction(Action(Command::ClearRecentFolders));
    // Clear is on only while the list has folders.
    Action(Command::ClearRecentFolders)->setEnabled(!folders.isEmpty());
}

void MainWindow::OpenRecentFolder(const QString& folder) {
    // A folder no longer on disk is reported and left out of the tree and the settings.
    if (!QFileInfo(folder).isDir()) {
        messages_.Show("The folder " + folder.toStdString() + " cannot be opened.", "", MessageButtons::Ok,
                       MessageIcon::Warning);
        return;
    }
    tree_->AddLibraryFolder(folder);
    tree_->RestoreLastFolder(folder);
    if (writeSettings_)
        AddRecentFolder(profile_, folder);
}

void MainWindow::FollowLibraryFolders(const QStringList& before) {
    const QStringList now = LoadLibraryFolders(profile_);
    // Folders Settings dropped leave the tree: before {A, B} and now {B, C} removes A, then passes
    // B and C to AddLibraryFolder, shown ones included.
    for (const QString& folder : before) {
        if (!now.contains(folder))
            tree_->RemoveLibraryFolder(folder);
    }
    for (const QString& folder : now)
        tree_->AddLibraryFolder(folder);
}

void MainWindow::OpenMetaStockFolder() {
    MetaStockFolderDialog dialog(messages_, profile_, this);
    dialog.exec();
}

void MainWindow::Exit() {
    close();
}

void MainWindow::EndSession() {
    // Set before windows close, so closeEvent skips its question but still saves.
    endingSession_ = true;
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

QString MainWindow::RunningWork() const {
    // One name is given even when several kinds of work run, the copy first, then the library
    // update, then a background task.
    if (transfer_->IsRunning())
        return tr("A copy of securities");
    if (updating_)
        return tr("An update of the library");
    return BackgroundTask::RunningWorkName();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // exitConfirmed_ makes the question and the saving happen once; any later close event is
    // accepted straight away.
    if (!exitConfirmed_) {
        const QString running = RunningWork();
        // The question comes only while work runs and the session is not ending; any answer but
        // Yes ignores the event and the window stays open.
        if (!running.isEmpty() && !endingSession_ &&
            messages_.Show(tr("%1 is still running. Stop it and exit Tessaly?").arg(running).toStdString(),
                           "", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes) {
            event->ignore();
            return;
        }
        exitConfirmed_ = true;
        SaveState();
    }
    event->accept();
}

void MainWindow::SaveState() {
    // Nothing is written when the settings file could not be read.
    if (!writeSettings_)
        return;
    SaveCurrentOption(profile_, currentOption_);
    profile_.WriteString(kOptionSection, kLastDirectory, lastDirectory_.toStdString());
    profile_.WriteInt(kListSection, kSortColumn, list_->Model().SortColumn());
    profile_.WriteInt(kListSection, kSortDescending,
                      list_->Model().SortOrder() == Qt::DescendingOrder ? 1 : 0);
    SaveWindowShape(profile_, *this, *splitter_, *list_->header());
    // The folder shown last is also kept as a library folder and a recent folder.
    AddLibraryFolderSetting(profile_, lastDirectory_);
    AddRecentFolder(profile_, lastDirectory_);
}

} // namespace tessaly
