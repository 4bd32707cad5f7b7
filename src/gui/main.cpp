// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/folders.h"
#include "core/base/version.h"
#include "core/engine/downloadreport.h"
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/mainwindow/commandlinefolder.h"
#include "gui/mainwindow/lastreport.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/mainwindow/terminationsignals.h"
#include "gui/style/placeholdercolour.h"
#include "settings/qsettingsprofile.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(QString::fromUtf8(tessaly::kVersionText.data()));
    // The name of the installed desktop entry, by which the desktop matches windows to it.
    QApplication::setDesktopFileName(QStringLiteral("com.norvane.tessaly"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessaly.svg")));
    tessaly::MendPlaceholderColour();

    tessaly::QSettingsProfile profile;
    tessaly::QtMessageBoxes messages;
    tessaly::MainWindow frame(profile, messages, profile.IsReadable(),
                              tessaly::CommandLineFolder(QApplication::arguments()));
    messages.SetParent(&frame);
    // A logout or a shutdown ends the program as a closed window does, the settings kept.
    const tessaly::TerminationSignals ending([&frame] { frame.EndSession(); });
    frame.show();
    // The report of a scheduled update that ran while the window was closed.
    if (profile.IsReadable())
        tessaly::ShowUnseenReport(&frame, profile,
                                  tessaly::UserDataFolder() / std::string(tessaly::kReportFileName),
                                  frame.NewSecurityWith());
    const int result = QApplication::exec();
    if (profile.IsReadable())
        profile.Sync();
    return result;
}
