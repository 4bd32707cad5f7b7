// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/style/extendedtoolbar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace tessaly;

namespace {

// Drives an ExtendedToolBar inside a real QMainWindow and checks its layout and painting: button
// sizes derived from the font, labels under icons, a drop-down on the first button, no tool tips,
// and a gripper that is drawn when docked in either orientation and left out when floating.
// Helpers build solid-colour icons, read palette roles in the form a grabbed image reports them,
// and place saved screenshots under the artifacts directory. SixButtons fills a bar with six
// actions whose icon text becomes the button label. Each test shows the window and waits for it to
// be exposed before measuring or grabbing, because sizes and pixels are not final until then.
QColor Role(const QWidget& widget, QPalette::ColorRole role) {
    return QColor::fromRgba(widget.palette().color(role).rgba());
}

QIcon SolidIcon(const QColor& color) {
    // 34 by 32 is also the size the disabled-image check asks the button's icon for.
    QPixmap pixmap(34, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

QString Artifact(const QString& name) {
    // mkpath creates the directory and any missing parents, so the later image save has somewhere
    // to write; it also succeeds when the directory already exists.
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    return QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + name;
}

// The main window's six buttons, in order, with their labels, on `bar`.
struct SixButtons {
    // The actions are parented to `owner`, so they are deleted with the window; QWidget::addAction
    // does not take ownership of them.
    SixButtons(ExtendedToolBar& bar, QObject* owner) {
        const char* labels[] = {"New", "Open", "Properties", "Delete", "Report", "Download"};
        const QColor colors[] = {Qt::darkGreen, Qt::darkBlue,    Qt::darkCyan,
                                 Qt::darkRed,   Qt::darkMagenta, Qt::darkYellow};
        for (int i = 0; i < 6; ++i) {
            // Every action has the same text "&Item" and only the icon text differs, so the label
            // checks show that the buttons display the icon text.
            auto* action = new QAction(SolidIcon(colors[i]), QStringLiteral("&Item"), owner);
            action->setIconText(QString::fromUtf8(labels[i]));
            actions.push_back(action);
            bar.addAction(action);
            // Separators follow indexes 2 and 3, that is after Properties and after Delete.
            if (i == 2 || i == 3)
                bar.addSeparator();
        }
    }
    // Kept in insertion order, so index i matches labels[i] and colors[i].
    std::vector<QAction*> actions;
};

} // namespace

class ExtendedToolBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The toolbar is given the window as parent before being added, and the window owns the
    // actions and the drop-down menu.
    void MainWindowBarHasSixLabelledButtonsAndAGripper() {
        QMainWindow window;
        auto* bar = new ExtendedToolBar(QStringLiteral("Standard"), &window);
        window.addToolBar(Qt::TopToolBarArea, bar);
        SixButtons six(*bar, &window);
        auto* newMenu = new QMenu(&window);
        newMenu->addAction(QStringLiteral("&Security"));
        newMenu->addAction(QStringLiteral("&Folder"));
        // Giving the first action a menu is expected to switch its button to MenuButtonPopup and
        // widen it by DropDownArrowWidth.
        bar->AddDropDown(six.actions[0], newMenu);
        window.setCentralWidget(new QWidget(&window));
        window.resize(600, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList labels = {QStringLiteral("New"),        QStringLiteral("Open"),
                                    QStringLiteral("Properties"), QStringLiteral("Delete"),
                                    QStringLiteral("Report"),     QStringLiteral("Download")};
        const QFontMetrics metrics = bar->fontMetrics();
        QCOMPARE(bar->TextHeight(), metrics.height());
        QVERIFY(bar->ButtonSize().width() >= 42);
        // Height is 39 plus the font height; for example, a 16-pixel font gives 55.
        QCOMPARE(bar->ButtonSize().height(), 39 + bar->TextHeight());
        // Width is the widest label, never less than 34, plus 8. The lower bound alone gives the
        // 42 checked above; a "Properties" advance of 60 would give 68.
        QCOMPARE(bar->WidestTextButton(),
                 std::max(34, metrics.horizontalAdvance(QStringLiteral("Properties"))) + 8);
        for (int i = 0; i < 6; ++i) {
            QToolButton* button = bar->ButtonFor(six.actions[i]);
            QVERIFY(button);
            QCOMPARE(button->text(), labels[i]);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            // Only the drop-down button is wider than ButtonSize, and only by the arrow; the other
            // five match it exactly.
            const int arrow = i == 0 ? bar->DropDownArrowWidth() : 0;
            QCOMPARE(button->size(), bar->ButtonSize() + QSize(arrow, 0));
        }
        QVERIFY(bar->DropDownArrowWidth() > 0);
        QCOMPARE(bar->ButtonFor(six.actions[0])->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(bar->ButtonFor(six.actions[0])->menu(), newMenu);

        // No tool tips: the status bar shows the prompts.
        QToolButton* open = bar->ButtonFor(six.actions[1]);
        // A synthetic tool-tip request at a point inside the Open button, delivered at once by
        // sendEvent, so the visibility check that follows needs no wait.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), open->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(open, &help);
        QVERIFY(!QToolTip::isVisible());

        // Docked: two raised bars 3 pixels thick, 5 apart, 3 pixels in from the edges; the first
        // button starts after them.
        QVERIFY(bar->HasGripper());
        const QImage image = bar->grab().toImage();
        // The middle row crosses both gripper bars: bar one is light at x 3 and dark at x 5, bar
        // two is light at x 8 and dark at x 10.
        const int y = image.height() / 2;
        const QColor light = Role(*bar, QPalette::Light);
        const QColor dark = Role(*bar, QPalette::Dark);
        QCOMPARE(image.pixelColor(3, y), light);
        QCOMPARE(image.pixelColor(5, y), dark);
        QCOMPARE(image.pixelColor(8, y), light);
        QCOMPARE(image.pixelColor(10, y), dark);
        // Along x 4 the bar's top row, y 3, is light and its bottom row, height minus 4, is dark,
        // while y 2 above it is still the button face.
        QCOMPARE(image.pixelColor(4, 3), light);
        QCOMPARE(image.pixelColor(4, image.height() - 4), dark);
        QCOMPARE(image.pixelColor(4, 2), Role(*bar, QPalette::Button));
        // The second bar ends at x 10, so the first button cannot start before 11.
        QVERIFY(bar->ButtonFor(six.actions[0])->x() >= 11);
        // The screenshot is kept for inspection, and a failed save fails the test.
        QVERIFY(image.save(Artifact(QStringLiteral("toolbar.png"))));

        // Disabled buttons show the disabled image; the hot image is the action's active one.
        six.actions[3]->setEnabled(false);
        const QIcon icon = bar->ButtonFor(six.actions[3])->icon();
        QVERIFY(!icon.pixmap(QSize(34, 32), QIcon::Disabled).isNull());
        // Pixel (10, 10) must differ from darkRed, the colour Delete's icon was filled with, so
        // the disabled mode is not simply the normal image.
        QVERIFY(icon.pixmap(QSize(34, 32), QIcon::Disabled).toImage().pixelColor(10, 10) !=
                QColor(Qt::darkRed));
    }

    // Docking on the left makes the bar vertical, and the gripper turns with it: the bars run
    // across the top, light at y 3 and dark at y 10 down the middle column, and the first button
    // starts at y 11 or below.
    void VerticalBarHasHorizontalGripper() {
        QMainWindow window;
        auto* bar = new ExtendedToolBar(QStringLiteral("Standard"), &window);
        window.addToolBar(Qt::LeftToolBarArea, bar);
        SixButtons six(*bar, &window);
        window.setCentralWidget(new QWidget(&window));
        window.resize(300, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(bar->orientation(), Qt::Vertical);
        const QImage image = bar->grab().toImage();
        const int x = image.width() / 2;
        QCOMPARE(image.pixelColor(x, 3), Role(*bar, QPalette::Light));
        QCOMPARE(image.pixelColor(x, 10), Role(*bar, QPalette::Dark));
        QVERIFY(bar->ButtonFor(six.actions[0])->y() >= 11);
    }

    // A toolbar with no parent is its own window, so isFloating is true and no gripper space is
    // reserved.
    void FloatingBarHasNoGripper() {
        ExtendedToolBar bar(QStringLiteral("Standard"));
        SixButtons six(bar, &bar);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.isFloating());
        QVERIFY(!bar.HasGripper());
        const QImage image = bar.grab().toImage();
        const QColor face = Role(bar, QPalette::Button);
        const int y = image.height() / 2;
        // Where the gripper would be, x 3 to 10, only the button face may show, except for pixels
        // the first button itself covers.
        for (int x = 3; x <= 10; ++x) {
            if (bar.ButtonFor(six.actions[0])->geometry().contains(x, y))
                continue;
            QCOMPARE(image.pixelColor(x, y), face);
        }
        QVERIFY(bar.ButtonFor(six.actions[0])->x() < 11);
        QVERIFY(image.save(Artifact(QStringLiteral("toolbar-floating.png"))));
    }
};

QTEST_MAIN(ExtendedToolBarTest)
#include "extendedtoolbar_test.moc"
