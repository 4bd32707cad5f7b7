// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/engine/runreport.h"
#include "gui/dialogs/downloadreportdialog.h"
#include "gui/tasks/backgroundtask.h"
#include "support/accessiblenames.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::TempFolder;

// Tests the report dialog that shows how the last download run ended for each security. Each test
// writes a run's report into its own temporary folder, either through RunReport or as raw text
// lines, then opens the dialog on the report file and inspects its rows, summary, title, column
// widths, sorting, row menus, clipboard text, saved CSV, size and remembered geometry. The helpers
// in the anonymous namespace build outcomes, read each row back as one string and click headings,
// rows and menu items as a user would. The metatype declaration lets a data-driven test carry a
// vector of outcomes in a QTest column.
Q_DECLARE_METATYPE(std::vector<tessaly::SymbolOutcome>)

namespace {

// Column indices of the dialog's list, in the order the heading shows them, as the first test
// checks.
enum Column { kSymbol, kStatus, kRecords };

// Each row as "records symbol status kind".
QStringList Rows(const DownloadReportDialog& dialog) {
    QStringList rows;
    // Items are read in their current display order, so the result follows the latest sort.
    for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
        // The last field is the integer kept under Qt::UserRole in the symbol column; the expected
        // rows show failures as 0 and updates as 5. An empty symbol yields two adjacent spaces, as
        // in the first test's "0  updated" row.
        rows.push_back(item->text(kRecords) + u' ' + item->text(kSymbol) + u' ' + item->text(kStatus) + u' ' +
                       QString::number(item->data(kSymbol, Qt::UserRole).toInt()));
    }
    return rows;
}

// Clicks the middle of a heading section in viewport coordinates, as a user does to sort; the
// dialog must be shown for the header to have real geometry.
void ClickHeading(DownloadReportDialog& dialog, int column) {
    QHeaderView* header = dialog.List()->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Finds the button by its visible text and gives nullptr when none matches, which the
// missing-report test checks before clicking.
QPushButton* CloseButton(const DownloadReportDialog& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == u"Close"_s)
            return button;
    return nullptr;
}

