// SPDX-License-Identifier: GPL-3.0-or-later
// The window's thread never waits for the network or for long work on files: the download, the
// symbol database update, the update check and the settings' endpoint test run against a server
// that takes the request and never answers and one that sends a few bytes every 50 ms, and both
// conversions run over 5,000 securities, while a 5 ms timer on the window's thread records the
// largest gap between its ticks; then a click on Cancel must end each within a second, as cancelled
// and without an error box.
#include "core/base/memoryprofile.h"
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "gui/dialogs/asciiconversiondialog.h"
#include "gui/dialogs/conversiondialogs_support.h"
#include "gui/dialogs/conversionsummarydialog.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/metastockconversiondialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/settingsdialog.h"
#include "gui/dialogs/updatecheckdialog.h"
#include "gui/help/helpfile.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/foldertext.h"
#include "support/scriptedhttpserver.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using namespace tessaly;
using Delivery = tessaly::test::ScriptedHttpServer::Reply::Delivery;

namespace {

// The largest stall of the window's thread a command may cause.
constexpr qint64 kLongestGapMs = 100;
// How soon a click on Cancel must end a command.
constexpr qint64 kCancelWithinMs = 1000;

// Records the largest gap between the ticks of a 5 ms timer on the window's thread: a stall of that
// thread shows as a gap far beyond the 5 ms.
class StallProbe {
public:
    StallProbe() {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        largest_ = 0;
        timer_.start();
    }
    qint64 Stop() {
        Tick();
        timer_.stop();
        return largest_;
    }

private:
    void Tick() {
        const qint64 now = clock_.elapsed();
        largest_ = std::max(largest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 largest_ = 0;
};

// The text a slow server drips: long enough to last far beyond the test.
std::string LongText(const std::string& head, const std::string& line) {
    std::string text = head;
    for (int i = 0; i < 400; ++i)
        text += line;
    return text;
}

struct NoList final : SecuritiesList {
    void RemoveSecurityRows(std::string_view) override {}
    void AddSecurityRow(std::string_view, const std::filesystem::path&) override {}
};

// What one command did once Cancel was clicked.
struct Outcome {
    qint64 largestGapMs = 0;
    qint64 cancelMs = 0;
    bool cancelled = false;
    bool errorShown = false;
    bool gaveUp = false;
};

bool AnyError(const test::ScriptedMessageBoxes& messages) {
    return std::any_of(messages.shown.begin(), messages.shown.end(),
                       [](const auto& shown) { return shown.icon == MessageIcon::Error; });
}

} // namespace

class NetworkStallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<Delivery>(); }

    void commandsNeverStallTheWindowAndCancelAtOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Delivery>("delivery");
        for (const QString& command :
             {u"download"_s, u"symbol database"_s, u"update check"_s, u"endpoint test"_s}) {
            QTest::addRow("%s, silent server", qPrintable(command)) << command << Delivery::Silent;
            QTest::addRow("%s, slow server", qPrintable(command)) << command << Delivery::Drip;
        }
    }
    void commandsNeverStallTheWindowAndCancelAtOnce() {
        QFETCH(QString, command);
        QFETCH(Delivery, delivery);
        Outcome outcome = Run(command, delivery);
        // A stall the command causes comes back on every run; one the machine's scheduler caused
        // (another process on a busy core) does not, so a long gap is measured once more.
        if (outcome.largestGapMs >= kLongestGapMs)
            outcome.largestGapMs = std::min(outcome.largestGapMs, Run(command, delivery).largestGapMs);
        QVERIFY(!outcome.gaveUp);
        QCOMPARE_LT(outcome.largestGapMs, kLongestGapMs);
        QCOMPARE_LT(outcome.cancelMs, kCancelWithinMs);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.errorShown);
    }

    void conversionsNeverStallTheWindowAndCancelAtOnce_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("ASCII") << u"ASCII"_s;
        QTest::newRow("MetaStock") << u"MetaStock"_s;
    }
    void conversionsNeverStallTheWindowAndCancelAtOnce() {
        QFETCH(QString, format);
        const Library library;
        Outcome outcome;
        Convert(library, format, outcome);
        if (outcome.largestGapMs >= kLongestGapMs) {
            Outcome again;
            Convert(library, format, again);
            outcome.largestGapMs = std::min(outcome.largestGapMs, again.largestGapMs);
        }
        QCOMPARE_LT(outcome.largestGapMs, kLongestGapMs);
        QCOMPARE_LT(outcome.cancelMs, kCancelWithinMs);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.errorShown);
    }

