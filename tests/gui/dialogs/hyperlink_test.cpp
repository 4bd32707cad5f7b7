// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/hyperlink.h"

#include "core/base/messageboxes.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace tessaly {

namespace {

// A browser stand-in: writes each argument it gets on a line of its own into `record`.
std::filesystem::path WriteRecordingBrowser(const test::TempFolder& folder,
                                            const std::filesystem::path& record) {
    // The script writes its arguments to a .part file and only then renames it to the record, so
    // the record never exists half-written and a test that polls for it can read it whole.
    const std::filesystem::path script = folder / "recording-browser";
    // Quoting "$@" and "$argument" keeps each argument intact, so an address with spaces or shell
    // characters still lands on one line exactly as passed.
    std::ofstream(script) << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '"
                          << record.string() << ".part'\nmv '" << record.string() << ".part' '"
                          << record.string() << "'\n";
    // owner_all includes the execute bit; without it launching the script fails, as the
    // not-executable file below does.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// The desktop handler always refuses and the opener names a program not expected to exist, so
// OpenLink has to reach the browser list given here to succeed.
LinkOpeners NoDesktop(const QString& browsers) {
    LinkOpeners openers;
    openers.desktop = [](const QUrl&) { return false; };
    openers.opener = u"tessaly-test-no-such-opener"_s;
    openers.browserVariable = browsers;
    return openers;
}

// Returns an empty list when the file cannot be opened; the script ends every line with a newline,
// so split leaves one empty trailing entry, which is dropped ("a\nb\n" gives a, b).
QStringList ReadLines(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Sends synthetic enter and leave events straight to the widget, so the hover state changes
// without moving the real mouse; the point only has to lie inside the widget.
void Hover(HyperLink& link, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&link, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&link, &event);
    }
}

} // namespace

class HyperLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a code with the text it must produce; 4 and -7 have no text of their own and
    // get the generic form with the code in parentheses. Row 26 keeps its trailing space because
    // the comparison is exact.
    void openErrorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << u"The operating system is out\nof memory or resources."_s;
        QTest::newRow("2") << 2 << u"The specified file was not found."_s;
        QTest::newRow("3") << 3 << u"The specified path was not found."_s;
        QTest::newRow("5") << 5 << u"The operating system denied\naccess to the specified file."_s;
        QTest::newRow("8") << 8 << u"There was not enough memory to complete the operation."_s;
        QTest::newRow("11") << 11 << u"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."_s;
        QTest::newRow("26") << 26 << u"A sharing violation occurred. "_s;
        QTest::newRow("27") << 27 << u"The filename association is\nincomplete or invalid."_s;
        QTest::newRow("28")
            << 28 << u"The DDE transaction could not\nbe completed because the request timed out."_s;
        QTest::newRow("29") << 29 << u"The DDE transaction failed."_s;
        QTest::newRow("30")
            << 30
            << u"The DDE transaction could not\nbe completed because other DDE transactions\nwere "
               u"being processed."_s;
        QTest::newRow("31") << 31
                            << u"There is no application associated\nwith the given filename extension."_s;
        QTest::newRow("32") << 32 << u"The specified dynamic-link library was not found."_s;
        QTest::newRow("unknown") << 4 << u"Unknown Error (4) occurred."_s;
        QTest::newRow("negative") << -7 << u"Unknown Error (-7) occurred."_s;
    }
    void openErrorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // Every message starts with the same heading and a blank line before the code's own text.
        QCOMPARE(HyperLink::OpenErrorMessage(code), u"Unable to open hyperlink:\n\n"_s + text);
    }

    // %s or %1 becomes the whole address as one argument; with no placeholder the address is
    // appended; quotes group a path with spaces and are removed; arguments after the quoted
    // placeholder are dropped; a placeholder inside a word is joined to it; a blank or
    // placeholder-only entry gives no command.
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
        // The address holds a space, ? and &, yet it must stay a single list element in every
        // case.
        QCOMPARE(HyperLink::BrowserCommand(entry, u"http://host/a b?x=1&y=2"_s), command);
    }

    // BROWSER is read as a colon-separated list: the first entry names no program, so the second
    // is tried, and its own option precedes the address in the recorded arguments.
    void fallsBackToTheBrowserVariableWithTheAddressAsOneArgument() {
        test::TempFolder folder;
        const std::filesystem::path record = folder / "arguments.txt";
        const std::filesystem::path browser = WriteRecordingBrowser(folder, record);
        // The address mixes a space, &, ; and $(...) so the record shows it reached the program as
        // one unaltered argument.
        const QString address = u"http://127.0.0.1:9/quote page?s=A&B;x=$(touch /tmp/no)"_s;
        qputenv("BROWSER",
                QByteArray("/no/such/browser:") + QByteArray(browser.string().c_str()) + " --new-tab");
        LinkOpeners openers = NoDesktop(QString());
        // NoDesktop sets browserVariable; resetting it makes OpenLink read the BROWSER variable
        // set above instead.
        openers.browserVariable.reset();
        QCOMPARE(HyperLink::OpenLink(address, openers), kOpenLinkSucceeded);
        // Unset at once so the value cannot leak into later tests; the browser may still be
        // running, so QTRY_VERIFY polls until the record appears.
        qunsetenv("BROWSER");
        QTRY_VERIFY(std::filesystem::exists(record));
        QCOMPARE(ReadLines(record), (QStringList{u"--new-tab"_s, address}));
    }

    // Each way the browser step fails gives its own code: no browser at all, a path that does not
    // exist, and a file without the execute bit. A desktop handler returning true then ends the
    // search with success and receives the address as a QUrl.
    void failureCodesNameWhatFailed() {
        test::TempFolder folder;
        folder.Write("not-executable", "#!/bin/sh\n");
        const QString address = u"http://127.0.0.1:9/"_s;
        QCOMPARE(HyperLink::OpenLink(address, NoDesktop(QString())), kOpenErrorNoAssociation);
        QCOMPARE(HyperLink::OpenLink(address, NoDesktop(u"/no/such/browser"_s)), kOpenErrorFileNotFound);
        QCOMPARE(HyperLink::OpenLink(address,
                                     NoDesktop(QString::fromStdString((folder / "not-executable").string()))),
                 kOpenErrorAccessDenied);
        LinkOpeners desktop = NoDesktop(QString());
        QUrl opened;
        desktop.desktop = [&opened](const QUrl& url) {
            opened = url;
            return true;
        };
        QCOMPARE(HyperLink::OpenLink(address, desktop), kOpenLinkSucceeded);
        QCOMPARE(opened, QUrl(address));
    }

    // A link built with only text uses it as address and tooltip, an empty link shows the address
    // as its text, and a link with its own text keeps it and shows the address only in the
    // tooltip. SetLinkCursor(std::nullopt) brings back the pointing hand.
    void addressTextAndToolTip() {
        HyperLink byText(u"http://127.0.0.1/own-text"_s);
        QCOMPARE(byText.LinkAddress(), u"http://127.0.0.1/own-text"_s);
        QCOMPARE(byText.toolTip(), u"http://127.0.0.1/own-text"_s);
        HyperLink empty;
        empty.SetLinkAddress(u"http://127.0.0.1/address"_s);
        QCOMPARE(empty.text(), u"http://127.0.0.1/address"_s);
        HyperLink named(u"Norvane Software"_s);
        named.SetLinkAddress(u"http://127.0.0.1/"_s);
        QCOMPARE(named.text(), u"Norvane Software"_s);
        QCOMPARE(named.toolTip(), u"http://127.0.0.1/"_s);
        QCOMPARE(named.cursor().shape(), Qt::PointingHandCursor);
        named.SetLinkCursor(QCursor(Qt::CrossCursor));
        QCOMPARE(named.cursor().shape(), Qt::CrossCursor);
        named.SetLinkCursor(std::nullopt);
        QCOMPARE(named.cursor().shape(), Qt::PointingHandCursor);
    }

    // Link and visited colours start equal, so SetVisitedColour changes nothing until the link is
    // visited. Hovered with no hover colour set, the text takes the application palette's
    // Highlight; setting one while hovered applies at once, and leaving restores the link colour.
    void coloursFollowHoverAndVisits() {
        HyperLink link(u"Norvane Software"_s);
        QCOMPARE(link.LinkColour(), QColor(0, 0, 250));
        QCOMPARE(link.VisitedColour(), QColor(0, 0, 250));
        link.SetVisitedColour(QColor(128, 0, 128));
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0, 0, 250));
        Hover(link, true);
        QVERIFY(link.IsHovered());
        QCOMPARE(link.palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::Highlight));
        link.SetHoverColour(QColor(200, 0, 0));
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(200, 0, 0));
        Hover(link, false);
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0, 0, 250));
        link.SetVisited(true);
        QCOMPARE(link.palette().color(QPalette::WindowText), QColor(128, 0, 128));
    }

    // The underline comes from the flag, not the font: setFont with underline on is overridden
    // while the flag is off, but other attributes such as bold are kept.
    void underlineFollowsTheFlag() {
        HyperLink link(u"Norvane Software"_s);
        QVERIFY(link.font().underline());
        link.SetUnderlined(false);
        QVERIFY(!link.font().underline());
        QFont bold = link.font();
        bold.setBold(true);
        bold.setUnderline(true);
        link.setFont(bold);
        QVERIFY(link.font().bold());
        QVERIFY(!link.font().underline());
    }

    // Turning auto-size on resizes the widget to its sizeHint while keeping the edge its alignment
    // points at; the geometry is set with auto-size off so the wide box is not shrunk at once.
    void fitsToItsTextKeepingTheAlignedEdge() {
        QWidget parent;
        parent.resize(400, 100);
        HyperLink left(u"Norvane"_s, &parent);
        left.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        left.SetAutoSize(false);
        left.setGeometry(10, 10, 300, 40);
        left.SetAutoSize(true);
        QCOMPARE(left.x(), 10);
        QCOMPARE(left.y(), 10);
        QVERIFY(left.width() < 300);
        QCOMPARE(left.size(), left.sizeHint());

        HyperLink right(u"Norvane"_s, &parent);
        right.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right.SetAutoSize(false);
        right.setGeometry(10, 50, 300, 40);
        right.SetAutoSize(true);
        // QRect::right() is x + width - 1, so the kept right edge is 10 + 300 - 1 = 309.
        QCOMPARE(right.geometry().right(), 309);
        // Vertical centring keeps the middle of the old 40-pixel box: a height of 20 would give y
        // = 50 + 10 = 60.
        QCOMPARE(right.y(), 50 + (40 - right.height()) / 2);
    }

    void clickOpensAndMarksVisitedOrReportsTheFailure() {
        test::TempFolder folder;
        const std::filesystem::path record = folder / "arguments.txt";
        const std::filesystem::path browser = WriteRecordingBrowser(folder, record);
        test::ScriptedMessageBoxes messages;
        HyperLink link(u"Norvane Software"_s);
        link.SetLinkAddress(u"http://127.0.0.1:9/maker"_s);
        // Failure messages go to the scripted boxes, which record their text in asked instead of
        // showing a dialog.
        link.SetMessageBoxes(&messages);
        link.show();
        // The widget has to be shown and exposed before a synthetic click reaches it.
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        link.SetOpeners(NoDesktop(u"/no/such/browser"_s));
        // The missing browser makes the open fail: the link stays unvisited and exactly one
        // failure message is shown.
        QTest::mouseClick(&link, Qt::LeftButton);
        QVERIFY(!link.Visited());
        QCOMPARE(messages.asked,
                 std::vector<std::string>{"Unable to open hyperlink:\n\nThe specified file was not found."});

        QSignalSpy opened(&link, &HyperLink::Opened);
        link.SetOpeners(NoDesktop(QString::fromStdString(browser.string())));
        // The second click succeeds: Visited turns on, Opened fires once, no message is added, and
        // the browser gets the address as its only argument since the entry has no placeholder.
        QTest::mouseClick(&link, Qt::LeftButton);
        QVERIFY(link.Visited());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(messages.asked.size(), 1u);
        QTRY_VERIFY(std::filesystem::exists(record));
        QCOMPARE(ReadLines(record), QStringList{u"http://127.0.0.1:9/maker"_s});
    }
};

} // namespace tessaly

// QTEST_MAIN creates the QApplication the widgets need; the .moc include is required because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tessaly::HyperLinkTest)
#include "hyperlink_test.moc"
