// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/asciioptionsdialog.h"

#include "gui/dialogs/presetlistbox.h"
#include "gui/help/helptopic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaly {

namespace {

// This name fills an empty file-name field when Single output file is clicked on or a preset is
// loaded.
constexpr const char* kDefaultFileName = "ascii_file";

// The option flag of each field check box, in the order the boxes are shown.
constexpr std::array<bool ConversionOption::*, 9> kFieldMembers = {
    &ConversionOption::symbol, &ConversionOption::periodicity, &ConversionOption::date,
    &ConversionOption::open,   &ConversionOption::high,        &ConversionOption::low,
    &ConversionOption::close,  &ConversionOption::volume,      &ConversionOption::interest};

// The date layouts by the sample date each shows, in `DateFormat` order; a button's id is the place
// of its layout or separator in its list.
constexpr std::array<const char*, kDateFormatCount> kDateFormatLabels = {
    "02/29/2005", "29/02/2005", "02/29/05",   "29/02/05", "20050229",
    "20052902",   "2005/02/29", "2005/29/02", "29-Feb-05"};

// Checks the button of `id`, or none when no button has that id.
void CheckButton(QButtonGroup* group, int id) {
    // Each button's id is its index, which is also the enum value, so a stored value finds its
    // button directly.
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked. Exclusivity is therefore
    // lifted while all buttons are cleared. For example, a stored separator of 7 with four buttons
    // leaves none checked.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// QString::fromStdString reads the bytes as UTF-8.
QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The widgets created here without a parent are reparented to the dialog when the layouts take
// them. The two button groups are owned by the dialog directly. ShowOption runs before ApplyRules
// so that the rules see the shown values.
AsciiOptionsDialog::AsciiOptionsDialog(const ConversionOption& option, Profile& profile,
                                       MessageBoxes& messages, const HelpFile& help, QWidget* parent)
    : QDialog(parent)
    , option_(option)
    , profile_(profile)
    , messages_(messages)
    , help_(help)
    , dateFormats_(new QButtonGroup(this))
    , separators_(new QButtonGroup(this))
    , single_(new QCheckBox(tr("Single output file")))
    , fileName_(new QLineEdit)
    , extension_(new QLineEdit)
    , headers_(new QCheckBox(tr("Include headers")))
    , headersLine_(new QLineEdit) {
    setWindowTitle(tr("Conversion Options"));
    SetHelpTopic(this, QStringLiteral("convertopt.htm"));
    headers_->setObjectName(QStringLiteral("Headers"));
    headersLine_->setObjectName(QStringLiteral("HeadersLine"));
    headersLine_->setAccessibleName(tr("Header line"));
    // clicked, unlike toggled, is not emitted by setChecked. So ShowOption keeps the stored header
    // line instead of rebuilding it.
    connect(headers_, &QCheckBox::clicked, this, &AsciiOptionsDialog::OnHeadersClicked);

    // Saving a preset stores what the controls show, through ControlValues, not option_. A loaded
    // preset goes through ShowPreset.
    auto* presets = new PresetListBox(profile_, messages_, [this] { return ControlValues(); });
    connect(presets, &PresetListBox::Loaded, this, &AsciiOptionsDialog::ShowPreset);
    auto* columns = new QHBoxLayout;
    columns->addLayout(BuildForm(), 1);
    columns->addWidget(presets);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(BuildButtons());

    ShowOption(option_);
    ApplyRules();
}

// One row a setting, each named on its left.
QFormLayout* AsciiOptionsDialog::BuildForm() {
    auto* form = new QFormLayout;
    form->addRow(tr("Columns:"), BuildFields());
    form->addRow(tr("Date format:"), BuildDateFormats());
    form->addRow(tr("Separator:"), BuildSeparators());
    form->addRow(tr("Header line:"), headers_);
    // The header line edit has an empty label, so it sits under the Include headers box.
    form->addRow(QString(), headersLine_);
    form->addRow(tr("Output:"), BuildOutput());
    return form;
}

QWidget* AsciiOptionsDialog::BuildFields() {
    auto* fields = new QWidget;
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    // The labels and object names follow the Field order, which matches kFieldMembers, so index i
    // maps the same flag in ShowOption and ControlValues.
    const std::array<QString, kFieldCount> fieldLabels = {
        tr("Symbol"), tr("Periodicity"), tr("Date"),   tr("Open"),         tr("High"),
        tr("Low"),    tr("Close"),       tr("Volume"), tr("Open Interest")};
    const std::array<const char*, kFieldCount> fieldNames = {
        "Symbol", "Periodicity", "Date", "Open", "High", "Low", "Close", "Volume", "Interest"};
    for (int i = 0; i < kFieldCount; ++i) {
        auto* box = new QCheckBox(fieldLabels[static_cast<std::size_t>(i)]);
        box->setObjectName(QString::fromLatin1(fieldNames[static_cast<std::size_t>(i)]));
        connect(box, &QCheckBox::clicked, this, &AsciiOptionsDialog::RebuildHeaderLine);
        // Three boxes a row: i = 4 (High) goes to row 1, column 1, and i = 8 (Open Interest) to
        // row 2, column 2.
        grid->addWidget(box, i / 3, i % 3);
        fields_[static_cast<std::size_t>(i)] = box;
    }
    return fields;
}

QWidget* AsciiOptionsDialog::BuildDateFormats() {
    auto* dates = new QWidget;
    auto* grid = new QGridLayout(dates);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kDateFormatCount; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kDateFormatLabels[static_cast<std::size_t>(i)]));
        button->setObjectName(QStringLiteral("DateFormat%1").arg(i));
        // The id given here is the DateFormat value, which SelectedDateFormat casts back.
        dateFormats_->addButton(button, i);
        grid->addWidget(button, i / 3, i % 3);
    }
    // idClicked fires only on user clicks, so checking a button from code does not rebuild the
    // header line.
    connect(dateFormats_, &QButtonGroup::idClicked, this, &AsciiOptionsDialog::RebuildHeaderLine);
    return dates;
}

