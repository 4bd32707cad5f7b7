// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/metastockconversiondialog.h"

#include "core/metastock/metastockconversion.h"
#include "gui/dialogs/conversiondialogparts.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/outputfolders.h"
#include "gui/help/helptopic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaly {

// The output box starts at the folder remembered for MetaStock conversions, worked out from
// `dataFolder`. run_ is given this dialog and the profile, and its Finished signal later decides
// whether the dialog closes.
MetaStockConversionDialog::MetaStockConversionDialog(const QString& symbols,
                                                     const std::filesystem::path& dataFolder,
                                                     Profile& profile, MessageBoxes& messages,
                                                     QWidget* parent)
    : QDialog(parent)
    , dataFolder_(dataFolder)
    , profile_(profile)
    , messages_(messages)
    , symbols_(new QLineEdit(symbols))
    , output_(new QLineEdit(
          QString::fromStdString(OutputFolderFor(profile, ConversionKind::MetaStock, dataFolder).string())))
    , generateNames_(new QCheckBox(tr("Generate names automatically")))
    , run_(*this, messages, &profile) {
    setWindowTitle(tr("Convert to Metastock"));
    SetHelpTopic(this, QStringLiteral("metastock.htm"));
    symbols_->setObjectName(QStringLiteral("Symbols"));
    output_->setObjectName(QStringLiteral("OutputDirectory"));
    generateNames_->setObjectName(QStringLiteral("GenerateNames"));
    // Ticked by default. Callers read it through GenerateNames().
    generateNames_->setChecked(true);

    auto* symbolsLabel = new QLabel(tr("Security symbol(s)"));
    auto* outputLabel = new QLabel(tr("Output directory"));
    auto* browse = new QPushButton(tr("Browse..."));
    browse->setObjectName(QStringLiteral("Browse"));
    // Browse, Folder... and Cancel have auto-default turned off, so Enter in a field presses
    // Convert and nothing else.
    browse->setAutoDefault(false);
    auto* convert = new QPushButton(tr("Convert"));
    convert->setObjectName(QStringLiteral("Convert"));
    convert->setDefault(true);
    auto* folder = new QPushButton(tr("Folder..."));
    folder->setObjectName(QStringLiteral("MetaStockFolder"));
    folder->setAccessibleName(tr("Show the securities of the MetaStock folder"));
    folder->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &MetaStockConversionDialog::Browse);
    connect(convert, &QPushButton::clicked, this, &MetaStockConversionDialog::Convert);
    connect(folder, &QPushButton::clicked, this, &MetaStockConversionDialog::ShowFolder);
    connect(cancel, &QPushButton::clicked, this, &MetaStockConversionDialog::reject);
    // Once the conversion ends, OnRunFinished decides whether the dialog closes or stays open.
    connect(&run_, &ConversionRun::Finished, this, &MetaStockConversionDialog::OnRunFinished);

    auto* layout = new QGridLayout(this);
    // The checkbox and the button row span both grid columns, below the rows this helper adds.
    AddSymbolAndOutputRows(*layout, symbolsLabel, symbols_, outputLabel, output_, browse);
    layout->addWidget(generateNames_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(folder);
    buttons->addStretch();
    buttons->addWidget(convert);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0, 1, 2);
    setMinimumWidth(460);
}

bool MetaStockConversionDialog::GenerateNames() const {
    return generateNames_->isChecked();
}

void MetaStockConversionDialog::Browse() {
    BrowseOutputFolder(this, pickFolder_, *output_);
}

void MetaStockConversionDialog::Convert() {
    // A second Convert while a run is going is ignored, so only one conversion writes into the
    // folder at a time.
    if (run_.IsRunning())
        return;
    const QString typed = output_->text().trimmed();
    // target_ is kept in a member because OnRunFinished, which runs later, remembers exactly this
    // folder.
    target_ = OutputFolderFromText(typed, dataFolder_);
    // typed.isEmpty() tells the preparation step whether the box was left blank. If the folder is
    // not ready, for example because the user declines to create it, nothing starts.
    if (!PrepareOutputFolder(target_, typed.isEmpty(), messages_))
        return;
    // The symbol text is split into a list here, at the moment of conversion, so edits made up to
    // the click count.
    run_.Start(std::make_unique<MetaStockConversion>(dataFolder_),
               SplitSymbolList(symbols_->text().toStdString()), target_);
}

void MetaStockConversionDialog::OnRunFinished(bool wroteAny) {
    // When nothing was written, the dialog stays open with its fields as typed, and the folder is
    // not remembered.
    if (!wroteAny)
        return;
    RememberOutputFolder(profile_, ConversionKind::MetaStock, target_);
    accept();
}

void MetaStockConversionDialog::ShowFolder() {
    // OpenFolder is called before exec(), so the dialog's showEvent finds folder_ already set and
    // does not switch to the last folder it remembers.
    MetaStockFolderDialog dialog(messages_, profile_, this);
    dialog.OpenFolder(OutputFolderFromText(output_->text(), dataFolder_));
    dialog.exec();
}

} // namespace tessaly
