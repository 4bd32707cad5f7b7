// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "gui/dialogs/securitypropertiesdialog.h"
#include "support/tempfolder.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using tessaly::SecurityPropertiesDialog;
using tessaly::test::TempFolder;

// Each slot opens a SecurityPropertiesDialog on a file in a fresh TempFolder and compares the text
// lines the dialog reports.
class SecurityPropertiesDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The dates are written as the window writes them: ISO in the C locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // 250 weekday records from Monday 2005-01-03 make exactly 50 weeks, so the last is the Friday
    // 347 days later, day 350 of the year: 2005-12-16.
    void DailyFileOf250Records() {
        TempFolder folder;
        std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";
        int records = 0;
        // The loop stops on the count of rows written, not on a date, so skipped weekend days
        // don't count towards the 250.
        for (std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3; records < 250;
             date = tessaly::AddDays(date, 1)) {
            if (tessaly::IsWeekend(date))
                continue;
            text += tessaly::StoredText(date) + ",1,2,0.5,1.5,100,1.5\n";
            ++records;
        }
        folder.Write("ibm.csv", text);
        // The title takes the symbol from the file name: "ibm.csv" gives "IBM".
        SecurityPropertiesDialog dialog(nullptr, folder.Path(), "ibm.csv");
        QCOMPARE(dialog.windowTitle(), u"IBM Properties"_s);
        // The file is read asynchronously; QTRY_VERIFY spins the event loop until the dialog
        // reports it is done.
        QTRY_VERIFY(dialog.IsRead());
        const QString path = QString::fromStdString((folder / "ibm.csv").string());
        // The size line is built with the same default locale the dialog uses, so grouping and
        // units match.
        const QString size = QLocale().toString(static_cast<qint64>(text.size()));
        QCOMPARE(dialog.Lines(),
                 (QStringList{u"Symbol:\tIBM"_s, u"File:\t"_s + path,
                              u"Size:\t"_s + QLocale().formattedDataSize(static_cast<qint64>(text.size())) +
                                  u" ("_s + size + u" bytes)"_s,
                              u"First date:\t2005-01-03"_s, u"Last date:\t2005-12-16"_s,
                              u"Periodicity:\tDaily"_s, u"Records:\t250"_s, u"Format:\tCSV"_s}));
        // The dialog is wide enough for its whole title.
        dialog.show();
        // The width is only settled once the dialog is shown, so the check must follow show().
        QVERIFY(dialog.width() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
    }

    void EmptyMissingAndNoSelection() {
        TempFolder folder;
        folder.Write("NEW.csv", "");
        SecurityPropertiesDialog empty(nullptr, folder.Path(), "NEW.csv");
        QTRY_VERIFY(empty.IsRead());
        // mid(2) skips the Symbol and File lines; an empty file reports 0 for both dates and "-"
        // for periodicity.
        QCOMPARE(empty.Lines().mid(2),
                 (QStringList{u"Size:\t0 bytes"_s, u"First date:\t0"_s, u"Last date:\t0"_s,
                              u"Periodicity:\t-"_s, u"Records:\t0"_s, u"Format:\tCSV"_s}));
        // A missing file still yields a title from its name, but the size and record fields stay
        // blank.
        SecurityPropertiesDialog gone(nullptr, folder.Path(), "GONE.csv");
        QTRY_VERIFY(gone.IsRead());
        QCOMPARE(gone.Lines().at(0), u"Symbol:\tGONE"_s);
        QCOMPARE(gone.Lines().at(2), u"Size:\t"_s);
        QCOMPARE(gone.Lines().at(6), u"Records:\t"_s);
        // With no file name the generic title is used, and the test does not wait for any read.
        SecurityPropertiesDialog none(nullptr, folder.Path(), "");
        QCOMPARE(none.windowTitle(), u"Security Properties"_s);
        QCOMPARE(none.Lines().at(3), u"First date:\t"_s);
    }
};

QTEST_MAIN(SecurityPropertiesDialogTest)
#include "securitypropertiesdialog_test.moc"
