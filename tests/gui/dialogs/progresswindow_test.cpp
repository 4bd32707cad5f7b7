// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/tasks/backgroundtask.h"

#include <QDir>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tessaly;

namespace {

// Tests that ProgressWindow shows a percentage in its title, blocks its owner while open and turns
// Escape or Cancel into a single cancel request. They also check that it follows a BackgroundTask
// and that it saves and restores its place through a MemoryProfile. init shows an 800 by 500 owner
// at 100,100 and resets the profile, so each test starts with no saved place. Artifact makes sure
// the artifacts directory exists and returns the path for a screenshot.
QString Artifact(const QString& name) {
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    return QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + name;
}

// The centre of the owner, where a window without a usable saved place opens.
bool IsCentredOn(const QWidget& window, const QWidget& owner) {
    const QPoint centre = window.pos() + QPoint(window.width() / 2, window.height() / 2);
    // A Manhattan tolerance of 2 pixels absorbs the rounding from halving odd widths and heights.
    return (centre - owner.frameGeometry().center()).manhattanLength() <= 2;
}

} // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        owner_ = std::make_unique<QMainWindow>();
        owner_->setGeometry(100, 100, 800, 500);
        owner_->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner_.get()));
        profile_ = MemoryProfile();
    }
    void cleanup() { owner_.reset(); }

    void TitleShowsThePercentageOnceItChanges() {
        ProgressWindow progress(owner_.get(), u"Updating symbol database ..."_s, &profile_);
        QCOMPARE(progress.CancelButton()->text(), u"Cancel"_s);
        // A maximum of 0 puts the bar in its busy state.
        QCOMPARE(progress.Bar()->maximum(), 0); // busy until the work says how much there is
        // 2 of 250 is under 1 percent, so the title keeps no suffix. 3 of 250 rounds down to 1
        // percent, and 105 of 250 is exactly 42.
        progress.ShowProgress(2, 250);
        QCOMPARE(progress.windowTitle(), u"Updating symbol database ..."_s);
        progress.ShowProgress(3, 250);
        QCOMPARE(progress.windowTitle(), u"Updating symbol database ... [1%]"_s);
        progress.ShowProgress(105, 250);
        QCOMPARE(progress.windowTitle(), u"Updating symbol database ... [42%]"_s);
        QCOMPARE(progress.Bar()->value(), 105);
        QCOMPARE(progress.Bar()->maximum(), 250);
        // Counts beyond an int are shown in proportion.
        progress.ShowProgress(std::int64_t{3} << 40, std::int64_t{4} << 40);
        QCOMPARE(progress.windowTitle(), u"Updating symbol database ... [75%]"_s);
        QVERIFY(qAbs(double(progress.Bar()->value()) / progress.Bar()->maximum() - 0.75) < 1e-6);
        QVERIFY(progress.grab().save(Artifact(u"progresswindow.png"_s)));
    }

    // While it is up, the owner takes no clicks; it answers again once the window has gone.
    void OwnerTakesNoInputWhileTheWindowIsUp() {
        auto* button = new QPushButton(u"Owner"_s, owner_.get());
        owner_->setCentralWidget(button);
        QSignalSpy clicked(button, &QPushButton::clicked);
        {
            ProgressWindow progress(owner_.get(), u"Work"_s, &profile_);
            QVERIFY(QTest::qWaitForWindowExposed(&progress));
            // Through the window system, where a modal window blocks the clicks of its owner.
            QTest::mouseClick(owner_->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            QCOMPARE(clicked.count(), 0);
        }
        QTest::mouseClick(owner_->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        QCOMPARE(clicked.count(), 1);
    }

    void EscapeAndCancelAskTheWorkToStopOtherKeysDoNot_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << false << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false << false;
        // The key column is not used when the button column is true.
        QTest::newRow("Cancel button") << 0 << true << true;
    }
    void EscapeAndCancelAskTheWorkToStopOtherKeysDoNot() {
        QFETCH(int, key);
        QFETCH(bool, button);
        QFETCH(bool, cancelled);
        ProgressWindow progress(owner_.get(), u"Work"_s, &profile_);
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QSignalSpy requested(&progress, &ProgressWindow::CancelRequested);
        if (button)
            QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(&progress, static_cast<Qt::Key>(key));
        QCOMPARE(progress.IsCancelled(), cancelled);
        // A cancel emits CancelRequested once. Any other key emits nothing.
        QCOMPARE(requested.count(), cancelled ? 1 : 0);
        // The window stays until the work has returned, and says that it is stopping.
        QVERIFY(progress.isVisible());
        QCOMPARE(progress.CancelButton()->isEnabled(), !cancelled);
        QCOMPARE(progress.CancelButton()->text(), cancelled ? u"Cancelling…"_s : u"Cancel"_s);
    }

    // The window shows the reports of real work beside the window, and its Cancel ends the work.
    void FollowsTheWorkAndCancelsIt() {
        ProgressWindow progress(owner_.get(), u"Work"_s, &profile_);
        BackgroundTask task;
        // Follow is called before Start, so the task's first report is not missed.
        progress.Follow(task);
        QSignalSpy finished(&task, &BackgroundTask::Finished);
        // The task reports 7 of 10 and then polls every 5 ms until it is cancelled, so it ends
        // only through the window's Cancel.
        task.Start([](TaskContext& context) {
            context.Report(7, 10);
            while (!context.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        // QTRY waits because the report reaches the window asynchronously.
        QTRY_COMPARE(progress.Bar()->value(), 7);
        QCOMPARE(progress.windowTitle(), u"Work [70%]"_s);
        QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QVERIFY(task.IsCancelled());
    }

    void PlaceIsRemembered() {
        {
            ProgressWindow first(owner_.get(), u"Work"_s, &profile_);
            QVERIFY(IsCentredOn(first, *owner_)); // no saved place yet
            // Moving the window and then destroying it at the brace stores its place in the
            // profile.
            first.move(40, 50);
        }
        // The default of -1 makes a missing key fail the comparison.
        QCOMPARE(profile_.GetInt("Settings", "X", -1), 40);
        QCOMPARE(profile_.GetInt("Settings", "Y", -1), 50);
        ProgressWindow second(owner_.get(), u"Work"_s, &profile_);
        QCOMPARE(second.pos(), QPoint(40, 50));
    }

    void SavedPlaceOffTheScreenGivesACentredWindow_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // The virtual geometry spans all screens, so each row lies outside the whole desktop.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QTest::newRow("beyond the right edge") << desktop.right() + 10 << 20;
        QTest::newRow("below the bottom") << 20 << desktop.bottom() + 10;
        QTest::newRow("negative") << -5 << 20;
    }
    void SavedPlaceOffTheScreenGivesACentredWindow() {
        QFETCH(int, x);
        QFETCH(int, y);
        // Writes a place that cannot be on screen, so the window must fall back to centring on its
        // owner.
        profile_.WriteInt("Settings", "X", x);
        profile_.WriteInt("Settings", "Y", y);
        ProgressWindow progress(owner_.get(), u"Work"_s, &profile_);
        QVERIFY(IsCentredOn(progress, *owner_));
    }

private:
    std::unique_ptr<QMainWindow> owner_;
    MemoryProfile profile_;
};

QTEST_MAIN(ProgressWindowTest)
#include "progresswindow_test.moc"
