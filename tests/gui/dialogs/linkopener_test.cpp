// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/linkopener.h"

#include "support/tempfolder.h"

#include <QFile>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

using namespace Qt::StringLiterals;

namespace tessaly {

namespace {

// A browser stand-in: writes each argument it gets on a line of its own into `record`.
std::filesystem::path WriteRecordingBrowser(const test::TempFolder& folder,
                                            const std::filesystem::path& record) {
    // Arguments go one per line into record.part, which is renamed to the record only when
    // complete, so polling for the record never reads a partial file.
    const std::filesystem::path script = folder / "recording-browser";
    std::ofstream(script) << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
                          << record.string() << ".part'\nmv '" << record.string() << ".part' '"
                          << record.string() << "'\n";
    // Without the execute bit the script could not be launched as a browser.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// The desktop handler refuses and the opener names a missing program, so only the given browser
// list can succeed.
LinkOpeners NoDesktop(const QString& browsers) {
    LinkOpeners openers;
    openers.desktop = [](const QUrl&) { return false; };
    openers.opener = u"tessaly-test-no-such-opener"_s;
    openers.browserVariable = browsers;
    return openers;
}

// Empty list if the file cannot be opened; the empty entry after the final newline is dropped.
QStringList ReadLines(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class LinkOpenerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // %s and a quoted %1 both mark where the address goes; without either it is appended; blank or
    // placeholder-only entries yield no command.
    void browserCommands_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("command");
        const QString a = u"http://host/a b?x=1&y=2"_s;
        QTest::newRow("placeholder") << u"firefox %s"_s << QStringList{u"firefox"_s, a};
        QTest::newRow("no placeholder")
            << u"lynx -accept_all_cookies"_s << QStringList{u"lynx"_s, u"-accept_all_cookies"_s, a};
        QTest::newRow("quoted placeholder, options after it")
            << u"\"/opt/My Browser/browser\" --new-window \"%1\" --extra"_s
            << QStringList{u"/opt/My Browser/browser"_s, u"--new-window"_s, a};
        QTest::newRow("placeholder inside an option")
            << u"browser --url=%s"_s << QStringList{u"browser"_s, u"--url="_s + a};
        QTest::newRow("empty") << u"  "_s << QStringList{};
        QTest::newRow("placeholder only") << u"%s"_s << QStringList{};
    }
    void browserCommands() {
        QFETCH(QString, entry);
        QFETCH(QStringList, command);
        QCOMPARE(BrowserCommand(entry, u"http://host/a b?x=1&y=2"_s), command);
    }

    // BROWSER entries are separated by colons; the missing first one is skipped, and the second
    // runs with its --new-tab option before the address, which stays one argument despite its
    // space and shell characters.
    void fallsBackToTheBrowserVariableWithTheAddressAsOneArgument() {
        test::TempFolder folder;
        const std::filesystem::path record = folder / "arguments.txt";
        const std::filesystem::path browser = WriteRecordingBrowser(folder, record);
        const QString address = u"http://127.0.0.1:9/quote page?s=A&B;x=$(touch /tmp/no)"_s;
        qputenv("BROWSER",
                QByteArray("/no/such/browser:") + QByteArray(browser.string().c_str()) + " --new-tab");
        LinkOpeners openers = NoDesktop(QString());
        // Disengaging browserVariable makes OpenLink consult the environment.
        openers.browserVariable.reset();
        QVERIFY(OpenLink(address, openers));
        // Unset right away so later tests see no BROWSER; the record may appear only later, hence
        // QTRY_VERIFY.
        qunsetenv("BROWSER");
        QTRY_VERIFY(std::filesystem::exists(record));
        QCOMPARE(ReadLines(record), (QStringList{u"--new-tab"_s, address}));
    }

    // Once the desktop and the opener have refused, OpenLink returns false for no browser, a
    // missing path, a file without execute permission and a directory.
    void failsWhenNoOpenerTakesTheAddress() {
        test::TempFolder folder;
        folder.Write("not-executable", "#!/bin/sh\n");
        const QString address = u"http://127.0.0.1:9/"_s;
        QVERIFY(!OpenLink(address, NoDesktop(QString())));
        QVERIFY(!OpenLink(address, NoDesktop(u"/no/such/browser"_s)));
        QVERIFY(!OpenLink(address, NoDesktop(QString::fromStdString((folder / "not-executable").string()))));
        QVERIFY(!OpenLink(address, NoDesktop(QString::fromStdString(folder.Path().string()))));
    }

    // A desktop handler that accepts wins even though the browser list names a missing program,
    // and it receives the address as a QUrl.
    void theDesktopComesFirst() {
        LinkOpeners openers = NoDesktop(u"/no/such/browser"_s);
        QUrl opened;
        openers.desktop = [&opened](const QUrl& url) {
            opened = url;
            return true;
        };
        QVERIFY(OpenLink(u"http://127.0.0.1:9/"_s, openers));
        QCOMPARE(opened, QUrl(u"http://127.0.0.1:9/"_s));
    }
};

} // namespace tessaly

// QTEST_MAIN supplies main and the application object; the moc include builds the Q_OBJECT class
// declared in this file.
QTEST_MAIN(tessaly::LinkOpenerTest)
#include "linkopener_test.moc"
