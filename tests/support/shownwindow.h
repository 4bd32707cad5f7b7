// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/foldertreeview.h"
#include "gui/library/securitylistview.h"
#include "gui/mainwindow/mainwindow.h"
#include "settings/qsettingsprofile.h"
#include "support/foldertext.h"
#include "support/scriptedmessageboxes.h"
#include "support/tempfolder.h"

#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <memory>

namespace tessaly::test {

struct ShownWindowSettings {
    // Empty: a settings file in a folder of the window's own.
    std::filesystem::path file{};
    // The answer to every question the test has not scripted.
    MessageAnswer whenNoneLeft = MessageAnswer::Ok;
    // The list starts sorted by symbol rather than in the order the settings remember.
    bool sortedBySymbol = false;
};

// A shown main window on settings of its own, opened on `folder`.
struct ShownWindow {
    explicit ShownWindow(const std::filesystem::path& folder, const ShownWindowSettings& given = {})
        : profile(
              QString::fromStdString((given.file.empty() ? settings / "Tessaly.conf" : given.file).string()))
        , messages(given.whenNoneLeft) {
        profile.WriteString("CurrentOption", "LastDirectory", Folder(folder).toStdString());
        if (given.sortedBySymbol)
            profile.WriteInt("SecurityList", "SortColumn", 0);
        frame = std::make_unique<MainWindow>(profile, messages, true);
        frame->resize(900, 500);
        frame->show();
    }

    SecurityListView& List() { return frame->List(); }
    QTreeView* Report() { return qobject_cast<QTreeView*>(frame->List().currentWidget()); }
    QPoint RowPoint(int row) { return Report()->visualRect(Report()->model()->index(row, 0)).center(); }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(Report()->viewport(), Qt::LeftButton, modifiers, RowPoint(row));
    }
    QPoint FolderPoint(const std::filesystem::path& folder) {
        return frame->Tree().visualRect(frame->Tree().IndexOfFolder(Folder(folder))).center();
    }
    // The file names of the list's rows, in the order shown.
    QStringList FileNames() {
        QStringList names;
        for (int row = 0; row < List().Model().rowCount(); ++row)
            names << QString::fromStdString(List().Model().Row(row).fileName);
        return names;
    }

    TempFolder settings;
    QSettingsProfile profile;
    ScriptedMessageBoxes messages;
    std::unique_ptr<MainWindow> frame;
};

} // namespace tessaly::test
