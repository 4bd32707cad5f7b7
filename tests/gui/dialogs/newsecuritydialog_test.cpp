// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "gui/dialogs/newfolderdialog.h"
#include "gui/dialogs/newsecuritydialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/symbollistsdialog.h"
#include "gui/help/helpfile.h"
#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "support/accessiblenames.h"
#include "support/foldertext.h"
#include "support/modaldialogs.h"
#include "support/scriptedmessageboxes.h"
#include "support/symbolfixture.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tessaly;
using tessaly::test::Folder;
using tessaly::test::TempFolder;

namespace {

// Tests that NewSecurityDialog and NewFolderDialog create files and folders and keep the folder
// tree and the security list in step with them. Each test starts from a fresh temporary data
// folder that the tree has selected and the list has finished showing. Each dialog gets a
// BrowserContext built from the shared panes, the scripted message boxes, the profile, the help
// file and the symbol database list. The message boxes record every question asked and return
// scripted answers. A hook on them lets a test inspect or cancel the progress window while a
// question is on screen.
constexpr std::string_view kRecord =
    "Date,Open,High,Low,Close,Volume,Adj. Close*\n5-Jan-05,1,2,0.5,1.5,100,1.5\n";

// Scans the top-level widgets and returns the first visible ProgressWindow, or null when none is
// up, so a test can tell whether the window is showing at a given moment.
ProgressWindow* VisibleProgressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<ProgressWindow*>(widget); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Gathers the symbol of each list row and sorts the result, so that comparisons do not depend on
// the order in which rows were added.
QStringList Symbols(SecurityListView& list) {
    QStringList symbols;
    for (int row = 0; row < list.Model().rowCount(); ++row)
        symbols << QString::fromStdString(list.Model().Row(row).symbol);
    symbols.sort();
    return symbols;
}

} // namespace

class NewSecurityDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds the views before the panes that are constructed on them.
    void init() {
        data_ = std::make_unique<TempFolder>();
        tree_ = std::make_unique<FolderTreeView>();
        list_ = std::make_unique<SecurityListView>();
        panes_ = std::make_unique<TreeAndListPanes>(*tree_, *list_);
        // The lambda is connected before RestoreLastFolder, so any FolderSelected that call emits
        // already reaches the list.
        connect(tree_.get(), &FolderTreeView::FolderSelected, list_.get(),
                [this](const QString& folder) { list_->ShowFolder(folder.toStdString()); });
        tree_->RestoreLastFolder(Folder(data_->Path()));
        // The listing runs asynchronously, so the test waits for it to finish before any test body
        // adds rows.
        QTRY_VERIFY(!list_->IsListing());
        messages_ = test::ScriptedMessageBoxes();
        profile_ = MemoryProfile();
        // Writes the symbol database fixture into the data folder, which is why the folder always
        // holds lists.dta besides what a test creates.
        databases_ = {data_->Write("lists.dta", test::SymbolDatabaseFixture())};
    }
    // Resets in reverse order of creation, so panes_ is destroyed before the tree and list it was
    // built from.
    void cleanup() {
        panes_.reset();
        list_.reset();
        tree_.reset();
        data_.reset();
    }

    void AddsEmptyFilesAndTheirRows() {
        NewSecurityDialog dialog(nullptr, Context());
        QCOMPARE(dialog.windowTitle(), u"Add New Security"_s);
        QCOMPARE(dialog.FolderEdit()->text(), Folder(data_->Path()));
        // The check is only that the limit exceeds 100000, not that it has a particular value.
        QVERIFY(dialog.SymbolsEdit()->maxLength() > 100000); // room for a whole exchange's list
        dialog.SymbolsEdit()->setText(u"ibm msft "_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // An empty join means every control in the shown dialog has an accessible name.
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        // The artifacts directory is created first because saving an image does not create missing
        // directories.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/newsecuritydialog.png")));
        // The lowercase input "ibm msft " with its trailing blank gives two upper-case files,
        // IBM.csv and MSFT.csv, both empty, plus a row for each.
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(data_->Read("IBM.csv"), std::string());
        QCOMPARE(data_->Read("MSFT.csv"), std::string());
        QCOMPARE(Symbols(*list_), (QStringList{u"IBM"_s, u"MSFT"_s}));
        const SecurityRow& row = list_->Model().Row(0);
        // An empty file gives a row with no periodicity.
        QVERIFY(!row.periodicity.has_value());
        QVERIFY(messages_.asked.empty());
    }

    void RefusesWhatCannotBeAdded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<bool>("accepted");
        // Text that is blank or empty is refused with one prompt and the dialog is rejected.
        QTest::newRow("blanks only") << u"    "_s << u"Enter security symbol."_s << QStringList{} << false;
        QTest::newRow("nothing") << QString() << u"Enter security symbol."_s << QStringList{} << false;
        // "a/b .. ok c\d" is upper-cased. Only OK is a usable file name, so only OK.csv is made
        // and the rest are named in one message. Because something was added, the dialog is still
        // accepted.
        QTest::newRow("unsafe symbols")
            << u"a/b .. ok c\\d"_s
            << u"These symbols cannot be used as file names and are not added: A/B .. C\\D"_s
            << QStringList{u"OK.csv"_s} << true;
        // When every symbol is refused, nothing is added and the dialog is rejected.
        QTest::newRow("only unsafe") << u"."_s
                                     << u"These symbols cannot be used as file names and are not added: ."_s
                                     << QStringList{} << false;
        QTest::newRow("a control character") << u"x\u0001y"_s
                                             << u"These symbols cannot be used as file names and are not "
                                                u"added: X\u0001Y"_s
                                             << QStringList{} << false;
    }
    void RefusesWhatCannotBeAdded() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QStringList, created);
        QFETCH(bool, accepted);
        NewSecurityDialog dialog(nullptr, Context());
        dialog.SymbolsEdit()->setText(text);
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        // Exactly one message is asked in each case, so a refusal never also asks about an
        // existing file.
        QCOMPARE(messages_.asked, std::vector<std::string>{message.toStdString()});
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QStringList files = QDir(Folder(data_->Path())).entryList({u"*.csv"_s}, QDir::Files);
        QCOMPARE(files, created);
        QVERIFY(std::filesystem::is_directory(data_->Path())); // ".." made nothing above it
    }

    void AsksBeforeEmptyingAnExistingFile_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<std::string>("ibm");
        QTest::addColumn<bool>("msftCreated");
        QTest::addColumn<bool>("accepted");
        // Yes empties ibm.csv, No leaves it as it was, and in both cases MSFT.csv is still made.
        // Cancel keeps ibm.csv, stops before MSFT and rejects the dialog.
        QTest::newRow("Yes empties it") << int(MessageAnswer::Yes) << std::string() << true << true;
        QTest::newRow("No keeps it and goes on")
            << int(MessageAnswer::No) << std::string(kRecord) << true << true;
        QTest::newRow("Cancel stops") << int(MessageAnswer::Cancel) << std::string(kRecord) << false << false;
    }
    void AsksBeforeEmptyingAnExistingFile() {
        QFETCH(int, answer);
        QFETCH(std::string, ibm);
        QFETCH(bool, msftCreated);
        QFETCH(bool, accepted);
        // The existing file is written in lower case while the symbol is typed as IBM, so the
        // question must name the file as it exists on disk.
        data_->Write("ibm.csv", kRecord); // the same security, named in another case
        list_->ShowFolder(data_->Path());
        QTRY_VERIFY(!list_->IsListing());
        // One answer is scripted for the single question about ibm.csv.
        messages_.answers = {static_cast<MessageAnswer>(answer)};
        NewSecurityDialog dialog(nullptr, Context());
        dialog.SymbolsEdit()->setText(u"IBM msft"_s);
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        QCOMPARE(messages_.asked, std::vector<std::string>{"File " + (data_->Path() / "ibm.csv").string() +
                                                           " already exists. Do you want to overwrite it?"});
        QCOMPARE(data_->Read("ibm.csv"), ibm);
        // On a case-insensitive file system IBM.csv and ibm.csv are the same file. Otherwise no
        // separate IBM.csv may appear.
        QVERIFY(!std::filesystem::exists(data_->Path() / "IBM.csv") ||
                std::filesystem::equivalent(data_->Path() / "IBM.csv", data_->Path() / "ibm.csv"));
        QCOMPARE(std::filesystem::exists(data_->Path() / "MSFT.csv"), msftCreated);
        QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QStringList expected{u"IBM"_s};
        if (msftCreated)
            expected << u"MSFT"_s;
        QCOMPARE(Symbols(*list_), expected);
        QCOMPARE(list_->Model().Row(0).fileName, std::string("ibm.csv")); // one row, the real name
    }

    void LongTextShowsTheProgressWindow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        // 200 characters show no progress window and 201 do, which sets the threshold at more than
        // 200.
        QTest::newRow("200 characters") << 200 << false;
        QTest::newRow("201 characters") << 201 << true;
    }
    void LongTextShowsTheProgressWindow() {
        QFETCH(int, length);
        QFETCH(bool, shown);
        data_->Write("AAA.csv", kRecord);
        // Symbols of four letters and blanks, then a last symbol that fills up to the length; the
        // existing AAA comes first so its question shows what is on screen while the loop runs.
        QString text = u"AAA"_s;
        // Each pass adds five characters, " S000", " S001" and so on. For a length of 200 the loop
        // runs while the size is at most 190. That gives 38 symbols and 193 characters, then a
        // blank and six Z's, for 200 in all. For 201 there are seven Z's.
        for (int n = 0; text.size() + 5 <= length - 5; ++n)
            text += u" S%1"_s.arg(n, 3, 10, QLatin1Char('0'));
        text += u" "_s + QString(length - text.size() - 1, QLatin1Char('Z'));
        QCOMPARE(text.size(), length);
        bool progressShown = false;
        bool ownerEnabled = true;
        QString progressTitle;
        // Runs while the question about AAA is on screen, and records whether a progress window is
        // up and what its title is.
        messages_.whileAsked = [&] {
            ProgressWindow* progress = VisibleProgressWindow();
            progressShown = progress != nullptr;
            if (progress)
                progressTitle = progress->windowTitle();
        };
        messages_.answers = {MessageAnswer::Yes};
        NewSecurityDialog dialog(nullptr, Context());
        dialog.show();
        dialog.SymbolsEdit()->setText(text);
        // Read before Add, so the later check shows the dialog was enabled both before the
        // progress window appeared and after it closed.
        ownerEnabled = dialog.isEnabled();
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        QCOMPARE(progressShown, shown);
        if (shown)
            QVERIFY(progressTitle.startsWith(u"Adding securities ..."_s));
        QVERIFY(ownerEnabled);
        QVERIFY(dialog.isEnabled()); // given back when the window went away
        QVERIFY(!VisibleProgressWindow());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // S000.csv proves the symbols after the question were still added.
        QVERIFY(std::filesystem::exists(data_->Path() / "S000.csv"));
    }

    void CancelInTheProgressWindowStopsAdding() {
        data_->Write("AAA.csv", kRecord);
        QString text = u"AAA"_s;
        // 60 symbols make the text 303 characters long, which is past the 200 at which no progress
        // window appeared.
        for (int n = 0; n < 60; ++n)
            text += u" S%1"_s.arg(n, 3, 10, QLatin1Char('0'));
        // Cancels on the first question and then removes itself, so the "Update is cancelled"
        // notice does not run it again.
        messages_.whileAsked = [this] {
            if (ProgressWindow* progress = VisibleProgressWindow())
                progress->Cancel();
            messages_.whileAsked = nullptr;
        };
        messages_.answers = {MessageAnswer::Yes};
        NewSecurityDialog dialog(nullptr, Context());
        dialog.SymbolsEdit()->setText(text);
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        QCOMPARE(messages_.asked.back(), std::string("Update is cancelled"));
        // AAA was answered Yes before the cancel, so it is emptied. Nothing after it, starting at
        // S000, is created.
        QCOMPARE(data_->Read("AAA.csv"), std::string());
        QVERIFY(!std::filesystem::exists(data_->Path() / "S000.csv"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void AnotherOutputFolderAddsNoRow() {
        std::filesystem::create_directory(data_->Path() / "other");
        NewSecurityDialog dialog(nullptr, Context());
        dialog.SymbolsEdit()->setText(u"ibm"_s);
        dialog.FolderEdit()->setText(QString::fromStdString((data_->Path() / "other").string()));
        dialog.Add();
        QTRY_VERIFY(!dialog.IsAdding());
        // The file goes to the folder that was typed. The list, which shows the data folder, gains
        // no row.
        QVERIFY(std::filesystem::exists(data_->Path() / "other" / "IBM.csv"));
        QVERIFY(!std::filesystem::exists(data_->Path() / "IBM.csv"));
        QCOMPARE(list_->Model().rowCount(), 0);

        // The current folder written without its closing "/" is still the folder the list shows.
        NewSecurityDialog same(nullptr, Context());
        same.SymbolsEdit()->setText(u"msft"_s);
        same.FolderEdit()->setText(QString::fromStdString(data_->Path().string()));
        same.Add();
        QTRY_VERIFY(!same.IsAdding());
        QCOMPARE(Symbols(*list_), QStringList{u"MSFT"_s});

        // A folder that does not exist makes nothing, without a message.
        NewSecurityDialog missing(nullptr, Context());
        missing.SymbolsEdit()->setText(u"ge"_s);
        missing.FolderEdit()->setText(QString::fromStdString((data_->Path() / "gone").string()));
        missing.Add();
        QTRY_VERIFY(!missing.IsAdding());
        // The missing folder is not created either.
        QVERIFY(!std::filesystem::exists(data_->Path() / "gone"));
        QVERIFY(messages_.asked.empty());
    }

    void ListsReplaceTheSymbolsAndBrowseTakesTheFields() {
        QString picked;
        QString pickerTitle;
        BrowserContext context = Context();
        // The picker stub records its title and returns picked. An empty picked stands for the
        // user giving up.
        context.pickFolder = [&](QWidget*, const QString& title, const QString&) {
            pickerTitle = title;
            return picked;
        };
        NewSecurityDialog dialog(nullptr, context);
        dialog.show();
        dialog.SymbolsEdit()->setText(u"typed"_s);
        dialog.FolderEdit()->setText(u"/typed/folder"_s);
        bool listed = false;
        // Runs the lambda when the symbol lists dialog opens modally and sets listed once it has
        // run.
        test::WhenModalOpens<SymbolListsDialog>(
            [](SymbolListsDialog& lists) {
                // Selects the first and third entries of the fourth list type. With the fixture
                // database their symbols are I1 and I3.
                lists.TypeBox()->setCurrentIndex(3);
                lists.List()->topLevelItem(0)->setSelected(true);
                lists.List()->topLevelItem(2)->setSelected(true);
                lists.accept();
            },
            &listed);
        dialog.ShowLists();
        QVERIFY(listed);
        // The list's symbols replace the text, and the untaken folder text gives way to the stored one.
        QCOMPARE(dialog.SymbolsEdit()->text(), u"I1 I3 "_s);
        QCOMPARE(dialog.FolderEdit()->text(), Folder(data_->Path()));

        dialog.FolderEdit()->setText(u"/typed/folder"_s);
        dialog.Browse(); // given up: what was typed is taken and stays
        QCOMPARE(pickerTitle, u"Select a folder to add security to."_s);
        QCOMPARE(dialog.OutputFolder(), u"/typed/folder"_s);
        QCOMPARE(dialog.FolderEdit()->text(), u"/typed/folder"_s);
        picked = u"/picked"_s;
        dialog.Browse();
        // A folder that is actually picked replaces the typed text.
        QCOMPARE(dialog.FolderEdit()->text(), u"/picked"_s);

        // Cancel in the lists leaves the dialog as it was.
        bool cancelled = false;
        test::WhenModalOpens<SymbolListsDialog>([](SymbolListsDialog& lists) { lists.reject(); }, &cancelled);
        dialog.ShowLists();
        QVERIFY(cancelled);
        QCOMPARE(dialog.SymbolsEdit()->text(), u"I1 I3 "_s);
        QCOMPARE(dialog.FolderEdit()->text(), u"/picked"_s);
    }

    void NewFolderBecomesCurrentAndSelected() {
        data_->Write("IBM.csv", kRecord);
        list_->ShowFolder(data_->Path());
        QTRY_COMPARE(list_->Model().rowCount(), 1);
        // Before this, the list shows the data folder with its one row for IBM.csv.
        NewFolderDialog dialog(nullptr, Context());
        QCOMPARE(dialog.windowTitle(), u"Add New Folder"_s);
        QCOMPARE(dialog.ParentEdit()->text(), Folder(data_->Path()));
        QVERIFY(dialog.ParentEdit()->isReadOnly());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        dialog.NameEdit()->setText(u"Stocks"_s);
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/newfolderdialog.png")));
        dialog.Add();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(std::filesystem::is_directory(data_->Path() / "Stocks"));
        QCOMPARE(tree_->CurrentFolder(), Folder(data_->Path() / "Stocks"));
        // Adding a folder also makes it the process's current directory.
        QCOMPARE(QDir::currentPath(), QString::fromStdString((data_->Path() / "Stocks").string()));
        QCOMPARE(tree_->currentIndex().data().toString(), u"Stocks"_s);
        // The new folder appears in the tree as a child of the data folder's own name.
        QCOMPARE(tree_->currentIndex().parent().data().toString(),
                 QString::fromStdString(data_->Path().filename().string()));
        // The list is re-listed for the empty new folder, so it drops the IBM row.
        QTRY_VERIFY(!list_->IsListing());
        QCOMPARE(list_->Model().rowCount(), 0);
        QVERIFY(messages_.asked.empty());
    }

    void NewFolderRefusesWhatIsNotOneNewName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"Enter a new folder name."_s;
        QTest::newRow("blanks") << u"   "_s << u"Enter a new folder name."_s;
        // Anything that is not a single new name is refused with one generic message: a path, dot,
        // dot dot, an embedded NUL, or the existing "held" folder.
        QTest::newRow("a path") << u"a/b"_s << u"Folder was not created."_s;
        QTest::newRow("dot") << u"."_s << u"Folder was not created."_s;
        QTest::newRow("dot dot") << u".."_s << u"Folder was not created."_s;
        QTest::newRow("NUL") << u"a\u0000b"_s << u"Folder was not created."_s;
        QTest::newRow("existing") << u"held"_s << u"Folder was not created."_s;
    }
    void NewFolderRefusesWhatIsNotOneNewName() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        std::filesystem::create_directory(data_->Path() / "held");
        NewFolderDialog dialog(nullptr, Context());
        dialog.NameEdit()->setText(name);
        dialog.Add();
        QCOMPARE(messages_.asked, std::vector<std::string>{message.toStdString()});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The tree selection stays on the data folder.
        QCOMPARE(tree_->CurrentFolder(), Folder(data_->Path()));
        QCOMPARE(std::distance(std::filesystem::directory_iterator(data_->Path()), {}), 2); // held, lists.dta
    }

private:
    // Each call builds a context over the same panes, message boxes, profile, help file and
    // database list. Its last member is left empty, and a test may set it, as the picker test does
    // with pickFolder.
    BrowserContext Context() { return BrowserContext{*panes_, messages_, &profile_, help_, databases_, {}}; }

    std::unique_ptr<TempFolder> data_;
    std::unique_ptr<FolderTreeView> tree_;
    std::unique_ptr<SecurityListView> list_;
    std::unique_ptr<TreeAndListPanes> panes_;
    test::ScriptedMessageBoxes messages_;
    MemoryProfile profile_;
    // Declared before help_, because members are built in declaration order and help_ is built
    // from this folder's path.
    TempFolder helpFolder_;
    HelpFile help_{helpFolder_.Path()};
    std::vector<std::filesystem::path> databases_;
};

QTEST_MAIN(NewSecurityDialogTest)
#include "newsecuritydialog_test.moc"
