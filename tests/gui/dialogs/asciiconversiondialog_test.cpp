// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/metastock/metastockconversion.h"
#include "gui/dialogs/asciiconversiondialog.h"
#include "gui/dialogs/asciioptionsdialog.h"
#include "gui/dialogs/conversiondialogs_support.h"
#include "gui/dialogs/conversionsummarydialog.h"
#include "gui/dialogs/metastockconversiondialog.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/metastockfoldermodel.h"
#include "gui/dialogs/progresswindow.h"
#include "support/accessiblenames.h"
#include "support/runcommand.h"
#include "support/tempfolder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>

using namespace Qt::StringLiterals;
using namespace tessaly;
using namespace tessaly::test;

namespace {

// The test rows below follow this column order: date, open, high, low, close, volume, adjusted
// close.
constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";

// qFatal stops the run when the name is absent, so a renamed control ends the test with its name
// rather than a null dereference.
QAbstractButton* Button(QWidget& dialog, const QString& name) {
    auto* button = dialog.findChild<QAbstractButton*>(name);
    if (!button)
        qFatal("no button %s", qPrintable(name));
    return button;
}

QString Text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The folder of a conversion kind under the user's documents: "ASCII" or "MetaStock".
QString DocumentsFolder(const QString& kind) {
    // For example ".../Documents/Tessaly/ASCII"; the tests compare the output box against this.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u"/Tessaly/"_s + kind;
}

// Replaces the text of a line edit as typed: select all, then the keys.
void Type(QLineEdit& edit, const QString& text) {
    // Focus is needed for the key clicks to reach the edit, and Ctrl+A selects the old text so the
    // keys replace it rather than append.
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

void Click(QWidget& dialog, const QString& name) {
    QAbstractButton* button = Button(dialog, name);
    // Clicks at the centre so the click lands inside the button's area.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The names of the files of a folder, hidden ones included, in order.
QStringList FileNames(const std::filesystem::path& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.append(QString::fromStdString(entry.path().filename().string()));
    // Sorting makes the comparison independent of the order in which the directory is listed.
    names.sort();
    return names;
}

// What the summary of a conversion said.
struct Summary {
    QString headline;
    QString details;
};

// Clicks Convert, reads the summary the run ends with and closes it; the dialog then closes too.
void ConvertAndReadSummary(QDialog& dialog, Summary& summary) {
    // The handler must be registered before the click because the summary is modal: it copies both
    // texts and closes the summary so the run can finish.
    WhenModalOpens<ConversionSummaryDialog>([&summary](ConversionSummaryDialog& shown) {
        summary = {shown.HeadlineText(), shown.DetailsText()};
        QTest::mouseClick(shown.findChild<QPushButton*>(u"close"_s), Qt::LeftButton);
    });
    QAbstractButton* convert = Button(dialog, u"Convert"_s);
    QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
    // Spins the event loop until the dialog is accepted, which happens only after the summary is
    // closed.
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
}

} // namespace

// Qt Test runs each private slot as a test, calls init before each, and runs a slot ending in
// "_data" to give rows to the slot of the same name.
class AsciiConversionDialogTest : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // Where the file manager would be asked to show a folder.
    void OpenUrl(const QUrl& url) { opened_ = url; }

private Q_SLOTS:
    // Each test gets a fresh library: AAA with two rows, BBB with one, and a help file on that
    // folder.
    void init() {
        data_ = std::make_unique<TempFolder>();
        data_->Write("AAA.csv", std::string(kHeader) + "3-Mar-05,92.50,93.10,91.80,92.41,4821300,92.41\n" +
                                    "4-Mar-05,92.40,94.00,92.00,93.00,5000000,93.00\n");
        data_->Write("BBB.csv", std::string(kHeader) + "3-Mar-05,10,11,9,20,100,10\n");
        help_ = std::make_unique<HelpFile>(data_->Path());
    }

    void OpensWithTheSelectionAndTheFolder() {
        HeldOption current;
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        // The symbols string, leading space included, is shown unchanged in the edit.
        AsciiConversionDialog dialog(u" AAA BBB CCC"_s, data_->Path(), current, profile, messages, *help_);
        QCOMPARE(dialog.SymbolsEdit().text(), u" AAA BBB CCC"_s);
        QCOMPARE(dialog.OutputEdit().text(), DocumentsFolder(u"ASCII"_s));
        QCOMPARE(dialog.windowTitle(), u"Convert to ASCII"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, u"convert-to-ascii.png"_s);
    }

    // Each conversion starts in its own folder under the documents, then in the folder it last
    // wrote into; a remembered folder that is the library folder itself is not offered.
    void OutputFolderStartsOutsideTheLibraryThenWhereTheLastRunWrote_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        QTest::newRow("ascii") << u"ASCII"_s << u"MetaStock"_s;
        QTest::newRow("metastock") << u"MetaStock"_s << u"ASCII"_s;
    }
    void OutputFolderStartsOutsideTheLibraryThenWhereTheLastRunWrote() {
        QFETCH(QString, kind);
        QFETCH(QString, other);
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        // Even when the library folder itself is remembered, the dialog offers the documents
        // folder instead.
        profile.WriteString("Conversions", kind == u"ASCII"_s ? "AsciiOutputFolder" : "MetaStockOutputFolder",
                            data_->Path().string());
        std::unique_ptr<QDialog> first = MakeDialog(kind, profile, messages);
        QCOMPARE(Output(*first).text(), DocumentsFolder(kind));

        TempFolder out;
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        Type(Output(*first), Text(out.Path()));
        Summary summary;
        ConvertAndReadSummary(*first, summary);
        QCOMPARE(summary.headline, u"1 file written to %1."_s.arg(Text(out.Path())));

        // A new dialog of the same kind starts in the folder just written to, while the other kind
        // keeps its own documents folder.
        QCOMPARE(Output(*MakeDialog(kind, profile, messages)).text(), Text(out.Path()));
        QCOMPARE(Output(*MakeDialog(other, profile, messages)).text(), DocumentsFolder(other));
        // The MetaStock Folder dialog opens on the folder just converted into.
        MetaStockFolderDialog folder(messages, profile);
        // Only a MetaStock run sets where the MetaStock Folder dialog opens; after an ASCII run
        // its box is empty.
        const QString expected = kind == u"MetaStock"_s ? Text(out.Path()) : QString();
        QCOMPARE(folder.findChild<QLineEdit*>(u"Folder"_s)->text(), expected);
        QVERIFY(messages.asked.empty());
    }

