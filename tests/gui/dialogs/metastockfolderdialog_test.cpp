// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/metastock/metalib.h"
#include "core/metastock/metastockconversion.h"
#include "gui/dialogs/metastockfolderdialog.h"
#include "gui/dialogs/metastockfoldermodel.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"
#include "support/testclock.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tessaly;
using namespace tessaly::test;

namespace {

// The header line every generated data file starts with.
constexpr std::string_view kHeader = "Date,Open,High,Low,Close,Volume,Adj. Close*";

// A data file of `days` daily records from 1 March 2005 on.
std::string History(int days) {
    // Records follow the header, each after a CRLF; day d has open, high, low, close and adjusted
    // close all 10 + d and volume 1000, so History(2) adds two records priced 11 and 12, with no
    // line break after the last.
    std::string text(kHeader);
    for (int day = 1; day <= days; ++day) {
        const std::string price = std::to_string(10 + day);
        text += "\r\n" + std::to_string(day) + "-Mar-05," + price + "," + price + "," + price + "," + price +
                ",1000," + price;
    }
    return text;
}

// Ends the whole run with qFatal when no child has the object name, so a renamed widget fails
// loudly instead of being dereferenced as null.
template <typename T = QWidget>
T* Child(QWidget& parent, const QString& name) {
    auto* child = parent.findChild<T*>(name);
    if (!child)
        qFatal("no child %s", qPrintable(name));
    return child;
}

// Clicks the centre of the widget, in its own coordinates.
void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Ctrl+A and Delete clear what the field holds first, so the text replaces rather than appends.
void Type(QWidget* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The symbols of the folder as the MetaStock library lists them, with their record counts.
std::map<std::string, std::size_t> Stored(const std::filesystem::path& folder) {
    // Reads the folder back through MetaLib, apart from the dialog, to check what is on disk; a
    // folder that does not open gives an empty map and a symbol whose records cannot be read
    // counts 0.
    MetaLib library;
    std::map<std::string, std::size_t> stored;
    if (!library.OpenFolder(folder))
        return stored;
    for (const MetaStockSecurity& security : library.ListSecurities()) {
        const auto records = library.ReadRecordsOf(security.symbol);
        stored[security.symbol] = records ? records.Value().size() : 0;
    }
    return stored;
}

} // namespace

class MetaStockFolderDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test with a fresh folder of three converted securities; the conversion
    // order BBB, AAA, CCC is what the File column later shows as F1, F2 and F3, and no symbol may
    // be skipped.
    void init() {
        data_ = std::make_unique<TempFolder>();
        data_->Write("AAA.csv", History(3));
        data_->Write("BBB.csv", History(5));
        data_->Write("CCC.csv", History(2));
        folder_ = *data_ / "metastock";
        QVERIFY(ConvertToMetaStock(std::vector<std::string>{"BBB", "AAA", "CCC"}, data_->Path(), folder_)
                    .skipped.empty());
        messages_ = std::make_unique<ScriptedMessageBoxes>();
        dialog_ = std::make_unique<MetaStockFolderDialog>(*messages_, profile_);
        dialog_->show();
        // The tests click and type into the dialog, which needs it shown and exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    // The dialog is destroyed before the folder it lists, and the profile is emptied so the folder
    // remembered by one test is not reopened in the next.
    void cleanup() {
        dialog_.reset();
        data_.reset();
        profile_ = MemoryProfile();
    }

    // Typing the folder and clicking Open lists its securities, sorted by symbol.
    void OpenListsTheSecurities() {
        QVERIFY(OpenByTyping());
        // Rows come sorted by symbol whatever the conversion order, and Records follows the
        // History counts 3, 5 and 2.
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"AAA"_s, u"BBB"_s, u"CCC"_s}));
        QCOMPARE(Column(MetaStockFolderModel::Records), (QStringList{u"3"_s, u"5"_s, u"2"_s}));
        QCOMPARE(Column(MetaStockFolderModel::FirstDate), QStringList(3, u"2005-03-01"_s));
        QCOMPARE(Column(MetaStockFolderModel::LastDate),
                 (QStringList{u"2005-03-03"_s, u"2005-03-05"_s, u"2005-03-02"_s}));
        QCOMPARE(Column(MetaStockFolderModel::File), (QStringList{u"F2.DAT"_s, u"F1.DAT"_s, u"F3.DAT"_s}));
        QVERIFY(messages_->asked.empty());
    }

    // Enter in the folder field opens the folder as the Open button does.
    void EnterInTheFolderFieldOpens() {
        QWidget* field = Child(*dialog_, u"Folder"_s);
        Type(field, QString::fromStdString(folder_.string()));
        // The spy exists before Return is pressed; count() > 0 covers a task that finished before
        // wait() would start listening.
        QSignalSpy finished(dialog_.get(), &MetaStockFolderDialog::TaskFinished);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(finished.count() > 0 || finished.wait());
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"AAA"_s, u"BBB"_s, u"CCC"_s}));
    }

    // A click on a column's header sorts by it, a second click the other way.
    void HeadersSortByValue() {
        QVERIFY(OpenByTyping());
        QHeaderView* header = dialog_->Table().horizontalHeader();
        // Records ascending is 2, 3, 5, that is CCC, AAA, BBB, and the second click reverses it;
        // the point is the middle of that section in viewport coordinates.
        const int column = MetaStockFolderModel::Records;
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"CCC"_s, u"AAA"_s, u"BBB"_s}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"BBB"_s, u"AAA"_s, u"CCC"_s}));
    }

    void RenameChangesSymbolAndName() {
        QVERIFY(OpenByTyping());
        // Row 1 is BBB, and selecting it fills the new-symbol field with its symbol.
        ClickRow(1);
        QCOMPARE(Child<QLineEdit>(*dialog_, u"NewSymbol"_s)->text(), u"BBB"_s);
        Type(Child(*dialog_, u"NewSymbol"_s), u"BBX"_s);
        Type(Child(*dialog_, u"NewName"_s), u"Bravo Corp"_s);
        QVERIFY(ClickAndWait(u"Rename"_s));
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"AAA"_s, u"BBX"_s, u"CCC"_s}));
        QCOMPARE(Column(MetaStockFolderModel::Name).at(1), u"Bravo Corp"_s);
        // The selection follows the renamed security, and on disk its 5 records stay under the new
        // symbol.
        QCOMPARE(dialog_->SelectedSymbols(), std::vector<std::string>{"BBX"});
        QCOMPARE(Stored(folder_), (std::map<std::string, std::size_t>{{"AAA", 3}, {"BBX", 5}, {"CCC", 2}}));
    }

    // Several rows selected with Ctrl: one confirmation naming their count, then all go. No keeps them.
    void DeleteSeveralAfterAConfirmation() {
        QVERIFY(OpenByTyping());
        ClickRow(0);
        ClickRow(2, Qt::ControlModifier);
        QCOMPARE(dialog_->SelectedSymbols(), (std::vector<std::string>{"AAA", "CCC"}));
        // Answering No asks once, with Yes and No buttons and the count, and keeps all three
        // securities; Click is used because no task follows to wait for.
        messages_->answers = {MessageAnswer::No};
        Click(Child(*dialog_, u"Delete"_s));
        QCOMPARE(messages_->shown.size(), std::size_t(1));
        QVERIFY(messages_->shown[0].text.find("Delete these 2 securities") != std::string::npos);
        QCOMPARE(messages_->shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(Stored(folder_).size(), std::size_t(3));

        messages_->answers = {MessageAnswer::Yes};
        QVERIFY(ClickAndWait(u"Delete"_s));
        QCOMPARE(Column(MetaStockFolderModel::Symbol), QStringList{u"BBB"_s});
        QCOMPARE(Stored(folder_), (std::map<std::string, std::size_t>{{"BBB", 5}}));
    }

    // The records of the range go, and the listed first date follows the records left.
    void DeleteRecordsOfADateRange() {
        QVERIFY(OpenByTyping());
        ClickRow(1);
        auto* to = Child<QDateEdit>(*dialog_, u"To"_s);
        QCOMPARE(to->date(), QDate(2005, 3, 1));
        // Into the text (not onto the arrows at the right), to the day, one day on.
        QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(6, to->height() / 2));
        QTest::keyClick(to, Qt::Key_End);
        QTest::keyClick(to, Qt::Key_Up);
        QCOMPARE(to->date(), QDate(2005, 3, 2));
        messages_->answers = {MessageAnswer::Yes};
        // Removing BBB's first two days out of five leaves 3 records, its first date moves to the
        // third day, and the other rows are unchanged.
        QVERIFY(ClickAndWait(u"DeleteRecords"_s));
        QVERIFY(messages_->shown[0].text.find("BBB from 2005-03-01 to 2005-03-02") != std::string::npos);
        QCOMPARE(Column(MetaStockFolderModel::Records), (QStringList{u"3"_s, u"3"_s, u"2"_s}));
        QCOMPARE(Column(MetaStockFolderModel::FirstDate).at(1), u"2005-03-03"_s);
        QCOMPARE(Stored(folder_).at("BBB"), std::size_t(3));
    }

    void FindSelectsTheSecurityOfAName() {
        QVERIFY(OpenByTyping());
        // Lower-case ccc still finds CCC, so the search ignores case.
        Type(Child(*dialog_, u"FindName"_s), u"ccc"_s);
        QVERIFY(ClickAndWait(u"Find"_s));
        QCOMPARE(dialog_->SelectedSymbols(), std::vector<std::string>{"CCC"});
        // An unknown name gives exactly one message naming it and the folder.
        Type(Child(*dialog_, u"FindName"_s), u"nobody"_s);
        QVERIFY(ClickAndWait(u"Find"_s));
        QCOMPARE(messages_->asked.size(), std::size_t(1));
        QVERIFY(messages_->asked[0].find("no security named nobody in MetaStock folder " +
                                         folder_.string()) != std::string::npos);
    }

    // A folder without master files is named with the reason and left as it is.
    void AFolderThatDoesNotOpenIsReportedAndLeftAlone() {
        TempFolder other;
        other.Write("notes.txt", "mine");
        // The result arrives with TaskFinished; the message gives the reason, the list stays empty
        // and the folder still holds only its one file.
        dialog_->OpenFolder(other.Path());
        QSignalSpy finished(dialog_.get(), &MetaStockFolderDialog::TaskFinished);
        QVERIFY(finished.wait());
        QCOMPARE(messages_->asked.size(), std::size_t(1));
        QCOMPARE(messages_->asked[0], "cannot open the MetaStock folder " + other.Path().string() +
                                          ": no readable MASTER and EMASTER files");
        QCOMPARE(dialog_->Model().rowCount(), 0);
        QCOMPARE(std::distance(std::filesystem::directory_iterator(other.Path()), {}), 1);
    }

    // The next dialog opens on the folder listed last, and the record range starts as the
    // folder's first and last dates.
    void OpensTheFolderUsedLastWithItsDates() {
        QVERIFY(OpenByTyping());
        dialog_.reset();
        // A new dialog built on the same profile reopens the folder listed last when shown, with
        // From and To set to the earliest and latest dates in the folder.
        dialog_ = std::make_unique<MetaStockFolderDialog>(*messages_, profile_);
        QSignalSpy finished(dialog_.get(), &MetaStockFolderDialog::TaskFinished);
        dialog_->show();
        QVERIFY(finished.count() > 0 || finished.wait());
        QCOMPARE(Child<QLineEdit>(*dialog_, u"Folder"_s)->text(), QString::fromStdString(folder_.string()));
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"AAA"_s, u"BBB"_s, u"CCC"_s}));
        QCOMPARE(Child<QDateEdit>(*dialog_, u"From"_s)->date(), QDate(2005, 3, 1));
        QCOMPARE(Child<QDateEdit>(*dialog_, u"To"_s)->date(), QDate(2005, 3, 5));
        // A screenshot of the listed dialog is saved to the artifacts folder, which is created if
        // needed.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        dialog_->grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/metastock-folder.png"));
    }

    // Each button is on only when it can act on what is open, selected and typed.
    void ButtonsAreOnOnlyWhenTheyCanAct() {
        // With nothing typed only Browse and Close work; a typed path enables Open; an open folder
        // adds Check and Repair; one selected row adds Delete, DeleteRecords and Rename.
        QCOMPARE(EnabledButtons(), (QStringList{u"Browse"_s, u"Close"_s}));
        Type(Child(*dialog_, u"Folder"_s), QString::fromStdString(folder_.string()));
        QCOMPARE(EnabledButtons(), (QStringList{u"Browse"_s, u"Close"_s, u"Open"_s}));
        QVERIFY(ClickAndWait(u"Open"_s));
        QCOMPARE(EnabledButtons(),
                 (QStringList{u"Browse"_s, u"Check"_s, u"Close"_s, u"Open"_s, u"Repair"_s}));
        ClickRow(0);
        QCOMPARE(EnabledButtons(), (QStringList{u"Browse"_s, u"Check"_s, u"Close"_s, u"Delete"_s,
                                                u"DeleteRecords"_s, u"Open"_s, u"Rename"_s, u"Repair"_s}));
        ClickRow(2, Qt::ControlModifier);
        Type(Child(*dialog_, u"FindName"_s), u"ccc"_s);
        // With two rows selected, Rename and DeleteRecords are off, and Find comes on once a name
        // is typed.
        QCOMPARE(EnabledButtons(), (QStringList{u"Browse"_s, u"Check"_s, u"Close"_s, u"Delete"_s, u"Find"_s,
                                                u"Open"_s, u"Repair"_s}));
    }

    // Check names what is wrong; Repair, after asking, rebuilds the folder from what reads, says
    // what it could not carry over and where the old folder is, and lists the folder anew.
    void CheckFindsAMissingDataFileAndRepairRebuilds() {
        QVERIFY(OpenByTyping());
        // A sound folder gives exactly one message saying so.
        QVERIFY(ClickAndWait(u"Check"_s));
        QCOMPARE(messages_->asked, std::vector<std::string>{"No problems found in " + folder_.string()});

        // F2.DAT is AAA's data file, as the File column showed.
        std::filesystem::remove(folder_ / "F2.DAT");
        messages_->asked.clear();
        QVERIFY(ClickAndWait(u"Check"_s));
        QCOMPARE(messages_->asked.size(), std::size_t(1));
        QVERIFY2(messages_->asked[0].find("F2.DAT") != std::string::npos, messages_->asked[0].c_str());

        messages_->asked.clear();
        // Declining Repair asks once and starts nothing, so the dialog is not left busy.
        messages_->answers = {MessageAnswer::No};
        Click(Child(*dialog_, u"Repair"_s));
        QCOMPARE(messages_->asked.size(), std::size_t(1));
        QVERIFY(!dialog_->IsBusy());

        messages_->asked.clear();
        messages_->answers = {MessageAnswer::Yes};
        // Accepting gives two messages, the question and the report; AAA cannot be carried over,
        // so the rebuilt folder keeps only BBB and CCC.
        QVERIFY(ClickAndWait(u"Repair"_s));
        QCOMPARE(messages_->asked.size(), std::size_t(2));
        const std::string& report = messages_->asked[1];
        QVERIFY2(report.starts_with("Repaired " + folder_.string() + "; the old folder is kept as "),
                 report.c_str());
        QVERIFY2(report.find("Not carried over: AAA: F2.DAT missing or unreadable") != std::string::npos,
                 report.c_str());
        QCOMPARE(Column(MetaStockFolderModel::Symbol), (QStringList{u"BBB"_s, u"CCC"_s}));
        QCOMPARE(Stored(folder_), (std::map<std::string, std::size_t>{{"BBB", 5}, {"CCC", 2}}));
    }

    // Counts the controls that must carry an accessible name; 16 is the total of such controls, so
    // adding or removing one must update it.
    void EveryControlHasAnAccessibleName() {
        const QList<QWidget*> widgets = dialog_->findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* widget : widgets) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QTableView*>(widget);
            // The parts Qt builds inside a date box or a table are named by their owner.
            const QWidget* owner = widget->parentWidget();
            const bool part =
                qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QTableView*>(owner);
            if (!control || part)
                continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
            ++checked;
        }
        QCOMPARE(checked, 16);
    }

