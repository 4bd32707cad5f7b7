// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sources/productupdates.h"

#include "core/base/trim.h"
#include "core/sources/endpoints.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <thread>

namespace tessaly {

namespace {

// Puts a point after the first `first` and after the first `second` characters; a position past
// the end appends the point at the end.
std::string WithPoints(std::string_view digits, std::size_t first, std::size_t second) {
    // With "107700", 1 and 3 this gives "1" + "." + "07" + "." + "700" = "1.07.700"; a short text
    // such as "12" with 2 and 4 gives "12..".
    std::string shown(digits.substr(0, std::min(first, digits.size())));
    shown += '.';
    if (digits.size() > first)
        shown.append(digits.substr(first, std::min(second, digits.size()) - first));
    shown += '.';
    if (digits.size() > second)
        shown.append(digits.substr(second));
    return shown;
}

// A time-out as the transport tells it, or as a source that only gives a text words it.
bool IsTimeOut(const HttpError& error) {
    // A time-out is either the transport's own kind or an Other error whose text contains "timed
    // out".
    return error.Kind() == HttpErrorKind::TimedOut ||
           (error.Kind() == HttpErrorKind::Other &&
            std::string_view(error.what()).find("timed out") != std::string_view::npos);
}

bool EndsWith(std::string_view text, std::string_view end) {
    // Only the text side is lower-cased, so `end` must be written in lower case; "SETUP.EXE" then
    // ends with ".exe".
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The last part of an address's path, without its query and fragment.
std::string_view LastPathPart(std::string_view address) {
    // The query and fragment are cut off first, so "a/b/setup.exe?x=1" gives "setup.exe"; an
    // address without "/" is returned whole.
    address = address.substr(0, address.find_first_of("?#"));
    const auto slash = address.rfind('/');
    return slash == std::string_view::npos ? address : address.substr(slash + 1);
}

// The first release page named on a line after the version.
std::string ReleasePageAfterTheVersion(HttpAnswer& answer) {
    std::string line;
    // Reads the lines after the first one; the first line that ReadReleasePage accepts wins, and
    // later lines are left unread.
    while (answer.ReadLine(line)) {
        if (std::string page = ReadReleasePage(line); !page.empty())
            return page;
    }
    return {};
}

// An empty text counts as all digits.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The endings of an address's last part that make it a program or a package to download rather
// than a page to read.
constexpr std::string_view kDownloadEndings[] = {".exe", ".msi", ".msix", ".dmg",      ".pkg", ".zip", ".7z",
                                                 ".rar", ".deb", ".rpm",  ".appimage", ".gz",  ".xz",  ".bz2",
                                                 ".tar", ".bin", ".run",  ".sh",       ".jar", ".apk"};

} // namespace

OfferedVersion ReadVersionDigits(std::string_view digits) {
    // Six digits give a three-digit short form and points after the first and third digit; any
    // other length gives up to four digits and points after the second and fourth, e.g. "1107700"
    // gives "1107" and "11.07.700".
    if (digits.size() == 6)
        return {std::string(digits.substr(0, 3)), WithPoints(digits, 1, 3)};
    return {std::string(digits.substr(0, std::min<std::size_t>(4, digits.size()))), WithPoints(digits, 2, 4)};
}

std::string ShownVersionOf(int version) {
    // 107600 becomes "107600", which has six digits and so shows as "1.07.600".
    return ReadVersionDigits(std::to_string(version)).shownVersion;
}

UpdateAnswer ReadUpdateAnswer(const std::optional<std::string>& firstLine) {
    if (!firstLine)
        return {};
    // Blanks are trimmed from both ends before the line is judged.
    const std::string_view line = TrimBlanks(*firstLine);
    // Only a leading "1" followed by nothing but digits offers an update; anything else, an empty
    // line included, means no updates.
    if (line.empty() || line.front() != '1' || !AllDigits(line.substr(1)))
        return {UpdateAnswer::Kind::NoUpdates, {}};
    // The "1" is dropped: "1107700" offers "107700", i.e. "107" and "1.07.700"; a bare "1" offers
    // empty digits, shown as "..".
    return {UpdateAnswer::Kind::Update, ReadVersionDigits(line.substr(1))};
}

std::string ReadReleasePage(std::string_view line) {
    const std::string_view address = TrimBlanks(line);
    constexpr std::string_view kScheme = "https://";
    if (address.size() <= kScheme.size() || !EndsWith(address.substr(0, kScheme.size()), kScheme) ||
        address.find_first_of(" \t\"<>") != std::string_view::npos)
        return {};
    // An address with no "/" after the host has no path, so its empty last part matches no ending
    // and the address is kept.
    const std::string_view last = address.find('/', kScheme.size()) == std::string_view::npos
                                      ? std::string_view()
                                      : LastPathPart(address.substr(kScheme.size()));
    // Endings match regardless of case, so ".../Setup.MSI" is rejected as a download.
    if (std::any_of(std::begin(kDownloadEndings), std::end(kDownloadEndings),
                    [last](std::string_view ending) { return EndsWith(last, ending); }))
        return {};
    return std::string(address);
}

std::string MakerAddress(std::string_view makerHost) {
    std::string address(makerHost);
    // An empty host stays empty; a host that already ends in "/" gets no second one.
    if (!address.empty() && address.back() != '/')
        address += '/';
    return address;
}

std::string UpdateRequestUrl(std::string_view makerHost, int productVersion) {
    return MakerAddress(makerHost) + "updates.asp?version=" + std::to_string(productVersion) +
           "&productid=" + std::to_string(kProductId);
}

std::string ProductPageUrl(std::string_view makerHost) {
    return MakerAddress(makerHost) + "tessaly.htm";
}

std::string ReleasePageUrl(const UpdateAnswer& answer, std::string_view makerHost) {
    return answer.releasePage.empty() ? ProductPageUrl(makerHost) : answer.releasePage;
}

UpdateCheckResult CheckForProductUpdates(HttpTransport& transport, std::string_view makerHost,
                                         int productVersion,
                                         const std::function<void(std::chrono::milliseconds)>& wait,
                                         const std::function<bool()>& cancelled) {
    UpdateCheckResult result;
    Endpoints endpoints;
    endpoints.makerHost = std::string(TrimBlanks(makerHost));
    // A non-empty text from MissingMakerHostText ends the check before any session is opened, with
    // that text as the error.
    if (const std::string missing = MissingMakerHostText(endpoints); !missing.empty()) {
        result.error = missing;
        return result;
    }
    const HttpRequest request{.url = UpdateRequestUrl(endpoints.makerHost, productVersion),
                              .cancelled = cancelled};
    // A missing `cancelled` function counts as never cancelled.
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    try {
        std::unique_ptr<HttpSession> session = transport.OpenSession(kUpdateAgentName);
        std::unique_ptr<HttpAnswer> answer;
        while (!answer) {
            // The attempt is counted before each Open, so the first success leaves 1 and four
            // time-outs in a row leave 4.
            ++result.attempts;
            try {
                answer = session->Open(request);
            } catch (const HttpError& error) {
                // Any failure other than a time-out is rethrown at once; a time-out is rethrown
                // once it is the kUpdateCheckAttempts-th or once the user has cancelled.
                if (!IsTimeOut(error) || result.attempts >= kUpdateCheckAttempts || isCancelled())
                    throw;
                // A given `wait` replaces the sleep, so tests can record the pause without taking
                // it.
                if (wait)
                    wait(kUpdateCheckRetryDelay);
                else
                    std::this_thread::sleep_for(kUpdateCheckRetryDelay);
            }
        }
        std::string line;
        // Only the first line decides the answer; an answer with no line at all gives the Empty
        // kind.
        result.answer =
            ReadUpdateAnswer(answer->ReadLine(line) ? std::optional<std::string>(line) : std::nullopt);
        if (result.answer.kind == UpdateAnswer::Kind::Update)
            result.answer.releasePage = ReleasePageAfterTheVersion(*answer);
        // Close is reached only when no HttpError was thrown; any other exception type leaves the
        // function uncaught.
        session->Close();
    } catch (const HttpError& error) {
        // A failure that comes after the user cancelled is reported as cancelled, with no error
        // text and an empty answer.
        if (isCancelled()) {
            result.cancelled = true;
            result.answer = {};
            return result;
        }
        // The failure's text is cut to 255 characters, and an empty text is replaced by a fixed
        // message so that Failed() stays true.
        result.error = std::string(error.what()).substr(0, 255);
        if (result.error.empty())
            result.error = "The request to the update server failed.";
        result.answer = {};
    }
    return result;
}

} // namespace tessaly
