// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/symbollistedit.h"

#include <QMimeData>
#include <QRegularExpression>

namespace tessaly {

namespace {

// Line breaks, blanks, tabs, commas and semicolons all separate symbols.
const QRegularExpression& Separators() {
    // A run of separators counts as one and SkipEmptyParts drops those at either end: "IBM,
    // ;MSFT\n" gives IBM and MSFT.
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return separators;
}

// Room for this many symbols before the field scrolls.
constexpr int kVisibleLines = 5;

} // namespace

SymbolListEdit::SymbolListEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    // Tab moves focus instead of typing a tab, which would only separate symbols.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    const QMargins margins = contentsMargins();
    // kVisibleLines lines plus the frame, the document margin and the contents margins, each on
    // both sides.
    setMinimumHeight(fontMetrics().lineSpacing() * kVisibleLines + 2 * frameWidth() +
                     static_cast<int>(2 * document()->documentMargin()) + margins.top() + margins.bottom());
}

QSize SymbolListEdit::sizeHint() const {
    // Keeps the base width but asks only for the minimum height, so a layout does not make the
    // field taller by default.
    return {QPlainTextEdit::sizeHint().width(), minimumHeight()};
}

QStringList SymbolListEdit::SplitSymbols(const QString& text) {
    return text.split(Separators(), Qt::SkipEmptyParts);
}

void SymbolListEdit::SetSymbols(const std::vector<std::string>& symbols) {
    QStringList lines;
    for (const std::string& symbol : symbols)
        lines.push_back(QString::fromStdString(symbol));
    setPlainText(lines.join(QLatin1Char('\n')));
}

void SymbolListEdit::insertFromMimeData(const QMimeData* source) {
    // Data without text goes to the base class unchanged.
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Pasted text arrives one symbol a line at the cursor; text of separators alone inserts
    // nothing.
    const QStringList symbols = SplitSymbols(source->text());
    if (!symbols.isEmpty())
        insertPlainText(symbols.join(QLatin1Char('\n')));
}

} // namespace tessaly
