// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/convert/conversion.h"

#include <QDialog>

#include <filesystem>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaly {

// How a conversion lays out its output: a file for each security, or all of them in one file.
enum class OutputShape { FilePerSecurity, OneFile };

// What a conversion did, once it has ended: how many files were written into which folder (or that it
// was cancelled), then every symbol skipped with the reason and every note; "Open Folder" shows
// the output folder in the file manager.
class ConversionSummaryDialog final : public QDialog {
    Q_OBJECT
public:
    ConversionSummaryDialog(const ConversionReport& report, const std::filesystem::path& target,
                            OutputShape shape = OutputShape::FilePerSecurity, QWidget* parent = nullptr);

    // The first line: "1,000 files written to /data/out.", or with one output file "1,000
    // securities written to /data/out."
    static QString Headline(const ConversionReport& report, const std::filesystem::path& target,
                            OutputShape shape = OutputShape::FilePerSecurity);

    QString HeadlineText() const;
    // The skipped symbols and the notes; empty when there are none.
    QString DetailsText() const;
    QPushButton* OpenFolderButton() const { return openFolder_; }

private:
    QLabel* headline_;
    QPlainTextEdit* details_;
    QPushButton* openFolder_;
};

} // namespace tessaly
