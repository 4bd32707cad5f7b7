// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/help/helpfile.h"
#include "gui/help/helpviewer.h"

#include "support/tempfolder.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

namespace tessaly {

class HelpViewerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // TopicUrl drops a leading "::/" so the topic names a file directly under the help folder. A
    // "#load" suffix survives as the URL's fragment.
    void topicAddressDropsTheHelpPrefix() {
        const HelpFile help("/opt/help");
        QCOMPARE(help.TopicUrl(QStringLiteral("::/lists.htm")),
                 QUrl::fromLocalFile(QStringLiteral("/opt/help/lists.htm")));
        QCOMPARE(help.TopicUrl(QStringLiteral("convertopt.htm#load")).fragment(), QStringLiteral("load"));
    }

    void showsThePageAndFollowsItsLinks() {
        test::TempFolder folder;
        std::ofstream(folder.Path() / "index.htm") << "<h1>Contents</h1><a href=\"lists.htm\">Lists</a>";
        std::ofstream(folder.Path() / "lists.htm") << "<h1>Symbol lists</h1>";
        const HelpFile help(folder.Path());
        help.ShowTopic(nullptr, QString::fromLatin1(HelpFile::kContentsTopic));
        // ShowTopic is given no parent and returns nothing, so the test must find the viewer
        // itself. It looks first at the active modal widget and, if that is not a HelpViewer,
        // among all top-level widgets.
        auto* viewer = qobject_cast<HelpViewer*>(QApplication::activeModalWidget());
        if (!viewer) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<HelpViewer*>(widget))
                    viewer = found;
        }
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->Browser().toPlainText().contains(QStringLiteral("Contents")));
        // Emitting anchorClicked stands in for a user clicking the link. The relative "lists.htm"
        // must resolve inside the help folder.
        Q_EMIT viewer->Browser().anchorClicked(QUrl(QStringLiteral("lists.htm")));
        QVERIFY(viewer->Browser().toPlainText().contains(QStringLiteral("Symbol lists")));

        // The old viewer pointer is checked after a second ShowTopic, so the same viewer shows a
        // notice naming the missing page.
        help.ShowTopic(nullptr, QStringLiteral("missing.htm"));
        QVERIFY(viewer->Browser().toPlainText().contains(QStringLiteral("missing.htm is missing")));
        viewer->close();
    }
};

} // namespace tessaly

QTEST_MAIN(tessaly::HelpViewerTest)
#include "helpviewer_test.moc"
