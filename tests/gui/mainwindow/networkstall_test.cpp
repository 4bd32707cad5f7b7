// SPDX-License-Identifier: GPL-3.0-or-later
// The window's thread never waits for the network: the download, the symbol database update and
// the update check run against a server that takes the request and never answers and one that
// sends a few bytes every 50 ms, while a 5 ms timer on the window's thread records the largest gap
// between its ticks; then a click on Cancel must end each within a second, as cancelled and without
// an error box.
#include "core/engine/securitieslist.h"
#include "core/net/curlsession.h"
#include "core/sources/sourcefactory.h"
#include "gui/dialogs/downloaddialog.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/dialogs/updatecheckdialog.h"
#include "gui/help/helpfile.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/foldertext.h"
#include "support/scriptedhttpserver.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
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

// Runs `act` once `ready` holds, looking every 10 ms from whatever event loop runs, so it also runs
// while a command holds the window in a loop of its own. After about ten seconds without `ready` it
// acts anyway and notes that it gave up.
void WhenReady(std::function<bool()> ready, std::function<void()> act, bool* gaveUp, int looks = 1000) {
    QTimer::singleShot(10, [ready = std::move(ready), act = std::move(act), gaveUp, looks]() mutable {
        if (ready() || looks == 0) {
            *gaveUp = looks == 0;
            act();
            return;
        }
        WhenReady(std::move(ready), std::move(act), gaveUp, looks - 1);
    });
}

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
        for (const QString& command : {u"download"_s, u"symbol database"_s, u"update check"_s}) {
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

private:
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
        QElapsedTimer clock;
        // The progress window is up and, from the slow server, has shown some bytes come in.
        const auto progressShown = [&frame, &server, delivery] {
            const auto* progress = frame.findChild<ProgressWindow*>();
            return progress != nullptr && progress->isVisible() && !server.Requests().empty() &&
                   (delivery != Delivery::Drip || progress->Position() >= 40);
        };
        WhenReady(
            progressShown,
            [&frame, &clock] {
                clock.start();
                QTest::mouseClick(frame.findChild<ProgressWindow*>()->CancelButton(), Qt::LeftButton);
            },
            &outcome.gaveUp);
        StallProbe probe;
        probe.Start();
        // Returns once the update has ended; meanwhile the window's events run.
        frame.Action(MainWindow::Command::UpdateSymbolDatabase)->trigger();
        outcome.cancelMs = clock.elapsed();
        outcome.largestGapMs = probe.Stop();
        outcome.cancelled = messages.asked == std::vector<std::string>{"Update is cancelled"};
        outcome.errorShown = AnyError(messages);
        QVERIFY(!frame.findChild<ProgressWindow*>());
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
