// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <string>
#include <vector>

namespace tessaly {

// The download dialog's symbol field: one symbol a line. Text pasted or dropped into it may hold
// symbols separated by blanks, tabs, commas or semicolons, as a one-line list of symbols does; it
// arrives one symbol a line.
class SymbolListEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SymbolListEdit(QWidget* parent = nullptr);

    // The symbols of a text, in order, whatever separates them.
    static QStringList SplitSymbols(const QString& text);

    QStringList Symbols() const { return SplitSymbols(toPlainText()); }
    void SetSymbols(const std::vector<std::string>& symbols);
    // As tall as a few lines; a long list scrolls.
    QSize sizeHint() const override;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tessaly