QWidget* AsciiOptionsDialog::BuildSeparators() {
    auto* separators = new QWidget;
    auto* row = new QHBoxLayout(separators);
    row->setContentsMargins(0, 0, 0, 0);
    const std::array<QString, kSeparatorCount> separatorLabels = {tr("Space"), tr("Comma"), tr("Slash"),
                                                                  tr("Tab")};
    for (int i = 0; i < kSeparatorCount; ++i) {
        auto* button = new QRadioButton(separatorLabels[static_cast<std::size_t>(i)]);
        button->setObjectName(QStringLiteral("Separator%1").arg(i));
        // As with date formats, the id is the Separator value that ControlValues casts back from
        // checkedId.
        separators_->addButton(button, i);
        row->addWidget(button);
    }
    row->addStretch();
    return separators;
}

QWidget* AsciiOptionsDialog::BuildOutput() {
    auto* output = new QWidget;
    auto* grid = new QGridLayout(output);
    grid->setContentsMargins(0, 0, 0, 0);
    single_->setObjectName(QStringLiteral("Single"));
    fileName_->setObjectName(QStringLiteral("FileName"));
    extension_->setObjectName(QStringLiteral("Extension"));
    auto* fileNameLabel = new QLabel(tr("File name:"));
    fileNameLabel->setBuddy(fileName_);
    auto* extensionLabel = new QLabel(tr("File extension:"));
    extensionLabel->setBuddy(extension_);
    grid->addWidget(single_, 0, 0, 1, 2);
    grid->addWidget(fileNameLabel, 1, 0);
    grid->addWidget(fileName_, 1, 1);
    grid->addWidget(extensionLabel, 2, 0);
    grid->addWidget(extension_, 2, 1);
    // The file-name field's enabled state, and the Symbol lock, follow this box through
    // OnSingleClicked.
    connect(single_, &QCheckBox::clicked, this, &AsciiOptionsDialog::OnSingleClicked);
    return output;
}

// Restore Defaults and Help on the left, OK and Cancel on the right, as the desktop orders them.
QDialogButtonBox* AsciiOptionsDialog::BuildButtons() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Help);
    // The lambda gives a standard button an object name and returns it so the caller can connect
    // or configure it.
    const auto name = [buttons](QDialogButtonBox::StandardButton which, const char* objectName) {
        QPushButton* button = buttons->button(which);
        button->setObjectName(QString::fromLatin1(objectName));
        return button;
    };
    name(QDialogButtonBox::Ok, "OK")->setDefault(true);
    name(QDialogButtonBox::Cancel, "Cancel");
    connect(name(QDialogButtonBox::RestoreDefaults, "Default"), &QPushButton::clicked, this,
            &AsciiOptionsDialog::SetDefault);
    connect(name(QDialogButtonBox::Help, "Help"), &QPushButton::clicked, this,
            [this] { ShowHelpOf(help_, this); });
    // accepted goes to the overridden accept, so OK copies the controls into option_ before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &AsciiOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AsciiOptionsDialog::reject);
    return buttons;
}

