// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/symbols/symboldatabaseupdate.h"

#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"
#include "core/symbols/symboldatabase.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

namespace tessaly {

namespace {

constexpr std::string_view kCancelledText = "Update is cancelled";

void ShowError(MessageBoxes& messages, std::string text) {
    if (text.size() > 255)
        text.resize(255);
    messages.Show(text, kSymbolDatabaseErrorCaption, MessageButtons::Ok, MessageIcon::Error);
}

std::string SourceUrl(const std::string& makerHost) {
    std::string url = makerHost;
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url + std::string(kSymbolDatabaseSourcePath);
}

// The count of the second line: the number at the start of the text after its first "=".
int LineCount(std::string_view line) {
    const auto equals = line.find('=');
    const std::string_view value = equals == std::string_view::npos ? line : line.substr(equals + 1);
    return static_cast<int>(std::clamp<std::int64_t>(ReadInteger(value), 0, std::numeric_limits<int>::max()));
}

// The open answer of the symbol list's address; nothing (with the session closed and the error
// shown) when the server cannot be reached or answers with an error page.
std::unique_ptr<HttpAnswer> OpenSymbolList(HttpSession& session, const std::string& makerHost,
                                           MessageBoxes& messages) {
    std::unique_ptr<HttpAnswer> answer;
    try {
        answer = session.OpenUrl(SourceUrl(makerHost));
    } catch (const HttpError& error) {
        session.Close();
        ShowError(messages, error.what());
        return nullptr;
    }
    // An error page is no symbol database: storing it would lose the good copy.
    if (const int status = answer->Status(); status != 0 && (status < 200 || status > 299)) {
        session.Close();
        ShowError(messages, "The update server answered with HTTP status " + std::to_string(status) +
                                "; the symbol database was not changed.");
        return nullptr;
    }
    return answer;
}

// The symbol list as it arrives, held to kMaxSymbolDatabaseBytes.
struct ReceivedList {
    std::string content;
    // The count of lines the second line announces, and the lines received after it.
    int expected = 0;
    int received = 0;
    bool tooLarge = false;

    bool Append(const std::string& line) {
        if (line.size() + 1 > kMaxSymbolDatabaseBytes - content.size()) {
            tooLarge = true;
            return false;
        }
        content += line;
        content += '\n';
        return true;
    }
};

enum class ReadEnd { Complete, Cancelled };

// Reads the two head lines, then the rest line by line with a progress step for each, until the
// answer ends, the text grows too large or the user cancels. Throws HttpError.
ReadEnd ReadSymbolList(HttpAnswer& answer, Progress& progress, ReceivedList& list) {
    std::string line;
    for (int head = 0; head < 2; ++head) {
        if (!answer.ReadLine(line))
            line.clear();
        list.Append(line);
        if (head == 1)
            list.expected = LineCount(line);
    }
    progress.SetRange(0, list.expected, 1);
    while (!list.tooLarge && answer.ReadLine(line)) {
        if (!list.Append(line))
            break;
        ++list.received;
        progress.StepIt();
        progress.PumpMessages(true);
        if (progress.IsCancelled())
            return ReadEnd::Cancelled;
    }
    return ReadEnd::Complete;
}

// Keeps a whole list: the downloaded copy in place of the old one and, for a list of the listed
// securities' layout, the per-user symbol database too. A list too large or incomplete is dropped.
SymbolDatabaseUpdateResult StoreSymbolList(AtomicFile& file, const std::filesystem::path& folder,
                                           const ReceivedList& list, MessageBoxes& messages) {
    if (list.tooLarge) {
        file.Discard();
        ShowError(messages, "The symbol database sent by the update server is larger than 64 MB; it was not "
                            "stored.");
        return SymbolDatabaseUpdateResult::Failed;
    }
    if (list.received < list.expected) {
        file.Discard();
        ShowError(messages, "The symbol database arrived incomplete (" + std::to_string(list.received) +
                                " of " + std::to_string(list.expected) +
                                " lines); the previous copy is kept.");
        return SymbolDatabaseUpdateResult::Failed;
    }
    if (!file.Write(list.content) || !file.Commit()) {
        ShowError(messages,
                  (folder / kDownloadedSymbolDatabaseName).string() + " cannot be written: " + file.Error());
        return SymbolDatabaseUpdateResult::Failed;
    }
    if (SymbolDatabase::HasListLayout(list.content)) {
        std::string writeError;
        if (!AtomicFile::WriteWhole(folder / SymbolDatabase::kFileName, list.content, &writeError)) {
            ShowError(messages,
                      (folder / SymbolDatabase::kFileName).string() + " cannot be written: " + writeError);
            return SymbolDatabaseUpdateResult::Failed;
        }
    }
    return SymbolDatabaseUpdateResult::Updated;
}

} // namespace

SymbolDatabaseUpdateResult UpdateSymbolDatabase(HttpTransport& transport, const Endpoints& endpoints,
                                                const std::filesystem::path& folder, Progress& progress,
                                                MessageBoxes& messages) {
    if (const std::string missing = MissingMakerHostText(endpoints); !missing.empty()) {
        ShowError(messages, missing);
        return SymbolDatabaseUpdateResult::Failed;
    }
    std::unique_ptr<HttpSession> session = transport.OpenSession(kSymbolDatabaseUserAgent);
    const std::unique_ptr<HttpAnswer> answer = OpenSymbolList(*session, endpoints.makerHost, messages);
    if (!answer)
        return SymbolDatabaseUpdateResult::Failed;

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = folder / kDownloadedSymbolDatabaseName;
    AtomicFile file(target);
    if (!file.IsOpen()) {
        session->Close();
        ShowError(messages, target.string() + " cannot be written: " + file.Error());
        return SymbolDatabaseUpdateResult::Failed;
    }

    ReceivedList list;
    try {
        if (ReadSymbolList(*answer, progress, list) == ReadEnd::Cancelled) {
            session->Close();
            file.Discard();
            messages.Show(kCancelledText, "", MessageButtons::Ok, MessageIcon::Information);
            return SymbolDatabaseUpdateResult::Cancelled;
        }
    } catch (const HttpError& failure) {
        session->Close();
        file.Discard();
        ShowError(messages, failure.what());
        return SymbolDatabaseUpdateResult::Failed;
    }
    session->Close();
    return StoreSymbolList(file, folder, list, messages);
}

} // namespace tessaly
