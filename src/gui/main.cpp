// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/version.h"
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/mainwindow/commandlinefolder.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/style/placeholdercolour.h"
#include "settings/qsettingsprofile.h"

#include <QApplication>
#include <QIcon>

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
    frame.show();
    const int result = QApplication::exec();
    if (profile.IsReadable())
        profile.Sync();
    return result;
}
