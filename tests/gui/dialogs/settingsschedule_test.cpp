// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduled update in the Settings dialog, driven as a user would, against a fake systemctl.
#include "core/base/memoryprofile.h"
#include "core/schedule/schedulefiles.h"
#include "core/schedule/schedulesetup.h"
#include "gui/dialogs/folderlistedit.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/dialogs/timefield.h"
#include "gui/help/helpfile.h"
#include "support/accessiblenames.h"
#include "support/fakesystemctl.h"
#include "support/modaldialogs.h"
#include "support/tempfolder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tessaly::test::Named;
using namespace std::chrono_literals;

namespace tessaly {

class SettingsScheduleTest : public QObject {
    Q_OBJECT

private:
    // A Settings dialog, shown, for the library folder `folder`.
    std::unique_ptr<SettingsDialog> Open(const std::filesystem::path& folder) {
        auto dialog = std::make_unique<SettingsDialog>(profile_, help_);
        dialog->SetLibraryFolder(folder);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        return dialog;
    }

    // Turns the systemctl that the dialog runs into one that records its calls.
    void UseSystemctl(const test::FakeSystemctl& systemctl) {
        qputenv("TESSALY_SYSTEMCTL", QByteArray::fromStdString(systemctl.Program().string()));
    }

    static QCheckBox* Enabled(const QDialog& dialog) {
        return Named<QCheckBox>(dialog, u"Update my library every weekday"_s);
    }
    static TimeField* Time(const QDialog& dialog) {
        return Named<TimeField>(dialog, u"Time of the weekday update"_s);
    }
    static FolderListEdit* Folders(const QDialog& dialog) {
        return dialog.findChild<FolderListEdit*>(u"ScheduleFolders"_s);
    }
    static QLabel* Note(const QDialog& dialog) { return Named<QLabel>(dialog, u"Scheduled update state"_s); }

