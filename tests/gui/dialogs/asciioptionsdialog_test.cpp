// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "gui/dialogs/asciioptionsdialog.h"
#include "gui/dialogs/conversiondialogs_support.h"
#include "gui/dialogs/saveoptiondialog.h"
#include "gui/help/helpviewer.h"
#include "support/accessiblenames.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace tessaly;
using namespace tessaly::test;

namespace {

// Looks a control up by object name and stops the whole run through qFatal when it is absent, so a
// renamed control shows up as a named failure instead of a null dereference later in the test.
template <typename T = QAbstractButton>
T* Child(QWidget& dialog, const QString& name) {
    T* child = dialog.findChild<T*>(name);
    if (!child)
        qFatal("no control %s", qPrintable(name));
    return child;
}

// Sends a real mouse press and release at the button's centre, so the click goes through normal
// event delivery and lands where a user would click.
void Click(QWidget& dialog, const QString& name) {
    QAbstractButton* button = Child(dialog, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Returns the preset list by reference; every call repeats the lookup, so the list is found again
// after the dialog rebuilds its contents.
QListWidget& Presets(QWidget& dialog) {
    return *Child<QListWidget>(dialog, u"Presets"_s);
}

// Collects the shown preset names in row order, which is how the tests check the sorting and the
// effect of rename and delete.
QStringList PresetNames(QWidget& dialog) {
    QStringList names;
    for (int i = 0; i < Presets(dialog).count(); ++i)
        names << Presets(dialog).item(i)->text();
    return names;
}

// Clicks the centre of the row's visual rectangle in the viewport; the tests that use it show the
// dialog first, so the row has real geometry to hit.
void ClickPreset(QWidget& dialog, int row) {
    QListWidget& list = Presets(dialog);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

QString HeaderText(QWidget& dialog) {
    return Child<QLineEdit>(dialog, u"HeadersLine"_s)->text();
}

// Date (as 20050229), Open, High, Low and Volume on, Close off, a header typed by hand.
ConversionOption WithoutClose() {
    ConversionOption option;
    option.close = false;
    // A header that no builder would produce, so any test can see whether a click rebuilt the line
    // or left the typed text in place.
    option.headersLine = "typed by hand";
    return option;
}

} // namespace

class AsciiOptionsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before every test function, so each test gets a new HelpFile over the
    // temporary folder and none sees state left by another.
    void init() { help_ = std::make_unique<HelpFile>(folder_.Path()); }

    // Each click on a field, a date layout, Include headers or Single output file builds the header
    // line anew from what the boxes show; a separator does not.
    void HeaderLineRebuild_data() {
        // Each row lists the buttons to click in order, the header line expected afterwards and
        // whether the header box should then be enabled.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("headerBoxEnabled");
        // The option opens with Close off, so one click ticks it, and <CLOSE> lands between <LOW>
        // and <VOL>: the built order is fixed by the fields, not by the order of clicks.
        QTest::newRow("ticking Close")
            << QStringList{u"Close"_s} << u"<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"_s << true;
        // Open starts ticked, so a single click removes <OPEN> and leaves the other fields in
        // their usual order.
        QTest::newRow("unticking Open")
            << QStringList{u"Open"_s} << u"<DTYYYYMMDD>,<HIGH>,<LOW>,<VOL>"_s << true;
        // A date layout button replaces the date token, here <DTYYYYMMDD> with <DD-MMM-YY>, and
        // the other fields stay as they were.
        QTest::newRow("date layout") << QStringList{u"DateFormat8"_s}
                                     << u"<DD-MMM-YY>,<OPEN>,<HIGH>,<LOW>,<VOL>"_s << true;
        // Symbol and Periodicity come ahead of the date and Interest comes after the volume,
        // whatever the order in which they were clicked.
        QTest::newRow("every other column")
            << QStringList{u"Symbol"_s, u"Periodicity"_s, u"Interest"_s}
            << u"<TICKER>,<PER>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<VOL>,<OPENINT>"_s << true;
        // Picking a separator alone must not touch the header, so the hand-typed text is still
        // shown.
        QTest::newRow("separator keeps the typed line")
            << QStringList{u"Separator3"_s} << u"typed by hand"_s << true;
        // After the tab separator, a field click rebuilds the line and still joins the tokens with
        // commas, so the separator choice never reaches the header line.
        QTest::newRow("tab separator, then a field: still commas")
            << QStringList{u"Separator3"_s, u"Close"_s} << u"<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"_s
            << true;
        // Unticking Include headers still rebuilds the line, but the box holding it turns
        // disabled.
        QTest::newRow("headers off") << QStringList{u"Headers"_s}
                                     << u"<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<VOL>"_s << false;
        // Ticking Single output file also forces Symbol on, which is why <TICKER> is added at the
        // front.
        QTest::newRow("single file") << QStringList{u"Single"_s}
                                     << u"<TICKER>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<VOL>"_s << true;
    }
    // QAbstractButton::click emits the button's signals without any window geometry, so this test
    // never shows the dialog.
    void HeaderLineRebuild() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, header);
        QFETCH(bool, headerBoxEnabled);
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(WithoutClose(), profile, messages, *help_);
        // Before any click the typed line is still shown as given, which proves that building the
        // dialog does not rebuild the header.
        QCOMPARE(HeaderText(dialog), u"typed by hand"_s);
        for (const QString& name : clicks)
            Child(dialog, name)->click();
        QCOMPARE(HeaderText(dialog), header);
        QCOMPARE(Child<QLineEdit>(dialog, u"HeadersLine"_s)->isEnabled(), headerBoxEnabled);
    }

