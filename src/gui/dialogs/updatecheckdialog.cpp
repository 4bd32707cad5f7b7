// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/updatecheckdialog.h"

#include "core/base/version.h"
#include "gui/dialogs/linkopener.h"
#include "gui/help/helptopic.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly {

UpdateCheckDialog::UpdateCheckDialog(std::string makerHost, MessageBoxes& messages,
                                     std::shared_ptr<HttpTransport> transport, QWidget* parent,
                                     RetryPause retryPause)
    : QDialog(parent)
    , makerHost_(std::move(makerHost))
    , messages_(messages)
    , transport_(std::move(transport))
    , retryPause_(std::move(retryPause))
    , opener_([](const QString& address) { OpenLink(address); })
    , text_(new QLabel(this))
    , busyBar_(new QProgressBar(this))
    , details_(new QPushButton(tr("Details ..."), this))
    , download_(new QPushButton(tr("Download"), this)) {
    setWindowTitle(tr("Tessaly Updates"));
    SetHelpTopic(this, QStringLiteral("updates.htm"));
    setObjectName(QStringLiteral("updatesDialog"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/tessaly.svg")).pixmap(32, 32));
    auto* caption = new QLabel(tr("Available updates:"), this);
    text_->setObjectName(QStringLiteral("updateText"));
    text_->setFrameShape(QFrame::StyledPanel);
    text_->setFrameShadow(QFrame::Sunken);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setMinimumSize(260, 56);
    caption->setBuddy(text_);
    // A range of 0 to 0 makes the bar show a busy animation instead of a fraction.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setMaximumHeight(8);
    details_->setObjectName(QStringLiteral("detailsButton"));
    download_->setObjectName(QStringLiteral("downloadButton"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Close is the default button, so Enter closes the dialog rather than opening a page.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(details_, &QPushButton::clicked, this, [this] { OpenAndClose(ProductPageUrl(makerHost_)); });
    // releasePage_ is set only by an Update answer, and that is the only branch of ShowResult that
    // leaves Download enabled.
    connect(download_, &QPushButton::clicked, this, [this] { OpenAndClose(releasePage_); });

    auto* middle = new QVBoxLayout;
    middle->addWidget(caption);
    middle->addWidget(text_, 1);
    middle->addWidget(busyBar_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(details_);
    buttons->addWidget(download_);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addLayout(middle, 0, 1);
    layout->addLayout(buttons, 0, 2);
    layout->setColumnStretch(1, 1);

    // The check starts last, because StartCheck and ShowResult touch the buttons, label and bar
    // built above.
    StartCheck();
}

void UpdateCheckDialog::reject() {
    // Only a check still running is cancelled. Once ShowResult has cleared busy_, Close just
    // closes and WasCancelled stays false.
    if (busy_) {
        cancelled_ = true;
        check_.Cancel();
    }
    QDialog::reject();
}

QString UpdateCheckDialog::Text() const {
    return text_->text();
}

void UpdateCheckDialog::StartCheck() {
    busy_ = true;
    details_->setEnabled(false);
    download_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    check_.Start<UpdateCheckResult>(
        [transport = transport_, host = makerHost_, pause = retryPause_](TaskContext& context) {
            return CheckForProductUpdates(*transport, host, kProductVersion, pause,
                                          [&context] { return context.Cancelled(); });
        },
        [this](const UpdateCheckResult& result) { ShowResult(result); });
}

void UpdateCheckDialog::ShowResult(const UpdateCheckResult& result) {
    busy_ = false;
    unsetCursor();
    busyBar_->hide();
    // Both buttons are enabled first, and each branch below turns off what its answer cannot back.
    // After an Update answer both stay on, after an empty answer only Details does, and otherwise
    // neither does.
    details_->setEnabled(true);
    download_->setEnabled(true);
    if (result.cancelled) {
        // The user closed the dialog; there is nothing to tell.
        details_->setEnabled(false);
        download_->setEnabled(false);
    } else if (result.Failed()) {
        // Without an answer there is no version to fetch and no page known to exist.
        details_->setEnabled(false);
        download_->setEnabled(false);
        messages_.Show(result.error, "Tessaly Error", MessageButtons::Ok, MessageIcon::Error);
    } else if (result.answer.kind == UpdateAnswer::Kind::Update) {
        releasePage_ = ReleasePageUrl(result.answer, makerHost_);
        text_->setText(QStringLiteral("Tessaly version %1")
                           .arg(QString::fromStdString(result.answer.version.shownVersion)));
    } else if (result.answer.kind == UpdateAnswer::Kind::NoUpdates) {
        text_->setText(tr("There are no updates available at this time."));
        details_->setEnabled(false);
        download_->setEnabled(false);
    } else {
        // An empty answer names no version, so there is no release to read about.
        download_->setEnabled(false);
    }
    // This is emitted on every branch, cancelled and failed ones included, so whoever waits on the
    // check is told it has ended.
    Q_EMIT CheckFinished();
}

void UpdateCheckDialog::OpenAndClose(const std::string& address) {
    opener_(QString::fromStdString(address));
    // The dialog ends with accept rather than reject, so opening a page does not count as a
    // cancel.
    accept();
}

} // namespace tessaly
