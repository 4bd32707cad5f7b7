// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"
#include "gui/tasks/backgroundtask.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

class QMimeData;

namespace tessaly {

class SecurityListView;

// The clipboard and drag format Copy, Cut and a drag of rows put beside the text or the URLs, so a
// cut is honoured only when it is ours.
inline constexpr const char* kTransferMimeType = "application/x-tessaly-securities";

// The format in which a file manager tells a copy from a cut: "copy" or "cut", then one file:// URL
// a line.
inline constexpr const char* kCopiedFilesMimeType = "x-special/gnome-copied-files";

// The program's own text of a Copy or Cut (kTransferMimeType): "0" (copy) or "1" (cut), then one
// path a line, each line ended by a line feed.
QString TransferText(bool cut, const std::vector<std::filesystem::path>& files);
// What Copy and Cut put on the clipboard: the paths as plain text, one a line; their file:// URLs
// as text/uri-list and as kCopiedFilesMimeType, so that a file manager pastes the files; and
// TransferText, by which the program's own paste tells a cut.
QMimeData* TransferMimeData(bool cut, const std::vector<std::filesystem::path>& files);

// The lines of a text pasted: the program's own transfer text, or a plain list of paths or
// file:// URLs, one a line, as a file manager or a terminal gives it.
struct PastedText {
    // "0" or "1" for the program's own text; empty for a plain list.
    QString header;
    // The path lines, without their line ends; blank lines are left out.
    QStringList lines;
};
PastedText ReadPastedText(const QString& text);
// The local file a pasted line names: a path as it is, a file:// URL as its path.
std::filesystem::path PastedLinePath(const QString& line);

// The local data files among `urls` (a drop or a clipboard's URL list).
std::vector<std::filesystem::path> SecurityFilesOf(const QList<QUrl>& urls);
// Whether `mime` carries at least one local data file; a drag's data is looked at only this far.
bool HoldsSecurityFiles(const QMimeData* mime);

// Copies or, with `move`, moves data files into a folder beside the window. A file of the same name
// there is replaced only after the user agrees, and only by a complete copy; a moved source is
// deleted only after that. The rows of the list follow when it shows either folder. A long transfer
// shows a progress window whose Cancel stops it after the file in progress.
class SecurityTransfer final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Transfers `sources` into `folder`; `finished` gets how many of them were dealt with before the
    // user cancelled: all of them unless cancelled. False while an earlier transfer goes on.
    bool Start(QWidget* owner, std::vector<std::filesystem::path> sources, std::filesystem::path folder,
               bool move, SecurityListView& list, MessageBoxes& messages,
               std::function<void(std::size_t)> finished = {});
    bool IsRunning() const { return task_.IsRunning(); }

private:
    BackgroundTask task_;
};

} // namespace tessaly