// The result starts from option_, so any member the dialog has no control for keeps the value it
// came with.
ConversionOption AsciiOptionsDialog::ControlValues() const {
    ConversionOption values = option_;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        values.*kFieldMembers[i] = fields_[i]->isChecked();
    // With no button checked (a stored value out of range) the stored value stays.
    if (const auto dateFormat = SelectedDateFormat())
        values.dateFormat = *dateFormat;
    // checkedId is -1 with no checked button, and then the stored separator is kept.
    if (separators_->checkedId() >= 0)
        values.separator = static_cast<Separator>(separators_->checkedId());
    values.singleFile = single_->isChecked();
    values.fileName = fileName_->text().toStdString();
    values.extension = extension_->text().toStdString();
    values.headers = headers_->isChecked();
    values.headersLine = headersLine_->text().toStdString();
    return values;
}

// Only OK writes option_. Cancel, closing the window or Escape leave it as given.
void AsciiOptionsDialog::accept() {
    option_ = ControlValues();
    QDialog::accept();
}

// Setting the controls from code emits no clicked signals, so the header line shown is
// option.headersLine as stored, not a rebuilt one.
void AsciiOptionsDialog::ShowOption(const ConversionOption& option) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setChecked(option.*kFieldMembers[i]);
    // A value with no matching button leaves its group unchecked, and ControlValues then keeps the
    // stored value.
    CheckButton(dateFormats_, static_cast<int>(option.dateFormat));
    CheckButton(separators_, static_cast<int>(option.separator));
    single_->setChecked(option.singleFile);
    fileName_->setText(FromStd(option.fileName));
    extension_->setText(FromStd(option.extension));
    headers_->setChecked(option.headers);
    ShowHeaderLine(option.headersLine);
}

// With a single output file, Symbol is forced on and locked, and the file name is editable.
// Otherwise Symbol is free and the file name is disabled. This changes no header line itself.
void AsciiOptionsDialog::ApplyRules() {
    headersLine_->setEnabled(headers_->isChecked());
    const bool single = single_->isChecked();
    QCheckBox* symbol = fields_[kSymbol];
    if (single)
        symbol->setChecked(true);
    symbol->setEnabled(!single);
    fileName_->setEnabled(single);
}

std::optional<DateFormat> AsciiOptionsDialog::SelectedDateFormat() const {
    const int id = dateFormats_->checkedId();
    // -1 from checkedId, meaning no button is checked, becomes nullopt.
    return id >= 0 ? std::optional(static_cast<DateFormat>(id)) : std::nullopt;
}

void AsciiOptionsDialog::ShowHeaderLine(const std::string& line) {
    headersLine_->setText(FromStd(line));
    // A long line shows its beginning.
    headersLine_->setCursorPosition(0);
}

void AsciiOptionsDialog::RebuildHeaderLine() {
    // The header line is regenerated from the current controls and date layout, replacing anything
    // typed into it.
    ShowHeaderLine(BuildHeaderLine(ControlValues(), SelectedDateFormat()));
}

void AsciiOptionsDialog::OnHeadersClicked() {
    // Only the enabled state changes here, without ApplyRules, because the Single and Symbol rules
    // are unaffected by the header box.
    headersLine_->setEnabled(headers_->isChecked());
    RebuildHeaderLine();
}

void AsciiOptionsDialog::OnSingleClicked() {
    // ApplyRules runs first, so the Symbol box is already checked when the header line is rebuilt
    // and the symbol column is included.
    ApplyRules();
    RebuildHeaderLine();
    if (single_->isChecked() && fileName_->text().isEmpty())
        fileName_->setText(QString::fromLatin1(kDefaultFileName));
}

// A default-constructed option filled by SetDefaults is shown, including its stored header line.
// Option() is not changed until OK.
void AsciiOptionsDialog::SetDefault() {
    ConversionOption defaults;
    SetDefaults(defaults);
    ShowOption(defaults);
    ApplyRules();
}

// Apart from the file name, the preset replaces every control, and the rules are re-applied for
// its Single setting.
void AsciiOptionsDialog::ShowPreset(const ConversionOption& preset) {
    // The file name is the user's choice for this run, not the preset's.
    QString fileName = fileName_->text();
    // An empty field becomes kDefaultFileName, so a preset with a single output file never shows
    // an empty name.
    if (fileName.isEmpty())
        fileName = QString::fromLatin1(kDefaultFileName);
    ShowOption(preset);
    fileName_->setText(fileName);
    ApplyRules();
}

} // namespace tessaly
