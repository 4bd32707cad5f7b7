// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/asciiconversiondialog.h"
#include "gui/dialogs/asciioptionsdialog.h"
#include "gui/dialogs/conversionsummarydialog.h"
#include "gui/dialogs/metastockconversiondialog.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::TempFolder;
using tessaly::test::WhenModalOpens;

namespace {

// Qt tests of the main window's conversion commands. Fixture writes three one-bar securities,
// stores their folder as the last directory and shows a MainWindow whose scripted message boxes
// answer Cancel unless told otherwise. Tests select rows, trigger Convert to ASCII or Convert to
// Metastock and inspect the modal dialogs through WhenModalOpens handlers. A handler arms another
// one inside itself when its dialog opens a second dialog. Other tests check menu order, enabled
// states, how the conversion option is kept from start to exit, and the parent of message boxes.
constexpr std::string_view kRecords =
    "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n";

// A main window over a folder with the securities AAA, BBB and CCC, sorted by symbol.
struct Fixture {
    Fixture() {
        for (const char* name : {"BBB.csv", "AAA.csv", "CCC.csv"})
            data.Write(name, kRecords);
        // The trailing slash matches the folder form stored as LastDirectory, so the window opens
        // on the data folder.
        profile.WriteString("CurrentOption", "LastDirectory", data.Path().string() + "/");
        frame = std::make_unique<MainWindow>(profile, messages, true);
        frame->resize(800, 400);
        frame->show();
    }
    // Emitting the header's click on column 0 sorts the list as a user's click on the symbol
    // header would.
    void SortBySymbol() { Q_EMIT frame->List().header()->sectionClicked(0); }
    // Rows are added to the selection without clearing it, and a whole row is selected each time.
    void Select(std::initializer_list<int> rows) {
        for (int row : rows)
            frame->List().selectionModel()->select(frame->List().Model().index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TempFolder data;
    TempFolder settings;
    QSettingsProfile profile{QString::fromStdString((settings / "Tessaly.conf").string())};
    // Answers Cancel unless answers is replaced, as the exit test does.
    test::ScriptedMessageBoxes messages{MessageAnswer::Cancel};
    std::unique_ptr<MainWindow> frame;
};

// Matches the menu title exactly, "&" included, and returns null when no top-level menu has it.
QMenu* MenuNamed(MainWindow& frame, const QString& title) {
    for (QAction* action : frame.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

class MainWindowConvertTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tools: Convert to ASCII, then Convert to Metastock, right before Web data; both follow the
    // list rule, and act on the security shown in its records.
    void ToolsMenuOffersBothConversionsByTheListRule() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        QAction* ascii = frame.Action(MainWindow::Command::ConvertToAscii);
        QAction* metastock = frame.Action(MainWindow::Command::ConvertToMetastock);
        QCOMPARE(ascii->text(), u"&Convert to ASCII..."_s);
        QCOMPARE(ascii->statusTip(), u"Convert files to ASCII format"_s);
        QCOMPARE(metastock->text(), u"Convert to &Metastock..."_s);
        QCOMPARE(metastock->statusTip(), u"Convert files to MetaStock format"_s);
        QMenu* tools = MenuNamed(frame, u"&Tools"_s);
        QVERIFY(tools);
        const QList<QAction*> items = tools->actions();
        // ASCII must be directly followed by Metastock, then by the Web data submenu.
        const qsizetype at = items.indexOf(ascii);
        QVERIFY(at >= 0);
        QCOMPARE(items.value(at + 1), metastock);
        QVERIFY(items.value(at + 2)->menu());
        QCOMPARE(items.value(at + 2)->text(), u"&Web data"_s);

        frame.UpdateCommands();
        // With nothing selected both conversions are disabled.
        QVERIFY(!ascii->isEnabled());
        QVERIFY(!metastock->isEnabled());
        fixture.Select({1});
        QVERIFY(ascii->isEnabled());
        QVERIFY(metastock->isEnabled());
        // The security shown converts as its selected row does.
        frame.List().ShowSecurityData();
        QVERIFY(frame.List().IsDataDisplayMode());
        QVERIFY(ascii->isEnabled());
        QVERIFY(metastock->isEnabled());
    }

    // A first start has no stored option; its first conversion writes the default columns.
    void FirstConversionWritesUsefulColumns() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        // After sorting, row 0 is AAA.
        fixture.SortBySymbol();
        fixture.Select({0});
        TempFolder out;
        bool opened = false;
        WhenModalOpens<AsciiConversionDialog>(
            [&out](AsciiConversionDialog& dialog) {
                dialog.OutputEdit().setText(QString::fromStdString(out.Path().string()));
                // Armed inside the first handler so it waits for the summary that Convert opens.
                WhenModalOpens<ConversionSummaryDialog>(
                    [](ConversionSummaryDialog& summary) { summary.accept(); });
                auto* convert = dialog.findChild<QPushButton*>(u"Convert"_s);
                QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
            },
            &opened);
        frame.Action(MainWindow::Command::ConvertToAscii)->trigger();
        QVERIFY(opened);
        // The default columns write the date as YYYYMMDD, end lines with CRLF and drop the
        // adjusted close.
        QCOMPARE(out.Read("AAA.txt"), std::string("<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\r\n"
                                                  "20050105,1,2,0.5,1.5,100\r\n"));
    }

    // Tools > MetaStock Folder... opens the folder dialog whatever the list shows.
    void ToolsMenuOpensTheMetaStockFolderDialog() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        QAction* folder = frame.Action(MainWindow::Command::MetaStockFolder);
        QCOMPARE(folder->text(), u"MetaStock &Folder..."_s);
        QVERIFY(MenuNamed(frame, u"&Tools"_s)->actions().contains(folder));
        frame.UpdateCommands();
        QVERIFY(folder->isEnabled());
        bool opened = false;
        WhenModalOpens<MetaStockFolderDialog>([](MetaStockFolderDialog& dialog) { dialog.reject(); },
                                              &opened);
        folder->trigger();
        QVERIFY(opened);
    }

