// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpviewer.h"

#include "gui/help/helpfile.h"
#include "gui/help/helptopic.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tessaly {

HelpViewer::HelpViewer(QWidget* parent)
    : QDialog(parent)
    , browser_(new QTextBrowser(this)) {
    setWindowTitle(tr("Tessaly Help"));
    setObjectName(QStringLiteral("helpViewer"));
    SetHelpTopic(this, QString::fromLatin1(HelpFile::kContentsTopic));
    browser_->setAccessibleName(tr("Help page"));
    // Link following is turned off, so every click passes through anchorClicked below and then
    // through ShowPage's check for a missing page.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative and file links resolve against the page shown, so "lists.htm#x" becomes
        // lists.htm in the same folder, with its fragment. Any other link goes to the system's
        // handler.
        if (link.isLocalFile() || link.isRelative())
            ShowPage(browser_->source().resolved(link));
        else
            QDesktopServices::openUrl(link);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* contents = buttons->addButton(tr("&Contents"), QDialogButtonBox::ActionRole);
    contents->setObjectName(QStringLiteral("contentsButton"));
    connect(contents, &QPushButton::clicked, this, [this] { ShowPage(contents_); });
    QPushButton* back = buttons->addButton(tr("&Back"), QDialogButtonBox::ActionRole);
    back->setObjectName(QStringLiteral("backButton"));
    back->setEnabled(false);
    // Back and Forward follow the browser's history, enabled only while there is a page to go to.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    QPushButton* forward = buttons->addButton(tr("&Forward"), QDialogButtonBox::ActionRole);
    forward->setObjectName(QStringLiteral("forwardButton"));
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        // A page with no title leaves the plain window title.
        setWindowTitle(title.isEmpty() ? tr("Tessaly Help") : tr("Tessaly Help - %1").arg(title));
    });
    // close() is used so that WA_DeleteOnClose, set in HelpFile::ShowTopic, ends the viewer.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
    resize(720, 560);
}

void HelpViewer::ShowPage(const QUrl& page) {
    // page_ is kept even when the file turns out to be missing. contents_ is derived before the
    // check, so Contents still works from a missing page.
    page_ = page;
    QUrl file = page;
    file.setFragment(QString());
    // The contents page lies beside every page of the help.
    contents_ = file.resolved(QUrl(QString::fromLatin1(HelpFile::kContentsTopic)));
    // The fragment was dropped above so that the file itself is tested, since "page.htm#part" is
    // not a file name.
    if (!QFileInfo::exists(file.toLocalFile())) {
        browser_->setHtml(tr("<p>The help page %1 is missing.</p>").arg(page.fileName().toHtmlEscaped()));
        return;
    }
    browser_->setSource(page);
}

QUrl HelpFile::TopicUrl(const QString& topic) const {
    QString page = topic;
    if (page.startsWith(QStringLiteral("::/")))
        page = page.mid(3);
    // For example, "::/lists.htm#import" loses "::/", names lists.htm inside folder_, and gets the
    // fragment "import". A topic without '#' sets no fragment.
    const QString fragment = page.section(QLatin1Char('#'), 1);
    QUrl url = QUrl::fromLocalFile(
        QString::fromStdString((folder_ / page.section(QLatin1Char('#'), 0, 0).toStdString()).string()));
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

void HelpFile::ShowTopic(QWidget* parent, const QString& topic) const {
    // One viewer for the whole run, reused by every Help button.
    static QPointer<HelpViewer> viewer;
    // The QPointer turns null once the viewer deletes itself on close, so the next topic builds a
    // new viewer.
    if (!viewer) {
        // The viewer is parented to the top-level window, not to the widget Help was pressed in.
        viewer = new HelpViewer(parent ? parent->window() : nullptr);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->ShowPage(TopicUrl(topic));
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace tessaly