    // Types a time as a user would: Tab from the tick box to the time, which selects its text, then
    // the digits.
    static void TypeTime(QCheckBox* enabled, TimeField* edit, const QString& digits) {
        QTest::keyClick(enabled, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        QTest::keyClicks(edit, digits);
    }

    static void ClickOk(QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }

    std::filesystem::path Timer() const { return UserUnitFolder() / kScheduleTimerName; }

    MemoryProfile profile_;
    const HelpFile help_{std::filesystem::path()};
    test::TempFolder library_;

private Q_SLOTS:
    void initTestCase() {
        // The dialog finds tessaly-cli on PATH, as a program run from a build tree does.
        const QByteArray cliFolder =
            QByteArray::fromStdString(std::filesystem::path(TESSALY_CLI).parent_path().string());
        qputenv("PATH", cliFolder + ":" + qgetenv("PATH"));
    }

    void cleanup() {
        std::error_code error;
        std::filesystem::remove_all(UserUnitFolder(), error);
    }

    void tickingTheBoxWritesAndEnablesTheUnitsForTheLibraryFolder() {
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        // The window names its folder with a separator at the end.
        const auto dialog = Open(library_.Path() / "");
        QVERIFY(dialog);
        QCheckBox* enabled = Enabled(*dialog);
        TimeField* time = Time(*dialog);
        QVERIFY(enabled && time && Note(*dialog));
        QVERIFY(!enabled->isChecked());
        QVERIFY(!time->isEnabled());
        QCOMPARE(time->text(), u"22:30"_s);
        QCOMPARE(Folders(*dialog)->Folders(), QStringList{QString::fromStdString(library_.Path().string())});
        QVERIFY(!Folders(*dialog)->isEnabled());

        QTest::mouseClick(enabled, Qt::LeftButton);
        QVERIFY(time->isEnabled());
        TypeTime(enabled, time, u"0715"_s);
        QCOMPARE(time->Time(), std::optional(7h + 15min));
        ClickOk(*dialog);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const InstalledSchedule installed = ReadInstalledSchedule(UserUnitFolder());
        QCOMPARE(int(installed.state), int(ScheduleState::On));
        QCOMPARE(installed.units.schedule, (Schedule{7h + 15min, {library_.Path()}}));
        QCOMPARE(installed.units.cli, std::filesystem::path(TESSALY_CLI));
        QCOMPARE(systemctl.Calls(),
                 (std::vector<std::string>{"--user show-environment", "--user daemon-reload",
                                           "--user enable --now tessaly-update.timer"}));
    }

    // The time field takes a time typed with or without a separator, shows it as HH:MM once left,
    // and a text that is no time keeps the dialog open with a note saying how to write one.
    void theTimeFieldTakesWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four digits") << u"1805"_s << u"18:05"_s;
        QTest::newRow("one-digit hour") << u"6:05"_s << u"06:05"_s;
        QTest::newRow("dot") << u"18.05"_s << u"18:05"_s;
        QTest::newRow("no time") << u"2505"_s << u"2505"_s;
    }
    void theTimeFieldTakesWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        const auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        TimeField* time = Time(*dialog);
        QTest::mouseClick(time, Qt::LeftButton, {}, QPoint(time->width() - 4, time->height() / 2));
        QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(time, typed);
        QTest::keyClick(time, Qt::Key_Tab);
        QCOMPARE(time->text(), shown);
        ClickOk(*dialog);
        const InstalledSchedule installed = ReadInstalledSchedule(UserUnitFolder());
        if (shown == typed) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(int(installed.state), int(ScheduleState::Off));
            QCOMPARE(Note(*dialog)->text(), u"\"2505\" is no time of day: type it as 18:05 or 1805."_s);
            return;
        }
        QCOMPARE(installed.units.schedule.timeOfDay.count(),
                 shown.left(2).toInt() * 60 + shown.right(2).toInt());
    }

    // A schedule set from the command line over two folders is shown, and a new time keeps both.
    void aScheduleAlreadySetIsShownAndANewTimeKeepsItsFolders() {
        test::TempFolder other;
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        const Schedule set{6h + 45min, {library_.Path(), other.Path()}};
        QVERIFY(InstallSchedule(set, TESSALY_CLI, UserUnitFolder(), UserManager(systemctl.Program().string()))
                    .done);
        const auto dialog = Open("/somewhere/else");
        QVERIFY(dialog);
        QVERIFY(Enabled(*dialog)->isChecked());
        QCOMPARE(Time(*dialog)->text(), u"06:45"_s);
        QCOMPARE(Folders(*dialog)->Folders(), (QStringList{QString::fromStdString(library_.Path().string()),
                                                           QString::fromStdString(other.Path().string())}));
        // Two clicks give the tick box the focus and leave it ticked.
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        TypeTime(Enabled(*dialog), Time(*dialog), u"2105"_s);
        ClickOk(*dialog);
        QCOMPARE(ReadInstalledSchedule(UserUnitFolder()).units.schedule, (Schedule{21h + 5min, set.folders}));
    }

    // The folders of the update are a list: Add puts a folder picked in it, Remove takes the selected
    // one out, and OK writes the schedule over the folders left.
    void theFolderListAddsAndRemovesFolders() {
        test::TempFolder other;
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        const auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        FolderListEdit* folders = Folders(*dialog);
        const QString otherFolder = QString::fromStdString(other.Path().string());
        folders->SetFolderPicker([&](QWidget*, const QString&, const QString&) { return otherFolder; });
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        QTest::mouseClick(folders->AddButton(), Qt::LeftButton);
        QCOMPARE(folders->Folders().size(), 2);
        QListWidget* list = folders->List();
        QVERIFY(!folders->RemoveButton()->isEnabled());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(folders->RemoveButton(), Qt::LeftButton);
        QCOMPARE(folders->Folders(), QStringList{otherFolder});
        ClickOk(*dialog);
        QCOMPARE(ReadInstalledSchedule(UserUnitFolder()).units.schedule.folders,
                 std::vector<std::filesystem::path>{other.Path()});

        // With every folder removed the dialog stays open and says what is missing.
        const auto again = Open(library_.Path());
        QListWidget* shown = Folders(*again)->List();
        QCOMPARE(shown->count(), 1);
        QTest::mouseClick(shown->viewport(), Qt::LeftButton, {},
                          shown->visualItemRect(shown->item(0)).center());
        QTest::mouseClick(Folders(*again)->RemoveButton(), Qt::LeftButton);
        ClickOk(*again);
        QVERIFY(again->isVisible());
        QVERIFY(Note(*again)->text().startsWith(u"Add a library folder"_s));
        QCOMPARE(ReadInstalledSchedule(UserUnitFolder()).units.schedule.folders,
                 std::vector<std::filesystem::path>{other.Path()});
    }

    void untickingTheBoxTurnsTheUpdateOff() {
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        QVERIFY(InstallSchedule({22h, {library_.Path()}}, TESSALY_CLI, UserUnitFolder(),
                                UserManager(systemctl.Program().string()))
                    .done);
        const auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        QVERIFY(!Time(*dialog)->isEnabled());
        ClickOk(*dialog);
        QVERIFY(!std::filesystem::exists(Timer()));
        QVERIFY(!std::filesystem::exists(UserUnitFolder() / kScheduleServiceName));
        QCOMPARE(systemctl.Calls().at(4), "--user disable --now tessaly-update.timer");
    }

    // OK with neither the tick nor the time changed runs nothing; Cancel writes nothing.
    void unchangedOrCancelledTouchesNothing() {
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        ClickOk(*dialog);
        QVERIFY(!std::filesystem::exists(UserUnitFolder()));
        dialog = Open(library_.Path());
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QVERIFY(!std::filesystem::exists(UserUnitFolder()));
        QVERIFY(systemctl.Calls().empty());
    }

    // Without a user manager the units are written and a message box says how to enable them.
    void withoutAUserManagerAMessageSaysHowToEnableTheTimer() {
        const test::FakeSystemctl systemctl(false);
        UseSystemctl(systemctl);
        const auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        QString told;
        bool opened = false;
        test::WhenModalOpens<QMessageBox>(
            [&told](QMessageBox& box) {
                told = box.text();
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            },
            &opened);
        ClickOk(*dialog);
        QVERIFY(opened);
        QVERIFY2(told.contains(u"systemctl --user enable --now tessaly-update.timer"_s), qPrintable(told));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(std::filesystem::exists(Timer()));
    }

    // A library folder that is gone keeps the dialog open with the reason, and nothing is written.
    void aMissingFolderKeepsTheDialogOpenAndSaysWhy() {
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        const auto dialog = Open(library_ / "gone");
        QVERIFY(dialog);
        QTest::mouseClick(Enabled(*dialog), Qt::LeftButton);
        ClickOk(*dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(Note(*dialog)->text(),
                 QString::fromStdString((library_ / "gone").string()) + u" is not a folder"_s);
        QVERIFY(!std::filesystem::exists(UserUnitFolder()));
        QVERIFY(systemctl.Calls().empty());
    }

    // Units this program did not write are named, and left alone unless the box is ticked.
    void foreignUnitsAreNamedAndLeftAlone() {
        const test::FakeSystemctl systemctl(true);
        UseSystemctl(systemctl);
        std::filesystem::create_directories(UserUnitFolder());
        test::WriteFile(Timer(), "[Timer]\nOnCalendar=daily\n");
        const auto dialog = Open(library_.Path());
        QVERIFY(dialog);
        QVERIFY(!Enabled(*dialog)->isChecked());
        QVERIFY(Note(*dialog)->text().startsWith(u"tessaly-update.timer in "_s));
        QVERIFY(
            Note(*dialog)->text().endsWith(u" was not written by Tessaly; ticking the box replaces it."_s));
        ClickOk(*dialog);
        QCOMPARE(test::ReadFile(Timer()), "[Timer]\nOnCalendar=daily\n");
        QVERIFY(systemctl.Calls().empty());
    }
};

} // namespace tessaly

QTEST_MAIN(tessaly::SettingsScheduleTest)
#include "settingsschedule_test.moc"
