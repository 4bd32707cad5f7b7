// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/base/numbers.h"
#include "core/datafile/calendar.h"
#include "core/datafile/datafile.h"
#include "gui/library/pricechart.h"
#include "gui/library/securitylistview.h"
#include "support/modaldialogs.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

using namespace Qt::StringLiterals;

using tessaly::PriceChart;
using tessaly::SecurityListView;
using tessaly::test::TempFolder;

namespace {

// Five daily records with fields date, open, high, low, close, volume and a last field that
// repeats the close. The fourth record has an empty close, so the chart gets four bars from five
// table rows. The tests below rely on that: series size 4, row 3 without a bar, and "1 record not
// drawn".
const std::string kFixture = std::string(tessaly::kSecurityFileHeader) +
                             "\n3-Jan-05,10,12,9,11,1000,11"
                             "\n4-Jan-05,11,11.5,10,10.25,800,10.25"
                             "\n5-Jan-05,10.25,13,10,12.75,1500,12.75"
                             "\n6-Jan-05,12.75,13,12,,900,12"
                             "\n7-Jan-05,12.5,12.5,11,11.5,700,11.5\n";

// A daily random walk of `years` years up to 10-Dec-26, with two months missing and a price that
// halves overnight, as an unadjusted split leaves it.
std::string RealShapedHistory(int years) {
    // A fixed seed makes every run produce the same history, so the asserted ranges, the
    // line-or-candles choice and the screenshots repeat. Each day draws five numbers in a fixed
    // order, so reordering the draws changes every later record.
    std::mt19937 random(20261211);
    // Each draw serves as a daily log return for the close, and scaled down or taken absolute, as
    // the offsets for open, high, low and volume.
    std::normal_distribution<double> move(0.0003, 0.014);
    std::string text(tessaly::kSecurityFileHeader);
    const std::chrono::year_month_day last = std::chrono::year(2026) / 12 / 10;
    std::chrono::year_month_day date = tessaly::YearsEarlier(last, years);
    // Integer arithmetic places the gap a whole number of years back. For example, 3 years gives
    // 2, 8 gives 5, and 9 gives 6, which is the "six years back" noted in the range test.
    const std::chrono::year_month_day gapFrom = tessaly::YearsEarlier(last, years * 2 / 3);
    // The gap is half-open: days from gapFrom up to, but not including, gapTo are skipped.
    const std::chrono::year_month_day gapTo = tessaly::AddDays(gapFrom, 60);
    // The split sits years / 3 back, for example 3 years back for a 9-year history, so it falls
    // inside the 5Y period of that test.
    const std::chrono::year_month_day split = tessaly::YearsEarlier(last, years / 3);
    double close = 40;
    bool halved = false;
    // Walks every calendar day, including `last` itself. Skipped days still advance `date`.
    for (; date <= last; date = tessaly::NextDay(date)) {
        if (tessaly::IsWeekend(date) || (date >= gapFrom && date < gapTo))
            continue;
        // The halving happens once, on the first written day at or after `split`. The halved close
        // then seeds that day's open, so the drop appears between two neighbouring bars.
        if (!halved && date >= split) {
            close /= 2;
            halved = true;
        }
        // The open stays near the previous close, moving only a third of a draw.
        const double open = close * (1 + move(random) / 3);
        // The close moves by exp of a draw, so it stays positive and follows a geometric walk.
        close *= std::exp(move(random));
        // High is at least the larger of open and close, and low at most the smaller, so every
        // candle is well formed.
        const double high = std::max(open, close) * (1 + std::abs(move(random)) / 2);
        const double low = std::min(open, close) * (1 - std::abs(move(random)) / 2);
        // exp of a non-negative number is at least 1, so every volume is 200000 or more.
        const auto volume = static_cast<long>(200000 * std::exp(std::abs(move(random)) * 40));
        // The same close text fills both the close field and the last field.
        const std::string closeText = tessaly::FormatPrice(close);
        text += "\n" + tessaly::StoredText(date) + "," + tessaly::FormatPrice(open) + "," +
                tessaly::FormatPrice(high) + "," + tessaly::FormatPrice(low) + "," + closeText + "," +
                std::to_string(volume) + "," + closeText;
    }
    return text;
}

// Builds a mouse event with both local and global positions. sendEvent delivers it synchronously,
// so the chart has handled it by the time this returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The delta goes in angleDelta with no pixel delta; 120 is one wheel notch in Qt's units. In these
// tests, positive values zoom in and negative values zoom out.
void SendWheel(QWidget* widget, QPoint position, int delta) {
    QWheelEvent event(QPointF(position), QPointF(widget->mapToGlobal(position)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
    // On failure QVERIFY returns from this helper only. The failure is still recorded, but the
    // calling test keeps running.
    QVERIFY(widget->grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR) + u'/' + name));
}

// Base is 30,30,30, which RealShapedSeriesInLightAndDark reads back from the dark chart to show
// that the chart paints with the widget's palette.
QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(37, 37, 38));
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Text, QColor(220, 220, 220));
    palette.setColor(QPalette::Button, QColor(45, 45, 48));
    palette.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    palette.setColor(QPalette::Highlight, QColor(38, 79, 120));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return palette;
}

