// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/convert/conversionoptionholder.h"
#include "gui/dialogs/conversionrun.h"
#include "gui/dialogs/folderpicker.h"
#include "gui/help/helpfile.h"

#include <QDialog>

#include <filesystem>

class QLineEdit;

namespace tessaly {

// "Convert to ASCII": which securities (a symbol list text), which folder the text files go to, and
// the layout (Options, on a copy of the program's current option). Convert creates a missing output
// folder after asking, writes the files beside the window with a progress window that can cancel
// and sums up what it did; when something was written the folder is remembered and the dialog
// closes, otherwise it stays open with what was typed.
class AsciiConversionDialog final : public QDialog {
    Q_OBJECT
public:
    // `symbols` is the symbol list text of the selected securities, `dataFolder` the folder their
    // data files are in. The output folder starts at the one used last, kept in `profile`.
    AsciiConversionDialog(const QString& symbols, const std::filesystem::path& dataFolder,
                          ConversionOptionHolder& options, Profile& profile, MessageBoxes& messages,
                          const HelpFile& help, QWidget* parent = nullptr);

    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }
    // This dialog's copy of the current option, the one Convert uses.
    const ConversionOption& Option() const { return option_; }
    QLineEdit& SymbolsEdit() { return *symbols_; }
    QLineEdit& OutputEdit() { return *output_; }

    void Browse();
    void EditOptions();
    void Convert();
    bool IsConverting() const { return run_.IsRunning(); }

private:
    void OnRunFinished(bool wroteAny);

    std::filesystem::path dataFolder_;
    std::filesystem::path target_;
    ConversionOptionHolder& options_;
    Profile& profile_;
    MessageBoxes& messages_;
    const HelpFile& help_;
    ConversionOption option_;
    FolderPicker pickFolder_ = PickFolder;
    QLineEdit* symbols_;
    QLineEdit* output_;
    ConversionRun run_;
};

} // namespace tessaly
