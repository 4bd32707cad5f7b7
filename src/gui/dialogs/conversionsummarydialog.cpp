// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/conversionsummarydialog.h"

#include "gui/dialogs/conversiondialogparts.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaly {

// The headline and details text are fixed here from the report in the initializer list; the rest
// of the constructor only names, styles and lays out the widgets.
ConversionSummaryDialog::ConversionSummaryDialog(const ConversionReport& report,
                                                 const std::filesystem::path& target, OutputShape shape,
                                                 QWidget* parent)
    : QDialog(parent)
    , headline_(new QLabel(Headline(report, target, shape), this))
    , details_(new QPlainTextEdit(
          QString::fromStdString(ConversionProblemsText(report.skipped, report.notes)), this))
    , openFolder_(new QPushButton(tr("Open Folder"), this)) {
    // The title tells only whether the run was cancelled; a run that wrote nothing without a
    // cancel is still titled finished.
    setWindowTitle(report.cancelled ? tr("Conversion cancelled") : tr("Conversion finished"));
    setObjectName(QStringLiteral("conversionSummary"));
    headline_->setObjectName(QStringLiteral("headline"));
    headline_->setWordWrap(true);
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details_->setObjectName(QStringLiteral("details"));
    details_->setAccessibleName(tr("Skipped symbols and notes"));
    details_->setReadOnly(true);
    // The details pane is hidden when ConversionProblemsText gave an empty string, that is, when
    // there were neither notes nor skipped symbols.
    details_->setVisible(!details_->toPlainText().isEmpty());
    openFolder_->setObjectName(QStringLiteral("openFolder"));
    openFolder_->setAccessibleName(tr("Open the output folder"));
    // Open Folder is not auto-default, so Enter presses Close, the default button.
    openFolder_->setAutoDefault(false);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The target is captured by value; after the folder is opened, the dialog closes with accept,
    // the same result as Close.
    connect(openFolder_, &QPushButton::clicked, this, [this, target] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(target.string())));
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openFolder_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline_);
    // Stretch 1 gives the details pane all the extra height.
    layout->addWidget(details_, 1);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// Static, so it can build the text before the label exists, as the initializer list needs.
QString ConversionSummaryDialog::Headline(const ConversionReport& report, const std::filesystem::path& target,
                                          OutputShape shape) {
    const QString folder = QString::fromStdString(target.string());
    const auto count = static_cast<qulonglong>(report.converted);
    QString converted;
    // With one output file, the count is of securities; otherwise it is of files. %L1 groups
    // digits by locale, so 1000 shows as "1,000" in English.
    if (shape == OutputShape::OneFile)
        converted = count == 1 ? tr("1 security written to %1.").arg(folder)
                               : tr("%L1 securities written to %2.").arg(count).arg(folder);
    else
        converted = count == 1 ? tr("1 file written to %1.").arg(folder)
                               : tr("%L1 files written to %2.").arg(count).arg(folder);
    // A cancel wraps the count sentence, for example "Cancelled. 3 files written to /out. The
    // securities after them…". A zero count replaces the sentence only when the run was not
    // cancelled, so a cancelled run with zero still says "0 files written".
    if (report.cancelled)
        converted = tr("Cancelled. %1 The securities after them were not converted.").arg(converted);
    else if (count == 0)
        converted = tr("Nothing was written to %1.").arg(folder);
    return converted;
}

QString ConversionSummaryDialog::HeadlineText() const {
    return headline_->text();
}

QString ConversionSummaryDialog::DetailsText() const {
    return details_->toPlainText();
}

} // namespace tessaly
