// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/newsecuritydialog.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/securityfiles.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/symbollistsdialog.h"
#include "gui/help/helptopic.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <system_error>

namespace tessaly {

namespace {

// The QString is converted through toStdString, which gives its UTF-8 bytes.
std::filesystem::path ToPath(const QString& folder) {
    return std::filesystem::path(folder.toStdString());
}

// Two spellings of one folder ("/data/" and "/data", or a link to it) are the same folder.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    // equivalent fails and sets error when either path does not exist. The lexical comparison
    // below then decides.
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // The lambda resolves "." and ".." lexically, then drops trailing slashes but keeps a lone
    // "/". For example, "/data/" becomes "/data" and matches "/data". Links are resolved only by
    // equivalent above.
    const auto normal = [](const std::filesystem::path& path) {
        std::string text = path.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return text;
    };
    return normal(a) == normal(b);
}

// This is used when the context gives no pickFolder, so callers can supply another chooser in its
// place.
QString DefaultPickFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

// The symbols of the symbol field: blanks in a row separate symbols like one blank; a symbol that
// cannot name a file is refused.
struct SymbolsOfText {
    std::vector<std::string> usable;
    // The refused symbols, separated by blanks.
    std::string refused;
};

SymbolsOfText SplitSymbols(const QString& text) {
    SymbolsOfText symbols;
    // SkipEmptyParts drops the empty pieces between repeated blanks, so "IBM  MSFT" gives two
    // parts. Only the space character splits; any other character stays in the symbol and is
    // judged by IsSafeSymbol.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::string symbol = part.toStdString();
        if (IsSafeSymbol(symbol))
            symbols.usable.push_back(std::move(symbol));
        else
            symbols.refused += (symbols.refused.empty() ? "" : " ") + symbol;
    }
    return symbols;
}

} // namespace