    // A typed folder that does not exist is created after one question; No leaves the dialog open
    // with the text as typed and creates nothing.
    void MissingOutputFolderIsCreatedAfterAsking_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("ascii") << u"ASCII"_s;
        QTest::newRow("metastock") << u"MetaStock"_s;
    }
    void MissingOutputFolderIsCreatedAfterAsking() {
        QFETCH(QString, kind);
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        TempFolder out;
        // Two levels are missing, so answering Yes must create both.
        const std::filesystem::path missing = out / "new" / "deeper";
        std::unique_ptr<QDialog> dialog = MakeDialog(kind, profile, messages);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        Type(Output(*dialog), Text(missing));
        const std::string question = "The folder " + missing.string() + " does not exist.\n\nCreate it?";

        // No: one question, the dialog stays up, the typed text is kept and not even the first
        // level is made.
        messages.answers = {MessageAnswer::No};
        Click(*dialog, u"Convert"_s);
        QCOMPARE(messages.asked, std::vector<std::string>{question});
        QVERIFY(dialog->isVisible());
        QCOMPARE(Output(*dialog).text(), Text(missing));
        QVERIFY(!std::filesystem::exists(out / "new"));

        // The second Convert asks the same question again before creating the folder.
        messages.answers = {MessageAnswer::Yes};
        Summary summary;
        ConvertAndReadSummary(*dialog, summary);
        QCOMPARE(messages.asked, std::vector<std::string>(2, question));
        QCOMPARE(summary.headline, u"1 file written to %1."_s.arg(Text(missing)));
        // The new folder holds the converted file.
        QVERIFY(!std::filesystem::is_empty(missing));
    }

    // A run that wrote nothing says so and leaves the dialog open with what was typed.
    void RunThatWritesNothingKeepsTheDialogOpen() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        TempFolder out;
        // NONE has no data file in the library, so the run writes nothing.
        std::unique_ptr<QDialog> dialog = MakeDialog(u"ASCII"_s, profile, messages, u" NONE"_s);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        Type(Output(*dialog), Text(out.Path()));
        QString headline;
        bool summaryGone = false;
        // The dialog stays open after this run, so waiting for it to be accepted would never end;
        // the summary's destruction marks the end instead.
        WhenModalOpens<ConversionSummaryDialog>([&](ConversionSummaryDialog& shown) {
            headline = shown.HeadlineText();
            connect(&shown, &QObject::destroyed, this, [&summaryGone] { summaryGone = true; });
            QTest::mouseClick(shown.findChild<QPushButton*>(u"close"_s), Qt::LeftButton);
        });
        Click(*dialog, u"Convert"_s);
        QTRY_VERIFY(summaryGone);
        QCOMPARE(headline, u"Nothing was written to %1."_s.arg(Text(out.Path())));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(Output(*dialog).text(), Text(out.Path()));
        // A run that wrote nothing does not remember its folder.
        QVERIFY(!profile.HasValue("Conversions", "AsciiOutputFolder"));
    }

    // The count is grouped the way the user's locale writes numbers.
    void SummaryCountsTheFilesWritten() {
        // The default locale is restored before any compare, because a failing QCOMPARE returns at
        // once and would leave US English set for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ConversionReport report;
        report.converted = 1000;
        const QString headline = ConversionSummaryDialog::Headline(report, "/data/out");
        QLocale::setDefault(saved);
        // 1000 is grouped with a comma in US English.
        QCOMPARE(headline, u"1,000 files written to /data/out."_s);
        report.converted = 3;
        // With a one-file output, the count names securities rather than files.
        QCOMPARE(ConversionSummaryDialog::Headline(report, "/data/out", OutputShape::OneFile),
                 u"3 securities written to /data/out."_s);
    }

    // Browse asks with its own title; a picked folder replaces the box, cancelling keeps it.
    void BrowseReplacesTheFolderOnlyWhenOnePicked() {
        HeldOption current;
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiConversionDialog ascii(u" AAA"_s, data_->Path(), current, profile, messages, *help_);
        MetaStockConversionDialog metastock(u" AAA"_s, data_->Path(), profile, messages);
        std::vector<QString> titles;
        QString answer = u"/somewhere/else"_s;
        // QCOMPARE is wrapped in a lambda run on the spot because it returns from its enclosing
        // function, and the picker must return a QString.
        const FolderPicker picker = [&](QWidget*, const QString& title, const QString& start) {
            titles.push_back(title);
            [&] { QCOMPARE(start, Text(data_->Path())); }();
            return answer;
        };
        ascii.SetFolderPicker(picker);
        metastock.SetFolderPicker(picker);
        ascii.OutputEdit().setText(Text(data_->Path()));
        metastock.OutputEdit().setText(Text(data_->Path()));
        // An empty answer stands for a cancelled picker.
        answer.clear();
        Button(ascii, u"Browse"_s)->click();
        Button(metastock, u"Browse"_s)->click();
        QCOMPARE(ascii.OutputEdit().text(), Text(data_->Path()));
        QCOMPARE(metastock.OutputEdit().text(), Text(data_->Path()));
        answer = u"/somewhere/else"_s;
        Button(ascii, u"Browse"_s)->click();
        Button(metastock, u"Browse"_s)->click();
        QCOMPARE(ascii.OutputEdit().text(), answer);
        QCOMPARE(metastock.OutputEdit().text(), answer);
        // Four clicks over the two dialogs, all with the same title.
        QCOMPARE(titles, std::vector<QString>(4, u"Select a directory for converted files."_s));
        QCOMPARE(Button(metastock, u"Browse"_s)->text(), u"Browse..."_s);
        // No control of the MetaStock dialog is reported as unnamed.
        QCOMPARE(test::UnnamedControls(metastock).join(u", "_s), QString());
    }

    // Options works on a copy: Cancel changes nothing, Accept replaces the program's option and
    // the one this dialog converts with.
    void OptionsAcceptReplacesCancelKeeps() {
        ConversionOption start;
        // Starting from a Space separator makes a change to Tab visible.
        start.separator = Separator::Space;
        HeldOption current(start);
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiConversionDialog dialog(u" AAA"_s, data_->Path(), current, profile, messages, *help_);

        bool opened = false;
        WhenModalOpens<AsciiOptionsDialog>(
            [](AsciiOptionsDialog& options) {
                // Several changes are made and then thrown away by Cancel.
                for (const QString& name : {u"Symbol"_s, u"Separator3"_s, u"Single"_s})
                    Button(options, name)->click();
                Button(options, u"Cancel"_s)->click();
            },
            &opened);
        Button(dialog, u"Options"_s)->click();
        QVERIFY(opened);
        QCOMPARE(current.CurrentOption(), start);
        QCOMPARE(dialog.Option(), start);

        opened = false;
        WhenModalOpens<AsciiOptionsDialog>(
            [](AsciiOptionsDialog& options) {
                // Only Separator3 is changed, and OK keeps it; the expected option below shows
                // Separator3 selects Tab.
                Button(options, u"Separator3"_s)->click();
                Button(options, u"OK"_s)->click();
            },
            &opened);
        Button(dialog, u"Options"_s)->click();
        QVERIFY(opened);
        ConversionOption accepted = start;
        accepted.separator = Separator::Tab;
        QCOMPARE(current.CurrentOption(), accepted);
        QCOMPARE(dialog.Option(), accepted);
    }

    // Convert writes with the dialog's option, names the symbols it skipped, and closes.
    void ConvertWritesTheFilesAndNamesTheSkipped() {
        ConversionOption option;
        option.symbol = true;
        option.separator = Separator::Tab;
        option.dateFormat = DateFormat::DayMonthYear;
        // Without open, high, low and headers, each row holds symbol, date, close and volume.
        option.open = option.high = option.low = false;
        option.headers = false;
        HeldOption current(option);
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiConversionDialog dialog(u" AAA NONE BBB"_s, data_->Path(), current, profile, messages, *help_);
        // A relative output is taken under the library folder, as the headline naming data_/out
        // shows.
        dialog.OutputEdit().setText(u"out"_s);
        std::filesystem::create_directory(*data_ / "out");
        Summary summary;
        ConvertAndReadSummary(dialog, summary);
        // 3-Mar-05 becomes 03/03/2005 in day-month-year order, and each row ends with "\r\n".
        QCOMPARE(data_->Read("out/AAA.txt"), std::string("AAA\t03/03/2005\t92.41\t4821300\r\n"
                                                         "AAA\t04/03/2005\t93.00\t5000000\r\n"));
        QCOMPARE(data_->Read("out/BBB.txt"), std::string("BBB\t03/03/2005\t20\t100\r\n"));
        QCOMPARE(summary.headline, u"2 files written to %1."_s.arg(Text(*data_ / "out")));
        QVERIFY2(summary.details.contains(u"NONE: no data file"_s), qPrintable(summary.details));
        // The details name only problems, so the converted AAA is not mentioned.
        QVERIFY(!summary.details.contains(u"AAA"_s));
        QVERIFY(messages.asked.empty());
    }

    // An output that would replace a library's data file is asked about, naming the file; No keeps
    // the file and names the symbol as not converted, Yes writes it. Unreadable lines are named.
    void AsksBeforeReplacingALibrarysDataFile() {
        ConversionOption option;
        // Only date and close, with the csv extension, so AAA's output takes the name of the
        // AAA.csv already in the output folder.
        option.open = option.high = option.low = option.volume = option.headers = false;
        option.extension = "csv";
        HeldOption current(option);
        MemoryProfile profile;
        TempFolder library;
        const std::string stored = std::string(kHeader) + "1-Mar-05,5,5,5,5,5,5\n";
        library.Write("AAA.csv", stored);
        // The trailing "x" row is the one unreadable line the summary must report.
        data_->Write("BBB.csv", std::string(kHeader) + "3-Mar-05,10,11,9,20,100,10\nx\n");
        const std::string file = (library / "AAA.csv").string();
        // The same run is answered No, then Yes, each with fresh message boxes.
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            ScriptedMessageBoxes messages;
            messages.answers = {answer};
            AsciiConversionDialog dialog(u" AAA BBB"_s, data_->Path(), current, profile, messages, *help_);
            dialog.OutputEdit().setText(Text(library.Path()));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            Summary summary;
            ConvertAndReadSummary(dialog, summary);
            QCOMPARE(messages.shown.size(), std::size_t(1));
            QCOMPARE(messages.shown[0].buttons, MessageButtons::YesNo);
            QVERIFY2(messages.shown[0].text.find(file) != std::string::npos, messages.shown[0].text.c_str());
            const QString& told = summary.details;
            QVERIFY2(told.contains(u"1 unreadable line skipped in BBB.csv"_s), qPrintable(told));
            if (answer == MessageAnswer::No) {
                QVERIFY2(told.contains(u"AAA: would overwrite the library data file "_s + Text(file)),
                         qPrintable(told));
                QCOMPARE(library.Read("AAA.csv"), stored);
            } else {
                QVERIFY(!told.contains(u"AAA"_s));
                // With Yes the file is replaced by dates as yyyymmdd followed by the close.
                QCOMPARE(library.Read("AAA.csv"), std::string("20050303,92.41\r\n20050304,93.00\r\n"));
            }
        }
    }

    // A run where all went well says how many securities went where, and Open Folder shows the
    // folder in the file manager.
    void ConvertWithEverythingFineSaysHowManyAndOpensTheFolder() {
        HeldOption current;
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        TempFolder out;
        AsciiConversionDialog dialog(u" AAA BBB"_s, data_->Path(), current, profile, messages, *help_);
        dialog.OutputEdit().setText(Text(out.Path()));
        // Routes file URLs to OpenUrl on this object; the handler is removed after the run so it
        // does not affect other tests.
        QDesktopServices::setUrlHandler(u"file"_s, this, "OpenUrl");
        QString headline;
        // Starts true so the check proves the details were hidden, not just never read.
        bool detailsShown = true;
        WhenModalOpens<ConversionSummaryDialog>([&](ConversionSummaryDialog& shown) {
            headline = shown.HeadlineText();
            detailsShown = shown.findChild<QWidget*>(u"details"_s)->isVisible();
            QTest::mouseClick(shown.OpenFolderButton(), Qt::LeftButton);
        });
        QAbstractButton* convert = Button(dialog, u"Convert"_s);
        QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QDesktopServices::unsetUrlHandler(u"file"_s);
        QCOMPARE(headline, u"2 files written to %1."_s.arg(Text(out.Path())));
        QVERIFY(!detailsShown);
        QCOMPARE(opened_, QUrl::fromLocalFile(Text(out.Path())));
        QVERIFY(messages.asked.empty());
        QVERIFY(std::filesystem::exists(out / "AAA.txt"));
        QVERIFY(std::filesystem::exists(out / "BBB.txt"));
    }

    // A window conversion removes the temporary files killed runs left in the output folder; one
    // cancelled midway puts the securities done in place and leaves no temporary file of its own.
    void CancelledConversionLeavesNoTemporary() {
        ConversionOption option;
        option.open = option.high = option.low = option.volume = option.headers = false;
        option.extension = "csv";
        HeldOption current(option);
        MemoryProfile profile;
        TempFolder out;
        // A leftover temporary file in the naming pattern a killed run leaves; the conversion is
        // expected to remove it.
        out.Write(".AAA.csv.tmp-abcd1234", "a killed run's");
        // The question before BBB's output replaces this data file comes while the run is at BBB:
        // Cancel is clicked then.
        const std::string stored = std::string(kHeader) + "1-Mar-05,5,5,5,5,5,5\n";
        out.Write("BBB.csv", stored);
        data_->Write("CCC.csv", std::string(kHeader) + "3-Mar-05,10,11,9,20,100,10\n");
        ScriptedMessageBoxes messages;
        // No to replacing BBB.csv, while whileAsked clicks Cancel in the progress window as the
        // question is shown.
        messages.answers = {MessageAnswer::No};
        AsciiConversionDialog dialog(u" AAA BBB CCC"_s, data_->Path(), current, profile, messages, *help_);
        dialog.OutputEdit().setText(Text(out.Path()));
        messages.whileAsked = [&dialog] {
            auto* progress = dialog.findChild<ProgressWindow*>();
            QVERIFY(progress);
            QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Summary summary;
        ConvertAndReadSummary(dialog, summary);
        QVERIFY2(summary.headline.startsWith(u"Cancelled."_s), qPrintable(summary.headline));
        // Only the two data files remain: the leftover is gone, CCC was never written and the
        // cancelled run left no temporary file.
        QCOMPARE(FileNames(out.Path()), QStringList({u"AAA.csv"_s, u"BBB.csv"_s}));
        // AAA, done before the cancel, is in its final place.
        QCOMPARE(out.Read("AAA.csv"), std::string("20050303,92.41\r\n20050304,93.00\r\n"));
        // BBB.csv keeps its old content because the answer was No.
        QCOMPARE(out.Read("BBB.csv"), stored);
    }

    void CloseConvertsNothing() {
        HeldOption current;
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        TempFolder out;
        AsciiConversionDialog dialog(u" AAA"_s, data_->Path(), current, profile, messages, *help_);
        dialog.OutputEdit().setText(Text(out.Path()));
        Button(dialog, u"Close"_s)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Close writes nothing to the output folder.
        QVERIFY(std::filesystem::is_empty(out.Path()));
    }

    // The folder the dialog fills is one the command line's MetaStock reader lists in full; the
    // symbol without a data file is named to the user and not registered.
    void MetaStockConversionMakesAFolderTheReaderLists() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        messages.answers = {MessageAnswer::Yes};
        // The parent "ms" is created first, so only "db" is missing and one question is asked.
        const std::filesystem::path out = *data_ / "ms" / "db";
        std::filesystem::create_directory(*data_ / "ms");
        MetaStockConversionDialog dialog(u" AAA NONE BBB"_s, data_->Path(), profile, messages);
        QCOMPARE(dialog.windowTitle(), u"Convert to Metastock"_s);
        // Generating names is on when the dialog opens.
        QVERIFY(dialog.GenerateNames());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveScreenshot(dialog, u"convert-to-metastock.png"_s);
        dialog.OutputEdit().setText(Text(out));
        Summary summary;
        ConvertAndReadSummary(dialog, summary);
        QCOMPARE(summary.headline, u"2 files written to %1."_s.arg(Text(out)));
        QVERIFY2(summary.details.contains(u"NONE: no data file"_s), qPrintable(summary.details));
        QCOMPARE(messages.asked,
                 std::vector<std::string>{"The folder " + out.string() + " does not exist.\n\nCreate it?"});

        // The command-line reader lists one file per converted security, F1.DAT for AAA and F2.DAT
        // for BBB, each with first date, last date and row count; NONE is absent.
        const CommandRun list = RunCli(TESSALY_CLI, "metastock list '" + out.string() + "'", true);
        QCOMPARE(list.status, 0);
        QCOMPARE(
            QString::fromStdString(list.out),
            u"F1.DAT\tAAA\tAAA\tD\t20050303\t20050304\t2\nF2.DAT\tBBB\tBBB\tD\t20050303\t20050303\t1\n"_s);
        const CommandRun dump = RunCli(TESSALY_CLI, "metastock dump '" + out.string() + "' BBB", true);
        QCOMPARE(dump.status, 0);
        QCOMPARE(QString::fromStdString(dump.out), u"20050303\t5\t5.5\t4.5\t10\t1\t0\n"_s);
    }

    // Folder... shows the securities of the output folder in the MetaStock Folder dialog.
    void MetaStockFolderButtonListsTheOutputFolder() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        const std::filesystem::path out = *data_ / "ms";
        QVERIFY(
            ConvertToMetaStock(std::vector<std::string>{"AAA", "BBB"}, data_->Path(), out).skipped.empty());
        MetaStockConversionDialog dialog(u" AAA"_s, data_->Path(), profile, messages);
        dialog.OutputEdit().setText(Text(out));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int listed = -1;
        WhenModalOpens<MetaStockFolderDialog>([&listed](MetaStockFolderDialog& folder) {
            // The folder dialog may still be reading in the background; wait for TaskFinished
            // before counting its rows.
            if (folder.IsBusy()) {
                QSignalSpy finished(&folder, &MetaStockFolderDialog::TaskFinished);
                finished.wait();
            }
            listed = folder.Model().rowCount();
            folder.reject();
        });
        QAbstractButton* button = Button(dialog, u"MetaStockFolder"_s);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Both securities converted beforehand are listed.
        QCOMPARE(listed, 2);
        QVERIFY(messages.asked.empty());
    }

    void MetaStockCancelConvertsNothing() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        const std::filesystem::path out = *data_ / "none";
        MetaStockConversionDialog dialog(u" AAA"_s, data_->Path(), profile, messages);
        dialog.OutputEdit().setText(Text(out));
        // Generate Names is switched off, then Cancel creates nothing at all.
        Button(dialog, u"GenerateNames"_s)->click();
        QVERIFY(!dialog.GenerateNames());
        Button(dialog, u"Cancel"_s)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!std::filesystem::exists(out));
    }