    void ContextMenuOffersBothConversions() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        fixture.Select({0});
        // The menu lives only while shown: note what it offers, by text, before it closes.
        QStringList items;
        // The menu's own loop keeps the emit below from returning until this timer closes it, so
        // items is filled when the checks run.
        QTimer::singleShot(50, [&items] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    items << action->text();
                menu->close();
            }
        });
        Q_EMIT frame.List().customContextMenuRequested(QPoint(10, 10));
        const qsizetype at = items.indexOf(u"&Convert to ASCII..."_s);
        // at > 0 also requires the item not to be first in the menu.
        QVERIFY2(at > 0, qPrintable(items.join(u'|')));
        QCOMPARE(items.value(at + 1), u"Convert to &Metastock..."_s);
        QCOMPARE(items.value(at + 2), u"&Web data"_s);
    }

    // The dialogs open with the selected symbols in list order, each after a blank.
    void ConversionDialogsOpenWithTheSelection() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        fixture.SortBySymbol();
        // Selected in reverse, yet the dialogs list AAA before CCC, in list order.
        fixture.Select({2, 0});
        // Outputs go outside the library, to folders of their own under the documents.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Tessaly"_s;
        QString symbols;
        QString output;
        bool opened = false;
        WhenModalOpens<AsciiConversionDialog>(
            [&](AsciiConversionDialog& dialog) {
                symbols = dialog.SymbolsEdit().text();
                output = dialog.OutputEdit().text();
                dialog.reject();
            },
            &opened);
        frame.Action(MainWindow::Command::ConvertToAscii)->trigger();
        QVERIFY(opened);
        // Each symbol follows a blank, so the text starts with one.
        QCOMPARE(symbols, u" AAA CCC"_s);
        QCOMPARE(output, documents + u"/ASCII"_s);

        opened = false;
        WhenModalOpens<MetaStockConversionDialog>(
            [&](MetaStockConversionDialog& dialog) {
                symbols = dialog.SymbolsEdit().text();
                output = dialog.OutputEdit().text();
                dialog.reject();
            },
            &opened);
        frame.Action(MainWindow::Command::ConvertToMetastock)->trigger();
        QVERIFY(opened);
        QCOMPARE(symbols, u" AAA CCC"_s);
        QCOMPARE(output, documents + u"/MetaStock"_s);
    }

    // The option is read at start, replaced by an accepted Conversion Options dialog and written
    // at a confirmed exit.
    void CurrentOptionLivesFromStartToExit() {
        Fixture fixture;
        MainWindow& frame = *fixture.frame;
        // Nothing stored: a first start converts with the defaults.
        QCOMPARE(frame.CurrentOption(), ConversionOption{});
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(frame.List().Model().rowCount(), 3);
        fixture.Select({0});

        bool opened = false;
        bool optionsOpened = false;
        WhenModalOpens<AsciiConversionDialog>(
            [&](AsciiConversionDialog& dialog) {
                WhenModalOpens<AsciiOptionsDialog>(
                    [](AsciiOptionsDialog& options) {
                        // Default resets the dialog, then the third separator button is picked;
                        // the check below expects that to be Tab.
                        options.findChild<QPushButton*>(u"Default"_s)->click();
                        options.findChild<QAbstractButton*>(u"Separator3"_s)->click();
                        options.findChild<QPushButton*>(u"OK"_s)->click();
                    },
                    &optionsOpened);
                dialog.findChild<QPushButton*>(u"Options"_s)->click();
                // Rejecting the conversion dialog still keeps the option accepted in Conversion
                // Options.
                dialog.reject();
            },
            &opened);
        frame.Action(MainWindow::Command::ConvertToAscii)->trigger();
        QVERIFY(opened);
        QVERIFY(optionsOpened);
        ConversionOption expected;
        expected.separator = Separator::Tab;
        QCOMPARE(frame.CurrentOption(), expected);
        // Not stored before the exit.
        QVERIFY(!fixture.profile.HasValue("CurrentOption", "Separator"));

        // Answers Yes to the exit confirmation, so close goes through and stores the option.
        fixture.messages.answers = {MessageAnswer::Yes};
        frame.close();
        QCOMPARE(LoadCurrentOption(fixture.profile), expected);
        QVERIFY(fixture.profile.HasValue("CurrentOption", "LastDirectory"));

        // A new window over the same profile reads the stored option at start.
        MainWindow again(fixture.profile, fixture.messages, true);
        QCOMPARE(again.CurrentOption(), expected);
    }

    // A message asked for while a dialog is open (the empty preset name, the skipped symbols)
    // shows over that dialog, with the program's title.
    void MessagesFromADialogShowOverIt() {
        QWidget frame;
        QtMessageBoxes messages(&frame);
        QDialog dialog(&frame);
        QWidget* owner = nullptr;
        QString title;
        bool shown = false;
        // The zero-delay timer runs inside dialog.exec's loop, so the dialog is open when Show is
        // called.
        QTimer::singleShot(0, [&] {
            WhenModalOpens<QMessageBox>(
                [&](QMessageBox& box) {
                    owner = box.parentWidget();
                    title = box.windowTitle();
                    box.accept();
                },
                &shown);
            messages.Show("Please enter the name of your conversion option.", "", MessageButtons::Ok,
                          MessageIcon::Warning);
            // Rejecting the dialog ends exec and lets the test go on.
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(shown);
        QCOMPARE(owner, &dialog);
        QCOMPARE(title, u"Tessaly"_s);
    }
};

QTEST_MAIN(MainWindowConvertTest)
#include "mainwindow_convert_test.moc"
