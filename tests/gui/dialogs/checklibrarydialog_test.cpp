// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/checklibrarydialog.h"
#include "support/fakequotesource.h"
#include "support/generatedhistory.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tessaly;
using namespace std::chrono;

class CheckLibraryDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // GOOD.csv gets the whole history; BAD.csv gets the same history with row 100 removed, so a
    // check of the folder finds exactly one hole.
    void init() {
        data_ = std::make_unique<test::TempFolder>();
        auto clean = test::CleanHistory(Market::Us, 2024y / 1 / 1, 2024y / 12 / 10);
        data_->Write("GOOD.csv", test::Text(clean));
        // The date is taken before the erase below, since afterwards row 100 would be the next
        // day.
        hole_ = clean[100].date;
        // The rows are also kept as bars, which the Heal test has its fake quote source serve.
        for (const test::Row& r : clean)
            bars_.push_back({r.date, r.open, r.high, r.low, r.close, r.close, r.volume});
        clean.erase(clean.begin() + 100);
        data_->Write("BAD.csv", test::Text(clean));
    }

    // The check runs as the dialog shows; its one finding opens the security with Enter.
    void FindingsAreListedAndOpened() {
        std::vector<std::pair<std::string, year_month_day>> opened;
        CheckLibraryDialog dialog(data_->Path(), [&](const std::string& file, year_month_day first,
                                                     year_month_day) { opened.emplace_back(file, first); });
        // The check runs after the dialog shows, so the spy waits for Checked before reading the
        // table.
        QSignalSpy checked(&dialog, &CheckLibraryDialog::Checked);
        dialog.show();
        QVERIFY(checked.wait());
        QTableView& table = *dialog.Table();
        QCOMPARE(table.model()->rowCount(), 1);
        // The one finding names the security, the kind and, as the first day, the missing date.
        QCOMPARE(table.model()->index(0, HealthFindingsModel::SecurityColumn).data().toString(), u"BAD"_s);
        QCOMPARE(table.model()->index(0, HealthFindingsModel::KindColumn).data().toString(), u"hole"_s);
        QCOMPARE(table.model()->index(0, HealthFindingsModel::FromColumn).data().toString(),
                 QString::fromStdString(IsoText(hole_)));
        QVERIFY2(dialog.Summary()->text().startsWith(u"1 finding in 1 of 2 securities."_s),
                 qPrintable(dialog.Summary()->text()));

        // The filter hides a row that does not match; after Ctrl+A replaces the text, the lower
        // case "bad" still matches the row of BAD.
        QTest::keyClicks(dialog.FilterEdit(), u"split"_s);
        QCOMPARE(table.model()->rowCount(), 0);
        QTest::keyClick(dialog.FilterEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.FilterEdit(), u"bad"_s);
        QCOMPARE(table.model()->rowCount(), 1);

        // Clicking a cell selects the row, and Return then calls the open callback with the file
        // name and the finding's first day, while the dialog stays open.
        const QRect cell = table.visualRect(table.model()->index(0, HealthFindingsModel::DetailColumn));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(opened.size(), std::size_t(1));
        QCOMPARE(opened[0].first, std::string("BAD.csv"));
        QVERIFY(opened[0].second == hole_);
        QVERIFY(dialog.isVisible());
    }

    // Check Again reads the folder anew: a mended file leaves nothing to list.
    void CheckAgainReadsTheFolderAnew() {
        // An empty callback, since this test opens nothing.
        CheckLibraryDialog dialog(data_->Path(), {});
        QSignalSpy checked(&dialog, &CheckLibraryDialog::Checked);
        dialog.show();
        QVERIFY(checked.wait());
        QCOMPARE(dialog.Table()->model()->rowCount(), 1);
        // BAD.csv is written again with the full history, so the hole is gone from the file before
        // Check Again.
        data_->Write("BAD.csv", test::Text(test::CleanHistory(Market::Us, 2024y / 1 / 1, 2024y / 12 / 10)));
        QPushButton* again = dialog.CheckAgainButton();
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
        QVERIFY(checked.wait());
        QCOMPARE(dialog.Table()->model()->rowCount(), 0);
        QCOMPARE(dialog.Summary()->text(), u"No findings: 2 securities checked."_s);
    }

    // Heal fills the selected hole from the source; Confirm keeps a hole the source lacks out of
    // later checks. Both are asked with real clicks and the folder is checked again after each.
    void HealAndConfirmTheSelectedFindings_data() {
        // True when the source can give the missing day, which makes the row a Heal case; false
        // makes it a Confirm case.
        QTest::addColumn<bool>("sourceHasTheDay");
        QTest::newRow("Heal") << true;
        QTest::newRow("Confirm") << false;
    }
    void HealAndConfirmTheSelectedFindings() {
        QFETCH(bool, sourceHasTheDay);
        // A copy of the history; for Confirm the bar at index 100 is erased, so the source cannot
        // fill the hole either.
        std::vector<Bar> bars = bars_;
        if (!sourceHasTheDay)
            bars.erase(bars.begin() + 100);
        const test::TempFolder home;
        CheckLibraryDialog dialog(
            data_->Path(), {},
            [bars](const std::atomic<bool>&) {
                auto source = std::make_unique<test::FakeQuoteSource>();
                source->SetHistory("BAD", bars);
                return HealingSources{nullptr, std::move(source), nullptr};
            },
            home / "journal.tsv");
        QSignalSpy checked(&dialog, &CheckLibraryDialog::Checked);
        dialog.show();
        QVERIFY(checked.wait());
        QTableView& table = *dialog.Table();
        // Heal can only be on while some row is selected.
        QVERIFY(!dialog.HealButton()->isEnabled() || table.selectionModel()->hasSelection());
        const QRect cell = table.visualRect(table.model()->index(0, HealthFindingsModel::DetailColumn));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QPushButton* button = sourceHasTheDay ? dialog.HealButton() : dialog.ConfirmButton();
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // After either action the folder is checked again, and the spy waits for that second
        // Checked.
        QVERIFY(checked.wait());
        QCOMPARE(table.model()->rowCount(), 0);
        const QString day = QString::fromStdString(IsoText(hole_));
        // LastChanges starts with the security and the day it changed.
        QVERIFY2(dialog.LastChanges().startsWith(u"BAD "_s + day), qPrintable(dialog.LastChanges()));
        QVERIFY2(dialog.Summary()->text().contains(u"No findings"_s), qPrintable(dialog.Summary()->text()));
        // The day is searched as the start of a line in stored date form, followed by a comma:
        // present after Heal, still absent after Confirm, yet in both cases the finding is gone.
        const bool filled = data_->Read("BAD.csv").find("\n" + StoredText(hole_) + ",") != std::string::npos;
        QCOMPARE(filled, sourceHasTheDay);
        // Heal and Confirm both leave a journal file behind.
        QVERIFY(std::filesystem::exists(home / "journal.tsv"));
    }

private:
    std::vector<Bar> bars_;
    std::unique_ptr<test::TempFolder> data_;
    year_month_day hole_{};
    // The clock is fixed at 11 December 2024, the day after the generated history ends, so the
    // check always sees the same today.
    test::ScopedClock clock_{std::make_shared<test::FixedClock>(2024y / December / 11)};
};

QTEST_MAIN(CheckLibraryDialogTest)
#include "checklibrarydialog_test.moc"
