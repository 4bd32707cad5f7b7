// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/datafile/calendar.h"
#include "gui/dialogs/securitypropertiesdialog.h"
#include "support/tempfolder.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
using tessaly::SecurityPropertiesDialog;
using tessaly::test::TempFolder;

class SecurityPropertiesDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The dates are written as the window writes them: ISO in the C locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void DailyFileOf250Records() {
        TempFolder folder;
        std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";
        int records = 0;
        for (std::chrono::year_month_day date = std::chrono::year(2005) / 1 / 3; records < 250;
             date = tessaly::AddDays(date, 1)) {
            if (tessaly::IsWeekend(date))
                continue;
            text += tessaly::StoredText(date) + ",1,2,0.5,1.5,100,1.5\n";
            ++records;
        }
        folder.Write("ibm.csv", text);
        SecurityPropertiesDialog dialog(nullptr, folder.Path(), "ibm.csv");
        QCOMPARE(dialog.windowTitle(), u"Security Properties"_s);
        QCOMPARE(dialog.Lines(),
                 (QStringList{u"Symbol:\t\tIBM"_s, u"FirstDate:\t2005-01-03"_s, u"LastDate:\t2005-12-16"_s,
                              u"Periodicity:\tDaily"_s, u"Records:\t250"_s, u"Format:\t\tCSV"_s}));
    }

    void EmptyMissingAndNoSelection() {
        TempFolder folder;
        folder.Write("NEW.csv", "");
        QCOMPARE(SecurityPropertiesDialog(nullptr, folder.Path(), "NEW.csv").Lines(),
                 (QStringList{u"Symbol:\t\tNEW"_s, u"FirstDate:\t0"_s, u"LastDate:\t0"_s,
                              u"Periodicity:\t-"_s, u"Records:\t0"_s, u"Format:\t\tCSV"_s}));
        QCOMPARE(SecurityPropertiesDialog(nullptr, folder.Path(), "GONE.csv").Lines().at(0),
                 u"Symbol:\t\tGONE"_s);
        QCOMPARE(SecurityPropertiesDialog(nullptr, folder.Path(), "GONE.csv").Lines().at(4), u"Records:\t"_s);
        QCOMPARE(SecurityPropertiesDialog(nullptr, folder.Path(), "").Lines().at(1), u"First Date:"_s);
    }
};

QTEST_MAIN(SecurityPropertiesDialogTest)
#include "securitypropertiesdialog_test.moc"
