// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/newsecuritydialog.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/securityfiles.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/symbollistsdialog.h"
#include "gui/help/helptopic.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <system_error>

namespace tessaly {

namespace {

std::filesystem::path ToPath(const QString& folder) {
    return std::filesystem::path(folder.toStdString());
}

// Two spellings of one folder ("/data/" and "/data", or a link to it) are the same folder.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    const auto normal = [](const std::filesystem::path& path) {
        std::string text = path.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        return text;
    };
    return normal(a) == normal(b);
}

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
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::string symbol = part.toStdString();
        if (IsSafeSymbol(symbol))
            symbols.usable.push_back(std::move(symbol));
        else
            symbols.refused += (symbols.refused.empty() ? "" : " ") + symbol;
    }
    return symbols;
}

// The progress of a long list of symbols, in steps of the field's characters.
void OpenProgress(std::optional<ProgressWindow>& progress, QWidget* parent, Profile* profile, int textSize) {
    progress.emplace(parent, QStringLiteral("Adding securities ..."), true, profile);
    progress->BeginModal(QStringLiteral("Adding securities ..."), true);
    progress->ResizeWindow(0, 250);
    progress->SetRange(0, textSize, 1);
}

// Advances the progress by one symbol and its blank; true when the user has cancelled.
bool StepProgress(ProgressWindow& progress, const std::string& symbol, MessageBoxes& messages) {
    progress.SetStep(static_cast<int>(symbol.size()) + 1);
    progress.StepIt();
    progress.PumpMessages(true);
    if (!progress.IsCancelled())
        return false;
    messages.Show("Update is cancelled", "", MessageButtons::Ok, MessageIcon::Information);
    return true;
}

} // namespace

NewSecurityDialog::NewSecurityDialog(QWidget* parent, BrowserContext context)
    : QDialog(parent)
    , context_(std::move(context))
    , symbolsEdit_(new QLineEdit(this))
    , folderEdit_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Add New Security"));
    SetHelpTopic(this, QStringLiteral("addsecurity.htm"));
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

    outputFolder_ = context_.panes.CurrentFolder();
    RefreshFields();
}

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
    if (lists.exec() != QDialog::Accepted)
        return;
    symbols_ = QString::fromStdString(lists.Result());
    RefreshFields();
}

void NewSecurityDialog::Browse() {
    TakeFields();
    const QString folder =
        context_.pickFolder(this, QStringLiteral("Select a folder to add security to."), outputFolder_);
    if (folder.isEmpty())
        return;
    outputFolder_ = folder;
    RefreshFields();
}

void NewSecurityDialog::Add() {
    TakeFields();
    const QString text = symbols_.trimmed().toUpper();
    if (text.isEmpty()) {
        context_.messages.Show("Enter security symbol.", "", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const SymbolsOfText symbols = SplitSymbols(text);
    if (!symbols.refused.empty())
        context_.messages.Show("These symbols cannot be used as file names and are not added: " +
                                   symbols.refused,
                               "", MessageButtons::Ok, MessageIcon::Warning);
    if (symbols.usable.empty())
        return;

    const std::filesystem::path folder = ToPath(outputFolder_);
    const bool listed = SameFolder(folder, context_.panes.ListedFolder());
    std::optional<ProgressWindow> progress;
    if (text.size() > kProgressThreshold)
        OpenProgress(progress, this, context_.profile, static_cast<int>(text.size()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool stopped = false;
    for (const std::string& symbol : symbols.usable) {
        if (!CreateSecurityFile(folder, symbol, listed)) {
            stopped = true;
            break;
        }
        if (progress && StepProgress(*progress, symbol, context_.messages))
            break;
    }
    QApplication::restoreOverrideCursor();
    if (stopped)
        return; // the dialog stays open; what was created stays
    accept();
}

bool NewSecurityDialog::CreateSecurityFile(const std::filesystem::path& folder, const std::string& symbol,
                                           bool listed) {
    std::string fileName = symbol + ".csv";
    bool create = true;
    // A file of the symbol in another case is the same security; it keeps its name.
    if (const auto existing = FindSecurityFile(folder, symbol)) {
        fileName = existing->filename().string();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const MessageAnswer answer = context_.messages.Show(
            "File " + existing->string() + " already exists. Do you want to overwrite it?", "",
            MessageButtons::YesNoCancel, MessageIcon::Question);
        QApplication::restoreOverrideCursor();
        if (answer == MessageAnswer::Cancel)
            return false;
        create = answer == MessageAnswer::Yes;
        if (create && listed)
            context_.panes.RemoveSecurityRow(fileName);
    }
    if (create && AtomicFile::WriteWhole(folder / fileName, "") && listed)
        context_.panes.AddSecurityRow(fileName, folder);
    return true;
}

} // namespace tessaly
