// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "core/base/profile.h"
#include "core/convert/conversionoption.h"
#include "gui/help/helpfile.h"

#include <QDialog>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace tessaly {

// "Conversion Options": edits one ASCII output layout. Clicking a field, a date layout, Include
// headers or Single output file rebuilds the header line; with the single output file every line
// carries its symbol, so Symbol is then checked and locked. OK takes the controls' values into
// Option(); Cancel leaves it as it came. The presets of `profile` are listed beside the settings,
// to load, save, rename and delete.
class AsciiOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    AsciiOptionsDialog(const ConversionOption& option, Profile& profile, MessageBoxes& messages,
                       const HelpFile& help, QWidget* parent = nullptr);

    // The option as it came, or as accepted.
    const ConversionOption& Option() const { return option_; }
    // What the controls show now.
    ConversionOption ControlValues() const;
    void accept() override;

    void SetDefault();

private:
    enum Field { kSymbol, kPeriodicity, kDate, kOpen, kHigh, kLow, kClose, kVolume, kInterest, kFieldCount };

    // The steps of building the dialog.
    QFormLayout* BuildForm();
    QWidget* BuildFields();
    QWidget* BuildDateFormats();
    QWidget* BuildSeparators();
    QWidget* BuildOutput();
    QDialogButtonBox* BuildButtons();

    void ShowOption(const ConversionOption& option);
    // The enabled state of the header box and of the Symbol and file-name controls.
    void ApplyRules();
    void ShowHeaderLine(const std::string& line);
    void RebuildHeaderLine();
    void OnHeadersClicked();
    void OnSingleClicked();
    // Shows a loaded preset, keeping the file name of this run.
    void ShowPreset(const ConversionOption& preset);
    std::optional<DateFormat> SelectedDateFormat() const;

    ConversionOption option_;
    Profile& profile_;
    MessageBoxes& messages_;
    const HelpFile& help_;
    std::array<QCheckBox*, kFieldCount> fields_{};
    QButtonGroup* dateFormats_;
    QButtonGroup* separators_;
    QCheckBox* single_;
    QLineEdit* fileName_;
    QLineEdit* extension_;
    QCheckBox* headers_;
    QLineEdit* headersLine_;
};

} // namespace tessaly