private:
    // A conversion dialog of either kind ("ASCII" or "MetaStock") on the test's library.
    std::unique_ptr<QDialog> MakeDialog(const QString& kind, Profile& profile, MessageBoxes& messages,
                                        const QString& symbols = u" AAA"_s) {
        // ASCII dialogs share `current_`, so options are common to all ASCII dialogs made in one
        // test.
        if (kind == u"MetaStock"_s)
            return std::make_unique<MetaStockConversionDialog>(symbols, data_->Path(), profile, messages);
        return std::make_unique<AsciiConversionDialog>(symbols, data_->Path(), current_, profile, messages,
                                                       *help_);
    }
    // The edit is found by its object name and dereferenced without a check.
    static QLineEdit& Output(QDialog& dialog) { return *dialog.findChild<QLineEdit*>(u"OutputDirectory"_s); }

    // Option held across the ASCII dialogs MakeDialog builds.
    HeldOption current_;
    // Last URL handed to OpenUrl.
    QUrl opened_;
    // Created anew by init for each test.
    std::unique_ptr<TempFolder> data_;
    std::unique_ptr<HelpFile> help_;
};

// Builds the test's main function, which needs a QApplication for the dialogs.
QTEST_MAIN(AsciiConversionDialogTest)
#include "asciiconversiondialog_test.moc"
