// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/conversiondialogparts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

// Rows 0 to 3 of the grid: both labels and the symbols field span the two columns, and only the
// output field shares row 3 with the browse button. Column 0 takes all extra width, so the button
// keeps its own size.
void AddSymbolAndOutputRows(QGridLayout& layout, QLabel* symbolsLabel, QLineEdit* symbols,
                            QLabel* outputLabel, QLineEdit* output, QPushButton* browse) {
    // The buddies let each label's mnemonic move the keyboard focus into its field.
    symbolsLabel->setBuddy(symbols);
    outputLabel->setBuddy(output);
    layout.addWidget(symbolsLabel, 0, 0, 1, 2);
    layout.addWidget(symbols, 1, 0, 1, 2);
    layout.addWidget(outputLabel, 2, 0, 1, 2);
    layout.addWidget(output, 3, 0);
    layout.addWidget(browse, 3, 1);
    layout.setColumnStretch(0, 1);
}

void BrowseOutputFolder(QWidget* parent, const FolderPicker& pick, QLineEdit& output) {
    const QString folder =
        pick(parent, QCoreApplication::translate("tessaly", "Select a directory for converted files."),
             output.text());
    // The picker's empty answer is taken as a cancel, so the field keeps the folder it had.
    if (!folder.isEmpty())
        output.setText(folder);
}

std::string ConversionProblemsText(const SkippedSymbols& skipped, const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n") + note;
    if (!skipped.empty())
        text += (text.empty() ? "" : "\n\n") + SkippedSymbolsMessage(skipped);
    return text;
}

bool AskToOverwriteDataFile(MessageBoxes& messages, const std::filesystem::path& dataFile) {
    const std::string question = dataFile.string() + " is a security data file of a library.\n\n"
                                                     "Do you want to overwrite it with the converted file?";
    // Only an explicit Yes allows the replacement; any other answer keeps the file.
    return messages.Show(question, "", MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

} // namespace tessaly
