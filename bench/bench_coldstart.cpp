// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts, made to quit once the folder it remembers from last time is listed whole:
// bench_ratios times it from the start of the process to the last row. Started as
//   bench_coldstart ROWS [health]
// with the folder in the settings' LastDirectory; exits 0 once ROWS rows are in the list (with
// "health", once the Health column also shows the counts kept from the folder's last check), 1 when
// the listing ends with another count or does not start.
#include "core/base/version.h"
#include "gui/dialogs/qtmessageboxes.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char* argv[]) {
    if (argc != 2 && argc != 3)
        return 64;
    const int rows = std::atoi(argv[1]);
    const bool withHealth = argc == 3 && std::string_view(argv[2]) == "health";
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
    // Gone at once: what is timed ends with the last row (and its count), not with the teardown.
    const auto finishWhenShown = [list, rows, withHealth](bool listed) {
        const auto& model = list->Model();
        if (!listed || (withHealth && (model.rowCount() == 0 || !model.HealthOf(0))))
            return;
        std::fflush(nullptr);
        std::_Exit(model.rowCount() == rows ? 0 : 1);
    };
    bool listed = false;
    QObject::connect(list, &tessaly::SecurityListView::ListingFinished, [&listed, finishWhenShown] {
        listed = true;
        finishWhenShown(listed);
    });
    QObject::connect(&list->Model(), &QAbstractItemModel::dataChanged,
                     [&listed, finishWhenShown] { finishWhenShown(listed); });
    // Counts that never come (a kept check that no longer fits the files) fail the run, not the bench.
    if (withHealth)
        QTimer::singleShot(std::chrono::minutes(1), [] { std::_Exit(1); });
    frame.show();
    return QApplication::exec();
}
