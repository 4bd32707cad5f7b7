// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/style/extendedtoolbar.h"
#include "gui/style/flatmenustyle.h"
#include "support/scriptedmessageboxes.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <string>
#include <string_view>

using namespace tessaly;

namespace {

QMenu* TopMenu(MainWindow& frame, const QString& title) {
    for (QAction* action : frame.menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

class MainWindowLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void MenusAndToolbarCarryTheLook() {
        MemoryProfile profile;
        test::ScriptedMessageBoxes messages{MessageAnswer::No};
        {
            MainWindow frame(profile, messages, false);
            QVERIFY(HasMenuLook(&frame));
            QVERIFY(qobject_cast<FlatMenuStyle*>(QApplication::style()));
            auto* toolBar = frame.findChild<ExtendedToolBar*>();
            QVERIFY(toolBar);
            QCOMPARE(frame.toolBarArea(toolBar), Qt::TopToolBarArea);
            QVERIFY(toolBar->HasGripper());
            frame.resize(900, 500);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));

            QMenu* tools = TopMenu(frame, QStringLiteral("&Tools"));
            QVERIFY(tools);
            frame.menuBar()->setActiveAction(tools->menuAction());
            QTRY_VERIFY(tools->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(tools));
            QVERIFY(tools->testAttribute(Qt::WA_TranslucentBackground));

            // The frame with its open Tools menu, as the user sees them together.
            QImage picture = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QPainter painter(&picture);
            painter.drawPixmap(frame.mapFromGlobal(tools->geometry().topLeft()), tools->grab());
            painter.end();
            QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
            QVERIFY(picture.save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/tools-menu.png")));
            const QRect item = frame.menuBar()->actionGeometry(tools->menuAction());
            const QImage corner = picture.copy(QRect(item.left() - 10, 0, 120, 60));
            QVERIFY(corner.scaled(corner.size() * 5)
                        .save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/tools-menu-zoom.png")));
            QVERIFY(toolBar->grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/mainwindow-toolbar.png")));
            tools->hide();
        }
        // The last frame gone, the application has its plain style back.
        QVERIFY(!qobject_cast<FlatMenuStyle*>(QApplication::style()));
    }

    // The menu titles are drawn in the text colour once the window is active, not left dimmed as an
    // inactive window's until the pointer passes over them: the pixels the window shows are looked at.
    void MenuTitlesAreInTheTextColourFromTheStart() {
        MemoryProfile profile;
        test::ScriptedMessageBoxes messages{MessageAnswer::No};
        MainWindow frame(profile, messages, false);
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QMenuBar* bar = frame.menuBar();
        // The bar is drawn while the window is inactive, as at a start before the window manager
        // activates the window; then the window becomes active.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        bar->repaint();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QColor text = bar->palette().color(QPalette::Active, QPalette::WindowText);
        const QRect file = bar->actionGeometry(bar->actions().front());
        const auto textPixels = [&](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixelColor(x, y).rgb() == text.rgb() ? 1 : 0;
            return count;
        };
        // The bar drawn now, in the active window's colours, against what the screen shows.
        const int expected = textPixels(bar->grab(file).toImage());
        QVERIFY(expected > 0);
        const QRect onScreen = file.translated(bar->mapTo(&frame, QPoint()));
        QTRY_COMPARE(textPixels(frame.screen()->grabWindow(frame.winId()).toImage().copy(onScreen)),
                     expected);
    }
};

QTEST_MAIN(MainWindowLookTest)
#include "mainwindow_look_test.moc"
