// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/securityfiles.h"
#include "gui/library/securitylistmodel.h"
#include "gui/library/securitylistview.h"
#include "support/tempfolder.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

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
