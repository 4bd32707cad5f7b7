// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/convert/skippedsymbol.h"
#include "gui/dialogs/folderpicker.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaly {

// What the ASCII and the MetaStock conversion dialogs share.

// The first four rows of both: the symbols' label and field, the output folder's label, then its
// field beside the browse button.
void AddSymbolAndOutputRows(QGridLayout& layout, QLabel* symbolsLabel, QLineEdit* symbols,
                            QLabel* outputLabel, QLineEdit* output, QPushButton* browse);
// Asks for the folder of the converted files, starting at the one in `output`, and puts the choice
// there; a cancel leaves it as it was.
void BrowseOutputFolder(QWidget* parent, const FolderPicker& pick, QLineEdit& output);

// Names the notes of a conversion ("3 unreadable lines skipped in MSFT.csv") and every skipped
// symbol in one message; nothing is shown when there is neither.
void ShowConversionReport(MessageBoxes& messages, const SkippedSymbols& skipped,
                          const std::vector<std::string>& notes = {});

// Asks whether an output may replace `dataFile`, a data file of a library; true for Yes. The wait
// cursor, when one is shown, gives way while the question is open.
bool AskToOverwriteDataFile(MessageBoxes& messages, const std::filesystem::path& dataFile);

// Runs `convert` (which returns the symbols it skipped) under the wait cursor, then names every
// skipped symbol in one message; nothing is shown when none was skipped.
template <typename Conversion>
void RunConversion(MessageBoxes& messages, Conversion&& convert) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SkippedSymbols skipped = convert();
    QApplication::restoreOverrideCursor();
    ShowConversionReport(messages, skipped);
}

} // namespace tessaly