// Clicks the centre of a row; with Qt::ControlModifier the click adds the row to the selection
// instead of replacing it, which the clipboard test relies on.
void ClickRow(DownloadReportDialog& dialog, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTreeWidget* list = dialog.List();
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// A run whose failure has a comma and whose rows sort as "BAD", "XYZQ", "SAME", "UP".
std::filesystem::path WriteMixedRun(const TempFolder& folder);

// Writes both report files of a run that ended as `results` say; `unreached` never came up.
std::filesystem::path WriteRun(const TempFolder& folder, const std::vector<SymbolOutcome>& results,
                               const std::vector<std::string>& unreached = {}) {
    // Outcomes are written first, then the unreached symbols, and Publish comes last.
    RunReport report;
    report.Create(folder.Path());
    for (const SymbolOutcome& result : results)
        report.Write(result);
    for (const std::string& symbol : unreached)
        report.WriteUnreached(symbol);
    report.Publish();
    // The dialog is given only report.txt; files beside it, such as report-details.tsv and
    // report-folders.txt in the title test, are found in the same folder.
    return folder / "report.txt";
}

SymbolOutcome Ended(const char* symbol, OutcomeKind kind, int records = 0) {
    // Fields not named keep their defaults, so an outcome built here carries no error, no dropped
    // bars and no kept days.
    return {.symbol = symbol, .kind = kind, .records = records, .source = "csv"};
}

// An update whose answer had a bad bar for 27 June 2024 and left `kept` stored days as they were.
SymbolOutcome UpdatedWithNotes(const char* symbol, int records, int kept) {
    SymbolOutcome outcome = Ended(symbol, OutcomeKind::Updated, records);
    // One dropped bar makes the status read "1 bad bar dropped" with its date; a nonzero `kept`
    // adds the clause about stored days being kept, and zero leaves it out, as the statuses test
    // expects.
    outcome.dropped = {
        {Bar{.date = std::chrono::year(2024) / std::chrono::June / 27}, BarFault::PriceNotPositive}};
    outcome.kept = kept;
    return outcome;
}

SymbolOutcome Failed(const char* symbol, SymbolError error) {
    // Records stay zero, so failed rows show 0 in the Records column.
    return {.symbol = symbol, .kind = OutcomeKind::Failed, .error = std::move(error), .source = "csv"};
}

// The defaults give an empty detail and status 0, as the rate-limited case uses.
SourceError Source(SourceErrorKind kind, std::string detail = {}, int status = 0) {
    return {.kind = kind, .detail = std::move(detail), .status = status};
}

// Opens the context menu of the row as a right click on it does; the menu shown, if any.
QMenu* OpenRowMenu(DownloadReportDialog& dialog, const QString& symbol) {
    QTreeWidget* list = dialog.List();
    // Returns nullptr unless exactly one row carries the symbol, so a test cannot open the menu of
    // the wrong duplicate.
    const QList<QTreeWidgetItem*> found = list->findItems(symbol, Qt::MatchExactly, kSymbol);
    if (found.size() != 1)
        return nullptr;
    const QPoint at = list->visualItemRect(found.front()).center();
    // A context menu event with the mouse reason at the row's centre, sent to the viewport where a
    // right click would arrive.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    // The menu is taken as the application's active popup once the synchronous event returns;
    // nullptr means no popup appeared, as for an updated row.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void ClickMenuItem(QMenu& menu, int item) {
    // The index counts the menu's actions in order; in the invalid-symbol menu item 0 moves the
    // file to the trash and item 1 opens New Security.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions().at(item)).center());
}

std::filesystem::path WriteMixedRun(const TempFolder& folder) {
    // The failure is written last yet shows first; its detail holds a comma and quotes to exercise
    // CSV quoting and clipboard text.
    return WriteRun(folder, {Ended("UP", OutcomeKind::Updated, 12), Ended("SAME", OutcomeKind::NoNewData),
                             Ended("XYZQ", OutcomeKind::InvalidSymbol),
                             Failed("BAD", Source(SourceErrorKind::Network, "refused, \"twice\""))});
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data feeds rows to the slot of the
// same name without it.
class DownloadReportDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A report file alone (a run of an older version) still reads: failures first, then the last
    // security first within each kind.
    void ShowsFailuresFirstThenTheLastSecurity() {
        TempFolder folder;
        // Raw lines of "symbol,records": -1 reads as an invalid symbol, 0 as no new data and a
        // positive count as updated, while a line without a comma gives an updated row with an
        // empty symbol and 0 records.
        const auto file = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\nNOCOMMA\r\n");
        DownloadReportDialog dialog(file);
        // Sorted by status ascending: kind 1, then 4, then the two updates, where the line written
        // later comes first, so MSFT from the first line shows last.
        QCOMPARE(Rows(dialog),
                 (QStringList{u"0 XYZQ invalid symbol 1"_s, u"0 IBM no new data 4"_s,
                              u"0  updated (0 records) 5"_s, u"250 MSFT updated (250 records) 5"_s}));
        // "invalid symbol" is singular at a count of one and plural otherwise, as the empty list's
        // summary shows; the other labels do not change with the count.
        QCOMPARE(dialog.Summary()->text(), u"2 updated, 1 no new data, 1 invalid symbol, 0 failed"_s);
        const QTreeWidgetItem* heading = dialog.List()->headerItem();
        QCOMPARE(heading->text(0), u"Symbol"_s);
        QCOMPARE(heading->text(1), u"Status"_s);
        QCOMPARE(heading->text(2), u"Records"_s);
        // Symbol and Records keep a fixed width, while Status gets the rest, at least 240.
        QCOMPARE(dialog.List()->columnWidth(kSymbol), 80);
        QVERIFY(dialog.List()->columnWidth(kStatus) >= 240);
        QCOMPARE(dialog.List()->columnWidth(kRecords), 80);
        QCOMPARE(heading->textAlignment(kRecords), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(dialog.List()->topLevelItem(0)->textAlignment(kRecords),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
            // Every status cell's tooltip equals its text, so a cut-off status can still be read
            // whole.
            QCOMPARE(item->toolTip(kStatus), item->text(kStatus));
        }
        QCOMPARE(dialog.List()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!dialog.List()->topLevelItem(0)->icon(0).isNull());
        QHeaderView* header = dialog.List()->header();
        QVERIFY(header->isSortIndicatorShown());
        // The list opens sorted by status ascending, and the indicator says so.
        QCOMPARE(header->sortIndicatorSection(), int(kStatus));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(!dialog.Summary()->accessibleName().isEmpty());
        QVERIFY(!dialog.List()->accessibleName().isEmpty());
    }

    void MissingReportGivesAnEmptyList() {
        TempFolder folder;
        // Points at a report that was never written: no rows, a summary of zeros, and a title
        // without folder or time.
        DownloadReportDialog dialog(folder / "report.txt");
        QCOMPARE(dialog.List()->topLevelItemCount(), 0);
        QCOMPARE(dialog.windowTitle(), u"Last Download Report"_s);
        QCOMPARE(dialog.Summary()->text(), u"0 updated, 0 no new data, 0 invalid symbols, 0 failed"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Joining the helper's list gives an empty string only when every control has an
        // accessible name.
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        QPushButton* close = CloseButton(dialog);
        QVERIFY(close != nullptr);
        QCOMPARE(close->text(), u"Close"_s);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // The summary counts each way a security can end, as the run wrote it.
    void SummaryCountsTheRun_data() {
        // Columns: the outcomes written, how many symbols are written as unreached, and the
        // expected summary.
        QTest::addColumn<std::vector<SymbolOutcome>>("results");
        QTest::addColumn<int>("unreached");
        QTest::addColumn<QString>("summary");
        QTest::newRow("all updated") << std::vector{Ended("A", OutcomeKind::Updated, 3),
                                                    Ended("B", OutcomeKind::Updated, 1)}
                                     << 0 << u"2 updated, 0 no new data, 0 invalid symbols, 0 failed"_s;
        // The cancelled and not-reached counts appear only when present, as the all-updated row's
        // summary shows.
        QTest::newRow("cancelled with the rest unreached")
            << std::vector{Ended("A", OutcomeKind::Updated, 3), Ended("X", OutcomeKind::InvalidSymbol),
                           Ended("B", OutcomeKind::NoNewData), Ended("C", OutcomeKind::Cancelled)}
            << 3 << u"1 updated, 1 no new data, 1 invalid symbol, 0 failed, 1 cancelled, 3 not reached"_s;
        // Rate limits, transient errors, network errors and a disk-full write error each count
        // once under failed.
        QTest::newRow("failures of every sort")
            << std::vector{Failed("A", Source(SourceErrorKind::RateLimited)),
                           Failed("B", Source(SourceErrorKind::Transient, {}, 503)),
                           Failed("C", Source(SourceErrorKind::Network, "connection refused")),
                           Failed("D", WriteError{"D.csv", ENOSPC}),
                           Ended("X", OutcomeKind::InvalidSymbol),
                           Ended("Y", OutcomeKind::InvalidSymbol)}
            << 0 << u"0 updated, 0 no new data, 2 invalid symbols, 4 failed"_s;
    }
    void SummaryCountsTheRun() {
        QFETCH(std::vector<SymbolOutcome>, results);
        QFETCH(int, unreached);
        TempFolder folder;
        std::vector<std::string> rest;
        // Unreached symbols are named R0, R1 and so on; each becomes its own row, so the row count
        // is outcomes plus unreached.
        for (int i = 0; i < unreached; ++i)
            rest.push_back("R" + std::to_string(i));
        DownloadReportDialog dialog(WriteRun(folder, results, rest));
        QTEST(dialog.Summary()->text(), "summary");
        QCOMPARE(dialog.List()->topLevelItemCount(), int(results.size()) + unreached);
    }

    // Each status reads as the user expects, with an icon of its kind; failures come first.
    void StatusesAndIconsByKind() {
        TempFolder folder;
        // LATE is written only as unreached, and KEPT's 5063 records show as "5,063" in its status
        // while the Records column keeps the bare number.
        const auto file = WriteRun(folder,
                                   {Ended("UP", OutcomeKind::Updated, 12), UpdatedWithNotes("ONE", 1, 0),
                                    UpdatedWithNotes("KEPT", 5063, 2), Ended("SAME", OutcomeKind::NoNewData),
                                    Ended("XYZQ", OutcomeKind::InvalidSymbol),
                                    Failed("BUSY", Source(SourceErrorKind::RateLimited)),
                                    Ended("STOP", OutcomeKind::Cancelled)},
                                   {"LATE"});
        DownloadReportDialog dialog(file);
        // Kinds run 0 to 5 from failure to update; among the updates KEPT, ONE and UP were written
        // in reverse order, so later writes come first, and a single record reads "1 record".
        QCOMPARE(Rows(dialog),
                 (QStringList{u"0 BUSY rate limited 0"_s, u"0 XYZQ invalid symbol 1"_s,
                              u"0 STOP cancelled 2"_s, u"0 LATE not reached 3"_s, u"0 SAME no new data 4"_s,
                              u"5063 KEPT updated (5,063 records; 2 stored days the source does not have "
                              u"were kept; 1 bad bar dropped: 2024-06-27) 5"_s,
                              u"1 ONE updated (1 record; 1 bad bar dropped: 2024-06-27) 5"_s,
                              u"12 UP updated (12 records) 5"_s}));
        const auto image = [&](int row) {
            // Each row's icon is rendered to a small image, so icons compare by their pixels.
            return dialog.List()->topLevelItem(row)->icon(kSymbol).pixmap(16, 15).toImage();
        };
        QCOMPARE(image(0), image(1)); // both errors
        QCOMPARE(image(2), image(3)); // both warnings
        QVERIFY(image(0) != image(2));
        // The no-new-data row has an icon unlike the warnings, and the updated row one unlike both
        // no new data and the errors.
        QVERIFY(image(2) != image(4));
        QVERIFY(image(4) != image(5));
        QVERIFY(image(0) != image(5));
    }

    // A heading click sorts by its column; the same heading again reverses, another starts
    // ascending. Records and symbols compare as bytes; the status by kind, failures first.
    void HeadingClicksSortBothWays() {
        TempFolder folder;
        const auto file = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\nAAPL,9\r\n");
        DownloadReportDialog dialog(file);
        // Shown so the header has real geometry for the heading clicks.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QHeaderView* header = dialog.List()->header();

        // Records compare as text: "0", "0", "250", "9" ascending puts 250 before 9, and the two
        // zero rows keep their status order, XYZQ before IBM.
        ClickHeading(dialog, kRecords);
        QCOMPARE(Rows(dialog).join(u'|'), u"0 XYZQ invalid symbol 1|0 IBM no new data 4|"
                                          u"250 MSFT updated (250 records) 5|9 AAPL updated (9 records) 5"_s);
        QCOMPARE(header->sortIndicatorSection(), int(kRecords));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // Descending is the exact reverse of the ascending order, ties included.
        ClickHeading(dialog, kRecords);
        QCOMPARE(Rows(dialog).join(u'|'), u"9 AAPL updated (9 records) 5|250 MSFT updated (250 records) 5|"
                                          u"0 IBM no new data 4|0 XYZQ invalid symbol 1"_s);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Another heading starts ascending again, whatever the previous column's order was.
        ClickHeading(dialog, kSymbol);
        QCOMPARE(Rows(dialog).join(u'|'), u"9 AAPL updated (9 records) 5|0 IBM no new data 4|"
                                          u"250 MSFT updated (250 records) 5|0 XYZQ invalid symbol 1"_s);
        QCOMPARE(header->sortIndicatorSection(), int(kSymbol));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        ClickHeading(dialog, kSymbol);
        QCOMPARE(Rows(dialog).join(u'|'), u"0 XYZQ invalid symbol 1|250 MSFT updated (250 records) 5|"
                                          u"0 IBM no new data 4|9 AAPL updated (9 records) 5"_s);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Only the first two rows are pinned here: the failure-like kinds come first, then no new
        // data.
        ClickHeading(dialog, kStatus);
        QCOMPARE(Rows(dialog).first(), u"0 XYZQ invalid symbol 1"_s);
        QCOMPARE(Rows(dialog)[1], u"0 IBM no new data 4"_s);
        QCOMPARE(header->sortIndicatorSection(), int(kStatus));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // Descending by status puts the updates first, AAPL before MSFT, and the invalid symbol
        // last.
        ClickHeading(dialog, kStatus);
        QCOMPARE(Rows(dialog).join(u'|'), u"9 AAPL updated (9 records) 5|250 MSFT updated (250 records) 5|"
                                          u"0 IBM no new data 4|0 XYZQ invalid symbol 1"_s);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Saves a picture of the dialog into the artifacts folder named by TESSALY_ARTIFACTS_DIR,
        // creating the folder if needed.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/report-dialog.png")));
    }

    void RecordsTwiceSortsDescending() {
        TempFolder folder;
        const auto file = folder.Write("report.txt", "MSFT,250\r\nXYZQ,-1\r\nIBM,0\r\n");
        DownloadReportDialog dialog(file);
        // Calling SortByColumn twice works like two heading clicks and needs no shown window: the
        // second call reverses to descending, and as text "250" is greatest.
        dialog.SortByColumn(kRecords);
        dialog.SortByColumn(kRecords);
        QCOMPARE(Rows(dialog).first(), u"250 MSFT updated (250 records) 5"_s);
        QVERIFY(!dialog.SortedAscending());
    }

    // The title says the folder the run updated (the one holding all of them) and when it ended.
    void TitleSaysTheFolderAndTime_data() {
        // `folders` is the text of report-folders.txt, one path per line; an empty value means no
        // such file is written.
        QTest::addColumn<QString>("folders");
        QTest::addColumn<QString>("title");
        const QString home = QDir::homePath();
        // A folder under the home folder shows with "~" in place of the home path.
        QTest::newRow("one folder")
            << home + u"/Library/Synth\n"_s
            << u"Last Download Report \u2014 ~/Library/Synth \u2014 2026-12-03 18:05"_s;
        // Several folders reduce to the one holding all of them.
        QTest::newRow("folders of one library")
            << u"/l/Stocks/Tech\n/l/Stocks\n/l/Stocks/Banks\n"_s
            << u"Last Download Report \u2014 /l/Stocks \u2014 2026-12-03 18:05"_s;
        // Without a folders file the title gives only the time.
        QTest::newRow("older version") << QString() << u"Last Download Report \u2014 2026-12-03 18:05"_s;
    }
    void TitleSaysTheFolderAndTime() {
        QFETCH(QString, folders);
        TempFolder folder;
        const auto file = folder.Write("report.txt", "MSFT,2\r\n");
        // The details file's modification time is taken as when the run ended; the title drops the
        // seconds.
        const auto details = folder.Write("report-details.tsv", "MSFT\t2\tupdated\tchart\n");
        if (!folders.isEmpty())
            folder.Write("report-folders.txt", folders.toStdString());
        const QDateTime ended(QDate(2026, 12, 3), QTime(18, 5, 30));
        // The local QDateTime becomes seconds since the epoch, then a file_clock time through
        // from_sys, so the title reads back the same local wall time.
        std::filesystem::last_write_time(details, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                                      std::chrono::seconds(ended.toSecsSinceEpoch()))));
        DownloadReportDialog dialog(file);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTEST(dialog.windowTitle(), "title");
    }

    // The status column takes the room the dialog is given, and the columns fill the list.
    void StatusColumnFillsTheWidth() {
        TempFolder folder;
        DownloadReportDialog dialog(WriteMixedRun(folder));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* list = dialog.List();
        const int before = list->columnWidth(kStatus);
        dialog.resize(dialog.width() + 200, dialog.height());
        // QTRY_COMPARE waits because the relayout after a resize is processed through events;
        // Status grows by exactly the 200 pixels added while the other two stay fixed.
        QTRY_COMPARE(list->columnWidth(kStatus), before + 200);
        // The three columns together match the viewport width, leaving no gap and no horizontal
        // overflow.
        QCOMPARE(list->columnWidth(kSymbol) + list->columnWidth(kStatus) + list->columnWidth(kRecords),
                 list->viewport()->width());
        QCOMPARE(list->topLevelItem(0)->toolTip(kStatus), list->topLevelItem(0)->text(kStatus));
    }

    // An invalid symbol's menu moves its empty data file to the trash or opens New Security with
    // the symbol in the run's folder; a file with records is never offered to the trash, and the
    // other rows have no menu.
    void InvalidSymbolMenuTrashesTheEmptyFileOrAddsTheSymbol() {
        TempFolder program;
        TempFolder data;
        TempFolder home;
        // XDG_DATA_HOME points at a temporary folder, so the trashed file lands under
        // home/Trash/files and not in the user's own trash.
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(home.Path().string())));
        // XYZQ.csv holds only the heading line and counts as empty; FULL.csv below has one data
        // row.
        data.Write("XYZQ.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*");
        data.Write("FULL.csv", "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n3-Jan-07,1,1,1,1,1,1");
        RunReport report;
        report.Create(program.Path());
        // The data folder named here is the one New Security is later given, as the check on
        // opened.front().first confirms.
        report.NameFolder(data.Path());
        for (const SymbolOutcome& outcome :
             {Ended("XYZQ", OutcomeKind::InvalidSymbol), Ended("FULL", OutcomeKind::InvalidSymbol),
              Ended("UP", OutcomeKind::Updated, 3)})
            report.Write(outcome);
        report.Publish();
        DownloadReportDialog dialog(program / "report.txt");
        std::vector<std::pair<std::filesystem::path, QString>> opened;
        // Replaces the New Security window with a recorder of parent, folder and symbol, so
        // clicking the item opens no real window.
        dialog.SetNewSecurityOpener(
            [&](QWidget* parent, const std::filesystem::path& folder, const QString& symbol) {
                QVERIFY(parent == &dialog);
                opened.emplace_back(folder, symbol);
            });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Updated rows offer no menu.
        QVERIFY(OpenRowMenu(dialog, u"UP"_s) == nullptr);
        QMenu* menu = OpenRowMenu(dialog, u"FULL"_s);
        QVERIFY(menu != nullptr);
        // FULL's file has a record, so the trash item is disabled while New Security stays
        // enabled.
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(menu->actions().at(1)->isEnabled());
        ClickMenuItem(*menu, 1);
        QCOMPARE(opened.size(), std::size_t(1));
        QVERIFY(opened.front().first == data.Path());
        QCOMPARE(opened.front().second, u"FULL"_s);

        menu = OpenRowMenu(dialog, u"XYZQ"_s);
        QVERIFY(menu != nullptr);
        QVERIFY(menu->actions().at(0)->isEnabled());
        // Trashing moves only XYZQ.csv; FULL.csv in the same folder is left where it was.
        ClickMenuItem(*menu, 0);
        QVERIFY(!std::filesystem::exists(data / "XYZQ.csv"));
        QVERIFY(std::filesystem::exists(home / "Trash/files/XYZQ.csv"));
        QVERIFY(std::filesystem::exists(data / "FULL.csv"));
        const QTreeWidgetItem* row = dialog.List()->findItems(u"XYZQ"_s, Qt::MatchExactly, kSymbol).front();
        // The row's status then mentions the trash, and a menu reopened on it offers the trash
        // item disabled.
        QVERIFY(row->text(kStatus).contains(u"trash"_s));
        menu = OpenRowMenu(dialog, u"XYZQ"_s);
        QVERIFY(menu != nullptr);
        QVERIFY(!menu->actions().at(0)->isEnabled());
        // Closed so the popup does not linger after the test.
        menu->close();
    }

    // Ctrl+C copies the rows selected with the mouse, Ctrl+A then Ctrl+C all of them.
    void CopiesSelectedRowsAsText() {
        TempFolder folder;
        DownloadReportDialog dialog(WriteMixedRun(folder));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Cleared first so leftover clipboard text cannot pass the check.
        QApplication::clipboard()->clear();
        // In status order rows 1 and 3 are XYZQ and UP; the Ctrl click adds UP to the selection.
        ClickRow(dialog, 1);
        ClickRow(dialog, 3, Qt::ControlModifier);
        QTest::keyClick(dialog.List(), Qt::Key_C, Qt::ControlModifier);
        // Each selected row is copied in display order as symbol, status and records joined by
        // tabs and ended by a newline, with no quoting.
        QCOMPARE(QApplication::clipboard()->text(),
                 u"XYZQ\tinvalid symbol\t0\nUP\tupdated (12 records)\t12\n"_s);

        // Ctrl+A selects every row, and the copy holds them all with no heading line, even the
        // status with a comma and quotes left as is.
        QTest::keyClick(dialog.List(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.List(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 u"BAD\tnetwork: refused, \"twice\"\t0\nXYZQ\tinvalid symbol\t0\nSAME\tno new data\t0\n"
                 u"UP\tupdated (12 records)\t12\n"_s);
    }

    // Save... writes the list as it is shown to the file picked, and nothing when the user cancels.
    void SavesTheListAsCsv() {
        TempFolder folder;
        DownloadReportDialog dialog(WriteMixedRun(folder));
        QString picked = QString::fromStdString((folder / "saved.csv").string());
        QString offered;
        // The picker stub records the start path it is offered and returns `picked`; an empty
        // return stands for the user cancelling.
        dialog.SetSavePicker([&](QWidget*, const QString&, const QString& start) {
            offered = start;
            return picked;
        });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.SaveButton()->text(), u"Save..."_s);
        // Sorting by symbol first shows that the saved rows follow the displayed order.
        ClickHeading(dialog, kSymbol);
        // The spy waits on the background save task's Finished signal, since the write does not
        // complete inside the click.
        QSignalSpy saved(dialog.SaveTask(), &BackgroundTask::Finished);
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
        // The button stays disabled while the save runs and is enabled again after Finished.
        QVERIFY(!dialog.SaveButton()->isEnabled());
        QVERIFY(saved.wait(5000));
        QVERIFY(dialog.SaveButton()->isEnabled());
        QVERIFY(offered.endsWith(u".csv"_s));
        // A heading line comes first; a field with a comma or quote is wrapped in double quotes
        // with inner quotes doubled, and lines end with a bare newline.
        QCOMPARE(folder.Read("saved.csv"), "Symbol,Status,Records\n"
                                           "BAD,\"network: refused, \"\"twice\"\"\",0\n"
                                           "SAME,no new data,0\n"
                                           "UP,updated (12 records),12\n"
                                           "XYZQ,invalid symbol,0\n");
        // The dialog stays open after saving.
        QVERIFY(dialog.isVisible());

        // An empty pick means cancel: nothing is written and the button is enabled again at once.
        picked.clear();
        std::filesystem::remove(folder / "saved.csv");
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
        QVERIFY(dialog.SaveButton()->isEnabled());
        QVERIFY(!std::filesystem::exists(folder / "saved.csv"));
    }

    // A long status is read whole, and many rows make a taller dialog, within the screen.
    void SizedToItsRows() {
        TempFolder folder;
        // A long network detail checks that the status column is wide enough for the whole text.
        const char* longDetail = "Could not resolve host: quotes.example.invalid (after 4 attempts)";
        const std::string longStatus = std::string("network: ") + longDetail;
        std::vector<SymbolOutcome> many;
        // 200 rows with the same symbol show that duplicate symbols are allowed and make the
        // dialog grow.
        for (int i = 0; i < 200; ++i)
            many.push_back(Ended("S", OutcomeKind::Updated, 5));
        many.push_back(Failed("BAD", Source(SourceErrorKind::Network, longDetail)));
        DownloadReportDialog dialog(WriteRun(folder, many));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The column is at least as wide as the status text measured in the dialog's font.
        QVERIFY(dialog.List()->columnWidth(kStatus) >=
                dialog.fontMetrics().horizontalAdvance(QString::fromStdString(longStatus)));
        QVERIFY(dialog.width() > 340);
        QVERIFY(dialog.height() > 300);

        TempFolder small;
        DownloadReportDialog few(WriteRun(small, {Ended("A", OutcomeKind::Updated, 1)}));
        // A one-row report opens smaller in both directions than the 201-row one.
        QVERIFY(few.width() < dialog.width());
        QVERIFY(few.height() < dialog.height());
    }

    // The size the user gave the dialog is the size it opens with next time.
    void RemembersItsSize() {
        TempFolder folder;
        const auto file = WriteRun(folder, {Ended("A", OutcomeKind::Updated, 1)});
        // An in-memory profile holds the stored geometry between the two dialogs.
        MemoryProfile profile;
        QSize given;
        {
            DownloadReportDialog dialog(file);
            dialog.KeepSizeIn(profile);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Odd amounts are added so a default size cannot match by chance.
            dialog.resize(dialog.width() + 57, dialog.height() + 43);
            given = dialog.size();
            QTest::mouseClick(CloseButton(dialog), Qt::LeftButton);
        }
        QVERIFY(profile.HasValue("Window", "ReportGeometry"));
        DownloadReportDialog again(file);
        // KeepSizeIn on the new dialog restores the stored size before it is ever shown.
        again.KeepSizeIn(profile);
        QCOMPARE(again.size(), given);
    }
};

// QTEST_MAIN supplies main with a QApplication and runs the slots; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(DownloadReportDialogTest)
#include "downloadreportdialog_test.moc"
