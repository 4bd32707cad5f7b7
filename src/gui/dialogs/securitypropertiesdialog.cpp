// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/securitypropertiesdialog.h"

#include "core/datafile/periodicity.h"
#include "core/datafile/securityfiles.h"
#include "core/datafile/securityrow.h"
#include "gui/help/helptopic.h"
#include "gui/library/windowdate.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace tessaly {

namespace {

// What the dialog shows of a file, read beside the window.
struct FileFacts {
    // Empty when the file's row could not be read; the Records, date and periodicity lines then
    // stay blank.
    std::optional<SecurityRow> row;
    // Empty when file_size reported an error, which leaves the Size line blank.
    std::optional<std::uintmax_t> size;
};

FileFacts ReadFacts(const std::filesystem::path& file) {
    FileFacts facts;
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing, so a missing
    // file still yields a FileFacts.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error)
        facts.size = size;
    // The row is read whatever the size lookup gave, so a failed size does not hide the records
    // and dates.
    facts.row = ReadSecurityRow(file, true);
    return facts;
}

// "2.1 KB (2,180 bytes)" or "180 bytes", in the user's language.
QString SizeText(std::uintmax_t size) {
    const QLocale locale;
    const auto bytes = static_cast<qint64>(size);
    // Below 1024 bytes a short size would only repeat the count, so one number is shown: 180 gives
    // "180 bytes".
    if (size < 1024)
        return SecurityPropertiesDialog::tr("%1 bytes").arg(locale.toString(bytes));
    return SecurityPropertiesDialog::tr("%1 (%2 bytes)")
        .arg(locale.formattedDataSize(bytes), locale.toString(bytes));
}

} // namespace

SecurityPropertiesDialog::SecurityPropertiesDialog(QWidget* parent, const std::filesystem::path& folder,
                                                   const std::string& fileName)
    : QDialog(parent) {
    SetHelpTopic(this, QStringLiteral("folders.htm"));
    const QString symbol =
        fileName.empty() ? QString() : QString::fromStdString(SymbolFromFileName(fileName));
    // No file name means no symbol, so the generic title is used.
    setWindowTitle(symbol.isEmpty() ? tr("Security Properties") : tr("%1 Properties").arg(symbol));

    auto* group = new QGroupBox(tr("Security Info"), this);
    auto* grid = new QGridLayout(group);
    // The order must match the Line enum, since SetValue indexes values_ by enum value and Lines
    // walks names_ and values_ in this same order.
    const QString names[LineCount] = {tr("Symbol:"),    tr("File:"),        tr("Size:"),    tr("First date:"),
                                      tr("Last date:"), tr("Periodicity:"), tr("Records:"), tr("Format:")};
    for (int line = 0; line < LineCount; ++line) {
        auto* name = new QLabel(names[line], group);
        auto* value = new QLabel(group);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The value is read out under its line's name without the colon, "Records" for "Records:".
        value->setAccessibleName(QString(names[line]).remove(QLatin1Char(':')));
        name->setBuddy(value);
        grid->addWidget(name, line, 0);
        grid->addWidget(value, line, 1);
        names_.push_back(name);
        values_.push_back(value);
    }
    grid->setColumnStretch(1, 1);
    // Format is fixed text, set even when no file is selected.
    SetValue(Format, QStringLiteral("CSV"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Room for the whole title beside the window manager's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 3 / 2 + 160);

    // Without a file name nothing is read, so the dialog counts as read at once and shows only the
    // Format line.
    if (fileName.empty()) {
        read_ = true;
        return;
    }
    const std::filesystem::path file = folder / fileName;
    SetValue(Symbol, symbol);
    // decodeName turns the path's bytes into text by the local file-name encoding.
    SetValue(File, QFile::decodeName(QByteArray::fromStdString(file.string())));
    // Shown until the read finishes; the result callback overwrites it, with an empty text if the
    // row failed.
    SetValue(Records, tr("reading..."));
    // The first lambda holds its own copy of the path and only reads the file; the second takes
    // the FileFacts it returned and is the only place that fills Size, Records, the dates and
    // periodicity, setting read_ last so IsRead turns true only once all of them are shown.
    reading_.Start<FileFacts>(
        [file](TaskContext&) { return ReadFacts(file); },
        [this](const FileFacts& facts) {
            const QLocale locale;
            SetValue(Size, facts.size ? SizeText(*facts.size) : QString());
            // A file that cannot be read shows its symbol with empty values.
            SetValue(Records, facts.row ? locale.toString(facts.row->records) : QString());
            // The dates and periodicity come only from a read row; otherwise they stay blank like
            // Records.
            if (facts.row) {
                SetValue(FirstDate, WindowDateText(facts.row->firstDate));
                SetValue(LastDate, WindowDateText(facts.row->lastDate));
                SetValue(PeriodicityLine, QString::fromUtf8(PeriodicityText(facts.row->periodicity)));
            }
            read_ = true;
        });
}

void SecurityPropertiesDialog::SetValue(Line line, const QString& value) {
    // The enum value is the row index, valid for Symbol through Format; LineCount would be one
    // past the last label.
    values_[static_cast<std::size_t>(line)]->setText(value);
}

QStringList SecurityPropertiesDialog::Lines() const {
    QStringList lines;
    for (std::size_t line = 0; line < names_.size(); ++line)
        lines << names_[line]->text() + QLatin1Char('\t') + values_[line]->text();
    return lines;
}

} // namespace tessaly
