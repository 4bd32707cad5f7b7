// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/memoryprofile.h"
#include "core/datafile/calendar.h"
#include "core/sources/endpoints.h"
#include "core/sources/sourcesettings.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/help/helpfile.h"
#include "gui/help/helpkey.h"
#include "gui/help/helpviewer.h"
#include "support/accessiblenames.h"
#include "support/fakequoteserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using tessaly::test::Named;

namespace tessaly {

namespace {

// Clicks the Ok button of the dialog's first QDialogButtonBox, as a user would, rather than
// calling accept() directly.
void ClickOk(QDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// The function-local static builds the shipped help once, on first use, and every test and dialog
// shares it.
const HelpFile& ShippedHelp() {
    static const HelpFile help(TESSALY_HELP_DIR);
    return help;
}

// The help page shown now, or empty when no help viewer is open.
QString ShownHelpPage() {
    // The help viewer opens as its own top-level window, so the scan covers every top-level
    // widget. It returns the file name of the first visible viewer's page, without its folder.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<HelpViewer*>(window); viewer && viewer->isVisible())
            return viewer->Browser().source().fileName();
    }
    return {};
}

// Closes every viewer, visible or not, so that ShownHelpPage starts from empty again.
void CloseHelp() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<HelpViewer*>(window))
            window->close();
    }
}

