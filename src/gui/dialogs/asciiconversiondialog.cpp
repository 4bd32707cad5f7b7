// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/asciiconversiondialog.h"

#include "core/convert/asciiconverter.h"
#include "gui/dialogs/asciioptionsdialog.h"
#include "gui/dialogs/conversiondialogparts.h"
#include "gui/dialogs/outputfolders.h"
#include "gui/help/helptopic.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

// option_ is this dialog's own copy of the holder's current option, taken at construction. The
// output field starts with the folder OutputFolderFor finds for ASCII in the profile. run_ is
// declared last, so it is built after the fields it reports on.
AsciiConversionDialog::AsciiConversionDialog(const QString& symbols, const std::filesystem::path& dataFolder,
                                             ConversionOptionHolder& options, Profile& profile,
                                             MessageBoxes& messages, const HelpFile& help, QWidget* parent)
    : QDialog(parent)
    , dataFolder_(dataFolder)
    , options_(options)
    , profile_(profile)
    , messages_(messages)
    , help_(help)
    , option_(options.CurrentOption())
    , symbols_(new QLineEdit(symbols))
    , output_(new QLineEdit(
          QString::fromStdString(OutputFolderFor(profile, ConversionKind::Ascii, dataFolder).string())))
    , run_(*this, messages, &profile) {
    setWindowTitle(tr("Convert to ASCII"));
    SetHelpTopic(this, QStringLiteral("convertopt.htm"));
    symbols_->setObjectName(QStringLiteral("Symbols"));
    output_->setObjectName(QStringLiteral("OutputDirectory"));

    auto* symbolsLabel = new QLabel(tr("Security Symbol"));
    auto* outputLabel = new QLabel(tr("Output Directory"));
    auto* browse = new QPushButton(tr("Browse..."));
    browse->setObjectName(QStringLiteral("Browse"));
    auto* optionsButton = new QPushButton(tr("Options"));
    optionsButton->setObjectName(QStringLiteral("Options"));
    auto* convert = new QPushButton(tr("Convert"));
    convert->setObjectName(QStringLiteral("Convert"));
    convert->setDefault(true);
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("Close"));
    // Only Convert is the default button, so Enter runs a conversion even when Browse, Options or
    // Close has focus.
    for (QPushButton* button : {browse, optionsButton, close})
        button->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &AsciiConversionDialog::Browse);
    connect(optionsButton, &QPushButton::clicked, this, &AsciiConversionDialog::EditOptions);
    connect(convert, &QPushButton::clicked, this, &AsciiConversionDialog::Convert);
    connect(close, &QPushButton::clicked, this, &AsciiConversionDialog::reject);
    // Every end of a run, written or not, goes through OnRunFinished.
    connect(&run_, &ConversionRun::Finished, this, &AsciiConversionDialog::OnRunFinished);

    auto* layout = new QGridLayout(this);
    AddSymbolAndOutputRows(*layout, symbolsLabel, symbols_, outputLabel, output_, browse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(optionsButton);
    buttons->addStretch();
    buttons->addWidget(convert);
    buttons->addWidget(close);
    // The button row is placed at row 4 and spans columns 0 and 1 of the grid.
    layout->addLayout(buttons, 4, 0, 1, 2);
    setMinimumWidth(460);
}

void AsciiConversionDialog::Browse() {
    // pickFolder_ is PickFolder unless SetFolderPicker replaced it, and the chosen folder is
    // written into the output field.
    BrowseOutputFolder(this, pickFolder_, *output_);
}

void AsciiConversionDialog::EditOptions() {
    // The options dialog starts from the holder's current option, not from option_. On OK both the
    // holder and this dialog's copy take the result; on Cancel neither changes.
    AsciiOptionsDialog dialog(options_.CurrentOption(), profile_, messages_, help_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    options_.SetCurrentOption(dialog.Option());
    option_ = dialog.Option();
}

void AsciiConversionDialog::Convert() {
    // A click while a run is going is ignored, so only one run exists at a time.
    if (run_.IsRunning())
        return;
    // The trimmed text is turned into a path with dataFolder_. It is kept in target_ so
    // OnRunFinished can remember the same folder that was written to. Whether the text was empty
    // is passed on to PrepareOutputFolder.
    const QString typed = output_->text().trimmed();
    target_ = OutputFolderFromText(typed, dataFolder_);
    if (!PrepareOutputFolder(target_, typed.isEmpty(), messages_))
        return;
    // The run gets the symbol list split by SplitSymbolList. option_.singleFile chooses one
    // combined file or one file per security.
    run_.Start(std::make_unique<AsciiConversion>(dataFolder_, option_),
               SplitSymbolList(symbols_->text().toStdString()), target_,
               option_.singleFile ? OutputShape::OneFile : OutputShape::FilePerSecurity);
}

void AsciiConversionDialog::OnRunFinished(bool wroteAny) {
    // When nothing was written, the folder is not remembered and the dialog stays open with what
    // was typed.
    if (!wroteAny)
        return;
    RememberOutputFolder(profile_, ConversionKind::Ascii, target_);
    accept();
}

} // namespace tessaly
