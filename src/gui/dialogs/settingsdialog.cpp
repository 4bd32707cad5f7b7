// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/settingsdialog.h"

#include "core/net/curlsession.h"
#include "core/sources/endpoints.h"
#include "gui/dialogs/folderlistedit.h"
#include "gui/dialogs/quotesourcebox.h"
#include "gui/dialogs/schedulebox.h"
#include "gui/help/helptopic.h"
#include "gui/library/libraryfolders.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tessaly {

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Blanks at both ends are dropped, so a host typed with a trailing space is stored and tested
// without it.
std::string ToStd(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

} // namespace

SettingsDialog::SettingsDialog(Profile& profile, const HelpFile& help, QWidget* parent)
    : QDialog(parent)
    , profile_(profile) {
    setWindowTitle(tr("Settings"));
    SetHelpTopic(this, QStringLiteral("settings.htm"));
    // Every field starts from the saved endpoints, so OK with nothing changed writes the same
    // values back.
    const Endpoints endpoints = LoadEndpoints(profile_);
    sources_ = new QuoteSourceBox(profile_, endpoints);

    auto* grid = new QGridLayout;
    // The kinds are locals only so AddHostRow can take a pointer; null, as for the update server,
    // means no Test button.
    EndpointKind historical = EndpointKind::Historical;
    EndpointKind quote = EndpointKind::Quote;
    EndpointKind currency = EndpointKind::Currency;
    historicalHost_ = AddHostRow(grid, 0, tr("&Historical quotes:"), QStringLiteral("HistoricalHost"),
                                 endpoints.historicalHost, &historical);
    quoteHost_ =
        AddHostRow(grid, 1, tr("&Recent quote:"), QStringLiteral("QuoteHost"), endpoints.quoteHost, &quote);
    currencyHost_ = AddHostRow(grid, 2, tr("C&urrency pairs:"), QStringLiteral("CurrencyHost"),
                               endpoints.currencyHost, &currency);
    makerHost_ =
        AddHostRow(grid, 3, tr("&Update server:"), QStringLiteral("MakerHost"), endpoints.makerHost, nullptr);
    // The update server has no Test button; its empty field shows "none".
    makerHost_->setPlaceholderText(tr("none"));

    interval_ = new QSpinBox;
    interval_->setObjectName(QStringLiteral("MinRequestIntervalMs"));
    // From 0 to one minute, in steps of 100 ms.
    interval_->setRange(0, 60000);
    interval_->setSingleStep(100);
    interval_->setSuffix(tr(" ms"));
    interval_->setValue(endpoints.minRequestIntervalMs);
    auto* intervalLabel = new QLabel(tr("&Least time between chart requests:"));
    intervalLabel->setBuddy(interval_);
    grid->addWidget(intervalLabel, 4, 0);
    grid->addWidget(interval_, 4, 1);

    // A test uses MSFT unless the user types another symbol.
    testSymbol_ = new QLineEdit(QStringLiteral("MSFT"));
    testSymbol_->setObjectName(QStringLiteral("TestSymbol"));
    auto* symbolLabel = new QLabel(tr("Test &symbol:"));
    symbolLabel->setBuddy(testSymbol_);
    grid->addWidget(symbolLabel, 5, 0);
    grid->addWidget(testSymbol_, 5, 1);

    testResult_ = new QLabel;
    testResult_->setObjectName(QStringLiteral("TestResult"));
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines of answer, so the dialog keeps its height when a result arrives.
    testResult_->setMinimumHeight(testResult_->fontMetrics().height() * 3);
    testResult_->setAccessibleName(tr("Test result"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    // help is captured by reference, so the HelpFile must outlive the dialog.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this, &help] { ShowHelpOf(help, this); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sources_);
    layout->addWidget(BuildLibraryFolders());
    // schedule_ must exist before accept or SetLibraryFolder are used, since both call it without
    // a check.
    schedule_ = new ScheduleBox;
    layout->addWidget(schedule_);
    // The host grid goes into the folded box; testResult_ must already exist because BuildAdvanced
    // adds it beneath the grid.
    layout->addWidget(BuildAdvanced(grid));
    layout->addStretch(1);
    layout->addWidget(buttons);
    // A width of 620 with whatever height the layout asks for.
    resize(620, sizeHint().height());
}

QLineEdit* SettingsDialog::AddHostRow(QGridLayout* grid, int row, const QString& label, const QString& name,
                                      const std::string& value, EndpointKind* testKind) {
    auto* edit = new QLineEdit(FromStd(value));
    edit->setObjectName(name);
    // The cursor starts at the beginning, so a long address shows its scheme and host rather than
    // its tail.
    edit->setCursorPosition(0);
    auto* text = new QLabel(label);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    if (testKind) {
        auto* test = new QPushButton(tr("Test"));
        test->setObjectName(name + QStringLiteral("Test"));
        // The label "&Historical quotes:" loses its ampersand and its last character, the colon,
        // giving "Test Historical quotes".
        test->setAccessibleName(tr("Test %1").arg(QString(label).remove(QLatin1Char('&')).chopped(1)));
        // The kind is copied out, so the click handler does not keep the caller's pointer to a
        // local.
        const EndpointKind kind = *testKind;
        connect(test, &QPushButton::clicked, this, [this, kind] { TestEndpoint(kind); });
        grid->addWidget(test, row, 2);
    }
    return edit;
}

// The services' addresses, the pause between requests and their tests: folded away until ticked,
// since a user who picks a source by name never needs them.
QGroupBox* SettingsDialog::BuildAdvanced(QGridLayout* grid) {
    auto* box = new QGroupBox(tr("Advan&ced: service addresses"));
    box->setObjectName(QStringLiteral("Advanced"));
    box->setCheckable(true);
    box->setChecked(false);
    auto* contents = new QWidget;
    auto* inner = new QVBoxLayout(contents);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(grid);
    inner->addWidget(testResult_);
    // The box starts unchecked and toggled fires only on a change, so the contents are hidden here
    // by hand to match.
    contents->setVisible(false);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(contents);
    connect(box, &QGroupBox::toggled, this, [this, contents](bool shown) {
        contents->setVisible(shown);
        // The dialog grows for the addresses and shrinks back without them.
        adjustSize();
    });
    return box;
}

// The folders File > Open Folder added, which the tree shows as roots.
QGroupBox* SettingsDialog::BuildLibraryFolders() {
    auto* box = new QGroupBox(tr("Library folders"));
    libraryFolders_ = new FolderListEdit(tr("Library folders"));
    // Starts from the saved list; accept writes back whatever list the editor then holds.
    libraryFolders_->SetFolders(LoadLibraryFolders(profile_));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(libraryFolders_);
    return box;
}

void SettingsDialog::TestEndpoint(EndpointKind kind) {
    // Any kind other than Historical or Quote tests the currency field.
    const QLineEdit* host = kind == EndpointKind::Historical ? historicalHost_
                            : kind == EndpointKind::Quote    ? quoteHost_
                                                             : currencyHost_;
    std::string symbol = ToStd(testSymbol_);
    if (symbol.empty())
        symbol = "MSFT";
    // The currency server knows only pairs; a stock symbol is no test of it.
    if (kind == EndpointKind::Currency && symbol.find('$') == std::string::npos)
        symbol = "$EURUSD";
    // A new test replaces one still waiting for its answer.
    test_.Stop();
    // The address shown is the trimmed text, the same one the task sends.
    testResult_->setText(tr("Asking %1 ...").arg(host->text().trimmed()));
    test_.Start<std::string>(
        [kind, base = ToStd(host), symbol](TaskContext& context) {
            CurlTransport transport;
            return tessaly::TestEndpoint(transport, kind, base, symbol,
                                         [&context] { return context.Cancelled(); });
        },
        [this](const std::string& answer) { testResult_->setText(FromStd(answer)); });
}

void SettingsDialog::SetLibraryFolder(const std::filesystem::path& folder) {
    // Forwarded to the schedule box, which owns the scheduled update.
    schedule_->SetLibraryFolder(folder);
}

void SettingsDialog::accept() {
    // The units come first: the dialog stays open, with nothing written, when they cannot be written.
    if (!schedule_->Apply())
        return;
    // Reached only after the units were applied; each field is written trimmed, an empty update
    // server as an empty string.
    profile_.WriteString(kEndpointsSection, kHistoricalHostName, ToStd(historicalHost_));
    profile_.WriteString(kEndpointsSection, kQuoteHostName, ToStd(quoteHost_));
    profile_.WriteString(kEndpointsSection, kCurrencyHostName, ToStd(currencyHost_));
    profile_.WriteString(kEndpointsSection, kMakerHostName, ToStd(makerHost_));
    profile_.WriteInt(kEndpointsSection, kMinRequestIntervalName, interval_->value());
    // Source choice and library folders are saved after the endpoints, all before the dialog
    // closes.
    sources_->Save(profile_);
    SaveLibraryFolders(profile_, libraryFolders_->Folders());
    QDialog::accept();
}

} // namespace tessaly
