// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/datafile/securityfiles.h"
#include "core/health/healthcache.h"
#include "gui/library/emptyfolderhint.h"
#include "gui/library/folderscan.h"
#include "gui/library/securitydrag.h"
#include "gui/library/securitylistmodel.h"
#include "gui/library/securitylistview.h"
#include "gui/library/windowdate.h"
#include "support/tempfolder.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

using tessaly::SecurityListModel;
using tessaly::SecurityListView;
using tessaly::test::TempFolder;

namespace {

// Builds a CSV text with a seven-column header and one record whose date field is `date` verbatim,
// so an unparsable text such as "0" reaches the reader unchanged. Its prices are 1, 2, 0.5 and
// 1.5, its volume is 100 and its last field is 1.5.
std::string File(const std::string& date) {
    return "Date,Open,High,Low,Close,Volume,Adj. Close*\n" + date + ",1,2,0.5,1.5,100,1.5\n";
}

// Reads the display text of one column for every row, top to bottom in the model's current order.
// Comparing the result with a list therefore checks the order as well as the contents.
QStringList Column(const SecurityListModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// A real click in the middle of a header's section.
void ClickHeader(QHeaderView* header, int section) {
    // The x position is the section's left edge in the viewport plus half its width, and y is half
    // the header's height. For example, a section starting at 120 with width 80 is clicked at x
    // 160.
    const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

// The report view of a shown list, where clicks and keys go.
QTreeView* Report(SecurityListView& view) {
    // qobject_cast yields null when the current page is not a QTreeView, for example in another
    // view type. Callers dereference the result, so they rely on the report page being shown.
    return qobject_cast<QTreeView*>(view.currentWidget());
}

void ClickRow(QTreeView* table, int row) {
    // Clicks the centre of column 0 of the row. The row must be inside the viewport for the click
    // to land, which is why the removal test scrolls to row 40 before clicking it.
    const QModelIndex index = table->model()->index(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

// Shows `folder` in `view`, waits for all its rows and sorts them by symbol; false when the listing
// does not end.
bool ListBySymbol(SecurityListView& view, const TempFolder& folder) {
    // The sort is applied only after the listing has ended, so every row is ordered at once. Tests
    // that need a fixed symbol order, such as row 1 being IBM among AMS, IBM and MSFT, depend on
    // this.
    view.ShowFolder(folder.Path());
    if (!QTest::qWaitFor([&view] { return !view.IsListing(); }))
        return false;
    view.SortBy(SecurityListModel::SymbolColumn, Qt::AscendingOrder);
    return true;
}

QStringList ShownSymbols(SecurityListView& view) {
    QStringList symbols;
    for (int row = 0; row < view.Model().rowCount(); ++row)
        if (!Report(view)->isRowHidden(row, {}))
            symbols << view.Model().index(row, SecurityListModel::SymbolColumn).data().toString();
    return symbols;
}

} // namespace

// Qt Test runs each private slot as a test, and each slot ending in _data supplies the rows for
// the slot of the same name without it. Most tests build a TempFolder of CSV files, show it in a
// SecurityListView and wait for the listing, which runs asynchronously.
class SecurityListViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A locale whose short date has a two-digit year: the window writes ISO dates.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The locale's short date where it shows four digits of the year, else ISO; never two digits.
    void WritesDatesWithTheWholeYear_data() {
        // Each data row pairs a default locale with the text expected for 3 January 2005.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-digit year")
            << QLocale(QLocale::English, QLocale::UnitedStates) << u"2005-01-03"_s;
        QTest::newRow("C") << QLocale::c() << u"2005-01-03"_s;
        QTest::newRow("German, two-digit year")
            << QLocale(QLocale::German, QLocale::Germany) << u"2005-01-03"_s;
        QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"03/01/2005"_s;
    }
    void WritesDatesWithTheWholeYear() {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // The default locale is set before both calls, because WindowDateText and WindowDateFormat
        // are read under it.
        QLocale::setDefault(locale);
        const QString written = tessaly::WindowDateText(std::chrono::year(2005) / 1 / 3);
        const QString format = tessaly::WindowDateFormat();
        // The locale is restored before any QCOMPARE, because a failing comparison returns from
        // the slot and would otherwise leave the locale changed for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(written, expected);
        QVERIFY(format.contains(u"yyyy"_s));
        // February 30 is not a valid date, and the expected result for it is an empty string.
        QCOMPARE(tessaly::WindowDateText(std::chrono::year(2005) / 2 / 30), QString());
    }

    // Rows equal in the column sorted by come by symbol, whichever way the column goes and however
    // often it is sorted again.
    void RowsEqualInTheColumnComeBySymbol() {
        TempFolder folder;
        // Four files share the date 5-Jan-05 and BOLD is a week older, so the sort by date leaves
        // four rows tied.
        for (const char* symbol : {"MSFT", "AAPL", "ZION", "IBM"})
            folder.Write(std::string(symbol) + ".csv", File("5-Jan-05"));
        folder.Write("BOLD.csv", File("28-Dec-04"));
        SecurityListView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        // Three real clicks on the LastDate header, each checked against the order the model
        // reports after it. The test therefore does not depend on which direction the first click
        // picks, only on ties staying in ascending symbol order both ways.
        for (int click = 0; click < 3; ++click) {
            ClickHeader(view.header(), SecurityListModel::LastDateColumn);
            const QStringList expected =
                view.Model().SortOrder() == Qt::AscendingOrder
                    ? QStringList{u"BOLD"_s, u"AAPL"_s, u"IBM"_s, u"MSFT"_s, u"ZION"_s}
                    : QStringList{u"AAPL"_s, u"IBM"_s, u"MSFT"_s, u"ZION"_s, u"BOLD"_s};
            QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);
        }
        // Rows that came in another order come by symbol all the same.
        SecurityListModel model;
        std::vector<tessaly::SecurityRow> rows;
        // These rows set no periodicity, so all four are equal in the Periodicity column. They are
        // added as MSFT, AAPL, ZION, IBM, and both sort orders must still give alphabetical order,
        // which shows the tie-break is the symbol and not the order of arrival.
        for (const char* symbol : {"MSFT", "AAPL", "ZION", "IBM"}) {
            rows.emplace_back();
            rows.back().symbol = symbol;
            rows.back().fileName = std::string(symbol) + ".csv";
        }
        model.AddRows(rows);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            model.sort(SecurityListModel::PeriodicityColumn, order);
            QCOMPARE(Column(model, SecurityListModel::SymbolColumn),
                     (QStringList{u"AAPL"_s, u"IBM"_s, u"MSFT"_s, u"ZION"_s}));
        }
    }

    // The Trend column says what its signs mean, on its header and on each cell.
    void TrendIsExplained() {
        SecurityListModel model;
        tessaly::SecurityRow row;
        row.symbol = "IBM";
        row.trend = "+-=+-";
        // A single row with a five-sign trend, added to a bare model with no view or folder.
        model.AddRows({row});
        const QString header =
            model.headerData(SecurityListModel::TrendColumn, Qt::Horizontal, Qt::ToolTipRole).toString();
        QVERIFY(header.contains(u"last five"_s));
        QVERIFY(header.contains(u"+ closed above its open"_s));
        // The cell's tooltip must equal the header's tooltip exactly, not merely mention the same
        // words.
        QCOMPARE(model.index(0, SecurityListModel::TrendColumn).data(Qt::ToolTipRole).toString(), header);
    }

    // An empty folder says what to do, in the placeholder colour over the list; a folder with
    // securities, or one still being read, does not.
    void EmptyFolderSaysWhatToDo() {
        TempFolder empty;
        TempFolder full;
        full.Write("IBM.csv", File("5-Jan-05"));
        SecurityListView view;
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Before any folder is shown nothing has been listed, and the hint must not appear.
        QVERIFY(!view.ShownEmptyHint());
        view.ShowFolder(empty.Path());
        // QTRY polls because ShowFolder lists asynchronously, and the hint appears only once the
        // listing finds no files.
        QTRY_VERIFY(view.ShownEmptyHint());
        QCOMPARE(tessaly::EmptyFolderHint::Text(),
                 u"No securities here. Add one with File > New > Security, or open your library folder with "
                 "File > Open Folder\u2026"_s);
        // The viewport shows the text: its middle holds pixels other than the empty list's colour.
        const QColor base = Report(view)->viewport()->palette().color(QPalette::Base);
        const QImage shown = Report(view)->viewport()->grab().toImage();
        int drawn = 0;
        // Scans the middle third of the viewport's rows. With a viewport about 300 pixels high
        // that is rows 100 to 199, and more than 50 pixels differing from the Base colour counts
        // as drawn text.
        for (int y = shown.height() / 3; y < shown.height() * 2 / 3; ++y)
            for (int x = 0; x < shown.width(); ++x)
                drawn += shown.pixelColor(x, y).rgb() != base.rgb() ? 1 : 0;
        QVERIFY(drawn > 50);
        // The hint stays when the view type changes to large icons.
        view.SetViewType(SecurityListView::ViewType::LargeIcons);
        QVERIFY(view.ShownEmptyHint());
        view.SetViewType(SecurityListView::ViewType::Report);
        // A folder holding IBM.csv clears the hint once its listing ends.
        view.ShowFolder(full.Path());
        QTRY_VERIFY(!view.IsListing());
        QVERIFY(!view.ShownEmptyHint());
    }

    void ListsOnlyCsvFilesWithAllColumns() {
        TempFolder folder;
        folder.Write("ibm.csv", File("5-Jan-05"));
        // Both spellings are written. On a case-insensitive file system they are one file, on a
        // case-sensitive one two files, and either way exactly one IBM row must result.
        folder.Write("IBM.CSV", File("5-Jan-05"));
        folder.Write("ibm.csv.bak", File("5-Jan-05"));
        folder.Write("LONGSYMBOLNAME.csv", File("28-Dec-04"));
        SecurityListView view;
        // QAbstractItemModelTester checks the model's signals and indexes against the rules of
        // QAbstractItemModel while rows arrive, and fails the test through QtTest on any breach.
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        view.ShowFolder(folder.Path());
        // Waits for ListingFinished only when the listing is still running after ShowFolder. A
        // listing that has already ended would emit no further signal, and the wait would time
        // out.
        QVERIFY(!view.IsListing() || finished.wait());
        // The symbols are sorted here because no sort column has been chosen, so the model's own
        // order is not fixed.
        QStringList symbols = Column(view.Model(), SecurityListModel::SymbolColumn);
        symbols.sort();
        QCOMPARE(symbols, (QStringList{u"IBM"_s, u"LONGSYMBOLNAME"_s}));
        // Column 3 is addressed by number, so this also fixes the position of the LastDate column.
        QCOMPARE(view.Model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), u"LastDate"_s);
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.Model().Row(row).symbol == "IBM")
                QCOMPARE(view.Model().Row(row).fileName, std::string("ibm.csv"));
    }

    void SortsByDateTwiceAndRemovesIgnoringCase() {
        TempFolder folder;
        folder.Write("A.csv", File("5-Jan-05"));
        folder.Write("B.csv", File("28-Dec-04"));
        // C.csv is empty and still gets a row, whose last date shows as "0".
        folder.Write("C.csv", "");
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        QCOMPARE(view.Model().rowCount(), 3);
        // Emits the header's sectionClicked signal directly, so sorting works without the view
        // being shown or a real click.
        Q_EMIT view.header()->sectionClicked(SecurityListModel::LastDateColumn);
        // The first click sorts ascending, so the empty file's "0" comes before both real dates.
        QCOMPARE(Column(view.Model(), SecurityListModel::LastDateColumn),
                 (QStringList{u"0"_s, u"2004-12-28"_s, u"2005-01-05"_s}));
        QVERIFY(view.header()->isSortIndicatorShown());
        Q_EMIT view.header()->sectionClicked(SecurityListModel::LastDateColumn);
        QCOMPARE(Column(view.Model(), SecurityListModel::LastDateColumn),
                 (QStringList{u"2005-01-05"_s, u"2004-12-28"_s, u"0"_s}));
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Removes by a lower-case name, and the row whose symbol is B goes. A (2005-01-05) and C
        // ("0") remain in descending date order.
        view.RemoveSecurityRows("b");
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), (QStringList{u"A"_s, u"C"_s}));
    }

    // A folder of many batches: every row arrives, in the folder's order, and a folder shown while
    // another is still being listed shows only its own rows.
    void AllRowsOfALargeFolderArriveInOrder() {
        TempFolder large;
        // Seven full batches plus 3 rows, so the last batch is short.
        const int count = 7 * static_cast<int>(tessaly::SecurityRowReader::kBatchSize) + 3;
        for (int i = 0; i < count; ++i)
            large.Write("S" + std::to_string(i) + ".csv", File("5-Jan-05"));
        TempFolder small;
        small.Write("ONLY.csv", File("28-Dec-04"));
        QStringList expected;
        // The expected order is the folder's own listing order mapped to symbols, because no sort
        // is chosen in this test.
        for (const std::string& name : tessaly::ListSecurityFileNames(large.Path()))
            expected << QString::fromStdString(tessaly::SymbolFromFileName(name));

        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        // The second ShowFolder comes before the first listing can end, so the large listing must
        // be dropped and its rows kept out of the model.
        view.ShowFolder(large.Path());
        view.ShowFolder(small.Path());
        QVERIFY(finished.wait());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), QStringList{u"ONLY"_s});

        view.ShowFolder(large.Path());
        // ShowFolder returns while the listing is still running, which is why IsListing is true
        // immediately afterwards.
        QVERIFY(view.IsListing());
        QVERIFY(finished.wait());
        QVERIFY(!view.IsListing());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);
        // Two signals in all, one per wait, shows that the abandoned first listing of the large
        // folder emitted no ListingFinished.
        QCOMPARE(finished.count(), 2);
    }

    // The order chosen on an empty list holds for every batch that arrives later, and a second
    // click on the same header reverses it.
    void HeaderClicksSortBothWaysAndTheOrderHoldsWhileRowsArrive() {
        TempFolder folder;
        const int count = 3 * static_cast<int>(tessaly::SecurityRowReader::kBatchSize) + 5;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            // (i * 37) % count scatters the order in which files are written. For example, i = 0
            // gives S1000, and i = 1 gives S1037 when count is above 37.
            const std::string symbol = "S" + std::to_string(1000 + (i * 37) % count);
            folder.Write(symbol + ".csv", File("5-Jan-05"));
            expected << QString::fromStdString(symbol);
        }
        expected.sort();
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The sort column is clicked while the list is still empty, so each batch that arrives
        // later must be placed into that order.
        ClickHeader(view.header(), SecurityListModel::SymbolColumn);
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        view.ShowFolder(folder.Path());
        QVERIFY(finished.wait());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);

        ClickHeader(view.header(), SecurityListModel::SymbolColumn);
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);
        ClickHeader(view.header(), SecurityListModel::SymbolColumn);
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // After the third click the order is ascending again. expected is reversed at this point,
        // so its last entry is the smallest symbol.
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn).front(), expected.back());
    }

    // The rows of a large folder come into a sorted list in a few large steps, each as large as the
    // list already is, rather than one step (and one sort of the whole list) for each batch read.
    void ALargeFolderComesInAFewStepsAndStaysSorted() {
        TempFolder folder;
        const int batches = 16;
        const int count = batches * static_cast<int>(tessaly::SecurityRowReader::kBatchSize);
        // Four dates in turn, including "0", so each date groups a quarter of the rows and ties
        // are plentiful.
        const char* const dates[] = {"5-Jan-05", "28-Dec-04", "3-Jan-05", "0"};
        for (int i = 0; i < count; ++i)
            folder.Write("S" + std::to_string(i) + ".csv", File(dates[i % 4]));
        SecurityListView view;
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Two clicks on the LastDate header give descending order, newest first, before any rows
        // arrive.
        ClickHeader(view.header(), SecurityListModel::LastDateColumn);
        ClickHeader(view.header(), SecurityListModel::LastDateColumn);
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QSignalSpy inserted(&view.Model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        view.ShowFolder(folder.Path());
        QVERIFY(finished.wait());
        QCOMPARE(view.Model().rowCount(), count);
        // Fewer insert steps than half the number of batches, 8 here. The failure message carries
        // the actual count.
        QVERIFY2(inserted.count() < batches / 2, QByteArray::number(inserted.count()));
        // Every step but the last brings at least as many rows as the list held before it.
        for (qsizetype step = 0; step + 1 < inserted.count(); ++step) {
            // rowsInserted carries the parent, first and last rows. The test treats the first row
            // of each step as the size of the list before it. For example, a step inserting rows
            // 64 to 191 brings 128 rows after 64.
            const int first = inserted[step][1].toInt();
            const int size = inserted[step][2].toInt() - first + 1;
            QVERIFY2(size >= first, QByteArray::number(size) + " after " + QByteArray::number(first));
        }
        // Newest first; rows of the same day by symbol, upwards.
        for (int row = 1; row < count; ++row) {
            const tessaly::SecurityRow& above = view.Model().Row(row - 1);
            const tessaly::SecurityRow& below = view.Model().Row(row);
            QVERIFY(above.lastDate.day >= below.lastDate.day);
            if (above.lastDate.day == below.lastDate.day)
                QVERIFY(above.symbol < below.symbol);
        }
    }

    // Many files changed at once (an update of the whole folder): each changed row takes the place
    // of its file's row, none is added twice, and the files left alone keep theirs.
    void ALookAgainPutsManyChangedRowsInPlace() {
        TempFolder folder;
        const int count = 40;
        for (int i = 0; i < count; ++i)
            folder.Write("S" + std::to_string(i) + ".csv", File("28-Dec-04"));
        SecurityListView view;
        QVERIFY(ListBySymbol(view, folder));
        // Setting the modification time five seconds ahead guarantees that each rewritten file's
        // time differs from the one seen by the first listing.
        const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5);
        // Only the even-numbered files change, to the newer date.
        for (int i = 0; i < count; i += 2) {
            const std::string name = "S" + std::to_string(i) + ".csv";
            folder.Write(name, File("5-Jan-05"));
            std::filesystem::last_write_time(folder / name, later);
        }
        view.Refresh();
        QTRY_VERIFY(!view.IsListing());
        // The count stays at 40, so no changed row was added a second time.
        QCOMPARE(view.Model().rowCount(), count);
        for (int i = 0; i < count; ++i) {
            // Each file is found by name, so rows that moved are still checked. Odd files must
            // keep the old date and even files must have the new one.
            const int row = view.Model().RowOfFile("S" + std::to_string(i) + ".csv");
            QVERIFY(row >= 0);
            QCOMPARE(view.Model().Row(row).lastDate.text, std::string(i % 2 == 0 ? "5-Jan-05" : "28-Dec-04"));
        }
    }

    // Files removed from the folder all over the list (more than a few runs of rows) go at once;
    // the rows left keep their order and the selection stays on the same security.
    void ManyScatteredRemovedFilesLeaveTheRestSelected() {
        TempFolder folder;
        const int count = 60;
        const auto name = [](int i) {
            // The zero padding makes the symbol order match the numbers, S00 to S59. Without it,
            // S10 would sort before S2.
            return "S" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".csv";
        };
        for (int i = 0; i < count; ++i)
            folder.Write(name(i), File("28-Dec-04"));
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ListBySymbol(view, folder));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Row 40 is scrolled into view first, so the real click lands on it.
        Report(view)->scrollTo(view.Model().index(40, 0));
        ClickRow(Report(view), 40);
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"S40"});
        // Removes the 30 odd-numbered files, scattered across the whole list in runs of one row
        // each.
        for (int i = 1; i < count; i += 2)
            std::filesystem::remove(folder / name(i));
        view.Refresh();
        QTRY_VERIFY(!view.IsListing());
        QStringList expected;
        for (int i = 0; i < count; i += 2)
            expected << QString::fromStdString(name(i)).chopped(4);
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"S40"});
        // S40 is the 21st of the remaining even symbols, so the current row becomes 20 (40 / 2).
        QCOMPARE(Report(view)->currentIndex().row(), 20);
    }

    // Enter opens the selected security; its records sort by a click on their header while the
    // chart keeps the file's order, and the heading names the security.
    void EnterOpensTheSecurityAndItsRecordsSort() {
        TempFolder folder;
        folder.Write("MSFT.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,2,0.5,1.5,300\n"
                                 "4-Jan-05,1,2,0.5,1.5,100\n5-Jan-05,1,2,0.5,1.5,200\n");
        folder.Write("IBM.csv", File("5-Jan-05"));
        SecurityListView view;
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        // One click sorts by symbol ascending, putting IBM at row 0 and MSFT at row 1.
        ClickHeader(view.header(), SecurityListModel::SymbolColumn);
        ClickRow(Report(view), 1);
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"MSFT"});
        QTest::keyClick(Report(view), Qt::Key_Return);
        QVERIFY(view.IsDataDisplayMode());
        QCOMPARE(view.ShownSymbol(), u"MSFT"_s);
        QCOMPARE(view.DataHeading()->text(), u"MSFT"_s);
        QVERIFY(view.DataHeading()->isVisible());

        QTreeView* table = view.DataView();
        const auto dates = [table] {
            QStringList texts;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                texts << table->model()->index(row, 0).data().toString();
            return texts;
        };
        // The records open newest first.
        QCOMPARE(dates(), (QStringList{u"2005-01-05"_s, u"2005-01-04"_s, u"2005-01-03"_s}));
        // Column 5 is the volume. The first click on it puts 100 on top, so the first click on a
        // records header sorts ascending.
        ClickHeader(table->header(), 5);
        QCOMPARE(table->model()->index(0, 5).data().toString(), u"100"_s);
        ClickHeader(table->header(), 0);
        QCOMPARE(dates(), (QStringList{u"2005-01-03"_s, u"2005-01-04"_s, u"2005-01-05"_s}));
        ClickHeader(table->header(), 0);
        QCOMPARE(dates(), (QStringList{u"2005-01-05"_s, u"2005-01-04"_s, u"2005-01-03"_s}));
        // The first row shown is the file's last record, the chart's last bar.
        ClickRow(table, 0);
        // Row 0 of the table is the 5-Jan-05 record, the third in the file. The chart marks row 2
        // because it counts records in file order, not in the table's order.
        QCOMPARE(view.Chart()->MarkedRow(), 2);

        view.SwitchDisplayMode();
        // After switching back to the list, the keypad Enter key opens the security just as Return
        // does.
        QTest::keyClick(Report(view), Qt::Key_Enter);
        QVERIFY(view.IsDataDisplayMode());
    }

    // Prices line up: right-aligned, each with the most decimals the file uses, the volume grouped,
    // every column as wide as its texts.
    void RecordsShowNumbersAlignedWithTheFilesDecimals() {
        TempFolder folder;
        folder.Write("MSFT.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,245.3,251.02,244,250,1234567\n"
                                 "4-Jan-05,250,252.5,249.1,251.75,987654\n5-Jan-05,n/a,,,252,0\n");
        SecurityListView view;
        view.resize(700, 500);
        view.show();
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        // Row 0 is MSFT, the folder's only security.
        ClickRow(Report(view), 0);
        QTest::keyClick(Report(view), Qt::Key_Return);
        QTreeView* table = view.DataView();
        const auto row = [table](int row) {
            QStringList texts;
            for (int column = 0; column < 6; ++column)
                texts << table->model()->index(row, column).data().toString();
            return texts;
        };
        // Open shows 250.00 and 245.30 although that column has at most one decimal, so the
        // decimals come from the whole file (251.02, 251.75), not from each column. "n/a" passes
        // through, empty fields stay empty, and 0 shows as 0.
        QCOMPARE(row(0), (QStringList{u"2005-01-05"_s, u"n/a"_s, QString(), QString(), u"252.00"_s, u"0"_s}));
        // The comma grouping follows the US English default locale set in initTestCase.
        QCOMPARE(row(1), (QStringList{u"2005-01-04"_s, u"250.00"_s, u"252.50"_s, u"249.10"_s, u"251.75"_s,
                                      u"987,654"_s}));
        QCOMPARE(row(2), (QStringList{u"2005-01-03"_s, u"245.30"_s, u"251.02"_s, u"244.00"_s, u"250.00"_s,
                                      u"1,234,567"_s}));
        for (int column = 0; column < 6; ++column) {
            // The date column is left-aligned and the number columns right-aligned, both in their
            // cells and in their headers.
            const Qt::Alignment expected = column == 0 ? Qt::AlignLeft : Qt::AlignRight;
            const auto alignment = [&](const QVariant& value) {
                // Only the horizontal part of the alignment is compared, so the vertical flags the
                // model adds do not matter.
                return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
            };
            QCOMPARE(alignment(table->model()->index(1, column).data(Qt::TextAlignmentRole)), expected);
            QCOMPARE(alignment(table->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)),
                     expected);
            // The header text is measured with the header's font and the cells with the table's
            // font. The section must be at least the widest of these and at most 40 pixels wider.
            int widest = table->header()->fontMetrics().horizontalAdvance(
                table->model()->headerData(column, Qt::Horizontal).toString());
            for (int record = 0; record < 3; ++record)
                widest = std::max(widest, table->fontMetrics().horizontalAdvance(row(record)[column]));
            const int width = table->header()->sectionSize(column);
            QVERIFY2(width >= widest && width <= widest + 40, qPrintable(QString::number(column)));
        }
    }

    // Escape, Backspace and Alt+Left on the records or the chart lead back to the list, the security
    // that was shown selected and the keyboard on the list.
    void BackKeysReturnToTheListWithTheSecuritySelected_data() {
        // The key is stored as an int and cast to Qt::Key when it is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("onChart");
        // Six rows: three back keys, each sent once to the records table and once to the chart.
        QTest::newRow("Escape on the records") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Backspace on the records")
            << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Alt+Left on the records")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Escape on the chart") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Backspace on the chart") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Alt+Left on the chart")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    }

    void BackKeysReturnToTheListWithTheSecuritySelected() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, onChart);
        TempFolder folder;
        for (const char* name : {"AMS.csv", "IBM.csv", "MSFT.csv"})
            folder.Write(name, "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,2,0.5,1.5,300\n"
                               "4-Jan-05,1,2,0.5,1.5,100\n");
        SecurityListView view;
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(ListBySymbol(view, folder));
        // Sorted by symbol, row 1 is IBM among AMS, IBM and MSFT.
        ClickRow(Report(view), 1);
        QTest::keyClick(Report(view), Qt::Key_Return);
        QVERIFY(view.IsDataDisplayMode());
        QCOMPARE(view.ShownSymbol(), u"IBM"_s);
        // The selection is cleared while the data is shown, so a selection of IBM after going back
        // must come from the view itself, not from what was left behind.
        view.selectionModel()->clearSelection();
        QWidget* target = view.DataView();
        // Clicking the chart's plot area or a records row moves keyboard focus there. QTRY waits
        // until the target has focus before the key is sent.
        if (onChart) {
            target = view.Chart();
            QTest::mouseClick(target, Qt::LeftButton, {}, view.Chart()->PlotRect().center());
        } else {
            ClickRow(view.DataView(), 0);
        }
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QVERIFY(!view.IsDataDisplayMode());
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"IBM"});
        // The current index goes back to IBM's row as well, not just the selection.
        QCOMPARE(Report(view)->currentIndex().row(), 1);
        QTRY_VERIFY(Report(view)->hasFocus());
    }

    // A finding of the library check opens its security at the finding's date, from either mode.
    void ShowSecurityAtSelectsTheRecordOfTheDate() {
        TempFolder folder;
        // MSFT has records for 3, 4 and 6 January but none for the 5th.
        folder.Write("MSFT.csv", "Date,Open,High,Low,Close,Volume\n3-Jan-05,1,2,0.5,1.5,300\n"
                                 "4-Jan-05,1,2,0.5,1.5,100\n6-Jan-05,1,2,0.5,1.5,200\n");
        folder.Write("IBM.csv", File("5-Jan-05"));
        SecurityListView view;
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        QVERIFY(view.ShowSecurityAt("MSFT.csv", std::chrono::year{2005} / 1 / 5));
        QCOMPARE(view.ShownSymbol(), u"MSFT"_s);
        // Asking for 5 January marks row 2, the 6-Jan-05 record, because there is no record for
        // that day.
        QCOMPARE(view.Chart()->MarkedRow(), 2);
        // This call is made while the MSFT data is already shown, covering the data mode. IBM's
        // only record is 5-Jan-05, and asking for 1 January marks row 0.
        QVERIFY(view.ShowSecurityAt("IBM.csv", std::chrono::year{2005} / 1 / 1));
        QCOMPARE(view.ShownSymbol(), u"IBM"_s);
        QCOMPARE(view.Chart()->MarkedRow(), 0);
        // A file that is not in the list gives false.
        QVERIFY(!view.ShowSecurityAt("NONE.csv", std::chrono::year{2005} / 1 / 1));
    }

    // The Health column shows the counts the last check kept, for files unchanged since.
    void HealthColumnShowsTheLastCheckOfUnchangedFiles() {
        TempFolder folder;
        TempFolder data;
        // XDG_DATA_HOME points at a temporary folder for the whole test and is unset at its end.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
        folder.Write("MSFT.csv", File("5-Jan-05"));
        folder.Write("IBM.csv", File("5-Jan-05"));
        const tessaly::Finding finding{tessaly::FindingKind::Hole, std::chrono::year{2005} / 1 / 3,
                                       std::chrono::year{2005} / 1 / 3, "1 session without a record"};
        std::string error;
        // MSFT gets two copies of one finding and IBM none. The cache is saved before the view
        // lists the folder.
        QVERIFY(tessaly::HealthCache::Save(tessaly::UserDataFolder(), folder.Path(),
                                           {{"MSFT", "MSFT.csv", {finding, finding}}, {"IBM", "IBM.csv", {}}},
                                           error));
        SecurityListView view;
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        const auto health = [&view](const char* file) {
            const int row = view.Model().RowOfFile(file);
            return view.Model().index(row, SecurityListModel::HealthColumn).data().toString();
        };
        // QTRY because the counts come after the listing. Two findings show as "2", while IBM's
        // empty list shows nothing rather than "0".
        QTRY_COMPARE(health("MSFT.csv"), u"2"_s);
        QCOMPARE(health("IBM.csv"), QString());
        QCOMPARE(view.Model()
                     .headerData(SecurityListModel::HealthColumn, Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 u"Health"_s);
        // Rewriting MSFT.csv changes the file, so the cached count no longer applies and its
        // Health cell empties after Refresh.
        folder.Write("MSFT.csv", File("6-Jan-05"));
        view.Refresh();
        QTRY_COMPARE(health("MSFT.csv"), QString());
        qunsetenv("XDG_DATA_HOME");
    }

    void FilterShowsSymbolsHoldingTheTextInAnyCase() {
        TempFolder folder;
        for (const char* name : {"MSFT.csv", "ms.csv", "IBM.csv", "AMS.csv"})
            folder.Write(name, File("5-Jan-05"));
        SecurityListView view;
        QVERIFY(ListBySymbol(view, folder));
        // Everything is selected before filtering, so the check below shows that the filter drops
        // the hidden rows from the selection.
        view.SelectAllSecurities();
        view.SetFilter(u"mS"_s);
        // "mS" matches AMS, MS (from ms.csv) and MSFT regardless of case, but not IBM.
        QCOMPARE(ShownSymbols(view), (QStringList{u"AMS"_s, u"MS"_s, u"MSFT"_s}));
        QCOMPARE(view.SelectedSymbols(), (std::vector<std::string>{"AMS", "MS", "MSFT"}));
        view.SetFilter(u"ft"_s);
        view.SelectAllSecurities();
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"MSFT"});
        // A row that arrives later is filtered too.
        view.AddSecurityRow("IBM.csv", folder.Path());
        QCOMPARE(ShownSymbols(view), QStringList{u"MSFT"_s});
        view.SetFilter(QString());
        QCOMPARE(ShownSymbols(view).size(), 5);
    }

    // Files that other programs add, change and remove show in the list without a key; the selected
    // row stays selected.
    void RowsFollowTheFilesOfTheFolder() {
        TempFolder folder;
        folder.Write("B.csv", File("5-Jan-05"));
        folder.Write("C.csv", File("5-Jan-05"));
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ListBySymbol(view, folder));
        // Row 1 is C, since B and C are sorted by symbol.
        view.selectionModel()->select(view.Model().index(1, 0), QItemSelectionModel::Select);
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});

        QSignalSpy inserted(&view.Model(), &QAbstractItemModel::rowsInserted);
        folder.Write("A.csv", File("28-Dec-04"));
        // No Refresh is called. The new file alone must bring rowsInserted, and A goes in ahead of
        // the selected C.
        QVERIFY(inserted.wait());
        QTRY_VERIFY(!view.IsListing());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn),
                 (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});

        QSignalSpy changed(&view.Model(), &QAbstractItemModel::dataChanged);
        folder.Write("B.csv", File("6-Jan-05"));
        // The future modification time makes the rewrite of B differ from the earlier listing's
        // stamp.
        std::filesystem::last_write_time(folder / "B.csv", std::filesystem::file_time_type::clock::now() +
                                                               std::chrono::seconds(5));
        QVERIFY(changed.wait());
        // Row 1 is still B, now showing its new date.
        QCOMPARE(view.Model().index(1, SecurityListModel::LastDateColumn).data().toString(), u"2005-01-06"_s);

        QSignalSpy removed(&view.Model(), &QAbstractItemModel::rowsRemoved);
        std::filesystem::remove(folder / "A.csv");
        QVERIFY(removed.wait());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), (QStringList{u"B"_s, u"C"_s}));
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});
    }

    // Rows arriving in batches are merged in among those in order; the result must be what one
    // sort of them all gives.
    void RowsAddedInBatchesTakeTheOrderOfOneSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // Each of five sortable columns is tried in both directions, giving ten data rows.
        for (const int column : {SecurityListModel::SymbolColumn, SecurityListModel::PeriodicityColumn,
                                 SecurityListModel::FirstDateColumn, SecurityListModel::LastDateColumn,
                                 SecurityListModel::TrendColumn}) {
            QTest::addRow("column %d up", column) << column << false;
            QTest::addRow("column %d down", column) << column << true;
        }
    }
    void RowsAddedInBatchesTakeTheOrderOfOneSort() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        const char* const dates[] = {"5-Jan-05", "28-Feb-99", "5-Jan-05", "0", "1-Jan-20", "31-Dec-26"};
        const char* const trends[] = {"+", "-", "=", "+", "", "-"};
        std::vector<tessaly::SecurityRow> rows;
        for (int i = 0; i < 24; ++i) {
            tessaly::SecurityRow row;
            // (i * 7) % 5 repeats symbols, for example i = 0 gives S0, i = 1 S2 and i = 5 S0
            // again, so many rows tie on the symbol. The file names F0 to F23 are unique.
            row.symbol = "S" + std::to_string((i * 7) % 5);
            row.fileName = "F" + std::to_string(i) + ".csv";
            // One row in three keeps the default periodicity, and the rest alternate between Daily
            // and Weekly.
            if (i % 3 != 0)
                row.periodicity = i % 3 == 1 ? tessaly::Periodicity::Daily : tessaly::Periodicity::Weekly;
            row.firstDate = tessaly::ReadListedDate(dates[i % 6]);
            // Dates are chosen by index, so first and last dates differ. For example, i = 1 gives
            // first date 28-Feb-99 and last date 31-Dec-26, and the list includes "0".
            row.lastDate = tessaly::ReadListedDate(dates[(i * 5) % 6]);
            row.trend = trends[(i * 2) % 6];
            rows.push_back(row);
        }
        SecurityListModel batched;
        QAbstractItemModelTester tester(&batched);
        // The sort is chosen before any rows, then rows are added in slices of five, with 20 to 23
        // as a short last slice. Each slice must merge into the sorted list.
        batched.sort(column, order);
        for (std::size_t first = 0; first < rows.size(); first += 5)
            batched.AddRows({rows.begin() + static_cast<std::ptrdiff_t>(first),
                             rows.begin() + static_cast<std::ptrdiff_t>(std::min(first + 5, rows.size()))});
        SecurityListModel whole;
        whole.AddRows(rows);
        whole.sort(column, order);
        QCOMPARE(Column(batched, column), Column(whole, column));
        QStringList batchedFiles;
        QStringList wholeFiles;
        for (int row = 0; row < whole.rowCount(); ++row) {
            batchedFiles << QString::fromStdString(batched.Row(row).fileName);
            wholeFiles << QString::fromStdString(whole.Row(row).fileName);
        }
        // The file names are compared too, because equal column texts alone would not show that
        // tied rows ended in the same order.
        QCOMPARE(batchedFiles, wholeFiles);
    }

    // A drag shows the security's icon, a few dozen pixels a side whatever the rows, and a badge
    // with the count when it carries more than one.
    void DragPictureIsTheIconWithACountBadge() {
        TempFolder data;
        // A file with only a header line still gives a row, and its icon is what the drag pixmap
        // is built from.
        data.Write("A.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\n");
        SecurityListView view;
        view.ShowFolder(data.Path());
        QTRY_COMPARE(view.Model().rowCount(), 1);
        const QIcon icon = view.Model().index(0, 0).data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        const QPixmap one = tessaly::SecurityDragPixmap(icon, 1, 1.0);
        const QPixmap three = tessaly::SecurityDragPixmap(icon, 3, 1.0);
        const QPixmap sharp = tessaly::SecurityDragPixmap(icon, 3, 2.0);
        QCOMPARE(one.size(), QSize(tessaly::kDragPixmapSize, tessaly::kDragPixmapSize));
        QCOMPARE(three.size(), one.size());
        // A device pixel ratio of 2.0 doubles the pixel size while the logical size stays the same
        // as for ratio 1.0.
        QCOMPARE(sharp.size(), one.size() * 2);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(one.size()));
        QVERIFY(one.toImage() != three.toImage());
        // Three and twelve differ, so the badge shows the count itself rather than only marking
        // that there is more than one.
        QVERIFY(three.toImage() != tessaly::SecurityDragPixmap(icon, 12, 1.0).toImage());
        // The badge sits in the top right corner, over nothing of the icon.
        const QPoint corner(tessaly::kDragPixmapSize - 6, 6);
        // Six pixels in from the top-right corner, the single-row picture is fully transparent,
        // and the three-row picture has the badge there.
        QCOMPARE(one.toImage().pixelColor(corner).alpha(), 0);
        QVERIFY(three.toImage().pixelColor(corner).alpha() > 0);
    }

    // The first listing stamps each file by the read of its row; a later look at the unchanged
    // folder finds the same stamps and so reads no row again.
    void FirstListingStampsEachFileAsALaterLookDoes() {
        TempFolder folder;
        for (int i = 0; i < 200; ++i)
            folder.Write("S" + std::to_string(i) + ".csv", File(std::to_string(1 + i % 28) + "-Jan-05"));
        std::vector<std::string> rowFiles;
        // Both callbacks returning nothing are ignored here. The first callback always returns
        // false, and the rows callback records each row's file name in the order the rows arrive.
        const tessaly::FolderScan first = tessaly::ScanAndReadFolder(
            folder.Path(), [] { return false; }, [](const std::vector<std::string>&) {},
            [&rowFiles](std::vector<tessaly::SecurityRow>&& rows, bool) {
                for (const auto& row : rows)
                    rowFiles.push_back(row.fileName);
            });
        // Rows arrive once each, in the same order as the scan's names.
        QCOMPARE(rowFiles, first.names);
        const tessaly::FolderScan later = tessaly::ScanFolder(folder.Path(), [] { return false; });
        QCOMPARE(later.names, first.names);
        QVERIFY(later.stamps == first.stamps);
        // Every file has content, so a stamp of size 0 would show that a file was stamped without
        // being measured.
        QVERIFY(std::ranges::none_of(first.stamps, [](const auto& stamp) { return stamp.size == 0; }));
    }

    void AddRowSkipsMissingFile() {
        TempFolder folder;
        folder.Write("X.csv", File("5-Jan-05"));
        SecurityListView view;
        // No folder is shown, so the rows come only from these two calls. The missing file adds
        // nothing, leaving one row.
        view.AddSecurityRow("X.csv", folder.Path());
        view.AddSecurityRow("missing.csv", folder.Path());
        QCOMPARE(view.Model().rowCount(), 1);
    }
};

// QTEST_MAIN supplies main and runs every test slot. The moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SecurityListViewTest)
#include "securitylist_test.moc"