NewSecurityDialog::NewSecurityDialog(QWidget* parent, BrowserContext context)
    : QDialog(parent)
    , context_(std::move(context))
    , symbolsEdit_(new QLineEdit(this))
    , folderEdit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Add New Security"));
    SetHelpTopic(this, QStringLiteral("addsecurity.htm"));
    // The chooser is filled in before any button can call Browse, so pickFolder always holds a
    // function when Browse calls it.
    if (!context_.pickFolder)
        context_.pickFolder = DefaultPickFolder;
    symbolsEdit_->setObjectName(QStringLiteral("symbolsEdit"));
    folderEdit_->setObjectName(QStringLiteral("folderEdit"));
    symbolsEdit_->setMinimumWidth(320);
    // A whole symbol list from the lists dialog must fit; a line edit holds 32767 characters by default.
    symbolsEdit_->setMaxLength(kMaxSymbolsText);

    auto* lists = new QPushButton(QStringLiteral("&Lists..."), this);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    auto* add = new QPushButton(QStringLiteral("&Add "), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    lists->setObjectName(QStringLiteral("listsButton"));
    browse->setObjectName(QStringLiteral("browseButton"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setDefault(true);
    // Only Add stays the default, so Enter in the symbols field adds instead of opening the lists
    // or the folder chooser.
    for (QPushButton* button : {lists, browse, cancel})
        button->setAutoDefault(false);
    connect(lists, &QPushButton::clicked, this, &NewSecurityDialog::ShowLists);
    connect(browse, &QPushButton::clicked, this, &NewSecurityDialog::Browse);
    connect(add, &QPushButton::clicked, this, &NewSecurityDialog::Add);
    connect(cancel, &QPushButton::clicked, this, &NewSecurityDialog::reject);

    auto* symbolsGroup = new QGroupBox(QStringLiteral("Security symbols"), this);
    auto* symbolsRow = new QHBoxLayout(symbolsGroup);
    symbolsRow->addWidget(symbolsEdit_, 1);
    symbolsRow->addWidget(lists);
    auto* folderGroup = new QGroupBox(QStringLiteral("Output directory"), this);
    auto* folderRow = new QHBoxLayout(folderGroup);
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(browse);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(symbolsGroup);
    layout->addWidget(folderGroup);
    layout->addLayout(buttons);

    // The output folder starts as the panes' current folder. RefreshFields then shows it together
    // with the empty symbols; Prefill can replace both later.
    outputFolder_ = context_.panes.CurrentFolder();
    RefreshFields();
}

void NewSecurityDialog::Prefill(const QString& symbols, const QString& folder) {
    symbols_ = symbols;
    outputFolder_ = folder;
    RefreshFields();
}

// The fields hold what the user types. symbols_ and outputFolder_ are brought in step with them
// before Browse and Add read the stored values.
void NewSecurityDialog::TakeFields() {
    symbols_ = symbolsEdit_->text();
    outputFolder_ = folderEdit_->text();
}

void NewSecurityDialog::RefreshFields() {
    symbolsEdit_->setText(symbols_);
    folderEdit_->setText(outputFolder_);
}

void NewSecurityDialog::ShowLists() {
    // The fields are not taken first: what the list hands back replaces the stored symbols, and
    // every field then shows what is stored.
    SymbolListsDialog lists(this, SymbolDatabase::LoadFirstUsable(context_.symbolDatabases),
                            context_.messages, context_.help);
    // On Cancel nothing changes. On acceptance TakeFields was never called, so RefreshFields also
    // puts the stored folder back over any folder typed since the last take.
    if (lists.exec() != QDialog::Accepted)
        return;
    symbols_ = QString::fromStdString(lists.Result());
    RefreshFields();
}

void NewSecurityDialog::Browse() {
    // The fields are taken first so the chooser starts from a typed folder and the typed symbols
    // survive the RefreshFields below.
    TakeFields();
    const QString folder =
        context_.pickFolder(this, QStringLiteral("Select a folder to add security to."), outputFolder_);
    // An empty answer means no folder was chosen. What was just taken from the fields stays
    // stored.
    if (folder.isEmpty())
        return;
    outputFolder_ = folder;
    RefreshFields();
}

void NewSecurityDialog::Add() {
    // A click while the background task runs is ignored, so two additions never run at once.
    if (adding_.IsRunning())
        return;
    TakeFields();
    // The text is uppercased before splitting: "ibm msft" gives "IBM" and "MSFT", and new files
    // are named in upper case.
    const QString text = symbols_.trimmed().toUpper();
    if (text.isEmpty()) {
        context_.messages.Show("Enter security symbol.", "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const SymbolsOfText symbols = SplitSymbols(text);
    // Refused symbols are only reported; the usable ones are still added afterwards.
    if (!symbols.refused.empty())
        context_.messages.Show("These symbols cannot be used as file names and are not added: " +
                                   symbols.refused,
                               "", MessageButtons::Ok, MessageIcon::Warning);
    if (symbols.usable.empty())
        return;

    const std::filesystem::path folder = ToPath(outputFolder_);
    // This is decided once, before the task starts. The task uses only this flag to decide whether
    // to post row changes to the panes.
    const bool listed = SameFolder(folder, context_.panes.ListedFolder());
    ProgressWindow* progress = nullptr;
    // The threshold counts characters of the trimmed text, not symbols: 201 characters or more get
    // a progress window.
    if (text.size() > kProgressThreshold) {
        progress = new ProgressWindow(this, QStringLiteral("Adding securities ..."), context_.profile);
        progress->Follow(adding_);
    }
    // The first lambda captures the folder, the usable symbols and the flag by value and does the
    // work. The second receives its result and deletes the progress window, if there is one.
    adding_.Start<Addition>(
        [this, folder, symbols = symbols.usable, listed](TaskContext& context) {
            return CreateSecurityFiles(context, folder, symbols, listed);
        },
        [this, progress](Addition addition) {
            delete progress;
            FinishAdding(addition);
        });
}

void NewSecurityDialog::FinishAdding(Addition addition) {
    // Stopped comes from Cancel in an overwrite question. Files made before it stay, and the
    // dialog remains open.
    if (addition == Addition::Stopped)
        return; // the dialog stays open; what was created stays
    if (addition == Addition::Cancelled)
        context_.messages.Show("Update is cancelled", "", MessageButtons::Ok, MessageIcon::Information);
    // Both Done and Cancelled close the dialog; Cancelled first shows a notice.
    accept();
}

NewSecurityDialog::Addition NewSecurityDialog::CreateSecurityFiles(TaskContext& context,
                                                                   const std::filesystem::path& folder,
                                                                   const std::vector<std::string>& symbols,
                                                                   bool listed) {
    // Cancellation is checked only between symbols, so a file already being made is finished
    // first.
    for (const std::string& symbol : symbols) {
        if (context.Cancelled())
            return Addition::Cancelled;
        if (!CreateSecurityFile(context, folder, symbol, listed))
            return Addition::Stopped;
    }
    return Addition::Done;
}

bool NewSecurityDialog::CreateSecurityFile(TaskContext& context, const std::filesystem::path& folder,
                                           const std::string& symbol, bool listed) {
    LibraryPanes& panes = context_.panes;
    // The default file name is the symbol plus ".csv". It is replaced by the existing file's name
    // when a file of that symbol is found.
    std::string fileName = symbol + ".csv";
    bool create = true;
    // A file of the symbol in another case is the same security; it keeps its name.
    if (const auto existing = FindSecurityFile(folder, symbol)) {
        fileName = existing->filename().string();
        MessageBoxes& messages = context_.messages;
        const std::string question =
            "File " + existing->string() + " already exists. Do you want to overwrite it?";
        // The question goes through context.Ask, which receives the message-box call as a lambda
        // together with MessageAnswer::Cancel.
        const MessageAnswer answer = context.Ask(
            [&messages, question] {
                return messages.Show(question, "", MessageButtons::YesNoCancel, MessageIcon::Question);
            },
            MessageAnswer::Cancel);
        // Cancel stops the whole addition. No skips only this symbol, because create becomes
        // false. Yes empties the existing file.
        if (answer == MessageAnswer::Cancel)
            return false;
        create = answer == MessageAnswer::Yes;
        // For a listed folder the existing row is removed first. After a successful write, the row
        // is added again below.
        if (create && listed)
            context.Post([&panes, fileName] { panes.RemoveSecurityRow(fileName); });
    }
    // WriteWhole with empty text makes an empty file. If the write fails, no row is added and true
    // is still returned, so the next symbol goes on. The posted lambdas hold panes by reference.
    if (create && AtomicFile::WriteWhole(folder / fileName, "") && listed)
        context.Post([&panes, fileName, folder] { panes.AddSecurityRow(fileName, folder); });
    return true;
}

} // namespace tessaly
