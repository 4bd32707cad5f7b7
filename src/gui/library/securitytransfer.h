// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/messageboxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <vector>

class QMimeData;

namespace tessaly {

class SecurityListView;

// The clipboard and drag format Copy, Cut and a drag of rows put beside the text or the URLs, so a
// cut is honoured only when it is ours.
inline constexpr const char* kTransferMimeType = "application/x-tessaly-securities";

// The text Copy and Cut put on the clipboard: "0" (copy) or "1" (cut), then one path a line, each
// line ended by a line feed.
QString TransferText(bool cut, const std::vector<std::filesystem::path>& files);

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

// Copies or, with `move`, moves each data file of `sources` into `folder`. A file of the same name
// there is replaced only after the user agrees, and only by a complete copy; a moved source is
// deleted only after that. The rows of `list` follow when it shows either folder. Returns how many
// of `sources` were dealt with before the user cancelled: all of them unless cancelled.
std::size_t TransferSecurities(const std::vector<std::filesystem::path>& sources,
                               const std::filesystem::path& folder, bool move, SecurityListView& list,
                               MessageBoxes& messages);

} // namespace tessaly