// On a combo box each Down moves one item on, so times is the distance from the current item.
void PressKey(QWidget* widget, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(widget, key);
}

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty MemoryProfile shows the defaults: the built-in historical host and a 500 ms request
    // interval.
    void showsTheEndpointsAndWritesThemOnOk() {
        MemoryProfile profile;
        SettingsDialog dialog(profile, ShippedHelp());
        auto* historical = dialog.findChild<QLineEdit*>(u"HistoricalHost"_s);
        QCOMPARE(historical->text().toStdString(), DefaultEndpoints().historicalHost);
        QCOMPARE(dialog.findChild<QSpinBox*>(u"MinRequestIntervalMs"_s)->value(), 500);
        // The artifacts folder must exist before the screenshot is saved, or the save fails.
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        dialog.show();
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/settingsdialog.png")));

        // The spaces round the address are trimmed before it is written, as the compare below
        // shows.
        historical->setText(u"  http://127.0.0.1:9/  "_s);
        dialog.findChild<QLineEdit*>(u"MakerHost"_s)->setText(u"http://maker.example/"_s);
        dialog.findChild<QSpinBox*>(u"MinRequestIntervalMs"_s)->setValue(1200);
        dialog.accept();
        QCOMPARE(profile.GetString(kEndpointsSection, kHistoricalHostName, ""), "http://127.0.0.1:9/");
        QCOMPARE(profile.GetString(kEndpointsSection, kMakerHostName, ""), "http://maker.example/");
        QCOMPARE(profile.GetInt(kEndpointsSection, kMinRequestIntervalName, 0), 1200);
    }

    // After reject() the profile still holds the value written before the dialog opened.
    void cancelChangesNothing() {
        MemoryProfile profile;
        profile.WriteString(kEndpointsSection, kQuoteHostName, "http://mine/");
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.findChild<QLineEdit*>(u"QuoteHost"_s)->setText(u"http://other/"_s);
        dialog.reject();
        QCOMPARE(profile.GetString(kEndpointsSection, kQuoteHostName, ""), "http://mine/");
    }

    // The sources are named in words; their addresses stay folded away until Advanced is ticked.
    void addressesAreUnderAdvanced() {
        MemoryProfile profile;
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.show();
        // isVisible() is only meaningful once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* historical = dialog.findChild<QLineEdit*>(u"HistoricalHost"_s);
        auto* advanced = dialog.findChild<QGroupBox*>(u"Advanced"_s);
        QVERIFY(historical && advanced);
        QVERIFY(!historical->isVisible());
        QVERIFY(!advanced->isChecked());
        // Alt+C ticks the Advanced group, which shows the host fields; the second Alt+C hides them
        // again.
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        QVERIFY(advanced->isChecked());
        QVERIFY(historical->isVisible());
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        QVERIFY(!historical->isVisible());
    }

    // The sources are picked and the token typed as a user would, the token hidden until Show is
    // ticked; OK writes them to the Sources section.
    void sourcesAndTokenAreEnteredAndWrittenOnOk() {
        MemoryProfile profile;
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* source = Named<QComboBox>(dialog, u"Quote source"_s);
        auto* fallback = Named<QComboBox>(dialog, u"Fallback source"_s);
        auto* token = Named<QLineEdit>(dialog, u"Tiingo token"_s);
        auto* show = Named<QCheckBox>(dialog, u"Show the Tiingo token"_s);
        QVERIFY(source && fallback && token && show);
        QCOMPARE(source->currentText(), u"Chart API (daily, weekly and monthly history)"_s);
        QCOMPARE(fallback->currentText(), u"None"_s);

        // One Down moves the source from Chart API to Tiingo. Three Downs move the fallback from
        // None to the CSV quote server.
        PressKey(source, Qt::Key_Down, 1);
        PressKey(fallback, Qt::Key_Down, 3);
        QCOMPARE(source->currentText(), u"Tiingo (daily history, with your own token)"_s);
        QCOMPARE(fallback->currentText(), u"CSV quote server (its address under Advanced)"_s);
        QTest::keyClicks(token, u"9f3e-token"_s);
        // Password echo keeps the typed token out of the displayed text.
        QCOMPARE(token->echoMode(), QLineEdit::Password);
        QVERIFY(!token->displayText().contains(u"9f3e"_s));
        // The first click on Show reveals the token and the second masks it again.
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(token->displayText(), u"9f3e-token"_s);
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(token->echoMode(), QLineEdit::Password);

        // The profile stores short identifiers ("tiingo", "csv"), not the labels shown in the
        // combo boxes.
        ClickOk(dialog);
        QCOMPARE(profile.GetString(kSourcesSection, kSourceName, ""), "tiingo");
        QCOMPARE(profile.GetString(kSourcesSection, kFallbackSourceName, ""), "csv");
        QCOMPARE(profile.GetString(kSourcesSection, kTiingoTokenName, ""), "9f3e-token");
    }

    // What the settings hold is shown; a fallback that is the source itself, and a cleared token,
    // are written as none.
    void storedSourcesAreShownAndChanged() {
        MemoryProfile profile;
        profile.WriteString(kSourcesSection, kSourceName, "tiingo");
        profile.WriteString(kSourcesSection, kFallbackSourceName, "chart");
        profile.WriteString(kSourcesSection, kTiingoTokenName, "abc");
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* source = Named<QComboBox>(dialog, u"Quote source"_s);
        auto* fallback = Named<QComboBox>(dialog, u"Fallback source"_s);
        auto* token = Named<QLineEdit>(dialog, u"Tiingo token"_s);
        QCOMPARE(source->currentText(), u"Tiingo (daily history, with your own token)"_s);
        QCOMPARE(fallback->currentText(), u"Chart API (daily, weekly and monthly history)"_s);
        QCOMPARE(token->text(), u"abc"_s);

        // One Down makes the fallback Tiingo, the same as the source, so OK writes the fallback as
        // empty.
        PressKey(fallback, Qt::Key_Down, 1);
        QCOMPARE(fallback->currentText(), u"Tiingo (daily history, with your own token)"_s);
        token->setFocus();
        // Ctrl+A selects the whole token and Delete clears it.
        QTest::keyClick(token, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(token, Qt::Key_Delete);
        ClickOk(dialog);
        QCOMPARE(profile.GetString(kSourcesSection, kSourceName, ""), "tiingo");
        // The default "x" tells a missing key from a key written as empty: "" can only come from a
        // written empty value.
        QCOMPARE(profile.GetString(kSourcesSection, kFallbackSourceName, "x"), "");
        QCOMPARE(profile.GetString(kSourcesSection, kTiingoTokenName, "x"), "");
    }

    // Without a choice in the settings the historical host decides the source, and keeps deciding
    // after an OK that changed none of the sources.
    void anUnchangedChoiceIsNotWritten() {
        // With only the historical host set, the source combo infers the CSV quote server.
        MemoryProfile profile;
        profile.WriteString(kEndpointsSection, kHistoricalHostName, "http://127.0.0.1:9/");
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(Named<QComboBox>(dialog, u"Quote source"_s)->currentText(),
                 u"CSV quote server (its address under Advanced)"_s);
        ClickOk(dialog);
        // After OK none of the three source keys exists, so the historical host goes on deciding
        // the source.
        for (std::string_view name : {kSourceName, kFallbackSourceName, kTiingoTokenName})
            QVERIFY2(!profile.HasValue(kSourcesSection, name), name.data());
    }

    // The Help button and F1 anywhere in the dialog open the page about the settings; every control
    // has a name a screen reader can say.
    void helpButtonAndF1ShowTheSettingsPage() {
        MemoryProfile profile;
        SettingsDialog dialog(profile, ShippedHelp());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Joining the unnamed controls puts their names into the failure message; an empty string
        // means every control is named.
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        QPushButton* help = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help);
        QVERIFY(help);
        QVERIFY(help->text().contains(u"Help"_s));
        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(ShownHelpPage(), u"settings.htm"_s);
        CloseHelp();
        QCOMPARE(ShownHelpPage(), QString());

        // The main window installs the F1 key for the program; here the test does.
        HelpKey key(ShippedHelp());
        // The HelpKey filter sees every key event in the application, the F1 pressed inside the
        // dialog included.
        QApplication::instance()->installEventFilter(&key);
        auto* symbol = dialog.findChild<QLineEdit*>(u"TestSymbol"_s);
        QTest::keyClick(symbol, Qt::Key_F1);
        QCOMPARE(ShownHelpPage(), u"settings.htm"_s);
        // F1 opens help without changing the symbol field, which still holds its default "MSFT".
        QCOMPARE(symbol->text(), u"MSFT"_s);
        CloseHelp();
    }

    // A local fake quote server, loaded with fixtures for today, answers every test button.
    void testButtonsShowWhatTheSourceGaveOrTheError() {
        test::FakeQuoteServer server;
        QVERIFY(server.Start());
        server.LoadBuiltInFixtures(Today());
        MemoryProfile profile;
        SettingsDialog dialog(profile, ShippedHelp());
        // Space on the Advanced group ticks it, so the host fields below take part in the tests.
        QTest::keyClick(dialog.findChild<QGroupBox*>(u"Advanced"_s), Qt::Key_Space);
        const QString base = QString::fromStdString(server.BaseUrl());
        // All three hosts point at the fake server's base URL.
        for (const char* name : {"HistoricalHost", "QuoteHost", "CurrencyHost"})
            dialog.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(base);
        auto* result = dialog.findChild<QLabel*>(u"TestResult"_s);
        // The request runs beside the window, which says meanwhile whom it asks.
        const auto Test = [&dialog, result](const QString& button) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
            // "Asking " appears at once after the click, because the request runs while the window
            // stays live; QTRY then waits until testing ends.
            QVERIFY(result->text().startsWith(u"Asking "_s));
            QTRY_VERIFY(!dialog.IsTesting());
        };
        // "bars?" accepts both "1 bar" and "N bars". The close is digits and dots only.
        const QRegularExpression bars(
            u"^\\d+ bars? from \\d{4}-\\d\\d-\\d\\d to \\d{4}-\\d\\d-\\d\\d, last close [0-9.]+$"_s);

        Test(u"HistoricalHostTest"_s);
        QVERIFY2(bars.match(result->text()).hasMatch(), qPrintable(result->text()));
        Test(u"QuoteHostTest"_s);
        QVERIFY2(result->text().startsWith(u"Quote of "_s), qPrintable(result->text()));
        Test(u"CurrencyHostTest"_s);
        QVERIFY2(bars.match(result->text()).hasMatch(), qPrintable(result->text()));

        // The fixtures hold no XYZQ, so the historical request reports "not found".
        dialog.findChild<QLineEdit*>(u"TestSymbol"_s)->setText(u"XYZQ"_s);
        Test(u"HistoricalHostTest"_s);
        QCOMPARE(result->text(), u"not found"_s);

        // An empty host is refused before any request is made, with a message that names the
        // settings key.
        dialog.findChild<QLineEdit*>(u"HistoricalHost"_s)->clear();
        Test(u"HistoricalHostTest"_s);
        QCOMPARE(result->text(),
                 u"No server is configured for this request (Endpoints/HistoricalHost in the settings)."_s);

        // With the server stopped the connection fails, and the error is reported with a "network:
        // " prefix.
        server.Stop();
        dialog.findChild<QLineEdit*>(u"QuoteHost"_s)->setText(base);
        Test(u"QuoteHostTest"_s);
        QVERIFY2(result->text().startsWith(u"network: "_s), qPrintable(result->text()));
    }
};

} // namespace tessaly

QTEST_MAIN(tessaly::SettingsDialogTest)
#include "settingsdialog_test.moc"
