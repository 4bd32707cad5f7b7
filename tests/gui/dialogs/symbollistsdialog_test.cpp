// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/symbollistsdialog.h"
#include "gui/help/helpfile.h"
#include "gui/library/symbolfilterbox.h"
#include "support/accessiblenames.h"
#include "support/scriptedmessageboxes.h"
#include "support/symbolfixture.h"
#include "support/tempfolder.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tessaly;

namespace {

// Collects one column's text from every top-level row, hidden or not, in the order the tree shows
// them, so comparing whole lists checks both order and count.
QStringList Column(const SymbolListsDialog& dialog, int column) {
    QStringList texts;
    for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
        texts << dialog.List()->topLevelItem(row)->text(column);
    return texts;
}

// Builds the fixture's industry symbols I<first> up to I<first+count-1>. For example,
// Industries(10, 8) gives I10 through I17, and Industries(2, 1) gives I2 alone.
QStringList Industries(int first, int count) {
    QStringList symbols;
    for (int n = first; n < first + count; ++n)
        symbols << u"I%1"_s.arg(n);
    return symbols;
}

// Returns every entry text of a combo box in index order.
QStringList Entries(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// The group entries depend on the type chosen, so the type is set first and the group index then
// picks from the list that type filled.
void Choose(SymbolListsDialog& dialog, int type, int group) {
    dialog.TypeBox()->setCurrentIndex(type);
    dialog.GroupBox()->setCurrentIndex(group);
}

} // namespace

class SymbolListsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fixture gives 18 type entries with indented sector entries, such as "  Sector 1" at
    // index 3. The dialog opens on type 0 with "Market 1", the first of its 11 groups, chosen.
    void OpensOnTheFirstMarket() {
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                                 help_);
        QCOMPARE(dialog.windowTitle(), u"Listed Securities Dialog"_s);
        QCOMPARE(dialog.TypeBox()->count(), 18);
        QCOMPARE(dialog.TypeBox()->itemText(3), u"  Sector 1"_s);
        QCOMPARE(dialog.TypeBox()->currentIndex(), 0);
        QCOMPARE(dialog.GroupBox()->currentText(), u"Market 1"_s);
        QCOMPARE(dialog.GroupBox()->count(), 11);
        QCOMPARE(Column(dialog, 0), (QStringList{u"One Corp"_s, u"Uno Corp"_s}));
        QCOMPARE(dialog.List()->headerItem()->text(0), u"Name"_s);
        QCOMPARE(dialog.List()->headerItem()->text(1), u"Symbol"_s);
        QCOMPARE(dialog.List()->columnWidth(0), 180);
        QCOMPARE(dialog.List()->columnWidth(1), 80);
        dialog.resize(480, 420);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Every control must carry an accessible name. The unnamed ones are joined and compared
        // with an empty string, so a failure prints them.
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        // Sector 1 with two rows selected gives the screenshot a visible selection.
        Choose(dialog, 3, 0);
        dialog.List()->topLevelItem(1)->setSelected(true);
        dialog.List()->topLevelItem(3)->setSelected(true);
        // mkpath creates the artifacts folder when it is absent, so the save below does not fail
        // on a fresh build tree.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/symbollistsdialog.png")));
    }

    // Each row names a type index and a group index, the first group entry expected, and the
    // symbol column expected. Type 0 is exchanges and 1 FOREX. 2 is the sectors heading and 3 to
    // 11 are sectors 1 to 9. 12 and 15 are the indices and ETF headings, 13 and 14 US and world
    // indices, and 16 and 17 US and world ETFs.
    void TypeAndGroupPositions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("firstGroup");
        QTest::addColumn<QStringList>("symbols");
        // Group 0 of type 0 lists ONE and UNO only, while group 9, Market 10, lists TEN alone: a
        // "[Market1]" section must not also take in "[Market10]".
        QTest::newRow("[Market1] is not [Market10]")
            << 0 << 0 << u"Market 1"_s << QStringList{u"ONE"_s, u"UNO"_s};
        QTest::newRow("Market 10") << 0 << 9 << u"Market 1"_s << QStringList{u"TEN"_s};
        QTest::newRow("FOREX") << 1 << 0 << u"All"_s << QStringList{u"$EURUSD"_s, u"$USDJPY"_s};
        // A heading type shows a prompt as its first group entry and an empty list.
        QTest::newRow("Sectors heading") << 2 << 0 << u"Select sector ..."_s << QStringList{};
        QTest::newRow("sector 1 All") << 3 << 0 << u"All"_s << Industries(1, 17);
        // Group index 2, the third entry of sector 1, lists only I2, whereas group 0, "All", lists
        // I1 to I17.
        QTest::newRow("sector 1 third entry") << 3 << 2 << u"All"_s << Industries(2, 1);
        QTest::newRow("sector 2 All") << 4 << 0 << u"All"_s << Industries(18, 1);
        QTest::newRow("sector 7 third entry") << 9 << 2 << u"All"_s << Industries(120, 1);
        QTest::newRow("sector 9 All") << 11 << 0 << u"All"_s << Industries(211, 5);
        QTest::newRow("Indices heading") << 12 << 0 << u"Select market ..."_s << QStringList{};
        QTest::newRow("US indices first") << 13 << 0 << u"[US-Indices] 1"_s << QStringList{u"X1"_s};
        QTest::newRow("world indices fourth") << 14 << 3 << u"[World-Indices] 1"_s << QStringList{u"X10"_s};
        QTest::newRow("ETFs heading") << 15 << 0 << u"Select market ..."_s << QStringList{};
        QTest::newRow("US ETFs third") << 16 << 2 << u"[US-ETF] 1"_s << QStringList{u"E3"_s};
        QTest::newRow("world ETFs first") << 17 << 0 << u"[World-ETF] 1"_s << QStringList{u"E4"_s};
    }
    // Each case builds a fresh dialog, so no selection or sort from another row carries over.
    void TypeAndGroupPositions() {
        QFETCH(int, type);
        QFETCH(int, group);
        QFETCH(QString, firstGroup);
        QFETCH(QStringList, symbols);
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                                 help_);
        Choose(dialog, type, group);
        QCOMPARE(dialog.GroupBox()->itemText(0), firstGroup);
        QCOMPARE(Column(dialog, 1), symbols);
    }

    void SortingReversesOnTheSameColumnAndKeepsSelections() {
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                                 help_);
        Choose(dialog, 3, 0);
        QHeaderView* header = dialog.List()->header();
        // A freshly filled list shows no sort arrow, and the first click on a column sorts it
        // ascending.
        QVERIFY(!header->isSortIndicatorShown());
        dialog.List()->topLevelItem(1)->setSelected(true); // I2
        // Emitting sectionClicked directly drives the dialog's handler as a real header click
        // would, without the window being shown.
        Q_EMIT header->sectionClicked(1);
        // Character-code order: "I10" comes before "I2".
        QCOMPARE(Column(dialog, 1).mid(0, 3), (QStringList{u"I1"_s, u"I10"_s, u"I11"_s}));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Sorting moves rows but keeps the selection on the same item: I2 is still the only one
        // selected.
        QCOMPARE(dialog.List()->selectedItems().size(), 1);
        QCOMPARE(dialog.List()->selectedItems().front()->text(1), u"I2"_s);
        // A second click on the same column reverses to descending, and in character-code order I9
        // then comes first.
        Q_EMIT header->sectionClicked(1);
        QCOMPARE(Column(dialog, 1).front(), u"I9"_s);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // A click on another column starts that column ascending, by name: "Company 1" before
        // "Company 10".
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(Column(dialog, 0).mid(0, 2), (QStringList{u"Company 1"_s, u"Company 10"_s}));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // A refill takes the arrows away but the next click on the column reverses the last sort.
        Choose(dialog, 4, 0);
        Choose(dialog, 3, 0);
        QVERIFY(!header->isSortIndicatorShown());
        // After the refill, the rows are back in fixture order, I1 to I17, and unsorted.
        QCOMPARE(Column(dialog, 1), Industries(1, 17));
        // The last sort was name ascending, so this first click after the refill gives name
        // descending, with "Company 9" first.
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(Column(dialog, 0).front(), u"Company 9"_s);
    }

    void OkHandsBackTheSelectedSymbolsInListOrder() {
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                                 help_);
        Choose(dialog, 3, 0);
        // Rows are selected in the order 2 then 0, yet Result gives I1 before I3. It follows list
        // order, not selection order, with a space after each symbol.
        dialog.List()->topLevelItem(2)->setSelected(true);
        dialog.List()->topLevelItem(0)->setSelected(true);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Result(), std::string("I1 I3 "));
        // OK with a non-empty selection asks nothing.
        QVERIFY(messages_.asked.empty());

        SymbolListsDialog all(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                              help_);
        Choose(all, 1, 0);
        // FOREX lists two symbols, so SelectAll selects both.
        all.SelectAll();
        QCOMPARE(all.List()->selectedItems().size(), 2);
        all.DeselectAll();
        QVERIFY(all.List()->selectedItems().isEmpty());
        // OK with nothing selected shows "No selection has been made." through the scripted boxes,
        // yet the dialog still ends Accepted with an empty Result.
        all.accept();
        QCOMPARE(messages_.asked, std::vector<std::string>{"No selection has been made."});
        QCOMPARE(all.result(), int(QDialog::Accepted));
        QVERIFY(all.Result().empty());
    }

    // Typing in the search field shows only the symbols holding the text, in any case; Select All
    // and OK take only those; Escape empties the field, and a second Escape closes the dialog.
    void SearchFiltersTheSymbols() {
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(test::SymbolDatabaseFixture()), messages_,
                                 help_);
        // The key clicks below need the dialog shown so the search field can take focus.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Choose(dialog, 3, 0);
        SymbolFilterBox* search = dialog.SearchBox();
        QVERIFY(!search->accessibleName().isEmpty());
        QTest::mouseClick(search, Qt::LeftButton);
        // "i1" matches I1 and I10 to I17 regardless of case, nine rows. The others are hidden
        // rather than removed, which is why the loop tests isHidden.
        QTest::keyClicks(search, u"i1"_s);
        QStringList shown;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            if (!dialog.List()->topLevelItem(row)->isHidden())
                shown << dialog.List()->topLevelItem(row)->text(1);
        QCOMPARE(shown, (QStringList{u"I1"_s} + Industries(10, 8)));
        dialog.SelectAll();
        QCOMPARE(dialog.List()->selectedItems().size(), 9);
        // Two backspaces and then "7" leave the field holding "7". Of the nine rows selected
        // before, only I17 is still shown, and only it counts as selected.
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, u"7"_s);
        QCOMPARE(dialog.List()->selectedItems().size(), 1); // I17, the one still shown
        // The first Escape is taken by the search field: it empties the field and unhides every
        // row, and the dialog stays open.
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(search->text().isEmpty());
        QVERIFY(dialog.isVisible());
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            QVERIFY(!dialog.List()->topLevelItem(row)->isHidden());
        // With the field already empty, Escape reaches the dialog and rejects it.
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A search finds names as well as symbols, in any case, in every market and not only the one
    // chosen; the market of each security found is shown beside it, and it can be picked.
    void SearchFindsNamesInEveryMarket() {
        // A two-market database in text form: a [Markets] section naming each market, then one
        // section per market with "name,symbol,market" lines.
        const std::string markets = "[Markets]\nMarketsNumber=2\nMarket1=NYSE\nMarket2=Nasdaq\n\n"
                                    "[Market1]\nInternational Business Machines,IBM,NYSE\n\n"
                                    "[Market2]\nApple Inc.,AAPL,Nasdaq\nPineapple Corp,PINE,Nasdaq\n\n";
        SymbolListsDialog dialog(nullptr, SymbolDatabase::FromText(markets), messages_, help_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog opens on NYSE, yet the search below finds Nasdaq rows.
        QCOMPARE(dialog.GroupBox()->currentText(), u"NYSE"_s);
        QTest::mouseClick(dialog.SearchBox(), Qt::LeftButton);
        // "APPLE" matches "Apple Inc." and "Pineapple Corp" by name, in any case, and IBM is
        // hidden. The third column, holding each row's market, must be visible during the search.
        QTest::keyClicks(dialog.SearchBox(), u"APPLE"_s);
        QStringList shown;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
            if (!item->isHidden())
                shown << item->text(1) + u" "_s + item->text(2);
        }
        QCOMPARE(shown, (QStringList{u"AAPL Nasdaq"_s, u"PINE Nasdaq"_s}));
        QVERIFY(!dialog.List()->isColumnHidden(2));
        // Clicks the center of AAPL's row in the viewport, as a user would, instead of calling
        // setSelected.
        QTreeWidgetItem* apple = dialog.List()->findItems(u"AAPL"_s, Qt::MatchExactly, 1).front();
        QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                          dialog.List()->visualItemRect(apple).center());
        // The OK button is found by its text, since the dialog gives the test no accessor for it.
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == u"OK"_s)
                ok = button;
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dialog.Result(), std::string("AAPL "));
    }

    // A database path that does not exist still yields the two fixed types, Exchanges and FOREX,
    // with no groups and no rows. Choosing FOREX keeps the list empty.
    void MissingDatabaseGivesTheFixedTypesAndEmptyLists() {
        SymbolListsDialog dialog(nullptr, SymbolDatabase(folder_ / "missing.dta"), messages_, help_);
        QCOMPARE(Entries(*dialog.TypeBox()), (QStringList{u"Exchanges"_s, u"FOREX"_s}));
        QCOMPARE(dialog.GroupBox()->count(), 0);
        QCOMPARE(dialog.List()->topLevelItemCount(), 0);
        Choose(dialog, 1, 0);
        QCOMPARE(dialog.List()->topLevelItemCount(), 0);
    }

    // Runs after each test function, so questions recorded by one test do not show up in the next
    // test's checks of asked.
    void cleanup() { messages_.asked.clear(); }

private:
    // folder_ is declared before help_, and members are built in declaration order, so the folder
    // exists before help_ takes its path.
    test::TempFolder folder_;
    HelpFile help_{folder_.Path()};
    // Shared by every test function in this class and emptied by cleanup.
    test::ScriptedMessageBoxes messages_;
};

QTEST_MAIN(SymbolListsDialogTest)
#include "symbollistsdialog_test.moc"