// Matches on accessibleName, not the visible text. It returns the first match, or nullptr when
// none matches; most callers dereference the result without a check.
QToolButton* ButtonOf(PriceChart* chart, const QString& name) {
    for (QToolButton* button : chart->findChildren<QToolButton*>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

void ClickButton(QToolButton* button) {
    // Clicks at the button's own centre, in the button's coordinates.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Daily bars of `days` weekdays from 3-Jan-05 whose close grows `growth` times a day from 1, with
// open, high and low around it.
std::string GrowingHistory(int days, double growth) {
    // Days that fall on a weekend advance `date` in the loop header but not `written`, so exactly
    // `days` records are written. For example, 700 days at 1.01 ends near 1.01^699 ≈ 1050, and the
    // last volume is 1000 + 699 × 1000 = 700,000.
    std::string text(tessaly::kSecurityFileHeader);
    std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3;
    double close = 1;
    for (int written = 0; written < days; date = tessaly::NextDay(date)) {
        if (tessaly::IsWeekend(date))
            continue;
        const std::string closeText = tessaly::FormatPrice(close);
        text += "\n" + tessaly::StoredText(date) + "," + tessaly::FormatPrice(close * 0.99) + "," +
                tessaly::FormatPrice(close * 1.01) + "," + tessaly::FormatPrice(close * 0.98) + "," +
                closeText + "," + std::to_string(1000 + written * 1000) + "," + closeText;
        close *= growth;
        ++written;
    }
    return text;
}

// Whether `value` is a whole number from 1 to 9 times a power of ten.
bool IsRoundOnALogAxis(double value) {
    // The 1e-9 nudge keeps values like 1000 in the right decade when log10 comes out a hair under
    // 3. For example, 200 gives mantissa 2 and passes, while 250 gives 2.5 and fails.
    const double mantissa = value / std::pow(10.0, std::floor(std::log10(value) + 1e-9));
    return std::abs(mantissa - std::round(mantissa)) < 1e-9;
}

// The list showing one security's records, the way a double-click leaves it.
struct DataDisplay {
    // Declared before `view`, so members are destroyed in reverse order: the view goes first, and
    // the folder, which holds TEST.csv, goes after it.
    TempFolder folder;
    std::unique_ptr<SecurityListView> view;

    // The order matters: the file must exist before listing starts, the view must finish listing
    // before row 0 can be selected, and only with a selection does ShowSecurityData have a
    // security to open.
    explicit DataDisplay(const std::string& content, QSize size = {900, 640}) {
        folder.Write("TEST.csv", content);
        view = std::make_unique<SecurityListView>();
        view->resize(size);
        view->show();
        view->ShowFolder(folder.Path());
        // Listing runs while events are processed, so this polls with no timeout until it ends.
        while (view->IsListing())
            QApplication::processEvents();
        // TEST.csv is the one file written to the folder, so row 0 is it.
        view->selectionModel()->select(view->Model().index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->ShowSecurityData();
        // Lets the data display lay out and paint once, so PlotRect and PointOfBar have real
        // geometry before the test reads them.
        QApplication::processEvents();
    }

    // The view owns the chart. The pointer is valid only while `view` lives.
    PriceChart* Chart() const { return view->Chart(); }
};

} // namespace

class PriceChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A locale whose short date has a two-digit year: the chart writes ISO dates.
    void initTestCase() {
        // Fusion renders the same on every platform, which the pixel comparisons and screenshots
        // in these tests depend on.
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void ShowsTheChartOnlyInTheDataDisplay() {
        DataDisplay display(kFixture);
        QVERIFY(display.view->IsDataDisplayMode());
        QVERIFY(display.view->DataSplitter()->isVisible());
        QVERIFY(display.Chart()->isVisible());
        // Four bars but five table rows: the record without a close gets a row and no bar.
        QCOMPARE(display.Chart()->Series().Size(), std::size_t(4));
        QCOMPARE(display.view->DataModel().rowCount(), 5);
        // The table's current row without a selection marks no bar.
        display.view->DataView()->selectionModel()->setCurrentIndex(
            display.view->DataView()->model()->index(1, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(display.Chart()->MarkedRow(), -1);
        // Leaving the data display hides the splitter and empties the chart's series.
        display.view->SwitchDisplayMode();
        QVERIFY(!display.view->DataSplitter()->isVisible());
        QVERIFY(display.Chart()->Series().Empty());
    }

    void RecordWithoutCloseIsCountedNotDrawn() {
        DataDisplay display(kFixture);
        PriceChart* chart = display.Chart();
        QCOMPARE(chart->NoteText(), u"1 record not drawn"_s);
        // Row 3 is the record without a close, counted in file order from 0.
        QVERIFY(!chart->Series().IndexOfRow(3));
        // Nothing is drawn at 6-Jan-05: the pointer there finds no bar.
        const QPoint between = (chart->PointOfBar(2) + chart->PointOfBar(3)) / 2;
        QCOMPARE(chart->CrosshairTextAt(between), QString());
        // The price axis is not stretched down to 0 by the missing value.
        const QImage image = chart->grab().toImage();
        SaveScreenshot(chart, u"pricechart-fixture.png"_s);
        const QRect plot = chart->PlotRect();
        const QColor base = chart->palette().color(QPalette::Base);
        int drawn = 0;
        // Counts pixels that differ from Base along the row at the first bar's height. A price
        // axis stretched down to 0 would leave that row bare.
        for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
            if (image.pixelColor(x, chart->PointOfBar(0).y()) != base)
                ++drawn;
        QVERIFY2(drawn > 0, "nothing drawn across the plot");
        QVERIFY(chart->DrawsCandles());

        // kFixture ends in a newline, so the appended lines are full records: one too short and
        // one with an unreadable date. Together with the existing one, that makes three records
        // not drawn.
        DataDisplay two(kFixture + "8-Jan-05,1,2,3\nnot a date,1,2,3,4,5,6\n");
        QCOMPARE(two.Chart()->NoteText(), u"3 records not drawn"_s);
        DataDisplay none(std::string(tessaly::kSecurityFileHeader) + "\n3-Jan-05,1,2,0.5,1.5,100,1.5\n");
        QCOMPARE(none.Chart()->NoteText(), QString());
    }

    void CrosshairShowsTheBarUnderThePointer_data() {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("expected");
        // Prices show two decimals, and the volume gets the en_US group separator set in
        // initTestCase.
        QTest::newRow("first") << 0 << u"2005-01-03  O 10.00  H 12.00  L 9.00  C 11.00  V 1,000"_s;
        QTest::newRow("middle") << 1 << u"2005-01-04  O 11.00  H 11.50  L 10.00  C 10.25  V 800"_s;
        // Bar 3 is the last record because the record without a close has no bar.
        QTest::newRow("last") << 3 << u"2005-01-07  O 12.50  H 12.50  L 11.00  C 11.50  V 700"_s;
    }

    void CrosshairShowsTheBarUnderThePointer() {
        QFETCH(int, bar);
        QFETCH(QString, expected);
        DataDisplay display(kFixture);
        PriceChart* chart = display.Chart();
        // The one-pixel offset checks that a pointer slightly off the bar's centre still finds the
        // bar.
        const QPoint point = chart->PointOfBar(static_cast<std::size_t>(bar)) + QPoint(1, 0);
        QCOMPARE(chart->CrosshairTextAt(point), expected);
        SendMouse(chart, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        QCOMPARE(chart->CrosshairText(), expected);
        // The widget's top-left corner lies outside any bar, so the text is empty.
        QCOMPARE(chart->CrosshairTextAt(QPoint(1, 1)), QString());
        if (bar == 1)
            SaveScreenshot(chart, u"pricechart-crosshair.png"_s);
    }

    void RowsAndBarsSelectEachOther() {
        DataDisplay display(kFixture);
        PriceChart* chart = display.Chart();
        QTreeView* table = display.view->DataView();
        // Newest first, table row 2 is the middle record, which is also record 2 in file order.
        // MarkedRow counts in file order, as the click below shows.
        table->setCurrentIndex(table->model()->index(2, 0));
        QCOMPARE(chart->MarkedRow(), 2);
        // The table shows the newest record first: its second row is 6-Jan-05, the record not drawn.
        table->setCurrentIndex(table->model()->index(1, 0));
        QCOMPARE(chart->MarkedRow(), -1);
        QSignalSpy clicked(chart, &PriceChart::BarClicked);
        const QPoint last = chart->PointOfBar(3);
        // A press and a release at the same point make one click, and BarClicked fires once.
        SendMouse(chart, QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
        SendMouse(chart, QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(table->selectionModel()->isRowSelected(0, {}));
        // The last bar is the newest record: table row 0, and record 4 in file order.
        QCOMPARE(chart->MarkedRow(), 4);
    }

    void WheelZoomsDragPansDoubleClickFits() {
        DataDisplay display(RealShapedHistory(3));
        PriceChart* chart = display.Chart();
        // The chart opens on the last year, so the All button is used to start from the fitted
        // range.
        ClickButton(ButtonOf(chart, u"All"_s));
        const tessaly::BarRange fit = chart->VisibleRange();
        QVERIFY(chart->IsFitted());
        const QRect plot = chart->PlotRect();
        const QPoint middle = plot.center();
        SendWheel(chart, middle, 120);
        const tessaly::BarRange zoomed = chart->VisibleRange();
        // One notch shrinks the span to 0.8 of the fitted span.
        QVERIFY(std::abs(zoomed.Span() - fit.Span() * 0.8) < 1e-6);
        SendWheel(chart, middle, 120 * 10);
        // At 0.8 per notch, ten notches leave about 0.8^10 ≈ 0.11 of the span, well under the 0.2
        // this check allows.
        QVERIFY(chart->VisibleRange().Span() < zoomed.Span() * 0.2);
        const tessaly::BarRange narrow = chart->VisibleRange();
        // Dragging to the right shows earlier dates.
        SendMouse(chart, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
        SendMouse(chart, QEvent::MouseMove, middle + QPoint(plot.width() / 4, 0), Qt::NoButton,
                  Qt::LeftButton);
        SendMouse(chart, QEvent::MouseButtonRelease, middle + QPoint(plot.width() / 4, 0), Qt::LeftButton,
                  Qt::NoButton);
        // A drag of a quarter of the plot's width moves the start back by a quarter of the span,
        // to within half a bar. The span itself stays the same.
        QVERIFY(std::abs(chart->VisibleRange().first - (narrow.first - narrow.Span() / 4)) < 0.5);
        QCOMPARE(chart->VisibleRange().Span(), narrow.Span());
        QVERIFY(chart->DrawsCandles());
        SaveScreenshot(chart, u"pricechart-zoomed.png"_s);
        // Zooming out stops at the whole series.
        SendWheel(chart, middle, -120 * 40);
        QVERIFY(chart->IsFitted());
        SendWheel(chart, middle, 120 * 3);
        QVERIFY(!chart->IsFitted());
        QTest::mouseDClick(chart, Qt::LeftButton, {}, middle);
        QVERIFY(chart->IsFitted());
        // A double-click restores exactly the range that All gave.
        QCOMPARE(chart->VisibleRange(), fit);
    }

    void DenseBarsBecomeALineAndTheUserCanAskForIt() {
        DataDisplay display(RealShapedHistory(8));
        PriceChart* chart = display.Chart();
        // Eight years of daily bars are too dense for candles in 900 pixels, so the chart draws a
        // line.
        QVERIFY(!chart->DrawsCandles());
        // Zooming in fifteen notches leaves few enough bars that candles return.
        SendWheel(chart, chart->PlotRect().center(), 120 * 15);
        QVERIFY(chart->DrawsCandles());
        QToolButton* button = ButtonOf(chart, u"Close line"_s);
        QVERIFY(button);
        ClickButton(button);
        QVERIFY(chart->IsLineMode());
        // The button forces the line even when candles would fit, and clicking it again brings the
        // candles back.
        QVERIFY(!chart->DrawsCandles());
        ClickButton(button);
        QVERIFY(chart->DrawsCandles());
    }

    void RealShapedSeriesInLightAndDark() {
        const std::string history = RealShapedHistory(6);
        DataDisplay light(history, {1100, 720});
        // This history has no record that goes undrawn, so the chart shows no note.
        QCOMPARE(light.Chart()->NoteText(), QString());
        SaveScreenshot(light.view.get(), u"pricechart-light.png"_s);
        DataDisplay dark(history, {1100, 720});
        dark.view->setPalette(DarkPalette());
        // Points at the bar 100 from the end, which lies inside the opening one-year range.
        const QPoint bar = dark.Chart()->PointOfBar(dark.Chart()->Series().Size() - 100);
        SendMouse(dark.Chart(), QEvent::MouseMove, bar, Qt::NoButton, Qt::NoButton);
        QVERIFY(!dark.Chart()->CrosshairText().isEmpty());
        const QImage image = dark.Chart()->grab().toImage();
        // The left edge at the plot's middle row shows the dark palette's Base colour, not a fixed
        // light colour.
        QCOMPARE(image.pixelColor(1, dark.Chart()->PlotRect().center().y()), QColor(30, 30, 30));
        SaveScreenshot(dark.view.get(), u"pricechart-dark.png"_s);
    }

    // Bars are spaced by trading day: Monday's candle is one step after Friday's, as Tuesday's is
    // after Monday's, and the date axis still marks the Monday that starts a week.
    void WeekendsAndHolidaysLeaveNoGap() {
        DataDisplay display(std::string(tessaly::kSecurityFileHeader) +
                            "\n6-Jan-05,10,12,9,11,1000,11\n7-Jan-05,11,11.5,10,10.25,800,10.25"
                            "\n10-Jan-05,10.25,13,10,12.75,1500,12.75\n11-Jan-05,12.75,13,12,12.5,900,12.5"
                            "\n13-Jan-05,12.5,12.5,11,11.5,700,11.5\n");
        PriceChart* chart = display.Chart();
        // The first two bars are consecutive days. Their distance is the reference step.
        const int step = chart->PointOfBar(1).x() - chart->PointOfBar(0).x(); // Thursday to Friday
        QVERIFY(step > 10);
        // Friday to Monday and Tuesday to Thursday both take one step, within a pixel of rounding,
        // as Thursday to Friday does.
        for (std::size_t bar = 2; bar < 5; ++bar)
            QVERIFY(std::abs(chart->PointOfBar(bar).x() - chart->PointOfBar(bar - 1).x() - step) <= 1);
        // The pointer half a step after Friday finds no bar: nothing is drawn for the weekend.
        QCOMPARE(chart->CrosshairTextAt(chart->PointOfBar(1) + QPoint(step / 2, 0)), QString());
        QStringList labels;
        for (const tessaly::DateTick& tick : chart->DateAxisTicks())
            labels << QString::fromStdString(tick.label);
        // With five bars there is room for one label per bar, the Monday among them.
        QCOMPARE(labels, (QStringList{u"2005-01-06"_s, u"2005-01-07"_s, u"2005-01-10"_s, u"2005-01-11"_s,
                                      u"2005-01-13"_s}));
    }

    // Clicking Log scale puts the prices on a logarithmic axis: round 1-2-5 ticks, and each tenfold
    // the same height; clicking again brings the evenly spaced ticks back.
    void LogScaleButtonChangesThePriceAxis() {
        // Seven hundred weekdays at 1 % a day run from 1 to about 1050, so the log axis spans
        // three decades.
        DataDisplay display(GrowingHistory(700, 1.01), {1000, 700}); // 1 to about 1000
        PriceChart* chart = display.Chart();
        ClickButton(ButtonOf(chart, u"All"_s));
        QToolButton* button = ButtonOf(chart, u"Log scale"_s);
        QVERIFY(button);
        // True when there are at least two values and every difference matches the first one
        // within 1e-9. A single value counts as not evenly spaced.
        const auto evenlySpaced = [](const std::vector<double>& values) {
            for (std::size_t i = 2; i < values.size(); ++i)
                if (std::abs((values[i] - values[i - 1]) - (values[1] - values[0])) > 1e-9)
                    return false;
            return values.size() >= 2;
        };
        QVERIFY(evenlySpaced(chart->PriceAxisTicks().values));
        ClickButton(button);
        QVERIFY(chart->IsLogScale());
        QVERIFY(button->isChecked());
        const tessaly::PriceTicks ticks = chart->PriceAxisTicks();
        QVERIFY(ticks.values.size() >= 4);
        QVERIFY(!evenlySpaced(ticks.values));
        for (double value : ticks.values)
            QVERIFY2(IsRoundOnALogAxis(value), std::to_string(value).c_str());
        // Lower prices lie further down, so a higher price has a smaller y. More than 50 pixels
        // per decade makes the half-pixel checks below meaningful.
        const double decade = chart->YOfPrice(10) - chart->YOfPrice(100);
        QVERIFY(decade > 50);
        QVERIFY(std::abs(chart->YOfPrice(1) - chart->YOfPrice(10) - decade) < 0.5);
        QVERIFY(std::abs(chart->YOfPrice(100) - chart->YOfPrice(1000) - decade) < 0.5);
        SaveScreenshot(chart, u"pricechart-log.png"_s);
        ClickButton(button);
        QVERIFY(!chart->IsLogScale());
        QVERIFY(evenlySpaced(chart->PriceAxisTicks().values));
    }

    // A price of 0 has no place on a log axis: the view stays linear and still draws.
    void LogScaleKeepsALinearAxisForPricesAtZero() {
        // The first record's low is 0, so the price range reaches 0.
        DataDisplay display(std::string(tessaly::kSecurityFileHeader) +
                            "\n3-Jan-05,1,2,0,1.5,100,1.5\n4-Jan-05,1.5,3,1,2.5,100,2.5\n");
        PriceChart* chart = display.Chart();
        ClickButton(ButtonOf(chart, u"Log scale"_s));
        QVERIFY(chart->IsLogScale());
        const std::vector<double> values = chart->PriceAxisTicks().values;
        QVERIFY(values.size() >= 2);
        // A first tick at 0 shows the axis stayed linear even though IsLogScale reports the log
        // setting as on.
        QCOMPARE(values.front(), 0.0);
        QVERIFY(!chart->grab().toImage().isNull());
    }

    // The volume pane has a scale of its own, with thousands and millions abbreviated.
    void VolumePaneHasItsOwnScale() {
        // Volumes run from 1,000 to 700,000, so every tick falls in the thousands and its label
        // should end in K.
        DataDisplay display(GrowingHistory(700, 1.001), {1000, 700}); // volumes up to 700,000
        const tessaly::PriceTicks volumes = display.Chart()->VolumeAxisTicks();
        QVERIFY(!volumes.values.empty());
        for (std::size_t i = 0; i < volumes.values.size(); ++i) {
            // No tick sits at 0 or above the largest volume.
            QVERIFY(volumes.values[i] > 0 && volumes.values[i] <= 700000);
            QVERIFY2(QString::fromStdString(volumes.labels[i]).endsWith(u'K'), volumes.labels[i].c_str());
        }
    }

    // Clicking Averages draws the 50- and 200-bar averages of the close in their own colours.
    void AveragesButtonDrawsTheMovingAverages() {
        DataDisplay display(GrowingHistory(400, 1.003), {1000, 700});
        PriceChart* chart = display.Chart();
        const tessaly::ChartSeries& series = chart->Series();
        // The first 50-bar average needs 50 closes, at index 49. Index 48 has only 49 behind it,
        // so it has no value yet.
        QVERIFY(std::isnan(series.ShortAverage()[48]));
        double sum = 0;
        // The 50 closes at indices 350 to 399 are the ones the average at index 399 should cover.
        for (std::size_t i = 350; i < 400; ++i)
            sum += series.Bars()[i].close;
        QVERIFY(std::abs(series.ShortAverage()[399] - sum / 50) < 1e-9);
        // Looks within two pixels above and below the point where the average would cross the
        // bar's x for a reddish pixel: red above 150 and blue below 90. This marks the short
        // average's colour as these thresholds see it.
        const auto averageDrawnAt = [&](std::size_t bar, double value) {
            const QImage image = chart->grab().toImage();
            const QPoint centre(chart->PointOfBar(bar).x(),
                                static_cast<int>(std::lround(chart->YOfPrice(value))));
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor colour = image.pixelColor(centre + QPoint(0, dy));
                if (colour.red() > 150 && colour.blue() < 90)
                    return true;
            }
            return false;
        };
        // Bar 300 has a short average, so its absence here means only that averages start hidden.
        QVERIFY(!averageDrawnAt(300, series.ShortAverage()[300]));
        QToolButton* button = ButtonOf(chart, u"Averages"_s);
        ClickButton(button);
        QVERIFY(chart->AveragesShown());
        QVERIFY(button->isChecked());
        QVERIFY(averageDrawnAt(300, series.ShortAverage()[300]));
        SaveScreenshot(chart, u"pricechart-averages.png"_s);
        ClickButton(button);
        QVERIFY(!chart->AveragesShown());
    }

    // The Close line box is ticked whenever a line is drawn; when candles cannot be drawn it cannot
    // be unticked, and its tip says why.
    void CloseLineBoxShowsWhatIsDrawn_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tip");
        // Full candles: the box is unticked and enabled, and its tip offers the line instead of
        // candles.
        QTest::newRow("candles") << QString::fromStdString(kFixture) << false << true << u"instead of"_s;
        // Records with only a date, close, volume and last field cannot make candles, so the box
        // is ticked and disabled.
        QTest::newRow("close only") << QString::fromStdString(
                                           std::string(tessaly::kSecurityFileHeader) +
                                           "\n3-Jan-05,,,,11,1000,11\n4-Jan-05,,,,12,900,12\n")
                                    << true << false << u"only the close"_s;
        // Eight years are too dense for candles at the default size, as
        // DenseBarsBecomeALineAndTheUserCanAskForIt shows.
        QTest::newRow("dense") << QString::fromStdString(RealShapedHistory(8)) << true << false
                               << u"zoom in"_s;
    }

    void CloseLineBoxShowsWhatIsDrawn() {
        QFETCH(QString, content);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        QFETCH(QString, tip);
        DataDisplay display(content.toStdString());
        PriceChart* chart = display.Chart();
        QToolButton* box = ButtonOf(chart, u"Close line"_s);
        QCOMPARE(box->isChecked(), ticked);
        QCOMPARE(box->isEnabled(), enabled);
        QCOMPARE(chart->DrawsCandles(), !ticked);
        QVERIFY2(box->toolTip().contains(tip), qPrintable(box->toolTip()));
        ClickButton(box);
        // Clicking a disabled button changes nothing, so it stays ticked. An enabled, unticked box
        // becomes ticked. In every row of the data, a line is drawn afterwards.
        QCOMPARE(box->isChecked(), !enabled || !ticked);
        QCOMPARE(chart->DrawsCandles(), false);
    }

    // The chart opens on the last year; each range button shows its span up to the last record and
    // alone stays lit, until a zoom leaves its span.
    void RangeButtonsShowTheLastPeriod_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("1M") << u"1M"_s << u"2026-11-10"_s;
        QTest::newRow("3M") << u"3M"_s << u"2026-09-10"_s;
        QTest::newRow("6M") << u"6M"_s << u"2026-06-10"_s;
        QTest::newRow("1Y") << u"1Y"_s << u"2025-12-10"_s;
        QTest::newRow("5Y") << u"5Y"_s << u"2021-12-10"_s;
        // All is checked by IsFitted instead of by a start date, so its date column goes unread.
        QTest::newRow("All") << u"All"_s << u"1900-01-01"_s;
    }

    void RangeButtonsShowTheLastPeriod() {
        QFETCH(QString, button);
        QFETCH(QString, after);
        DataDisplay display(RealShapedHistory(9)); // its gap is six years back, before the periods
        PriceChart* chart = display.Chart();
        // The ceiling of the range start is the first whole bar inside the view. The floor of its
        // end, below, is the last.
        const auto firstShown = [chart] {
            const auto first = static_cast<std::size_t>(std::ceil(chart->VisibleRange().first));
            return QString::fromStdString(tessaly::IsoText(chart->Series().Bars()[first].date));
        };
        const auto lastShown = [chart] {
            const auto last = static_cast<std::size_t>(std::floor(chart->VisibleRange().last));
            return QString::fromStdString(tessaly::IsoText(chart->Series().Bars()[last].date));
        };
        QVERIFY(chart->ShownPeriod() == tessaly::ChartPeriod::OneYear);
        // The opening year starts just after the same day a year back. The five-day allowance
        // covers days with no record, such as a weekend.
        QVERIFY(firstShown() > u"2025-12-10"_s && firstShown() <= u"2025-12-15"_s);
        ClickButton(ButtonOf(chart, button));
        QCOMPARE(lastShown(), u"2026-12-10"_s);
        if (button == u"All"_s)
            QVERIFY(chart->IsFitted());
        else
            QVERIFY2(firstShown() > after &&
                         firstShown() <= QString::fromStdString(tessaly::IsoText(
                                             tessaly::AddDays(*tessaly::IsoDate(after.toStdString()), 5))),
                     qPrintable(firstShown()));
        // Exactly one period button, the one clicked, is lit.
        for (tessaly::ChartPeriod period : tessaly::kChartPeriods) {
            const QString text = QString::fromLatin1(tessaly::ChartPeriodText(period));
            QCOMPARE(ButtonOf(chart, text)->isChecked(), text == button);
        }
        // The 1M case zooms out and the others zoom in. Either way the span leaves every period,
        // and no button stays lit.
        SendWheel(chart, chart->PlotRect().center(), button == u"1M"_s ? -120 : 120);
        for (tessaly::ChartPeriod period : tessaly::kChartPeriods)
            QVERIFY(!ButtonOf(chart, QString::fromLatin1(tessaly::ChartPeriodText(period)))->isChecked());
    }

    // A button that is on looks it: it takes the selection's colour, one that is off does not.
    void TogglesShowTheirStatePlainly() {
        DataDisplay display(kFixture);
        PriceChart* chart = display.Chart();
        const QColor highlight = chart->palette().color(QPalette::Highlight);
        // 1M starts off because the chart opens on the last year.
        for (const QString& name : {u"Log scale"_s, u"Averages"_s, u"1M"_s}) {
            QToolButton* button = ButtonOf(chart, name);
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
            // Samples a pixel three pixels in from the left at mid-height, where the button's
            // background shows and its text does not.
            const QPoint inside(3, button->height() / 2);
            QVERIFY(button->grab().toImage().pixelColor(inside) != highlight);
            ClickButton(button);
            QVERIFY(button->isChecked());
            QCOMPARE(button->grab().toImage().pixelColor(inside), highlight);
        }
    }

    // Each volume bar takes the colour of its day: green when the close is above the open, red when
    // below.
    void VolumeBarsShowTheDaysDirection() {
        // The first day closes above its open and the second below it, so there is one up day and
        // one down day.
        DataDisplay display(std::string(tessaly::kSecurityFileHeader) +
                            "\n3-Jan-05,10,12,9,11.5,1000,11.5\n4-Jan-05,11.5,12,9,10,1000,10\n");
        PriceChart* chart = display.Chart();
        const QImage image = chart->grab().toImage();
        // Three pixels above the plot's bottom, where the volume bars stand in the test's layout.
        const int y = chart->PlotRect().bottom() - 3;
        const QColor up = image.pixelColor(chart->PointOfBar(0).x(), y);
        const QColor down = image.pixelColor(chart->PointOfBar(1).x(), y);
        QVERIFY2(up.green() > up.red() + 40, qPrintable(up.name()));
        QVERIFY2(down.red() > down.green() + 40, qPrintable(down.name()));
    }

    // The names of the averages sit in the line over the plot, never on the lines they name, and
    // the price labels stay beside the plot, even in a small window.
    void LegendAndLabelsStayOffThePlotInASmallWindow() {
        DataDisplay display(GrowingHistory(400, 1.003), {380, 300});
        PriceChart* chart = display.Chart();
        ClickButton(ButtonOf(chart, u"Averages"_s));
        // The two grabs differ only by what the Averages toggle adds. Comparing them outside the
        // plot isolates the legend.
        const QImage withAverages = chart->grab().toImage();
        SaveScreenshot(chart, u"pricechart-small.png"_s);
        ClickButton(ButtonOf(chart, u"Averages"_s));
        const QImage without = chart->grab().toImage();
        const QRect plot = chart->PlotRect();
        int controlsBottom = 0;
        for (QToolButton* button : chart->findChildren<QToolButton*>())
            controlsBottom = std::max(controlsBottom, button->geometry().bottom());
        QRect legend;
        // Only rows between the lowest control and the plot's top are searched, so the average
        // lines inside the plot do not count as legend.
        for (int y = controlsBottom + 1; y < plot.top(); ++y)
            for (int x = 0; x < chart->width(); ++x)
                if (withAverages.pixelColor(x, y) != without.pixelColor(x, y))
                    legend = legend.united(QRect(x, y, 1, 1));
        QVERIFY2(!legend.isEmpty(), "the averages are not named");
        // In a 380-pixel-wide window, every control must still end inside the chart.
        for (QToolButton* button : chart->findChildren<QToolButton*>())
            QVERIFY2(button->geometry().right() < chart->width(), qPrintable(button->text()));
    }

    // Save as PNG offers SYMBOL.png in the pictures folder and writes the chart without its controls,
    // the crosshair or the marked record, under a title line naming the security and the dates shown;
    // a file that cannot be written is named in a message with the reason.
    void SaveAsPngWritesTheChartUnderATitle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty message marks a save expected to succeed.
        QTest::newRow("written") << u"chart.png"_s << QString();
        // The subfolder does not exist, so the write fails, and the message should carry the
        // system's reason.
        QTest::newRow("missing folder") << u"missing/chart.png"_s << u"No such file or directory"_s;
    }

    void SaveAsPngWritesTheChartUnderATitle() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The offered file lies in this folder, so it is created first.
        QVERIFY(QDir().mkpath(pictures));
        // The symbol lists beside the window name the security.
        const std::filesystem::path lists = tessaly::UserDataFolder();
        std::filesystem::create_directories(lists);
        // A symbol list with one market whose entry names TEST. The title takes the security's
        // name from it.
        tessaly::test::WriteFile(lists / "SymbolDatabaseEx2.dta",
                                 "MarketsNumber=1\nMarket1=NYSE\n[Market1]\nTest Industries,TEST,NYSE\n");
        DataDisplay display(RealShapedHistory(3));
        PriceChart* chart = display.Chart();
        // QTRY_COMPARE keeps processing events until the title matches or its timeout passes. The
        // dates are the first and last records of the opening year.
        QTRY_COMPARE(chart->ImageTitle(), u"TEST  Test Industries  11-Dec-25 – 10-Dec-26"_s);
        const QString path = QString::fromStdString(display.folder.Path().string()) + u'/' + name;
        QString offered;
        // Stands in for the file dialog: it keeps the suggested path and answers with the test's
        // own path.
        chart->SetSaveFilePicker([&](QWidget*, const QString&, const QString& start) {
            offered = start;
            return path;
        });
        // Marks a bar so the check below can show that the saved image leaves the mark out.
        display.view->DataView()->setCurrentIndex(display.view->DataView()->model()->index(0, 0));
        QVERIFY(chart->MarkedRow() >= 0);
        QSignalSpy saved(chart, &PriceChart::ImageSaved);
        QString shown;
        // The box opens while the click is being handled, so the handler must be registered before
        // the click.
        if (!message.isEmpty())
            tessaly::test::WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
                shown = box.text();
                box.accept();
            });
        ClickButton(ButtonOf(chart, u"Save as PNG..."_s));
        QCOMPARE(offered, QDir(pictures).filePath(u"TEST.png"_s));
        // ImageSaved is awaited in both cases; on failure it comes after the message box closes.
        QVERIFY(saved.wait());
        if (!message.isEmpty()) {
            QVERIFY2(shown.contains(path) && shown.contains(message), qPrintable(shown));
            // A failed save leaves no file behind.
            QVERIFY(!QFile::exists(path));
            return;
        }
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        // Below the title the image is the chart as drawn with nothing marked or pointed at.
        display.view->DataView()->clearSelection();
        QVERIFY(chart->MarkedRow() < 0);
        const QImage screen = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect plot = chart->PlotRect();
        // Everything from the plot's top down is common to both images, so the title band is what
        // is left. For example, an image 620 tall under a chart 640 tall whose plot starts at 60
        // has a 40-pixel title.
        const int title = image.height() - (chart->height() - plot.top());
        QCOMPARE(image.width(), chart->width());
        QVERIFY(title > chart->fontMetrics().height());
        // Below the title, the file must match the screen pixel for pixel.
        QCOMPARE(image.copy(0, title, image.width(), image.height() - title),
                 screen.copy(0, plot.top(), screen.width(), screen.height() - plot.top()));
        // The title line holds text where the screen has the controls.
        const QColor base = chart->palette().color(QPalette::Base);
        int inked = 0;
        // Counts pixels that differ from Base in the title band's left half, where the symbol and
        // name are expected.
        for (int x = 0; x < image.width() / 2; ++x)
            for (int y = 0; y < title; ++y)
                inked += image.pixelColor(x, y) != base ? 1 : 0;
        QVERIFY(inked > 20);
        SaveScreenshot(chart, u"pricechart-saved-screen.png"_s);
        // The saved image itself is kept with the screenshots.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(image.save(QStringLiteral(TESSALY_ARTIFACTS_DIR) + u"/pricechart-saved.png"_s));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the private slots in
// declaration order. The moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(PriceChartTest)
#include "pricechart_test.moc"
