// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/windowshape.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStringList>

#include <algorithm>
#include <string>

namespace tessaly {

namespace {

constexpr std::string_view kWindowSection = "Window";
constexpr std::string_view kGeometry = "Geometry";
constexpr std::string_view kState = "State";
constexpr std::string_view kSplitter = "Splitter";
constexpr std::string_view kColumns = "ListColumns";
// These are the first-start window size and tree width, used only when no saved geometry can be
// restored.
constexpr int kFirstWidth = 1100;
constexpr int kFirstHeight = 700;
constexpr int kFirstTreeWidth = 280;

// The toolkit's saved states are binary; the profile keeps text.
QByteArray ReadBytes(const Profile& profile, std::string_view name) {
    // A missing entry yields an empty array, which restoreGeometry rejects.
    return QByteArray::fromBase64(QByteArray::fromStdString(profile.GetString(kWindowSection, name, "")));
}

void WriteBytes(Profile& profile, std::string_view name, const QByteArray& bytes) {
    profile.WriteString(kWindowSection, name, bytes.toBase64().toStdString());
}

void GiveFirstShape(QMainWindow& window, QSplitter& splitter) {
    // Without a screen, the window is shaped for a 1280 by 800 area.
    const QRect available = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The size is clamped to the available area. For example, on a 1024 by 600 area the window is
    // 1024 by 600, the tree min(280, 341) = 280, and the list 744.
    const QSize size(std::min(kFirstWidth, available.width()), std::min(kFirstHeight, available.height()));
    window.resize(size);
    // This centers the window on the available area.
    window.move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    const int tree = std::min(kFirstTreeWidth, size.width() / 3);
    splitter.setSizes({tree, size.width() - tree});
}

void RestoreColumns(const Profile& profile, QHeaderView& columns) {
    const QStringList widths =
        QString::fromStdString(profile.GetString(kWindowSection, kColumns, "")).split(QLatin1Char(','));
    // Only sections present in both the saved list and the header are touched. Empty, non-numeric
    // or nonpositive entries leave a column as it is.
    for (qsizetype section = 0; section < widths.size() && section < columns.count(); ++section) {
        bool ok = false;
        const int width = widths[section].toInt(&ok);
        if (ok && width > 0)
            columns.resizeSection(static_cast<int>(section), width);
    }
}

} // namespace

void RestoreWindowShape(const Profile& profile, QMainWindow& window, QSplitter& splitter,
                        QHeaderView& columns) {
    if (!window.restoreGeometry(ReadBytes(profile, kGeometry)))
        GiveFirstShape(window, splitter);
    // The state is restored after the geometry. Toolbars are matched by their object names.
    window.restoreState(ReadBytes(profile, kState));
    splitter.restoreState(ReadBytes(profile, kSplitter));
    RestoreColumns(profile, columns);
}

void SaveWindowShape(Profile& profile, const QMainWindow& window, const QSplitter& splitter,
                     const QHeaderView& columns) {
    WriteBytes(profile, kGeometry, window.saveGeometry());
    WriteBytes(profile, kState, window.saveState());
    WriteBytes(profile, kSplitter, splitter.saveState());
    QStringList widths;
    for (int section = 0; section < columns.count(); ++section)
        widths.push_back(QString::number(columns.sectionSize(section)));
    // Widths are stored comma-joined in section order, for example "200,80,120".
    profile.WriteString(kWindowSection, kColumns, widths.join(QLatin1Char(',')).toStdString());
}

} // namespace tessaly
