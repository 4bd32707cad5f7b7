// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/commandicons.h"

#include <QPixmap>

#include <array>

namespace tessaly {

namespace {

// One row of the table: the command, the base name of its SVG under the icons resource folder, and
// whether a larger toolbar drawing of the same name also exists.
struct CommandImage {
    MainWindow::Command command;
    const char* name;
    bool onToolbar;
};

using Command = MainWindow::Command;

// The element count must equal the number of rows given. Only the first seven rows have toolbar
// drawings, and any command not listed gets a null icon.
constexpr std::array<CommandImage, 18> kImages = {{
    {Command::NewSecurity, "new", true},
    {Command::Open, "open", true},
    {Command::Properties, "properties", true},
    {Command::Delete, "delete", true},
    {Command::Report, "report", true},
    {Command::Download, "download", true},
    {Command::UpdateLibrary, "update-library", true},
    {Command::Cut, "cut", false},
    {Command::Copy, "copy", false},
    {Command::Paste, "paste", false},
    {Command::Contents, "contents", false},
    {Command::ConvertToAscii, "convert-ascii", false},
    {Command::UpdateSymbolDatabase, "update-symbol-database", false},
    {Command::About, "about", false},
    {Command::NewFolder, "new-folder", false},
    {Command::CheckForUpdates, "check-updates", false},
    {Command::Fundamentals, "fundamentals", false},
    {Command::Charts, "charts", false},
}};

// A linear search over the table, where the first matching row wins; with eighteen rows a lookup
// costs next to nothing.
const CommandImage* Find(Command command) {
    for (const CommandImage& image : kImages)
        if (image.command == command)
            return &image;
    return nullptr;
}

// Drawn once at each size (and twice that for high-density screens), so the menus get the small
// drawing and the toolbar the large one from the same icon.
void AddSizes(QIcon& icon, const QString& file, QSize size) {
    const QIcon drawing(file);
    // Scale 2 gives the high-density pixmap: 32 by 32 for a 16 by 16 menu icon, 68 by 64 for a 34
    // by 32 toolbar icon.
    for (int scale : {1, 2})
        icon.addPixmap(drawing.pixmap(size * scale));
}

} // namespace

QIcon CommandIcon(Command command) {
    const CommandImage* image = Find(command);
    if (!image)
        return {};
    const QString name = QString::fromLatin1(image->name);
    QIcon icon;
    // For "open" the menu drawing is ":/icons/open.svg" and the toolbar drawing is
    // ":/icons/toolbar/open.svg".
    AddSizes(icon, QStringLiteral(":/icons/") + name + QStringLiteral(".svg"), QSize(16, 16));
    if (image->onToolbar)
        AddSizes(icon, QStringLiteral(":/icons/toolbar/") + name + QStringLiteral(".svg"), QSize(34, 32));
    return icon;
}

} // namespace tessaly
