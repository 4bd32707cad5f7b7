// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts, made to quit once the folder it remembers from last time is listed whole:
// bench_ratios times it from the start of the process to the last row. Started as
//   bench_coldstart ROWS
// with the folder in the settings' LastDirectory; exits 0 once ROWS rows are in the list, 1 when
// the listing ends with another count or does not start.
#include "core/base/version.h"
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 64;
    const int rows = std::atoi(argv[1]);
    // Qt's notes on the headless platform would fill the bench's table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The start of main.cpp, so the window finds the same settings and starts the same way.
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(QString::fromUtf8(tessaly::kVersionText.data()));
    QApplication::setDesktopFileName(QStringLiteral("com.norvane.Tessaly"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessaly.svg")));

    tessaly::QSettingsProfile profile;
    tessaly::QtMessageBoxes messages;
    tessaly::MainWindow frame(profile, messages, false, QString());
    messages.SetParent(&frame);
    auto* list = frame.findChild<tessaly::SecurityListView*>();
    if (list == nullptr || !list->IsListing())
        return 1;
    QObject::connect(list, &tessaly::SecurityListView::ListingFinished, [list, rows] {
        // Gone at once: what is timed ends with the last row, not with the window's teardown.
        std::fflush(nullptr);
        std::_Exit(list->Model().rowCount() == rows ? 0 : 1);
    });
    frame.show();
    return QApplication::exec();
}
