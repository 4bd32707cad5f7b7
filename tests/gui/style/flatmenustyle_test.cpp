// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "gui/style/drawing.h"
#include "gui/style/flatmenustyle.h"
#include "gui/style/placeholdercolour.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace tessaly;

namespace {

// A palette colour as an image pixel reads back.
QColor Role(QPalette::ColorRole role) {
    // Exercises FlatMenuStyle on real popup menus and a main window's menu bar. Most tests write
    // settings into a MemoryProfile, open a QMenu styled from it at a fixed point, grab the
    // painted image and check exact pixels of the gradient strip, selection box, frame, shadow,
    // text, icons and check marks, together with widths derived from font metrics. OpenMenu holds
    // the style, an owner widget with the look enabled, and the menu; its destructor hides the
    // menu and clears its style. Other tests cover palette colours, placeholder repair, mnemonic
    // keys, and the application-wide menu hook that joins a menu-bar drop-down to its open item.
    return QColor::fromRgba(QApplication::palette().color(role).rgba());
}

QIcon SolidIcon(const QColor& color) {
    // 16 by 16 makes +8 the icon's centre in the pixel checks below.
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A menu with the look, opened at a fixed place, and its picture.
struct OpenMenu {
    // `shadows` goes straight to the style; passing false models a desktop without a compositor.
    explicit OpenMenu(const Profile& profile, bool shadows = true)
        : style(std::make_unique<FlatMenuStyle>(profile, nullptr, shadows))
        , menu(&owner) {
        EnableMenuLook(&owner);
        menu.setStyle(style.get());
    }
    ~OpenMenu() {
        menu.hide();
        menu.setStyle(nullptr);
    }
    QImage Show() {
        // The menu pops up at global (20, 20). If it is never exposed an empty image is returned,
        // and callers that care check isNull.
        menu.popup(QPoint(20, 20));
        if (!QTest::qWaitForWindowExposed(&menu))
            return {};
        // Converting to ARGB32 keeps the alpha channel, which the shadow checks read.
        return menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Declared first, so the style exists before the menu is given it and is destroyed after the
    // menu and owner.
    std::unique_ptr<FlatMenuStyle> style;
    QWidget owner;
    QMenu menu;
};

// A palette of a desktop theme: window, text, button and highlight colours for every group, with
// the greyed text of disabled widgets between the text and the window.
QPalette ThemePalette(const QColor& window, const QColor& text, const QColor& button,
                      const QColor& highlight) {
    // QPalette(button, window) derives the other roles from these two, and the lines below then
    // override the roles the tests read.
    QPalette palette(button, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Highlight, highlight);
    // Mid is a grey halfway in lightness between window and text. For window (239, 240, 241),
    // lightness 240, and text (35, 38, 41), lightness 38, it is 139.
    palette.setColor(QPalette::Mid, QColor::fromHsl(0, 0, (window.lightness() + text.lightness()) / 2));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Mid));
    return palette;
}

// The pixel of `area` farthest in lightness from `background`: a stroke of the text drawn there.
QColor Ink(const QImage& image, const QRect& area, const QColor& background) {
    // Starting from the background means an area with no stroke returns the background itself.
    // Ties keep the first pixel found, scanning row by row from the top.
    QColor ink = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.lightness() - background.lightness()) >
                std::abs(ink.lightness() - background.lightness()))
                ink = pixel;
        }
    }
    return ink;
}

QString Artifact(const QString& name) {
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    return QStringLiteral(TESSALY_ARTIFACTS_DIR "/") + name;
}

} // namespace

class FlatMenuStyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // -2 in a settings column means the key is not written at all, so the default applies.
    void StripFollowsTheSettings_data() {
        QTest::addColumn<int>("showGradient");
        QTest::addColumn<int>("gradientStart");
        QTest::addColumn<bool>("gradient");
        QTest::newRow("no settings") << -2 << -2 << true;
        QTest::newRow("ShowGradient 0") << 0 << -2 << false;
        QTest::newRow("GradientStart -1") << -2 << -1 << true;
    }
    void StripFollowsTheSettings() {
        QFETCH(int, showGradient);
        QFETCH(int, gradientStart);
        QFETCH(bool, gradient);
        MemoryProfile profile;
        if (showGradient != -2)
            profile.WriteInt("MenuXP", "ShowGradient", showGradient);
        if (gradientStart != -2)
            profile.WriteInt("MenuXP", "GradientStart", gradientStart);
        OpenMenu open(profile);
        QAction* first = open.menu.addAction(QStringLiteral("&Download "));
        open.menu.addAction(QStringLiteral("&Convert to ASCII"));
        const QImage image = open.Show();
        QVERIFY(!image.isNull());
        const QColor face = open.style->ButtonFace();
        const QRect r = open.menu.actionGeometry(first);
        const int y = r.center().y();
        if (gradient) {
            // With -1 the start is derived from the face colour; otherwise it is the stored
            // default start (0xB4, 0xC4, 0xE4).
            const QColor start = gradientStart == -1 ? AdjustColor(face, 20, 0) : QColor(0xB4, 0xC4, 0xE4);
            // The expected strip runs 30 pixels from the item's left edge toward white, and every
            // pixel of every band must match its band colour exactly.
            const std::vector<GradientBand> bands = GradientBands(r.left(), 30, start, Qt::white);
            QVERIFY(!bands.empty());
            for (const GradientBand& band : bands) {
                for (int x = band.left; x < band.right; ++x)
                    QCOMPARE(image.pixelColor(x, y), band.color);
            }
            // The strip starts within a few steps of its first colour and ends near white.
            const QColor left = image.pixelColor(r.left(), y);
            QVERIFY(std::abs(left.red() - start.red()) <= 3 && std::abs(left.blue() - start.blue()) <= 3);
            // From 30 pixels in to the item's right edge, the row is pure white.
            QCOMPARE(image.pixelColor(r.left() + 30, y), QColor(Qt::white));
            QCOMPARE(image.pixelColor(r.right(), y), QColor(Qt::white));
        } else {
            // Without the gradient there are two flat colours: face plus 20 for x offsets 0 to 21,
            // then face plus 75 from offset 22 to the right edge.
            QCOMPARE(image.pixelColor(r.left(), y), AdjustColor(face, 20, 0));
            QCOMPARE(image.pixelColor(r.left() + 21, y), AdjustColor(face, 20, 0));
            QCOMPARE(image.pixelColor(r.left() + 22, y), AdjustColor(face, 75, 0));
            QCOMPARE(image.pixelColor(r.right(), y), AdjustColor(face, 75, 0));
        }
    }

    void SelectedItemIsAFramedBoxWithoutGradient() {
        MemoryProfile profile;
        profile.WriteInt("MenuXP", "ShowGradient", 0);
        OpenMenu open(profile);
        open.menu.addAction(QStringLiteral("&One"));
        QAction* second = open.menu.addAction(QStringLiteral("&Two"));
        // Setting the active action before Show makes the grab include the selection.
        open.menu.setActiveAction(second);
        const QImage image = open.Show();
        const QRect r = open.menu.actionGeometry(second);
        const QColor highlight = Role(QPalette::Highlight);
        // The item's outer edge, left and top, is the palette Highlight frame, and inside it, at
        // (5, 3), the fill is the style's Highlight adjusted by 70 and -57.
        QCOMPARE(image.pixelColor(r.left(), r.center().y()), highlight);
        QCOMPARE(image.pixelColor(r.center().x(), r.top()), highlight);
        QCOMPARE(image.pixelColor(r.left() + 5, r.top() + 3), AdjustColor(open.style->Highlight(), 70, -57));
    }

    void FrameShadowAndWidth() {
        MemoryProfile profile;
        OpenMenu open(profile);
        open.menu.addAction(QStringLiteral("&Open"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        open.menu.addSeparator();
        open.menu.addAction(QStringLiteral("&Properties of the security"));
        const QImage image = open.Show();
        const int width = image.width();
        const int height = image.height();
        const QFontMetrics metrics(open.menu.font());
        const int label = metrics.horizontalAdvance(QStringLiteral("Properties of the security"));
        // The native text of Ctrl+O varies by platform, so its width is measured rather than
        // fixed.
        const int shortcut =
            metrics.horizontalAdvance(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText));
        // Label + shortcut + 42, the three-line border on each side and the shadow.
        QCOMPARE(width, label + shortcut + 42 + 2 * 3 + kMenuShadowSize);
        // The item and separator heights come from MenuMetricsFor applied to the menu font's
        // height.
        QCOMPARE(open.menu.actionGeometry(open.menu.actions().at(0)).height(),
                 MenuMetricsFor(metrics.height()).itemHeight);
        QCOMPARE(open.menu.actionGeometry(open.menu.actions().at(1)).height(),
                 MenuMetricsFor(metrics.height()).separatorHeight);
        const QColor outer = Role(QPalette::Shadow);
        // The outer frame line is the Shadow role, on the left at (0, 0) and on the right at width
        // minus 5, just inside the shadow strips.
        QCOMPARE(image.pixelColor(0, 0), outer);
        QCOMPARE(image.pixelColor(width - 5, height / 2), outer);
        // One pixel in, the border shows face plus 75.
        QCOMPARE(image.pixelColor(1, height / 2), AdjustColor(open.style->ButtonFace(), 75, 0));
        // The shadow: black at 7 % on the outer column, 22 % on the inner one, nothing at the corners.
        QCOMPARE(image.pixelColor(width - 1, height / 2).alpha(), 255 * 7 / 100);
        QCOMPARE(image.pixelColor(width - 4, height / 2).alpha(), 255 * 22 / 100);
        QCOMPARE(image.pixelColor(width / 2, height - 4).alpha(), 255 * 22 / 100);
        // The shadow's corner pixels, top right and bottom left, stay fully transparent.
        for (const QPoint corner : {QPoint(width - 1, 0), QPoint(width - 1, 3), QPoint(width - 1, height - 1),
                                    QPoint(0, height - 1), QPoint(3, height - 1)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        QVERIFY(image.save(Artifact(QStringLiteral("menu-shadow.png"))));
    }

    // Background, enabled and disabled text come from the menu's palette: on a light palette the
    // enabled text is darker than the disabled, on a dark one lighter, and both stand out from the
    // background.
    void ItemsTakeTheirColoursFromThePalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("showGradient");
        // Every palette row shares one highlight, so only window, text and button vary.
        const QColor blue(61, 174, 233);
        QTest::newRow("light") << ThemePalette(QColor(239, 240, 241), QColor(35, 38, 41),
                                               QColor(239, 240, 241), blue)
                               << false << 1;
        QTest::newRow("light, no gradient")
            << ThemePalette(QColor(239, 240, 241), QColor(35, 38, 41), QColor(239, 240, 241), blue) << false
            << 0;
        QTest::newRow("dark") << ThemePalette(QColor(49, 54, 59), QColor(239, 240, 241), QColor(49, 54, 59),
                                              blue)
                              << true << 1;
        QTest::newRow("dark, no gradient")
            << ThemePalette(QColor(42, 46, 50), QColor(252, 252, 252), QColor(49, 54, 59), blue) << true << 0;
        // QPalette built from one dark colour derives all other roles, which tests IsDarkPalette
        // on a palette not made by ThemePalette.
        QTest::newRow("dark from one colour") << QPalette(QColor(53, 53, 53)) << true << 1;
    }
    void ItemsTakeTheirColoursFromThePalette() {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QFETCH(int, showGradient);
        MemoryProfile profile;
        // Every row writes ShowGradient explicitly, 1 or 0, instead of relying on the default.
        profile.WriteInt("MenuXP", "ShowGradient", showGradient);
        OpenMenu open(profile);
        open.menu.setPalette(palette);
        QAction* enabled = open.menu.addAction(QStringLiteral("&Enabled item"));
        QAction* disabled = open.menu.addAction(QStringLiteral("&Disabled item"));
        disabled->setEnabled(false);
        const QImage image = open.Show();
        QVERIFY(image.save(Artifact(
            QStringLiteral("menu-palette-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));
        QCOMPARE(IsDarkPalette(palette), dark);

        const QRect on = open.menu.actionGeometry(enabled);
        const QRect off = open.menu.actionGeometry(disabled);
        const MenuColors colors = open.style->Colors(palette);
        // The background is sampled 2 pixels in from the item's right edge, away from the label.
        // It is compared with Colors().background only without the gradient or on a dark palette;
        // in the light gradient rows only its sameness across both rows is checked.
        const QColor background = image.pixelColor(on.right() - 2, on.center().y());
        if (showGradient == 0)
            QCOMPARE(background, colors.background);
        else if (dark)
            QCOMPARE(background, colors.background);
        QCOMPARE(image.pixelColor(off.right() - 2, off.center().y()), background);
        // The text area starts 30 pixels in and stops 10 short of the right edge, which leaves out
        // the icon strip on the left.
        const QRect enabledText(on.left() + 30, on.top(), on.width() - 40, on.height());
        const QRect disabledText(off.left() + 30, off.top(), off.width() - 40, off.height());
        const QColor ink = Ink(image, enabledText, background);
        const QColor greyed = Ink(image, disabledText, background);
        // Enabled text is the palette's active WindowText, and disabled text is the style's
        // separator colour.
        QCOMPARE(ink, palette.color(QPalette::Active, QPalette::WindowText));
        QCOMPARE(greyed, colors.separator);
        if (dark) {
            // Lightness 128 splits dark from light, and the greyed text must be more than 30
            // levels away from the background.
            QVERIFY(background.lightness() < 128);
            QVERIFY(ink.lightness() > greyed.lightness());
            QVERIFY(greyed.lightness() > background.lightness() + 30);
        } else {
            QVERIFY(background.lightness() >= 128);
            QVERIFY(ink.lightness() < greyed.lightness());
            QVERIFY(greyed.lightness() < background.lightness() - 30);
        }
    }

    // Where the desktop does not compose, the menu has no shadow strips (they would show black) and
    // is framed by one line of the palette's Mid colour, every pixel opaque.
    void WithoutACompositorAMenuHasABorderAndNoShadow() {
        MemoryProfile profile;
        OpenMenu open(profile, false);
        // With shadows off the style must report so, and the menu must not ask for a translucent
        // background.
        QVERIFY(!open.style->DrawsShadows());
        open.menu.addAction(QStringLiteral("&Properties of the security"));
        const QImage image = open.Show();
        QVERIFY(image.save(Artifact(QStringLiteral("menu-no-compositor.png"))));
        QVERIFY(!open.menu.testAttribute(Qt::WA_TranslucentBackground));
        const int label =
            QFontMetrics(open.menu.font()).horizontalAdvance(QStringLiteral("Properties of the security"));
        // The width has no kMenuShadowSize term: label + 42 + 2 * 3 only.
        QCOMPARE(image.width(), label + 42 + 2 * 3);
        const QColor mid = Role(QPalette::Mid);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        // The four corners and the middles of the right and bottom edges all show the palette Mid
        // colour, so the one-line border reaches the corners.
        for (const QPoint edge : {QPoint(0, 0), QPoint(right, 0), QPoint(right, bottom), QPoint(0, bottom),
                                  QPoint(right, bottom / 2), QPoint(right / 2, bottom)})
            QCOMPARE(image.pixelColor(edge), mid);
        // Just inside the border, at x 1, the inner border colour face plus 75 still shows.
        QCOMPARE(image.pixelColor(1, bottom / 2), AdjustColor(open.style->ButtonFace(), 75, 0));
    }

    // A palette whose placeholder colour vanishes into its fields gets the text colour at half
    // strength; a readable one is left as it is.
    void PlaceholderTextReadsOnTheField_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("placeholder");
        QTest::addColumn<bool>("mended");
        QTest::newRow("dark, light palette's grey")
            << QColor(27, 30, 32) << QColor(239, 240, 241) << QColor(0, 0, 0, 128) << true;
        QTest::newRow("dark, readable")
            << QColor(27, 30, 32) << QColor(239, 240, 241) << QColor(161, 169, 177) << false;
        QTest::newRow("light, Qt's own")
            << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(0, 0, 0, 128) << false;
        QTest::newRow("light, white on white")
            << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(250, 250, 250) << true;
    }
    void PlaceholderTextReadsOnTheField() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(QColor, placeholder);
        QFETCH(bool, mended);
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::PlaceholderText, placeholder);
        const QPalette result = WithReadablePlaceholder(palette);
        // Active and Inactive placeholders become the text colour at alpha 128 when mended. The
        // Disabled group is always left alone, as the check after the loop shows.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QColor expected = text;
            expected.setAlpha(128);
            QCOMPARE(result.color(group, QPalette::PlaceholderText), mended ? expected : placeholder);
        }
        QCOMPARE(result.color(QPalette::Disabled, QPalette::PlaceholderText), placeholder);
    }

    void DefaultItemIsMeasuredAndDrawnInBold() {
        MemoryProfile profile;
        OpenMenu open(profile);
        QAction* chosen = open.menu.addAction(QStringLiteral("&Wide default item"));
        open.menu.addAction(QStringLiteral("&Other"));
        open.menu.setDefaultAction(chosen);
        const QImage image = open.Show();
        QFont bold = open.menu.font();
        bold.setBold(true);
        const int label = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Wide default item"));
        // Guards the width check: if bold were no wider, a width from the regular font would pass
        // too.
        QVERIFY(label >
                QFontMetrics(open.menu.font()).horizontalAdvance(QStringLiteral("Wide default item")));
        // The width must follow the bold label: label + 42 + 2 * 3 + kMenuShadowSize.
        QCOMPARE(image.width(), label + 42 + 2 * 3 + kMenuShadowSize);
    }

    void DisabledItemShowsTheSecondImage() {
        MemoryProfile profile;
        OpenMenu open(profile);
        const QIcon icon = SolidIcon(QColor(200, 0, 0));
        QAction* enabled = open.menu.addAction(icon, QStringLiteral("&Enabled"));
        QAction* disabled = open.menu.addAction(icon, QStringLiteral("&Disabled"));
        disabled->setEnabled(false);
        const QImage image = open.Show();
        const QRect on = open.menu.actionGeometry(enabled);
        const QRect off = open.menu.actionGeometry(disabled);
        // The icon is drawn 3 pixels in from the item's corner, so +3 +8 reaches its centre.
        QCOMPARE(image.pixelColor(on.left() + 3 + 8, on.top() + 3 + 8), QColor(200, 0, 0));
        const QImage second = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        // Only RGB is compared, so any difference in alpha between the grab and the icon's own
        // disabled pixmap does not matter.
        QCOMPARE(image.pixelColor(off.left() + 3 + 8, off.top() + 3 + 8).rgb(),
                 second.pixelColor(8, 8).rgb());
        QVERIFY(second.pixelColor(8, 8) != QColor(200, 0, 0));
        // The disabled label is drawn in the separator colour.
        const QColor separator = AdjustColor(open.style->ButtonFace(), -18, 0);
        bool found = false;
        // The check passes when at least one pixel of the disabled label area has exactly that
        // colour.
        for (int x = off.left() + 30; x < off.right() && !found; ++x)
            for (int y = off.top(); y <= off.bottom() && !found; ++y)
                found = image.pixelColor(x, y) == separator;
        QVERIFY(found);
    }

    void CheckMarksAndRadioBullets() {
        MemoryProfile profile;
        OpenMenu open(profile);
        QAction* check = open.menu.addAction(QStringLiteral("&Status Bar"));
        check->setCheckable(true);
        check->setChecked(true);
        auto* group = new QActionGroup(&open.menu);
        QAction* radio = open.menu.addAction(QStringLiteral("&Reports"));
        radio->setCheckable(true);
        radio->setChecked(true);
        group->addAction(radio);
        open.menu.addAction(SolidIcon(QColor(0, 120, 0)), QStringLiteral("&Image\tCtrl+I"));
        QAction* off = open.menu.addAction(SolidIcon(QColor(0, 120, 0)), QStringLiteral("&Disabled image"));
        off->setEnabled(false);
        // The disabled item is made active, so the grab also shows how a selected disabled row is
        // drawn.
        open.menu.setActiveAction(off);
        const QImage image = open.Show();
        QVERIFY(image.scaled(image.size() * 3).save(Artifact(QStringLiteral("menu-marks.png"))));
        const QColor highlight = Role(QPalette::Highlight);
        const QColor selection = AdjustColor(open.style->Highlight(), 70, -57);
        const QColor text = open.menu.palette().color(QPalette::WindowText);
        for (QAction* action : {check, radio}) {
            const QRect r = open.menu.actionGeometry(action);
            // A checked item gets a framed box: Highlight at (1, 1) and at (19, bottom - 1),
            // filled with the selection colour from (2, 2).
            QCOMPARE(image.pixelColor(r.left() + 1, r.top() + 1), highlight);
            QCOMPARE(image.pixelColor(r.left() + 19, r.bottom() - 1), highlight);
            QCOMPARE(image.pixelColor(r.left() + 2, r.top() + 2), selection);
        }
        const QRect r = open.menu.actionGeometry(radio);
        // The radio bullet covers x 11 at mid-height and is drawn in the text colour.
        QCOMPARE(image.pixelColor(r.left() + 11, r.top() + r.height() / 2), text);
        const QRect c = open.menu.actionGeometry(check);
        // A point on the check mark's stroke, measured from the item's corner, drawn in the text
        // colour.
        QCOMPARE(image.pixelColor(c.left() + 5 + 3 + 2, c.top() + 3 + 3 + 4 + 1), text);
    }

    void MnemonicRunsTheFirstItemAndSkipsDoubledAmpersands() {
        MemoryProfile profile;
        OpenMenu open(profile);
        QAction* download = open.menu.addAction(QStringLiteral("&Download "));
        QAction* convert = open.menu.addAction(QStringLiteral("&Convert to ASCII"));
        QAction* qa = open.menu.addAction(QStringLiteral("Q&&A"));
        QSignalSpy downloads(download, &QAction::triggered);
        QSignalSpy converts(convert, &QAction::triggered);
        QSignalSpy answers(qa, &QAction::triggered);
        open.Show();
        // A is typed only in "Q&&A", which has no mnemonic, so nothing is triggered and the menu
        // stays open.
        QTest::keyClick(&open.menu, Qt::Key_A);
        QVERIFY(open.menu.isVisible());
        QCOMPARE(answers.count(), 0);
        // C matches Convert before any other item. Download is not triggered, and the menu closes
        // afterwards, so QTRY waits for that.
        QTest::keyClick(&open.menu, Qt::Key_C);
        QCOMPARE(converts.count(), 1);
        QCOMPARE(downloads.count(), 0);
        QTRY_VERIFY(!open.menu.isVisible());

        // The mnemonic of a submenu item opens the submenu.
        QMenu* web = open.menu.addMenu(QStringLiteral("&Web data"));
        web->addAction(QStringLiteral("Charts"));
        open.Show();
        // The submenu's mnemonic opens it while the parent menu stays visible.
        QTest::keyClick(&open.menu, Qt::Key_W);
        QTRY_VERIFY(web->isVisible());
        QVERIFY(open.menu.isVisible());
        web->hide();
    }

    void DropDownJoinsTheOpenMenuBarItem() {
        MemoryProfile profile;
        // The hook is application-wide; it is removed at the end of the test, after which the
        // application style is no longer a FlatMenuStyle.
        InstallMenuHook(profile);
        QMainWindow window;
        EnableMenuLook(&window);
        QVERIFY(HasMenuLook(&window));
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Open"));
        QMenu* tools = window.menuBar()->addMenu(QStringLiteral("&Tools"));
        tools->addAction(QStringLiteral("&Download "));
        tools->addAction(QStringLiteral("&Convert to ASCII"));
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Only windows with the look get FlatMenuStyle menus; the plain widget below checks the
        // other case.
        QVERIFY(qobject_cast<FlatMenuStyle*>(tools->style()));
        window.menuBar()->setActiveAction(tools->menuAction());
        QTRY_VERIFY(tools->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        const QRect local = window.menuBar()->actionGeometry(tools->menuAction());
        const QRect item(window.menuBar()->mapToGlobal(local.topLeft()), local.size());
        // The menu's top row is the bar item's bottom row, so the two overlap by one line.
        QCOMPARE(tools->geometry().top(), item.bottom());
        const QImage menu = tools->grab().toImage();
        const auto* style = qobject_cast<FlatMenuStyle*>(tools->style());
        const QColor strip = AdjustColor(style->ButtonFace(), 20, 0);
        // This turns the bar item's x position into the menu's local coordinates.
        const int offset = item.left() - tools->geometry().left();
        // Under the open item, the menu's top row is the strip colour from 1 to width - 6 pixels
        // in, and the Shadow colour at width - 4, where the menu edge resumes.
        QCOMPARE(menu.pixelColor(offset + 1, 0), strip);
        QCOMPARE(menu.pixelColor(offset + local.width() - 6, 0), strip);
        QCOMPARE(menu.pixelColor(offset + local.width() - 4, 0), Role(QPalette::Shadow));
        const QImage bar = window.menuBar()->grab().toImage();
        // The open bar item is filled with the same strip colour, and its left edge is a Shadow
        // line.
        QCOMPARE(bar.pixelColor(local.left() + 1, local.top() + 1), strip);
        QCOMPARE(bar.pixelColor(local.left(), local.center().y()), Role(QPalette::Shadow));
        tools->hide();

        // A window without the look keeps the plain menus.
        QWidget plain;
        QMenu other(&plain);
        other.addAction(QStringLiteral("&Open"));
        other.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // A menu in a window without the look is not made translucent.
        QVERIFY(!other.testAttribute(Qt::WA_TranslucentBackground));
        other.hide();
        RemoveMenuHook();
        QVERIFY(!qobject_cast<FlatMenuStyle*>(QApplication::style()));
    }
};

QTEST_MAIN(FlatMenuStyleTest)
#include "flatmenustyle_test.moc"
