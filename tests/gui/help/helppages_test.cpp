// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpfile.h"
#include "gui/help/helpviewer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace tessaly {

namespace {

// Pages are read from the source tree and compared with the copies placed in the build's help
// folder.
const QString kSourceHelp = QStringLiteral(TESSALY_SOURCE_DIR "/data/help");
const QString kBuiltHelp = QStringLiteral(TESSALY_BUILT_HELP_DIR);

// Returns an empty string when the file cannot be opened, so a missing page reads as empty.
QString Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every .htm file in the source help folder, sorted by name: the pages that must be shipped and
// reachable.
QStringList Pages() {
    return QDir(kSourceHelp).entryList({u"*.htm"_s}, QDir::Files, QDir::Name);
}

// The help topics the program's sources name: topics written with the help prefix, those handed to
// ShowTopic directly and those given to windows and panes for F1 and their Help buttons.
QSet<QString> TopicsNamedInTheSources() {
    QSet<QString> topics;
    // Matches quoted topics such as "::/name.htm" or "::/name.htm#part". Capture 1 is the file
    // name without the anchor.
    const QRegularExpression prefixed(u"\"::/([A-Za-z0-9_]+\\.htm)(#\\w+)?\""_s);
    // Matches a ShowTopic or SetHelpTopic call with a quoted name.htm before the next semicolon.
    // Since [^;]* is greedy, the string captured is the last such one in that statement.
    const QRegularExpression shown(u"(?:ShowTopic|SetHelpTopic)\\([^;]*\"([A-Za-z0-9_]+\\.htm)(#\\w+)?\""_s);
    QDirIterator files(QStringLiteral(TESSALY_SOURCE_DIR "/src"), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = Read(files.next());
        for (const QRegularExpression& pattern : {prefixed, shown}) {
            for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
                topics.insert(match.captured(1));
        }
    }
    return topics;
}

HelpViewer* FindViewer() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<HelpViewer*>(widget))
            return viewer;
    }
    return nullptr;
}

} // namespace

class HelpPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTopicTheProgramOpensExists() {
        QSet<QString> topics = TopicsNamedInTheSources();
        // The contents topic and three dialog topics are added to those found in the sources.
        topics.insert(QString::fromLatin1(HelpFile::kContentsTopic));
        for (const char* dialogTopic : {"downloaddlg.htm", "lists.htm", "convertopt.htm"})
            topics.insert(QString::fromLatin1(dialogTopic));
        for (const QString& topic : topics) {
            QVERIFY2(QFile::exists(kSourceHelp + u'/' + topic), qPrintable(topic));
            QVERIFY2(QFile::exists(kBuiltHelp + u'/' + topic), qPrintable(topic + u" is not copied"_s));
        }
    }

    void everyPageIsShippedAndOpensInTheViewer() {
        const HelpFile help(kBuiltHelp.toStdString());
        const QStringList pages = Pages();
        QVERIFY(pages.size() >= 10);
        for (const QString& page : pages) {
            // The built copy's text must equal the source page's text.
            QCOMPARE(Read(kBuiltHelp + u'/' + page), Read(kSourceHelp + u'/' + page));
            // Each page is opened with the "::/" prefix, and the viewer is then found among the
            // top-level widgets.
            help.ShowTopic(nullptr, u"::/"_s + page);
            HelpViewer* viewer = FindViewer();
            QVERIFY(viewer);
            QVERIFY2(!viewer->Browser().documentTitle().isEmpty(), qPrintable(page));
            QVERIFY2(!viewer->Browser().toPlainText().contains(u"is missing"_s), qPrintable(page));
            QVERIFY(viewer->windowTitle().contains(viewer->Browser().documentTitle()));
        }
        // From another page, the contents button must lead back to index.htm.
        help.ShowTopic(nullptr, u"folders.htm"_s);
        FindViewer()->findChild<QPushButton*>(u"contentsButton"_s)->click();
        QCOMPARE(FindViewer()->Browser().source().fileName(), u"index.htm"_s);
        QDir().mkpath(QStringLiteral(TESSALY_ARTIFACTS_DIR));
        FindViewer()->resize(720, 560);
        QVERIFY(FindViewer()->grab().save(QStringLiteral(TESSALY_ARTIFACTS_DIR "/help-contents.png")));
        FindViewer()->close();
    }

    void everyLinkResolvesAndEveryPageIsReachable() {
        // A breadth-first walk from index.htm over every href and src value in the source pages.
        // Capture 2 is the quoted target.
        const QRegularExpression reference(u"(href|src)=\"([^\"]*)\""_s);
        QSet<QString> reached{u"index.htm"_s};
        QStringList queue{u"index.htm"_s};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            const QString text = Read(kSourceHelp + u'/' + page);
            QVERIFY2(!text.isEmpty(), qPrintable(page));
            for (const QRegularExpressionMatch& match : reference.globalMatch(text)) {
                const QString target = match.captured(2);
                const QString where = page + u": "_s + target;
                QVERIFY2(!target.isEmpty(), qPrintable(where));
                // External addresses are not checked.
                if (target.startsWith(u"http://"_s) || target.startsWith(u"https://"_s))
                    continue;
                // "page.htm#part" splits into a file and an anchor. A bare "#part" has an empty
                // file and refers to the page it appears in.
                const QString file = target.section(u'#', 0, 0);
                const QString anchor = target.section(u'#', 1);
                const QString resolved = file.isEmpty() ? page : file;
                QVERIFY2(QFile::exists(kSourceHelp + u'/' + resolved), qPrintable(where));
                QVERIFY2(QFile::exists(kBuiltHelp + u'/' + resolved),
                         qPrintable(where + u" is not copied"_s));
                if (!anchor.isEmpty()) {
                    const QString targetText = Read(kSourceHelp + u'/' + resolved);
                    // The anchor must be present as name="part" in the target page.
                    QVERIFY2(targetText.contains(u"name=\""_s + anchor + u'"'), qPrintable(where));
                }
                // Only .htm targets are queued, so images are checked for existence but not read.
                // reached keeps any page from being queued twice.
                if (resolved.endsWith(u".htm"_s) && !reached.contains(resolved)) {
                    reached.insert(resolved);
                    queue.append(resolved);
                }
            }
        }
        // A source page the walk never reached fails the test.
        for (const QString& page : Pages())
            QVERIFY2(reached.contains(page), qPrintable(page + u" is not reached from the contents"_s));
    }
};

} // namespace tessaly

QTEST_MAIN(tessaly::HelpPagesTest)
#include "helppages_test.moc"
