// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tessaly {

namespace {

// Where the toolkit cannot make the trash folder it still "moves" the file, into folders named
// files and info under the working folder. Such a move is undone: it is no trash.
void UndoMisplacedTrash(const std::filesystem::path& file, const QString& placed, bool hadFiles,
                        bool hadInfo) {
    std::error_code error;
    const std::filesystem::path misplaced =
        std::filesystem::absolute(QFile::encodeName(placed).toStdString());
    std::filesystem::rename(misplaced, file, error);
    std::filesystem::remove(misplaced.parent_path().parent_path() / "info" /
                                (misplaced.filename().string() + ".trashinfo"),
                            error);
    if (!hadFiles)
        std::filesystem::remove("files", error);
    if (!hadInfo)
        std::filesystem::remove("info", error);
}

} // namespace

std::optional<std::string> MoveFileToTrash(const std::filesystem::path& file) {
    std::error_code error;
    const bool hadFiles = std::filesystem::exists("files", error);
    const bool hadInfo = std::filesystem::exists("info", error);
    // The toolkit makes the trash inside the user's data folder but not that folder itself, which a
    // fresh account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile trashed(QFile::decodeName(file.c_str()));
    if (!trashed.moveToTrash())
        return trashed.errorString().toStdString();
    if (QDir::isAbsolutePath(trashed.fileName()))
        return std::nullopt;
    UndoMisplacedTrash(file, trashed.fileName(), hadFiles, hadInfo);
    return std::string("the desktop's trash folder cannot be made");
}

} // namespace tessaly
