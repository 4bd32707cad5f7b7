// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/symbols/symboldatabaseupdate.h"

#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"
#include "core/symbols/symboldatabase.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace tessaly {

namespace {

SymbolDatabaseUpdate Failure(std::string text) {
    if (text.size() > 255)
        text.resize(255);
    return {SymbolDatabaseUpdateResult::Failed, std::move(text)};
}

SymbolDatabaseUpdate Cancellation() {
    return {SymbolDatabaseUpdateResult::Cancelled, std::string(kSymbolDatabaseCancelledText)};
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

// The symbol list as it arrives, cut into lines as they complete and held to
// kMaxSymbolDatabaseBytes. The two head lines come first; the second gives the count of the lines
// after it, which the text must have to be whole. After each line the user may cancel.
class ReceivedList {
public:
    explicit ReceivedList(Progress& progress)
        : progress_(progress) {}

    // Takes a piece of the body; false when the user cancelled or the text grew too large.
    bool Take(std::string_view piece) {
        for (auto end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
            pending_.append(piece.substr(0, end));
            piece.remove_prefix(end + 1);
            if (!TakeLine())
                return false;
        }
        pending_.append(piece);
        return true;
    }
    // Takes the last line when the body did not end with a line break; short texts get empty head
    // lines. False when the user cancelled.
    bool Finish() {
        if (!pending_.empty() && !TakeLine())
            return false;
        while (heads_ < 2)
            TakeLine();
        return true;
    }
    bool Cancelled() const { return cancelled_; }

    std::string content;
    int expected = 0;
    int received = 0;
    bool tooLarge = false;

private:
    bool TakeLine() {
        if (!pending_.empty() && pending_.back() == '\r')
            pending_.pop_back();
        if (pending_.size() + 1 > kMaxSymbolDatabaseBytes - content.size()) {
            tooLarge = true;
            return false;
        }
        content.append(pending_).append(1, '\n');
        if (heads_ < 2) {
            if (++heads_ == 2)
                expected = LineCount(pending_);
        } else {
            ++received;
        }
        pending_.clear();
        cancelled_ = progress_.Cancelled();
        return !cancelled_;
    }

    Progress& progress_;
    std::string pending_;
    int heads_ = 0;
    bool cancelled_ = false;
};

// Asks for the symbol list and takes it as it arrives. Returns how the update ended when the list
// did not arrive (an unreachable server, an error page, a cancel, whether it stopped the request or
// came between two lines), nullopt when it did.
std::optional<SymbolDatabaseUpdate> FetchSymbolList(HttpSession& session, const std::string& makerHost,
                                                    Progress& progress, ReceivedList& list) {
    HttpRequest request{.url = SourceUrl(makerHost)};
    request.maxBodyBytes = kMaxSymbolDatabaseBytes;
    request.cancelled = [&progress] { return progress.Cancelled(); };
    request.receive = [&list](std::string_view piece) { return list.Take(piece); };
    std::int64_t received = 0;
    std::int64_t announced = 0;
    // Without an announced length the amount stays unknown, and the bar only says that the update
    // is busy.
    request.progress = [&](std::int64_t now, std::int64_t total) {
        received = now;
        announced = std::max<std::int64_t>(total, 0);
        progress.Report(received, announced);
    };
    std::unique_ptr<HttpAnswer> answer;
    try {
        answer = session.Open(request);
    } catch (const HttpError& error) {
        if (list.Cancelled() || progress.Cancelled())
            return Cancellation();
        if (!list.tooLarge)
            return Failure(error.what());
    }
    // An error page is no symbol database: storing it would lose the good copy.
    if (const int status = answer ? answer->Status() : 0; status != 0 && (status < 200 || status > 299)) {
        return Failure("The update server answered with HTTP status " + std::to_string(status) +
                       "; the symbol database was not changed.");
    }
    if (!list.tooLarge && !list.Finish())
        return Cancellation();
    // The bar reaches its end with the whole answer, whenever curl last told the count.
    progress.Report(std::max(received, announced), announced);
    return std::nullopt;
}

// Keeps a whole list: the downloaded copy in place of the old one and, for a list of the listed
// securities' layout, the per-user symbol database too. A list too large or incomplete is dropped.
SymbolDatabaseUpdate StoreSymbolList(const std::filesystem::path& folder, const ReceivedList& list) {
    if (list.tooLarge)
        return Failure(
            "The symbol database sent by the update server is larger than 64 MB; it was not stored.");
    if (list.received < list.expected)
        return Failure("The symbol database arrived incomplete (" + std::to_string(list.received) + " of " +
                       std::to_string(list.expected) + " lines); the previous copy is kept.");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path target = folder / kDownloadedSymbolDatabaseName;
    AtomicFile file(target);
    if (!file.IsOpen() || !file.Write(list.content) || !file.Commit())
        return Failure(target.string() + " cannot be written: " + file.Error());
    if (SymbolDatabase::HasListLayout(list.content)) {
        std::string writeError;
        if (!AtomicFile::WriteWhole(folder / SymbolDatabase::kFileName, list.content, &writeError))
            return Failure((folder / SymbolDatabase::kFileName).string() +
                           " cannot be written: " + writeError);
    }
    return {SymbolDatabaseUpdateResult::Updated, {}};
}

} // namespace

SymbolDatabaseUpdate UpdateSymbolDatabase(HttpTransport& transport, const Endpoints& endpoints,
                                          const std::filesystem::path& folder, Progress& progress) {
    if (const std::string missing = MissingMakerHostText(endpoints); !missing.empty())
        return Failure(missing);
    std::unique_ptr<HttpSession> session = transport.OpenSession(kSymbolDatabaseUserAgent);
    ReceivedList list(progress);
    const std::optional<SymbolDatabaseUpdate> ended =
        FetchSymbolList(*session, endpoints.makerHost, progress, list);
    session->Close();
    if (ended)
        return *ended;
    return StoreSymbolList(folder, list);
}

} // namespace tessaly