    // A field clicked off and on again brings back the line the dialog opened with.
    void FieldOffAndOnGivesBackTheDefaultLine() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        const ConversionOption defaults;
        AsciiOptionsDialog dialog(defaults, profile, messages, *help_);
        // Shown and exposed first, because the clicks below are real mouse events aimed at the
        // box's on-screen centre.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QAbstractButton* volume = Child(dialog, u"Volume"_s);
        QTest::mouseClick(volume, Qt::LeftButton, {}, volume->rect().center());
        QCOMPARE(HeaderText(dialog), u"<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>"_s);
        QTest::mouseClick(volume, Qt::LeftButton, {}, volume->rect().center());
        // Comparing with the default option's stored line checks that the default headersLine and
        // the line the builder makes from the default fields agree.
        QCOMPARE(HeaderText(dialog), QString::fromStdString(defaults.headersLine));
    }

    // A tick rebuilds the header and throws away what was typed before it; text typed after the
    // last tick reaches OK unchanged, and Option then holds both the typed line and the ticked
    // Close.
    void TypedHeaderIsLostOnATickAndKeptWhenTypedLast() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(WithoutClose(), profile, messages, *help_);
        QLineEdit* header = Child<QLineEdit>(dialog, u"HeadersLine"_s);
        header->setText(u"Date;Close"_s);
        Child(dialog, u"Close"_s)->click();
        QCOMPARE(header->text(), u"<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"_s);
        header->setText(u"Date;Close"_s);
        Child(dialog, u"OK"_s)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Option().headersLine, std::string("Date;Close"));
        QVERIFY(dialog.Option().close);
    }

    void SingleFileFillsTheNameAndLocksSymbol() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        ConversionOption option;
        // With the name cleared, ticking Single output file has to fill in a name itself, and the
        // test expects "ascii_file".
        option.fileName.clear();
        AsciiOptionsDialog dialog(option, profile, messages, *help_);
        QAbstractButton* symbol = Child(dialog, u"Symbol"_s);
        QLineEdit* fileName = Child<QLineEdit>(dialog, u"FileName"_s);
        // With the default option Symbol is free and unticked, and the file name box is locked
        // while Single is off.
        QVERIFY(symbol->isEnabled());
        QVERIFY(!symbol->isChecked());
        QVERIFY(!fileName->isEnabled());

        Child(dialog, u"Single"_s)->click();
        QCOMPARE(fileName->text(), u"ascii_file"_s);
        QVERIFY(fileName->isEnabled());
        QVERIFY(symbol->isChecked());
        QVERIFY(!symbol->isEnabled());
        QVERIFY(HeaderText(dialog).startsWith(u"<TICKER>,"_s));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The test expects UnnamedControls to list nothing, so every control in the shown dialog
        // has a name for assistive tools.
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        SaveScreenshot(dialog, u"conversion-options.png"_s);

        // Off again: the name box locks, Symbol is free and keeps its tick.
        Child(dialog, u"Single"_s)->click();
        // Unticking Single does not give Symbol its old value back: it stays ticked, and the
        // filled-in name stays in the box.
        QVERIFY(!fileName->isEnabled());
        QVERIFY(symbol->isEnabled());
        QVERIFY(symbol->isChecked());
        QCOMPARE(fileName->text(), u"ascii_file"_s);
    }

    // The rules run at construction: Single on forces Symbol ticked and locked even though the
    // option says otherwise, and headers off disables the header box.
    void OpeningWithSingleOnChecksSymbol() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        ConversionOption option;
        option.singleFile = true;
        option.symbol = false;
        option.headers = false;
        AsciiOptionsDialog dialog(option, profile, messages, *help_);
        QVERIFY(Child(dialog, u"Symbol"_s)->isChecked());
        QVERIFY(!Child(dialog, u"Symbol"_s)->isEnabled());
        QVERIFY(Child<QLineEdit>(dialog, u"FileName"_s)->isEnabled());
        QVERIFY(!Child<QLineEdit>(dialog, u"HeadersLine"_s)->isEnabled());
        // Opening does not rebuild the header line.
        QCOMPARE(HeaderText(dialog).toStdString(), option.headersLine);
        // ControlValues reports the forced Symbol, while the header line stays the option's own,
        // as it was not rebuilt.
        QVERIFY(dialog.ControlValues().symbol);
    }

    // A hand-edited option with every flag off; Default brings the standard layout.
    void DefaultShowsTheDefaults() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        // The test relies on LoadCurrentOption giving an option with date off when the
        // CurrentOption section holds only an empty Extension.
        profile.WriteString("CurrentOption", "Extension", "");
        const ConversionOption empty = LoadCurrentOption(profile);
        QVERIFY(!empty.date);
        AsciiOptionsDialog dialog(empty, profile, messages, *help_);
        QVERIFY(!Child<QLineEdit>(dialog, u"HeadersLine"_s)->isEnabled());
        Child(dialog, u"Default"_s)->click();
        // After Default the controls show the default-constructed option in every field, and the
        // lock states match it: header box on, file name box off, Symbol free.
        QCOMPARE(dialog.ControlValues(), ConversionOption{});
        QVERIFY(Child<QLineEdit>(dialog, u"HeadersLine"_s)->isEnabled());
        QVERIFY(!Child<QLineEdit>(dialog, u"FileName"_s)->isEnabled());
        QVERIFY(Child(dialog, u"Symbol"_s)->isEnabled());
        // These two buttons are the ones that show the default date layout and the default
        // separator.
        QVERIFY(Child<QRadioButton>(dialog, u"DateFormat4"_s)->isChecked());
        QVERIFY(Child<QRadioButton>(dialog, u"Separator1"_s)->isChecked());
        // Nothing is taken until OK.
        QCOMPARE(dialog.Option(), empty);
    }

    void CancelKeepsTheOption() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        const ConversionOption option = WithoutClose();
        AsciiOptionsDialog dialog(option, profile, messages, *help_);
        // Default comes last, so the dialog shows defaults mixed with a typed extension when
        // Cancel is clicked; none of it may reach Option.
        for (const QString& name : {u"Close"_s, u"Single"_s, u"Separator0"_s, u"DateFormat2"_s, u"Default"_s})
            Child(dialog, name)->click();
        Child<QLineEdit>(dialog, u"Extension"_s)->setText(u"csv"_s);
        Child(dialog, u"Cancel"_s)->click();
        // Rejected, and Option still equals the option the dialog was built with.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Option(), option);
    }

    // The loaded preset's values are shown and the rules applied, but the file name stays the
    // one the box had ("ascii_file" when it was empty).
    void LoadKeepsTheFileName_data() {
        // Each row gives the text in the file name box before Load and the name expected after it.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("typed name") << u"my_export"_s << u"my_export"_s;
        QTest::newRow("empty box") << QString() << u"ascii_file"_s;
    }
    void LoadKeepsTheFileName() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        MemoryProfile profile;
        ConversionOption preset;
        preset.singleFile = true;
        preset.symbol = false;
        preset.separator = Separator::Tab;
        preset.dateFormat = DateFormat::DayMonthNameShortYear;
        preset.headers = false;
        preset.headersLine = "preset header";
        preset.fileName = "preset_file";
        // The preset is stored in the profile under the name Weekly before the dialog opens, so
        // the dialog lists it as its only row.
        QVERIFY(SavePresetOption(profile, "Weekly", preset));
        ScriptedMessageBoxes messages;
        // The dialog opens with the default option, so every difference after Load comes from the
        // preset.
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, *help_);
        Child<QLineEdit>(dialog, u"FileName"_s)->setText(before);

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Row 0 is the only preset; the dialog is shown first because ClickPreset needs real row
        // geometry.
        ClickPreset(dialog, 0);
        Click(dialog, u"Load"_s);

        // The expected values are the preset's, with Symbol forced on by Single output file and
        // the file name taken from the box instead of the preset's "preset_file".
        ConversionOption expected = preset;
        expected.symbol = true;
        expected.fileName = after.toStdString();
        QCOMPARE(dialog.ControlValues(), expected);
        QVERIFY(!Child(dialog, u"Symbol"_s)->isEnabled());
        QVERIFY(Child<QLineEdit>(dialog, u"FileName"_s)->isEnabled());
        QVERIFY(!Child<QLineEdit>(dialog, u"HeadersLine"_s)->isEnabled());
    }

    // The list is alphabetical, and Load shows the preset clicked, also one of two of a name.
    void PresetListIsSortedAndLoadsTheOneClicked() {
        MemoryProfile profile;
        ConversionOption first;
        first.separator = Separator::Space;
        ConversionOption second;
        second.separator = Separator::Slash;
        // Two presets share the name MyOption and differ only in separator; both are kept and
        // shown, one row each.
        for (const auto& [name, option] : std::vector<std::pair<std::string, ConversionOption>>{
                 {"beta", {}}, {"MyOption", first}, {"alpha", {}}, {"MyOption", second}, {"Gamma", {}}})
            QVERIFY(SavePresetOption(profile, name, option));
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, *help_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The sort ignores case: a plain byte order would put Gamma and MyOption ahead of alpha
        // and beta, but here they fall in among them.
        QCOMPARE(PresetNames(dialog),
                 (QStringList{u"alpha"_s, u"beta"_s, u"Gamma"_s, u"MyOption"_s, u"MyOption"_s}));
        // The first row is current when the dialog opens.
        QCOMPARE(Presets(dialog).currentRow(), 0);
        // Among equal names the rows keep the save order, so row 4 is the second MyOption, with
        // Slash, and row 3 the first one, with Space.
        ClickPreset(dialog, 4);
        Click(dialog, u"Load"_s);
        QVERIFY(dialog.ControlValues().separator == Separator::Slash);
        ClickPreset(dialog, 3);
        Click(dialog, u"Load"_s);
        QVERIFY(dialog.ControlValues().separator == Separator::Space);
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        SaveScreenshot(dialog, u"conversion-options-presets.png"_s);
    }

    // Without presets only Save is on.
    void WithoutPresetsOnlySaveIsOn() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, *help_);
        QCOMPARE(Presets(dialog).count(), 0);
        for (const QString& name : {u"Load"_s, u"RenamePreset"_s, u"DeletePreset"_s})
            QVERIFY2(!Child(dialog, name)->isEnabled(), qPrintable(name));
        QVERIFY(Child(dialog, u"Save"_s)->isEnabled());
        // Opening the dialog with no presets writes nothing to Settings/PresetOptions.
        QVERIFY(!profile.HasValue("Settings", "PresetOptions"));
    }

    // Rename edits the name in place, Enter stores it; Delete asks first, No keeps the preset.
    void RenameAndDeleteAPreset() {
        MemoryProfile profile;
        ConversionOption tabs;
        tabs.separator = Separator::Tab;
        QVERIFY(SavePresetOption(profile, "Closes", ConversionOption{}));
        QVERIFY(SavePresetOption(profile, "Tabs", tabs));
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, *help_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Rows are sorted, so row 0 is Closes and row 1 is Tabs.
        ClickPreset(dialog, 0);
        Click(dialog, u"RenamePreset"_s);
        // Rename opens an editor inside the list and gives it focus, so the focus widget is the
        // line edit to type into.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Ctrl+A selects the old name, so the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, u"Weekly closes"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the edit once the key is handled.
        QTRY_COMPARE(EnumPresetOptions(profile), (std::vector<std::string>{"Weekly closes", "Tabs"}));
        QTRY_COMPARE(PresetNames(dialog), (QStringList{u"Tabs"_s, u"Weekly closes"_s}));
        // The renamed preset stays the current item after the list is sorted again.
        QCOMPARE(Presets(dialog).currentItem()->text(), u"Weekly closes"_s);

        // Row 0 is now Tabs, the preset the delete questions below are about.
        ClickPreset(dialog, 0);
        // The scripted boxes answer the next question with No, so the first Delete must leave both
        // presets stored.
        messages.answers = {MessageAnswer::No};
        Click(dialog, u"DeletePreset"_s);
        QCOMPARE(messages.asked, std::vector<std::string>{"Delete the preset Tabs?"});
        QCOMPARE(EnumPresetOptions(profile).size(), std::size_t(2));
        messages.answers = {MessageAnswer::Yes};
        Click(dialog, u"DeletePreset"_s);
        QCOMPARE(EnumPresetOptions(profile), std::vector<std::string>{"Weekly closes"});
        QCOMPARE(PresetNames(dialog), QStringList{u"Weekly closes"_s});
        // Renaming keeps the preset's values; only its name changed.
        QCOMPARE(LoadPresetOption(profile, "Weekly closes"), std::optional(ConversionOption{}));
    }

    // SaveOptionDialog proposes MyOption as the name; with the box cleared, accept shows a
    // message, keeps the dialog open and stores nothing.
    void SaveRefusesAnEmptyName() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        SaveOptionDialog save(profile, ConversionOption{}, messages);
        QCOMPARE(save.NameEdit().text(), u"MyOption"_s);
        save.show();
        QVERIFY(QTest::qWaitForWindowExposed(&save));
        SaveScreenshot(save, u"custom-conversion-option.png"_s);
        save.NameEdit().clear();
        save.accept();
        QCOMPARE(messages.asked,
                 std::vector<std::string>{"Please enter the name of your conversion option."});
        QVERIFY(save.isVisible());
        QVERIFY(EnumPresetOptions(profile).empty());
        QVERIFY(!profile.HasValue("Settings", "PresetOptions"));
    }

    // Save stores what the boxes show at that moment, not the option the dialog came with.
    void SaveStoresTheShownValues() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, *help_);
        Child(dialog, u"Separator3"_s)->click();
        Child<QLineEdit>(dialog, u"Extension"_s)->setText(u"prn"_s);
        bool saved = false;
        // WhenModalOpens is given the steps to run on the SaveOptionDialog that Save opens; the
        // callback fills in a name and accepts, and saved records that it ran.
        WhenModalOpens<SaveOptionDialog>(
            [](SaveOptionDialog& save) {
                save.NameEdit().setText(u"Tabs"_s);
                save.accept();
            },
            &saved);
        Child(dialog, u"Save"_s)->click();
        QVERIFY(saved);
        // The name was not empty, so no message was asked.
        QVERIFY(messages.asked.empty());
        QCOMPARE(EnumPresetOptions(profile), std::vector<std::string>{"Tabs"});
        QCOMPARE(PresetNames(dialog), QStringList{u"Tabs"_s});
        const std::optional<ConversionOption> stored = LoadPresetOption(profile, "Tabs");
        QVERIFY(stored.has_value());
        // The stored preset equals what the controls show, including the tab separator and the
        // typed extension.
        QCOMPARE(*stored, dialog.ControlValues());
        QVERIFY(stored->separator == Separator::Tab);
        QCOMPARE(stored->extension, std::string("prn"));
    }

    // Help shows the shipped page of the options in the program's help viewer.
    void HelpShowsTheOptionsPage() {
        MemoryProfile profile;
        ScriptedMessageBoxes messages;
        // The help folder that ships with the program, instead of the temporary folder, so the
        // real options page can be found and shown.
        const HelpFile shipped(TESSALY_HELP_DIR);
        AsciiOptionsDialog dialog(ConversionOption{}, profile, messages, shipped);
        dialog.show();
        Child(dialog, u"Help"_s)->click();
        // The viewer is created as a child of the dialog, so findChild finds it after Help.
        auto* viewer = dialog.findChild<HelpViewer*>();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // The page is compared by the end of its local path, so the test does not depend on where
        // the help folder lives.
        QVERIFY(viewer->Browser().source().toLocalFile().endsWith(u"/convertopt.htm"_s));
        QVERIFY(viewer->Browser().toPlainText().contains(u"Single output file"_s));
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        SaveScreenshot(*viewer, u"help-convertopt.png"_s);
    }

private:
    // Lives as long as the test object; the HelpFile that init makes for each test is built over
    // its path.
    TempFolder folder_;
    std::unique_ptr<HelpFile> help_;
};

QTEST_MAIN(AsciiOptionsDialogTest)
#include "asciioptionsdialog_test.moc"
