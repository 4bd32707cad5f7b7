// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/convert/skippedsymbol.h"
#include "gui/dialogs/folderpicker.h"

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

// The notes of a conversion ("3 unreadable lines skipped in MSFT.csv"), then every skipped symbol
// with the reason; empty when there is neither.
std::string ConversionProblemsText(const SkippedSymbols& skipped, const std::vector<std::string>& notes);

// Asks whether an output may replace `dataFile`, a data file of a library; true for Yes.
bool AskToOverwriteDataFile(MessageBoxes& messages, const std::filesystem::path& dataFile);

} // namespace tessaly
