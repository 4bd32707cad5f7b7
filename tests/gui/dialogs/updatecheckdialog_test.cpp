// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/updatecheckdialog.h"

#include "core/net/curlsession.h"
#include "support/accessiblenames.h"
#include "support/fakemakerserver.h"
#include "support/scriptedmessageboxes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tessaly {

namespace {

// libcurl with a whole-transfer limit of `giveUpAfter`: long where the server answers at once, short
// where it stays silent, so a time-out comes after a moment instead of the user's quarter minute.
std::shared_ptr<HttpTransport> Transport(std::chrono::milliseconds giveUpAfter = 5000ms) {
    // The connect and stall limits stay fixed, and only totalTimeout varies: the tests use 5 s,
    // 200 ms, 25 ms and 30 s.
    CurlLimits limits;
    limits.connectTimeout = 2000ms;
    limits.stallTimeout = 5s;
    limits.totalTimeout = giveUpAfter;
    return std::make_shared<CurlTransport>(limits);
}

// The pauses between attempts, recorded on the check's thread instead of slept.
class RecordedPauses {
public:
    // The lambda captures the shared_ptr by value, so the recorded list outlives this object if
    // the check's thread still holds the recorder. Appends are locked because pauses arrive from
    // the check's thread while Taken reads from the test thread.
    UpdateCheckDialog::RetryPause Recorder() {
        return [pauses = pauses_](std::chrono::milliseconds pause) {
            const std::lock_guard lock(pauses->mutex);
            pauses->taken.push_back(pause);
        };
    }
    // Returns a copy made under the lock, so the caller compares it after the lock is released.
    std::vector<std::chrono::milliseconds> Taken() const {
        const std::lock_guard lock(pauses_->mutex);
        return pauses_->taken;
    }

private:
    // The mutex and the list sit behind one shared_ptr, so every recorder copy and this object
    // work on the same state.
    struct Shared {
        std::mutex mutex;
        std::vector<std::chrono::milliseconds> taken;
    };
    std::shared_ptr<Shared> pauses_ = std::make_shared<Shared>();
};

// The exact path and query each check is expected to request, compared with the server's recorded
// requests.
constexpr const char* kRequest = "/updates.asp?version=107600&productid=2";

// Returns as soon as the dialog has shown the check's outcome, without polling.
bool WaitForTheCheck(QSignalSpy& finished) {
    // If CheckFinished fired before this call, count is already positive and a wait would miss it.
    // Otherwise wait runs an event loop for up to 15 s until the signal arrives.
    return finished.count() > 0 || finished.wait(15000);
}

} // namespace

class UpdateCheckDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the body the fake server answers, the text the dialog should show, whether
    // Details is enabled, and the page Download should open. In these rows a leading 1 is followed
    // by version digits split from the right into three, two and the rest: 1107700 gives 1.07.700,
    // 11107700 gives 11.07.700, and a bare 1 gives "..".
    void showsTheServersAnswer_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("details");
        // The page Download opens (on the maker host unless a full address), empty when grayed.
        QTest::addColumn<QString>("download");
        QTest::newRow("no updates") << u"0\n"_s << u"There are no updates available at this time."_s << false
                                    << QString();
        QTest::newRow("six digits") << u"1107700\r\n"_s << u"Tessaly version 1.07.700"_s << true
                                    << u"tessaly.htm"_s;
        QTest::newRow("seven digits")
            << u"11107700\nignored\n"_s << u"Tessaly version 11.07.700"_s << true << u"tessaly.htm"_s;
        QTest::newRow("no digits") << u"1"_s << u"Tessaly version .."_s << true << u"tessaly.htm"_s;
        // The digits match the 107600 in kRequest, yet the answer is still shown as a version
        // rather than as "no updates".
        QTest::newRow("the running version")
            << u"1107600"_s << u"Tessaly version 1.07.600"_s << true << u"tessaly.htm"_s;
        // A second line holding a page address is opened unchanged by Download.
        QTest::newRow("release page")
            << u"1107700\nhttps://maker.test/releases/1.07.700.html\n"_s << u"Tessaly version 1.07.700"_s
            << true << u"https://maker.test/releases/1.07.700.html"_s;
        // An address ending in .exe is not opened. Download falls back to tessaly.htm on the maker
        // host instead.
        QTest::newRow("installer offered") << u"1107700\r\nhttps://maker.test/tessaly107_setup.exe\r\n"_s
                                           << u"Tessaly version 1.07.700"_s << true << u"tessaly.htm"_s;
        // An empty body shows no text but still leaves Details enabled and Download grayed.
        QTest::newRow("empty body") << QString() << QString() << true << QString();
        // A non-numeric body reads the same as "0".
        QTest::newRow("error page") << u"<html>Not found</html>"_s
                                    << u"There are no updates available at this time."_s << false
                                    << QString();
    }
    void showsTheServersAnswer() {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(bool, details);
        QFETCH(QString, download);
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer(body.toStdString());
        test::ScriptedMessageBoxes messages;
        UpdateCheckDialog dialog(server.BaseUrl(), messages, Transport());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        QStringList opened;
        // The opener is replaced, so Download and Details record addresses instead of launching a
        // browser.
        dialog.SetAddressOpener([&opened](const QString& address) { opened.append(address); });
        QVERIFY(WaitForTheCheck(finished));
        QVERIFY(!dialog.IsBusy());
        QCOMPARE(dialog.Text(), text);
        QVERIFY(messages.shown.empty());
        QCOMPARE(server.Requests(), std::vector<std::string>{kRequest});
        // Every request is expected to carry the user agent "MySession".
        QCOMPARE(server.UserAgents(), std::vector<std::string>{"MySession"});
        QCOMPARE(dialog.DetailsButton().isEnabled(), details);
        QCOMPARE(dialog.DownloadButton().isEnabled(), !download.isEmpty());
        if (!download.isEmpty()) {
            QTest::mouseClick(&dialog.DownloadButton(), Qt::LeftButton);
            // A full https page is expected unchanged. A relative page is expected as the server's
            // base URL with the page name appended directly.
            const QString page = download.startsWith(u"https://"_s)
                                     ? download
                                     : QString::fromStdString(server.BaseUrl()) + download;
            QCOMPARE(opened, QStringList{page});
            QVERIFY(!page.endsWith(u".exe"_s));
            // Opening the download page also accepts the dialog.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    }

    void detailsOpensTheProductPage() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer("1107700");
        test::ScriptedMessageBoxes messages;
        UpdateCheckDialog dialog(server.BaseUrl(), messages, Transport());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        QStringList opened;
        dialog.SetAddressOpener([&opened](const QString& address) { opened.append(address); });
        QVERIFY(WaitForTheCheck(finished));
        QVERIFY(!dialog.IsBusy());
        QTest::mouseClick(&dialog.DetailsButton(), Qt::LeftButton);
        // Details opens tessaly.htm on the maker host, even though the body has no page line.
        QCOMPARE(opened, QStringList{QString::fromStdString(server.BaseUrl()) + u"tessaly.htm"_s});
    }

    void staysAnsweringWhileTheServerIsSilentAndRetriesTheTimeOut() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer("1107700");
        // The first two requests get no answer, so each times out after the 200 ms total limit.
        // The third gets "1107700".
        server.HoldUpdateAnswers(2);
        test::ScriptedMessageBoxes messages;
        RecordedPauses pauses;
        // The recorder takes the place of the pauses between attempts, so the test does not wait
        // out kUpdateCheckRetryDelay.
        UpdateCheckDialog dialog(server.BaseUrl(), messages, Transport(200ms), nullptr, pauses.Recorder());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(test::UnnamedControls(dialog).join(u", "_s), QString());
        // The dialog is up and painting while the first request is still unanswered.
        QVERIFY(dialog.IsBusy());
        QVERIFY(dialog.findChild<QProgressBar*>()->isVisible());
        QVERIFY(!dialog.DownloadButton().isEnabled());
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/updates-busy.png")));
        QVERIFY(WaitForTheCheck(finished));
        // Retries do not emit CheckFinished: it fires once, after the third request.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.Text(), u"Tessaly version 1.07.700"_s);
        QVERIFY(messages.shown.empty());
        QCOMPARE(server.Requests().size(), 3u);
        // Two time-outs lead to two pauses, each of kUpdateCheckRetryDelay.
        QCOMPARE(pauses.Taken(), std::vector<std::chrono::milliseconds>(2, kUpdateCheckRetryDelay));
        QVERIFY(!dialog.findChild<QProgressBar*>()->isVisible());
        QVERIFY(dialog.grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/updates.png")));
    }

    void reportsAnUnreachableServer() {
        std::string address;
        {
            test::FakeMakerServer gone;
            QVERIFY(gone.Start());
            address = gone.BaseUrl();
        }
        test::ScriptedMessageBoxes messages;
        UpdateCheckDialog dialog(address, messages, Transport());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        QVERIFY(WaitForTheCheck(finished));
        QVERIFY(!dialog.IsBusy());
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].caption, "Tessaly Error");
        QVERIFY(!messages.shown[0].text.empty());
        // The error text shown must fit within 255 characters.
        QVERIFY(messages.shown[0].text.size() <= 255);
        QCOMPARE(dialog.Text(), QString());
        QVERIFY(!dialog.DetailsButton().isEnabled());
        QVERIFY(!dialog.DownloadButton().isEnabled());
    }

    void reportsTheTimeOutWhenTheServerStaysSilent() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer("1107700");
        // Every attempt is held, so each of the kUpdateCheckAttempts requests times out after 25
        // ms. With one pause between consecutive attempts, that gives attempts minus one pauses
        // and then a single error.
        server.HoldUpdateAnswers(kUpdateCheckAttempts);
        test::ScriptedMessageBoxes messages;
        RecordedPauses pauses;
        UpdateCheckDialog dialog(server.BaseUrl(), messages, Transport(25ms), nullptr, pauses.Recorder());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        QVERIFY(WaitForTheCheck(finished));
        QVERIFY(!dialog.IsBusy());
        QCOMPARE(server.Requests().size(), static_cast<std::size_t>(kUpdateCheckAttempts));
        QCOMPARE(pauses.Taken().size(), static_cast<std::size_t>(kUpdateCheckAttempts - 1));
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].caption, "Tessaly Error");
        QVERIFY(QString::fromStdString(messages.shown[0].text).contains(u"timed out"_s));
    }

    void saysSoWithoutAnUpdateServer() {
        test::ScriptedMessageBoxes messages;
        // With an empty base URL the check ends with one message naming MakerHost, and Download
        // stays grayed.
        UpdateCheckDialog dialog("", messages, Transport());
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        QVERIFY(WaitForTheCheck(finished));
        QVERIFY(!dialog.IsBusy());
        QCOMPARE(messages.shown.size(), 1u);
        QVERIFY(messages.shown[0].text.find("MakerHost") != std::string::npos);
        QVERIFY(!dialog.DownloadButton().isEnabled());
    }

    // Close while the server is silent gives the request up at once: the check ends as cancelled,
    // long before any time-out, and says nothing.
    void closeCancelsTheCheckAtOnce() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer("1107700");
        server.HoldUpdateAnswers(1);
        test::ScriptedMessageBoxes messages;
        // A 30 s limit ensures that a finish within a second can only come from cancelling.
        UpdateCheckDialog dialog(server.BaseUrl(), messages, Transport(30s));
        QSignalSpy finished(&dialog, &UpdateCheckDialog::CheckFinished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Waits until the request has reached the server, so Close cancels a transfer in flight
        // rather than one not yet sent.
        QTRY_COMPARE(server.Requests().size(), 1u);
        auto* close = dialog.findChild<QPushButton*>(u"closeButton"_s);
        QVERIFY(close != nullptr);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(WaitForTheCheck(finished));
        // Under a second passes from the click to CheckFinished, far below the 30 s limit.
        QCOMPARE_LT(clock.elapsed(), 1000);
        QVERIFY(dialog.WasCancelled());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(messages.shown.empty());
        QVERIFY(!dialog.DownloadButton().isEnabled());
    }

    void closingWhileTheServerIsSilentIsSafe() {
        test::FakeMakerServer server;
        QVERIFY(server.Start());
        server.SetUpdateAnswer("1107700");
        server.HoldUpdateAnswers(1);
        test::ScriptedMessageBoxes messages;
        const std::shared_ptr<HttpTransport> transport = Transport();
        // Created on the heap, so the test can time its destruction while the check is still
        // waiting on the server.
        auto* dialog = new UpdateCheckDialog(server.BaseUrl(), messages, transport);
        QVERIFY(dialog->IsBusy());
        QTRY_COMPARE(server.Requests().size(), 1u);
        QElapsedTimer clock;
        clock.start();
        delete dialog;
        // Going away gives the request up at once and waits for it: nothing of the check is left.
        QCOMPARE_LT(clock.elapsed(), 1000);
        // A use count of 1 shows that the dialog and its check have both released the transport,
        // leaving the test's copy as its only owner.
        QCOMPARE(transport.use_count(), 1L);
        // Releasing the held answer and running events afterwards shows that no late reply reaches
        // a message box.
        server.ReleaseHeldAnswers();
        QCoreApplication::processEvents();
        QVERIFY(messages.shown.empty());
    }
};

} // namespace tessaly

QTEST_MAIN(tessaly::UpdateCheckDialogTest)
#include "updatecheckdialog_test.moc"
