// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace tessaly {

// A plain window that shows one help page at a time, follows links between the pages, goes back
// and forward through the pages shown, returns to the contents, and opens links to other sites in
// the user's browser.
class HelpViewer final : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    void ShowPage(const QUrl& page);
    // The page last asked for by ShowPage, shown or missing.
    const QUrl& Page() const { return page_; }
    QTextBrowser& Browser() { return *browser_; }

private:
    QTextBrowser* browser_;
    QUrl contents_;
    QUrl page_;
};

} // namespace tessaly
