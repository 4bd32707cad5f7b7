// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/datafile/securityfiles.h"
#include "core/health/healthcache.h"
#include "gui/library/securitydrag.h"
#include "gui/library/securitylistmodel.h"
#include "gui/library/securitylistview.h"
#include "support/tempfolder.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace Qt::StringLiterals;

using tessaly::SecurityListModel;
using tessaly::SecurityListView;
using tessaly::test::TempFolder;

namespace {

std::string File(const std::string& date) {
    return "Date,Open,High,Low,Close,Volume,Adj. Close*\n" + date + ",1,2,0.5,1.5,100,1.5\n";
}

QStringList Column(const SecurityListModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// A real click in the middle of a header's section.
void ClickHeader(QHeaderView* header, int section) {
    const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

// The report view of a shown list, where clicks and keys go.
QTreeView* Report(SecurityListView& view) {
    return qobject_cast<QTreeView*>(view.currentWidget());
}

void ClickRow(QTreeView* table, int row) {
    const QModelIndex index = table->model()->index(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

QStringList ShownSymbols(SecurityListView& view) {
    QStringList symbols;
    for (int row = 0; row < view.Model().rowCount(); ++row)
        if (!Report(view)->isRowHidden(row, {}))
            symbols << view.Model().index(row, SecurityListModel::SymbolColumn).data().toString();
    return symbols;
}

} // namespace

class SecurityListViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ListsOnlyCsvFilesWithAllColumns() {
        TempFolder folder;
        folder.Write("ibm.csv", File("5-Jan-05"));
        folder.Write("IBM.CSV", File("5-Jan-05"));
        folder.Write("ibm.csv.bak", File("5-Jan-05"));
        folder.Write("LONGSYMBOLNAME.csv", File("28-Dec-04"));
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        view.ShowFolder(folder.Path());
        QVERIFY(!view.IsListing() || finished.wait());
        QStringList symbols = Column(view.Model(), SecurityListModel::SymbolColumn);
        symbols.sort();
        QCOMPARE(symbols, (QStringList{u"IBM"_s, u"LONGSYMBOLNAME"_s}));
        QCOMPARE(view.Model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), u"LastDate"_s);
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.Model().Row(row).symbol == "IBM")
                QCOMPARE(view.Model().Row(row).fileName, std::string("ibm.csv"));
    }

    void SortsByDateTwiceAndRemovesIgnoringCase() {
        TempFolder folder;
        folder.Write("A.csv", File("5-Jan-05"));
        folder.Write("B.csv", File("28-Dec-04"));
        folder.Write("C.csv", "");
        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        QCOMPARE(view.Model().rowCount(), 3);
        Q_EMIT view.header()->sectionClicked(SecurityListModel::LastDateColumn);
        QCOMPARE(Column(view.Model(), SecurityListModel::LastDateColumn),
                 (QStringList{u"0"_s, u"28-Dec-04"_s, u"5-Jan-05"_s}));
        QVERIFY(view.header()->isSortIndicatorShown());
        Q_EMIT view.header()->sectionClicked(SecurityListModel::LastDateColumn);
        QCOMPARE(Column(view.Model(), SecurityListModel::LastDateColumn),
                 (QStringList{u"5-Jan-05"_s, u"28-Dec-04"_s, u"0"_s}));
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        view.RemoveSecurityRows("b");
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), (QStringList{u"A"_s, u"C"_s}));
    }

    // A folder of many batches: every row arrives, in the folder's order, and a folder shown while
    // another is still being listed shows only its own rows.
    void AllRowsOfALargeFolderArriveInOrder() {
        TempFolder large;
        const int count = 7 * static_cast<int>(tessaly::SecurityRowReader::kBatchSize) + 3;
        for (int i = 0; i < count; ++i)
            large.Write("S" + std::to_string(i) + ".csv", File("5-Jan-05"));
        TempFolder small;
        small.Write("ONLY.csv", File("28-Dec-04"));
        QStringList expected;
        for (const std::string& name : tessaly::ListSecurityFileNames(large.Path()))
            expected << QString::fromStdString(tessaly::SymbolFromFileName(name));

        SecurityListView view;
        QAbstractItemModelTester tester(&view.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&view, &SecurityListView::ListingFinished);
        view.ShowFolder(large.Path());
        view.ShowFolder(small.Path());
        QVERIFY(finished.wait());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), QStringList{u"ONLY"_s});

        view.ShowFolder(large.Path());
        QVERIFY(view.IsListing());
        QVERIFY(finished.wait());
        QVERIFY(!view.IsListing());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), expected);
        QCOMPARE(finished.count(), 2);
    }

    // The order chosen on an empty list holds for every batch that arrives later, and a second
    // click on the same header reverses it.
    void HeaderClicksSortBothWaysAndTheOrderHoldsWhileRowsArrive() {
        TempFolder folder;
        const int count = 3 * static_cast<int>(tessaly::SecurityRowReader::kBatchSize) + 5;
        QStringList expected;
        for (int i = 0; i < count; ++i) {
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
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn).front(), expected.back());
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
        QCOMPARE(dates(), (QStringList{u"3-Jan-05"_s, u"4-Jan-05"_s, u"5-Jan-05"_s}));
        ClickHeader(table->header(), 5);
        QCOMPARE(table->model()->index(0, 5).data().toString(), u"100"_s);
        ClickHeader(table->header(), 0);
        QCOMPARE(dates(), (QStringList{u"3-Jan-05"_s, u"4-Jan-05"_s, u"5-Jan-05"_s}));
        ClickHeader(table->header(), 0);
        QCOMPARE(dates(), (QStringList{u"5-Jan-05"_s, u"4-Jan-05"_s, u"3-Jan-05"_s}));
        // The first row shown is the file's last record, the chart's last bar.
        ClickRow(table, 0);
        QCOMPARE(view.Chart()->MarkedRow(), 2);

        view.SwitchDisplayMode();
        QTest::keyClick(Report(view), Qt::Key_Enter);
        QVERIFY(view.IsDataDisplayMode());
    }

    // A finding of the library check opens its security at the finding's date, from either mode.
    void ShowSecurityAtSelectsTheRecordOfTheDate() {
        TempFolder folder;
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
        QCOMPARE(view.Chart()->MarkedRow(), 2);
        QVERIFY(view.ShowSecurityAt("IBM.csv", std::chrono::year{2005} / 1 / 1));
        QCOMPARE(view.ShownSymbol(), u"IBM"_s);
        QCOMPARE(view.Chart()->MarkedRow(), 0);
        QVERIFY(!view.ShowSecurityAt("NONE.csv", std::chrono::year{2005} / 1 / 1));
    }

    // The Health column shows the counts the last check kept, for files unchanged since.
    void HealthColumnShowsTheLastCheckOfUnchangedFiles() {
        TempFolder folder;
        TempFolder data;
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
        folder.Write("MSFT.csv", File("5-Jan-05"));
        folder.Write("IBM.csv", File("5-Jan-05"));
        const tessaly::Finding finding{tessaly::FindingKind::Hole, std::chrono::year{2005} / 1 / 3,
                                       std::chrono::year{2005} / 1 / 3, "1 session without a record"};
        std::string error;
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
        QTRY_COMPARE(health("MSFT.csv"), u"2"_s);
        QCOMPARE(health("IBM.csv"), QString());
        QCOMPARE(view.Model()
                     .headerData(SecurityListModel::HealthColumn, Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 u"Health"_s);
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
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        view.SortBy(SecurityListModel::SymbolColumn, Qt::AscendingOrder);
        view.SelectAllSecurities();
        view.SetFilter(u"mS"_s);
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
        view.ShowFolder(folder.Path());
        QTRY_VERIFY(!view.IsListing());
        view.SortBy(SecurityListModel::SymbolColumn, Qt::AscendingOrder);
        view.selectionModel()->select(view.Model().index(1, 0), QItemSelectionModel::Select);
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});

        QSignalSpy inserted(&view.Model(), &QAbstractItemModel::rowsInserted);
        folder.Write("A.csv", File("28-Dec-04"));
        QVERIFY(inserted.wait());
        QTRY_VERIFY(!view.IsListing());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn),
                 (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});

        QSignalSpy changed(&view.Model(), &QAbstractItemModel::dataChanged);
        folder.Write("B.csv", File("6-Jan-05"));
        std::filesystem::last_write_time(folder / "B.csv", std::filesystem::file_time_type::clock::now() +
                                                               std::chrono::seconds(5));
        QVERIFY(changed.wait());
        QCOMPARE(view.Model().index(1, SecurityListModel::LastDateColumn).data().toString(), u"6-Jan-05"_s);

        QSignalSpy removed(&view.Model(), &QAbstractItemModel::rowsRemoved);
        std::filesystem::remove(folder / "A.csv");
        QVERIFY(removed.wait());
        QCOMPARE(Column(view.Model(), SecurityListModel::SymbolColumn), (QStringList{u"B"_s, u"C"_s}));
        QCOMPARE(view.SelectedSymbols(), std::vector<std::string>{"C"});
    }

    // Rows arriving in batches are merged in among those in order; the result must be what one
    // stable sort of them all gives, ties staying in the order the rows came in.
    void RowsAddedInBatchesTakeTheOrderOfOneSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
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
            row.symbol = "S" + std::to_string((i * 7) % 5);
            row.fileName = "F" + std::to_string(i) + ".csv";
            if (i % 3 != 0)
                row.periodicity = i % 3 == 1 ? tessaly::Periodicity::Daily : tessaly::Periodicity::Weekly;
            row.firstDate = tessaly::ReadListedDate(dates[i % 6]);
            row.lastDate = tessaly::ReadListedDate(dates[(i * 5) % 6]);
            row.trend = trends[(i * 2) % 6];
            rows.push_back(row);
        }
        SecurityListModel batched;
        QAbstractItemModelTester tester(&batched);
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
        QCOMPARE(batchedFiles, wholeFiles);
    }

    // A drag shows the security's icon, a few dozen pixels a side whatever the rows, and a badge
    // with the count when it carries more than one.
    void DragPictureIsTheIconWithACountBadge() {
        TempFolder data;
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
        QCOMPARE(sharp.size(), one.size() * 2);
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(one.size()));
        QVERIFY(one.toImage() != three.toImage());
        QVERIFY(three.toImage() != tessaly::SecurityDragPixmap(icon, 12, 1.0).toImage());
        // The badge sits in the top right corner, over nothing of the icon.
        const QPoint corner(tessaly::kDragPixmapSize - 6, 6);
        QCOMPARE(one.toImage().pixelColor(corner).alpha(), 0);
        QVERIFY(three.toImage().pixelColor(corner).alpha() > 0);
    }

    void AddRowSkipsMissingFile() {
        TempFolder folder;
        folder.Write("X.csv", File("5-Jan-05"));
        SecurityListView view;
        view.AddSecurityRow("X.csv", folder.Path());
        view.AddSecurityRow("missing.csv", folder.Path());
        QCOMPARE(view.Model().rowCount(), 1);
    }
};

QTEST_MAIN(SecurityListViewTest)
#include "securitylist_test.moc"
