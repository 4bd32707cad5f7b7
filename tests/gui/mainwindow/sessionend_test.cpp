// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, run as a child: a SIGTERM at a logout ends it the way a closed window does.
#include "settings/qsettingsprofile.h"
#include "support/tempfolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <filesystem>

using namespace Qt::StringLiterals;

using tessaly::QSettingsProfile;
using tessaly::test::TempFolder;

class SessionEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starts the built program with HOME and the XDG folders redirected into a temporary folder.
    // It waits until the folder it was given reaches the settings file, then terminates it and
    // checks what was saved.
    void TerminationSavesTheFolderAndTheWindow() {
        TempFolder home;
        std::filesystem::create_directories(home / "config");
        std::filesystem::create_directories(home / "library/stocks");
        home.Write("library/stocks/IBM.csv", "Date,Open,High,Low,Close,Volume\n5-Jan-05,1,2,0.5,1.5,100\n");
        const QString root = QString::fromStdString(home.Path().string());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, root);
        environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
        environment.insert(u"XDG_DATA_HOME"_s, root + u"/data"_s);
        // The offscreen platform lets the window show with no display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSALY_APP), {root + u"/library/stocks"_s});
        QVERIFY(program.waitForStarted());
        // Follows from XDG_CONFIG_HOME set above.
        const QString settings = root + u"/config/Norvane/Tessaly.conf"_s;
        const auto folderKept = [&] {
            // The stored folder ends in "/" although the argument did not.
            return QSettingsProfile(settings).GetString("CurrentOption", "LastDirectory", "") ==
                   (root + u"/library/stocks/"_s).toStdString();
        };
        // The folder shown reaches the settings file as soon as the window shows it.
        QTRY_VERIFY_WITH_TIMEOUT(folderKept(), 30000);
        // No geometry yet, so finding it after termination shows the termination itself wrote it.
        QVERIFY(!QSettingsProfile(settings).HasValue("Window", "Geometry"));
        program.terminate();
        QVERIFY(program.waitForFinished());
        // A normal exit with code 0 shows the program handled SIGTERM rather than being killed by
        // it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(folderKept());
        QVERIFY(QSettingsProfile(settings).HasValue("Window", "Geometry"));
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "sessionend_test.moc"