private:
    // Fills the folder field and waits for the Open task; false means TaskFinished never came.
    bool OpenByTyping() {
        Type(Child(*dialog_, u"Folder"_s), QString::fromStdString(folder_.string()));
        return ClickAndWait(u"Open"_s);
    }

    // The spy is made before the click so a task finishing during it is still seen;
    // QSignalSpy::wait gives up after its default five seconds and returns false.
    bool ClickAndWait(const QString& button) {
        QSignalSpy finished(dialog_.get(), &MetaStockFolderDialog::TaskFinished);
        Click(Child(*dialog_, button));
        return finished.count() > 0 || finished.wait();
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView& table = dialog_->Table();
        // visualRect is in viewport coordinates, so the click goes to the viewport at the centre
        // of the row's Symbol cell; Ctrl extends the selection.
        const QRect cell = table.visualRect(table.model()->index(row, MetaStockFolderModel::Symbol));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // The object names of the enabled push buttons, sorted.
    QStringList EnabledButtons() const {
        QStringList names;
        for (const QPushButton* button : dialog_->findChildren<QPushButton*>()) {
            if (button->isEnabled())
                names << button->objectName();
        }
        names.sort();
        return names;
    }

    // Reads a column's display text in the model's current row order, so it reflects header
    // sorting.
    QStringList Column(int column) const {
        QStringList texts;
        QAbstractItemModel* model = dialog_->Table().model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Members are destroyed in reverse order, so dialog_ goes before messages_ and profile_, which
    // it was given by reference.
    MemoryProfile profile_;
    std::unique_ptr<TempFolder> data_;
    std::filesystem::path folder_;
    std::unique_ptr<ScriptedMessageBoxes> messages_;
    std::unique_ptr<MetaStockFolderDialog> dialog_;
    // Pins the clock to a fixed day for the whole test object, so results that depend on the
    // current day do not change with the day the tests run.
    test::ScopedClock clock_{
        std::make_shared<test::FixedClock>(std::chrono::year{2026} / std::chrono::December / 11)};
};

// QTEST_MAIN provides main and the QApplication the dialog needs.
QTEST_MAIN(MetaStockFolderDialogTest)
#include "metastockfolderdialog_test.moc"
