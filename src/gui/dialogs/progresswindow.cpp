// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/progresswindow.h"

#include "core/base/progress.h"
#include "gui/tasks/backgroundtask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

namespace tessaly {

namespace {

// The width is fixed in pixels; adjustSize sets the height from the layout.
constexpr int kWidth = 320;

// Using the top-level window rather than parent itself lets the window-modal window block the
// whole owner window. With no parent, the active window is used, which may be null.
QWidget* OwnerFor(QWidget* parent) {
    if (parent != nullptr)
        return parent->window();
    return QApplication::activeWindow();
}

} // namespace

// OwnerFor runs twice, once for the Qt parent and once for owner_. owner_ is a QPointer, so it
// reads null once that window is destroyed. The window is shown by the constructor itself.
ProgressWindow::ProgressWindow(QWidget* parent, const QString& title, Profile* profile)
    : QWidget(OwnerFor(parent), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , owner_(OwnerFor(parent))
    , profile_(profile)
    , bar_(new QProgressBar(this))
    , cancel_(new QPushButton(tr("Cancel"), this))
    , title_(title.isEmpty() ? tr("Progress") : title) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(title_);
    setWindowModality(Qt::WindowModal);
    setCursor(Qt::BusyCursor);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setAccessibleName(tr("Progress"));
    bar_->setTextVisible(false);
    // A range of 0 to 0 makes QProgressBar a busy indicator until a report with a positive total
    // arrives.
    bar_->setRange(0, 0);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setAccessibleName(tr("Cancel"));
    // Without this, the busy cursor set on the window would also show over the Cancel button.
    cancel_->setCursor(Qt::ArrowCursor);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    setFixedWidth(kWidth);
    // adjustSize must run before RestorePosition, because CentreOnOwner uses width() and height().
    adjustSize();
    RestorePosition();
    show();
    cancel_->setFocus(Qt::OtherFocusReason);
}

// pos() is the frame's top-left corner, the same point move() takes in RestorePosition.
ProgressWindow::~ProgressWindow() {
    if (profile_ != nullptr) {
        profile_->WriteInt(kSettingsSection, kXName, pos().x());
        profile_->WriteInt(kSettingsSection, kYName, pos().y());
    }
}

void ProgressWindow::Follow(BackgroundTask& task) {
    connect(&task, &BackgroundTask::Progressed, this, &ProgressWindow::ShowProgress);
    connect(this, &ProgressWindow::CancelRequested, &task, &BackgroundTask::Cancel);
}

// For example, a total of 5,000,000,000 over the int maximum of 2,147,483,647 gives scale 2 + 1 =
// 3 and a bar maximum of 1,666,666,666. done is clamped to the range 0 to total first, so an
// overshoot shows as a full bar.
void ProgressWindow::ShowProgress(qint64 done, qint64 total) {
    if (total <= 0) {
        bar_->setRange(0, 0);
        return;
    }
    // The bar counts in ints; a larger total is shown in proportion.
    constexpr qint64 kBarMaximum = std::numeric_limits<int>::max();
    const qint64 scale = total > kBarMaximum ? total / kBarMaximum + 1 : 1;
    bar_->setRange(0, static_cast<int>(total / scale));
    bar_->setValue(static_cast<int>(std::clamp<qint64>(done, 0, total) / scale));
    // The title changes only when the percentage does. Because percent_ starts at 0, a first
    // report of 0% leaves the title without a percentage.
    if (const int percent = ProgressPercent(done, total); percent != percent_) {
        percent_ = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(title_).arg(percent));
    }
}

// Later clicks or Escape presses return here, so CancelRequested is emitted at most once per
// window.
void ProgressWindow::Cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(tr("Cancelling…"));
    Q_EMIT CancelRequested();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    // Escape cancels instead of going to the base class; all other keys are handled as usual.
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The work's owner ends the window once the work has returned; the user stops it with Cancel.
    event->ignore();
}

void ProgressWindow::RestorePosition() {
    // -1 marks a coordinate that was not saved; with no profile, both values are -1 and the window
    // is centred.
    const int x = profile_ != nullptr ? profile_->GetInt(kSettingsSection, kXName, -1) : -1;
    const int y = profile_ != nullptr ? profile_->GetInt(kSettingsSection, kYName, -1) : -1;
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->virtualGeometry() : QRect();
    // Negative coordinates and places outside the screen's virtual desktop, such as one on a
    // screen no longer attached, fall back to centring; only the top-left point is checked. With
    // no screen at all, the empty QRect contains nothing.
    if (x < 0 || y < 0 || !desktop.contains(QPoint(x, y))) {
        CentreOnOwner();
        return;
    }
    move(x, y);
}

// For example, an 800×600 owner frame at (100,100) has its centre at (499,399), so a 320×120
// window moves to (339,339).
void ProgressWindow::CentreOnOwner() {
    QRect area;
    if (owner_ && owner_->isVisible())
        area = owner_->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

} // namespace tessaly
