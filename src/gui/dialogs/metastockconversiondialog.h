// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "gui/dialogs/conversionrun.h"
#include "gui/dialogs/folderpicker.h"

#include <QDialog>

#include <filesystem>

class QCheckBox;
class QLineEdit;

namespace tessaly {

// "Convert to Metastock": copies the data files of a symbol list into a MetaStock folder, adding the
// securities it does not list yet and extending those it does. Convert creates a missing output
// folder after asking, runs the conversion beside the window with a progress window that can
// cancel and sums up what it did; when something was written the folder is remembered and the
// dialog closes, otherwise it stays open with what was typed. Folder... shows what the output
// folder holds.
class MetaStockConversionDialog final : public QDialog {
    Q_OBJECT
public:
    // `symbols` is the symbol list text of the selected securities, `dataFolder` the folder their
    // data files are in. The output folder starts at the one used last, kept in `profile`.
    MetaStockConversionDialog(const QString& symbols, const std::filesystem::path& dataFolder,
                              Profile& profile, MessageBoxes& messages, QWidget* parent = nullptr);

    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }
    // Whether "Generate names automatically" is ticked. Securities are named after their symbols.
    bool GenerateNames() const;
    QLineEdit& SymbolsEdit() { return *symbols_; }
    QLineEdit& OutputEdit() { return *output_; }

    void Browse();
    void Convert();
    bool IsConverting() const { return run_.IsRunning(); }
    // Opens the MetaStock Folder dialog on the output folder.
    void ShowFolder();

private:
    void OnRunFinished(bool wroteAny);

    std::filesystem::path dataFolder_;
    std::filesystem::path target_;
    Profile& profile_;
    MessageBoxes& messages_;
    FolderPicker pickFolder_ = PickFolder;
    QLineEdit* symbols_;
    QLineEdit* output_;
    QCheckBox* generateNames_;
    ConversionRun run_;
};

} // namespace tessaly