private:
    // 5,000 securities of a year each.
    struct Library {
        Library() {
            std::string text = "Date,Open,High,Low,Close,Volume,Adj. Close*\n";
            for (const char* month :
                 {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
                for (int day = 1; day <= 20; ++day)
                    text += std::to_string(day) + "-" + month + "-05,10,11,9,10.5,1000,10.5\n";
            for (int i = 0; i < 5000; ++i) {
                const std::string symbol = "S" + std::to_string(10000 + i);
                data.Write(symbol + ".csv", text);
                symbols += u" "_s + QString::fromStdString(symbol);
            }
        }
        test::TempFolder data;
        QString symbols;
    };

    // Converts the library with the dialog of `format` into a new folder and cancels once a fifth
    // of it is done; the summary must say the run was cancelled.
    void Convert(const Library& library, const QString& format, Outcome& outcome) {
        test::TempFolder out;
        test::ScriptedMessageBoxes messages;
        MemoryProfile profile;
        test::HeldOption option;
        const HelpFile help(std::filesystem::path("help"));
        std::unique_ptr<QDialog> dialog;
        QLineEdit* output = nullptr;
        if (format == u"ASCII"_s) {
            auto ascii = std::make_unique<AsciiConversionDialog>(library.symbols, library.data.Path(), option,
                                                                 profile, messages, help);
            output = &ascii->OutputEdit();
            dialog = std::move(ascii);
        } else {
            auto metastock = std::make_unique<MetaStockConversionDialog>(library.symbols, library.data.Path(),
                                                                         profile, messages);
            output = &metastock->OutputEdit();
            dialog = std::move(metastock);
        }
        output->setText(test::Folder(out.Path()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QString summary;
        test::WhenModalOpens<ConversionSummaryDialog>([&summary](ConversionSummaryDialog& shown) {
            summary = shown.HeadlineText();
            shown.accept();
        });
        QSignalSpy closed(dialog.get(), &QDialog::finished);
        StallProbe probe;
        probe.Start();
        auto* convert = dialog->findChild<QPushButton*>(u"Convert"_s);
        QTest::mouseClick(convert, Qt::LeftButton, {}, convert->rect().center());
        QPointer<ProgressWindow> progress = dialog->findChild<ProgressWindow*>();
        QVERIFY(progress);
        QTRY_VERIFY_WITH_TIMEOUT(progress->Bar()->maximum() > 0 && progress->Bar()->value() >= 1000, 60000);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!progress, 30000);
        outcome.cancelMs = clock.elapsed();
        QTRY_COMPARE(closed.count(), 1);
        outcome.largestGapMs = probe.Stop();
        outcome.cancelled = summary.startsWith(u"Cancelled."_s);
        outcome.errorShown = !messages.shown.empty();
    }

    // Runs `command` against a server of its own that answers as `delivery` says.
    Outcome Run(const QString& command, Delivery delivery) {
        Outcome outcome;
        test::ScriptedHttpServer server;
        if (!server.Start()) {
            outcome.gaveUp = true;
            return outcome;
        }
        server.SetReply("/table.csv", {.body = LongText("Date,Open,High,Low,Close,Volume,Adj. Close*\n",
                                                        "2007-01-05,5,5,5,5,50,5\n"),
                                       .delivery = delivery});
        server.SetReply(
            "/forum/symboldatabase.txt",
            {.body = LongText("[SymbolDatabase]\nLines=400\n", "Entry,SYM,NYSE\n"), .delivery = delivery});
        server.SetReply("/updates.asp", {.body = LongText("1107700\n", "0\n"), .delivery = delivery});
        if (command == u"download"_s)
            Download(server, outcome);
        else if (command == u"symbol database"_s)
            UpdateSymbolDatabase(server, delivery, outcome);
        else if (command == u"endpoint test"_s)
            TestEndpoint(server, outcome);
        else
            CheckForUpdates(server, outcome);
        return outcome;
    }

    void Download(test::ScriptedHttpServer& server, Outcome& outcome) {
        test::TempFolder data;
        test::TempFolder program;
        Endpoints endpoints;
        endpoints.historicalHost = endpoints.quoteHost = endpoints.currencyHost = server.BaseUrl();
        CurlTransport transport;
        const std::atomic<bool>* cancel = nullptr;
        const auto source =
            MakeQuoteSource(SourceKind::Csv, endpoints, SourceSettings{}, transport,
                            SourceHooks{.cancelled = [&cancel] { return cancel && cancel->load(); }});
        test::ScriptedMessageBoxes messages;
        NoList list;
        DownloadSetup setup;
        setup.selectedSymbols = {"A"};
        setup.folder = data.Path();
        setup.programFolder = program.Path();
        setup.source = source.get();
        setup.messages = &messages;
        setup.list = &list;
        setup.playSound = [](const std::filesystem::path&) {};
        setup.showReport = [](QWidget*, const std::filesystem::path&) {};
        const HelpFile help(std::filesystem::path("help"));
        DownloadDialog dialog(setup, help);
        cancel = &dialog.CancelFlag();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &DownloadDialog::RunFinished);
        StallProbe probe;
        probe.Start();
        QTest::mouseClick(dialog.GetQuotesButton(), Qt::LeftButton);
        QTRY_VERIFY(!server.Requests().empty());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        // The button says what goes on until the run has returned.
        QVERIFY(dialog.IsRunning());
        QCOMPARE(dialog.CancelButton()->text(), u"Cancelling…"_s);
        QVERIFY(!dialog.CancelButton()->isEnabled());
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/download-cancelling.png")));
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        outcome.cancelMs = clock.elapsed();
        outcome.largestGapMs = probe.Stop();
        const RunResult& run = dialog.LastRun();
        outcome.cancelled = run.end == RunEnd::Stopped && run.symbols.size() == 1 &&
                            run.symbols[0].kind == OutcomeKind::Cancelled;
        outcome.errorShown = !messages.shown.empty();
    }

    void UpdateSymbolDatabase(test::ScriptedHttpServer& server, Delivery delivery, Outcome& outcome) {
        test::TempFolder settings;
        test::TempFolder data;
        QSettingsProfile profile(QString::fromStdString((settings / "Tessaly.conf").string()));
        profile.WriteString("CurrentOption", "LastDirectory", test::Folder(data.Path()).toStdString());
        profile.WriteString("Endpoints", "MakerHost", server.BaseUrl());
        test::ScriptedMessageBoxes messages;
        MainWindow frame(profile, messages, true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        StallProbe probe;
        probe.Start();
        frame.Action(MainWindow::Command::UpdateSymbolDatabase)->trigger();
        QPointer<ProgressWindow> progress = frame.findChild<ProgressWindow*>();
        QVERIFY(progress);
        // The request is under way and, from the slow server, some bytes have come in.
        QTRY_VERIFY(!server.Requests().empty() &&
                    (delivery != Delivery::Drip || progress->Bar()->value() >= 40));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!progress, 30000);
        outcome.cancelMs = clock.elapsed();
        outcome.largestGapMs = probe.Stop();
        outcome.cancelled = messages.asked == std::vector<std::string>{"Update is cancelled"};
        outcome.errorShown = AnyError(messages);
    }

    void TestEndpoint(test::ScriptedHttpServer& server, Outcome& outcome) {
        MemoryProfile profile;
        const HelpFile help(std::filesystem::path("help"));
        StallProbe probe;
        probe.Start();
        auto dialog = std::make_unique<SettingsDialog>(profile, help);
        dialog->findChild<QLineEdit*>(u"HistoricalHost"_s)->setText(QString::fromStdString(server.BaseUrl()));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The addresses and their tests are under Advanced, ticked with the space bar.
        QTest::keyClick(dialog->findChild<QGroupBox*>(u"Advanced"_s), Qt::Key_Space);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"HistoricalHostTest"_s), Qt::LeftButton);
        QTRY_VERIFY(!server.Requests().empty());
        QVERIFY(dialog->IsTesting());
        // Closing the dialog gives the request up: no answer and no failure was shown before.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        outcome.cancelled = dialog->findChild<QLabel*>(u"TestResult"_s)->text().startsWith(u"Asking "_s);
        dialog.reset();
        outcome.cancelMs = clock.elapsed();
        outcome.largestGapMs = probe.Stop();
    }

    void CheckForUpdates(test::ScriptedHttpServer& server, Outcome& outcome) {
        test::ScriptedMessageBoxes messages;
        StallProbe probe;
        probe.Start();
        UpdateCheckDialog dialog(server.BaseUrl(), messages, std::make_shared<CurlTransport>());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(!server.Requests().empty());
        QVERIFY(dialog.IsBusy());
        auto* close = dialog.findChild<QPushButton*>(u"closeButton"_s);
        QVERIFY(close);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        outcome.cancelMs = clock.elapsed();
        outcome.largestGapMs = probe.Stop();
        outcome.cancelled = dialog.WasCancelled();
        outcome.errorShown = !messages.shown.empty();
    }
};

QTEST_MAIN(NetworkStallTest)
#include "networkstall_test.moc"
