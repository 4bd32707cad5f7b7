// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/securitytransfer.h"

#include "core/datafile/atomicfile.h"
#include "core/datafile/securityfiles.h"
#include "gui/dialogs/progresswindow.h"
#include "gui/library/securitylistview.h"

#include <QFile>
#include <QMimeData>

#include <fstream>
#include <sstream>

namespace tessaly {

namespace {

// Reads the whole source into memory and hands it to AtomicFile::WriteWhole; when the source
// cannot be opened or a read goes bad, it returns false before the target is written.
bool CopyWhole(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return false;
    return AtomicFile::WriteWhole(target, content.str());
}

// With an error_code, equivalent does not throw; a path that is missing or cannot be examined
// simply gives false.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// Asks before `target` is replaced; Cancel stops the whole transfer.
MessageAnswer AskToOverwrite(const std::string& fileName, MessageBoxes& messages) {
    return messages.Show("File " + fileName + " already exists. Do you want to overwrite it?", "",
                         MessageButtons::YesNoCancel, MessageIcon::Question);
}

} // namespace

QString TransferText(bool cut, const std::vector<std::filesystem::path>& files) {
    // A cut of /a/X.dat gives "1\n/a/X.dat\n"; ReadPastedText reads this header back.
    QString text = cut ? QStringLiteral("1\n") : QStringLiteral("0\n");
    for (const std::filesystem::path& file : files)
        text += QFile::decodeName(file.c_str()) + QLatin1Char('\n');
    return text;
}

QMimeData* TransferMimeData(bool cut, const std::vector<std::filesystem::path>& files) {
    QString paths;
    QList<QUrl> urls;
    QByteArray copied = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const std::filesystem::path& file : files) {
        const QString path = QFile::decodeName(file.c_str());
        paths += path + QLatin1Char('\n');
        urls.append(QUrl::fromLocalFile(path));
        copied += '\n' + urls.back().toEncoded();
    }
    // The new object is returned without a parent, so the caller takes ownership of it.
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setText(paths);
    data->setData(QString::fromLatin1(kCopiedFilesMimeType), copied);
    data->setData(QString::fromLatin1(kTransferMimeType), TransferText(cut, files).toUtf8());
    return data;
}

PastedText ReadPastedText(const QString& text) {
    PastedText pasted;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Text with CR LF line ends loses its carriage returns here, so the paths are the same as
        // with bare line feeds.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            pasted.lines.append(line);
    }
    // The header is taken only from the first line that is not blank, and only when that line is
    // exactly "0" or "1".
    if (!pasted.lines.isEmpty() &&
        (pasted.lines.front() == QLatin1String("0") || pasted.lines.front() == QLatin1String("1")))
        pasted.header = pasted.lines.takeFirst();
    return pasted;
}

std::filesystem::path PastedLinePath(const QString& line) {
    // A URL is parsed, so its percent escapes are decoded; any other line is taken as a path
    // verbatim.
    if (line.startsWith(QLatin1String("file:")))
        return QFile::encodeName(QUrl(line).toLocalFile()).toStdString();
    return QFile::encodeName(line).toStdString();
}

std::vector<std::filesystem::path> SecurityFilesOf(const QList<QUrl>& urls) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        std::filesystem::path file = QFile::encodeName(url.toLocalFile()).toStdString();
        // Files are chosen by name alone; whether they exist is left to the transfer.
        if (IsSecurityFileName(file.filename().string()))
            files.push_back(std::move(file));
    }
    return files;
}

bool HoldsSecurityFiles(const QMimeData* mime) {
    return mime && mime->hasUrls() && !SecurityFilesOf(mime->urls()).empty();
}

namespace {

// Beyond this many files a transfer shows its progress.
constexpr std::size_t kProgressThreshold = 20;

// Copies or moves the files on the task's thread: the questions and the list's rows go to the
// window's thread, which answers them before the transfer goes on. Returns how many of `sources`
// were dealt with before the user cancelled.
std::size_t Transfer(TaskContext& context, const std::vector<std::filesystem::path>& sources,
                     const std::filesystem::path& folder, bool move, const std::filesystem::path& listed,
                     SecurityListView& list, MessageBoxes& messages) {
    // Worked out once: rows are added only when the target folder is the one the list shows.
    const bool intoList = SameFolder(folder, listed);
    const auto total = static_cast<std::int64_t>(sources.size());
    std::size_t done = 0;
    // The increment reports progress after every source, also those skipped by continue, so done
    // counts each file that was dealt with, whether it was copied or not.
    for (; done < sources.size() && !context.Cancelled();
         context.Report(static_cast<std::int64_t>(++done), total)) {
        const std::filesystem::path& source = sources[done];
        const std::string fileName = source.filename().string();
        std::error_code error;
        // Names that are not data files, as well as folders and missing paths, are passed over
        // without a question.
        if (!IsSecurityFileName(fileName) || !std::filesystem::is_regular_file(source, error))
            continue;
        const std::filesystem::path target = folder / fileName;
        if (std::filesystem::exists(target, error)) {
            // A file pasted onto itself is skipped; copying it and then removing the source would
            // lose the only copy.
            if (std::filesystem::equivalent(source, target, error))
                continue;
            // The question runs on the window's thread, with Cancel passed as the default answer.
            const MessageAnswer answer = context.Ask(
                [&messages, fileName] { return AskToOverwrite(fileName, messages); }, MessageAnswer::Cancel);
            // It returns without a report: done is this file's index, so the count covers only the
            // files before it.
            if (answer == MessageAnswer::Cancel)
                return done;
            if (answer == MessageAnswer::No)
                continue;
        }
        // When the copy does not succeed, the source stays and no row changes.
        if (!CopyWhole(source, target))
            continue;
        // The source is removed only after a complete copy, and its row only when the removal
        // worked and the list shows the source's folder.
        if (move && std::filesystem::remove(source, error) && SameFolder(source.parent_path(), listed))
            context.Show([&list, fileName] { list.RemoveFileRow(fileName); });
        if (intoList)
            context.Show([&list, fileName] { list.PutSecurityRow(fileName); });
    }
    return done;
}

} // namespace

bool SecurityTransfer::Start(QWidget* owner, std::vector<std::filesystem::path> sources,
                             std::filesystem::path folder, bool move, SecurityListView& list,
                             MessageBoxes& messages, std::function<void(std::size_t)> finished) {
    // A second Start during a transfer leaves `sources` untouched and returns false.
    if (task_.IsRunning())
        return false;
    ProgressWindow* progress = nullptr;
    // With 20 files no window appears; with 21 one does.
    if (sources.size() > kProgressThreshold) {
        progress = new ProgressWindow(owner, tr("Copying securities ..."));
        progress->Follow(task_);
    }
    return task_.Start<std::size_t>(
        [sources = std::move(sources), folder = std::move(folder), move, listed = list.Folder(), &list,
         &messages](TaskContext& context) {
            return Transfer(context, sources, folder, move, listed, list, messages);
        },
        [progress, finished = std::move(finished)](std::size_t done) {
            // Deleting a null pointer does nothing, so a short transfer without a window is
            // covered as well.
            delete progress;
            if (finished)
                finished(done);
        });
}

} // namespace tessaly
