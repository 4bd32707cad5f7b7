// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "gui/library/librarypanes.h"
#include "gui/tasks/backgroundtask.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace tessaly {

class HelpFile;

// What the dialogs that add securities and folders need of the main window.
struct BrowserContext {
    LibraryPanes& panes;
    MessageBoxes& messages;
    // Where the progress window keeps its place; null to keep it nowhere.
    Profile* profile = nullptr;
    const HelpFile& help;
    // The symbol database files the lists are read from, the first usable one winning.
    std::vector<std::filesystem::path> symbolDatabases;
    // Asks for a folder (title, starting folder); empty when the user gives none.
    std::function<QString(QWidget*, const QString&, const QString&)> pickFolder;
};

// The Add New Security dialog: creates an empty data file for each typed or listed symbol in the
// output folder, asking before it empties a file that exists, and lists the new securities when
// the output folder is the one the list shows. The files are made beside the window; a long list
// shows its progress and can be cancelled.
class NewSecurityDialog final : public QDialog {
    Q_OBJECT
public:
    // Beyond this many characters of symbols the progress window shows how far the adding has come.
    static constexpr int kProgressThreshold = 200;
    static constexpr int kMaxSymbolsText = 1 << 22;

    NewSecurityDialog(QWidget* parent, BrowserContext context);

    QLineEdit* SymbolsEdit() const { return symbolsEdit_; }
    QLineEdit* FolderEdit() const { return folderEdit_; }
    QString Symbols() const { return symbols_; }
    QString OutputFolder() const { return outputFolder_; }
    // Fills the fields in, as for a symbol the last download did not find.
    void Prefill(const QString& symbols, const QString& folder);

    // The "&Lists...", "&Browse..." and "&Add " buttons. Add returns at once; the files are made
    // while IsAdding().
    void ShowLists();
    void Browse();
    void Add();
    bool IsAdding() const { return adding_.IsRunning(); }

private:
    // Stores what the fields hold, and shows what is stored.
    void TakeFields();
    void RefreshFields();
    // How an addition ended: every symbol done, cancelled in the progress window, or stopped by
    // Cancel in a question.
    enum class Addition { Done, Cancelled, Stopped };
    Addition CreateSecurityFiles(TaskContext& context, const std::filesystem::path& folder,
                                 const std::vector<std::string>& symbols, bool listed);
    // Creates the empty data file of symbol, or asks before overwriting the one there; false when
    // the user cancels the whole addition.
    bool CreateSecurityFile(TaskContext& context, const std::filesystem::path& folder,
                            const std::string& symbol, bool listed);
    void FinishAdding(Addition addition);

    BrowserContext context_;
    QLineEdit* symbolsEdit_;
    QLineEdit* folderEdit_;
    QString symbols_;
    QString outputFolder_;
    BackgroundTask adding_;
};

} // namespace tessaly
