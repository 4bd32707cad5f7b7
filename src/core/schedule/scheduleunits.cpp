// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/scheduleunits.h"

#include <algorithm>
#include <cstdio>

namespace tessaly {

namespace {

constexpr std::string_view kHeader =
    "# Written by Tessaly (Settings, or tessaly-cli schedule set); tessaly-cli schedule off removes it.\n";
constexpr std::string_view kDownloadArgument = "download";
constexpr std::string_view kFolderArgument = "--folder";
constexpr std::string_view kAllArgument = "--all";
constexpr std::string_view kRecursiveArgument = "--recursive";
constexpr std::string_view kExecStart = "ExecStart=";
constexpr std::string_view kServiceStart = "[Unit]\nDescription=Tessaly: update the library\n\n"
                                           "[Service]\nType=oneshot\n";
// Older versions ran one download per folder and counted its failures as success, so that the next
// folder's run went on; systemd then showed a failed run as a successful one.
constexpr std::string_view kOlderSuccessExitStatus = "SuccessExitStatus=1 2\n";

bool IsPlainCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/_.,+=:@-").find(static_cast<char>(c)) != std::string_view::npos;
}

// systemd expands variables in the arguments but not in the program's path, where "$" is itself.
void AppendQuoted(std::string& out, unsigned char c, bool variables) {
    if (c == '$' && !variables) {
        out += '$';
        return;
    }
    switch (c) {
    case '\\':
        out += "\\\\";
        return;
    case '"':
        out += "\\\"";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    case '%':
        out += "%%";
        return;
    case '$':
        out += "$$";
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        out += escaped;
    } else {
        out += static_cast<char>(c);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads one quoted character at `at` (after the backslash when there is one); false for an escape
// ExecStartArgument does not write.
bool ReadEscape(std::string_view line, std::size_t& at, std::string& word) {
    const char c = at < line.size() ? line[at] : '\0';
    if (c == '\\' || c == '"') {
        word += c;
    } else if (c == 'n' || c == 't') {
        word += c == 'n' ? '\n' : '\t';
    } else if (c == 'x' && at + 2 < line.size() && HexDigit(line[at + 1]) >= 0 &&
               HexDigit(line[at + 2]) >= 0) {
        word += static_cast<char>(HexDigit(line[at + 1]) * 16 + HexDigit(line[at + 2]));
        at += 2;
    } else {
        return false;
    }
    ++at;
    return true;
}

// Reads one word starting at `at`, which is no blank; false for anything ExecStartArgument does not write.
bool ReadWord(std::string_view line, std::size_t& at, std::string& word, bool variables) {
    const bool quoted = line[at] == '"';
    at += quoted ? 1 : 0;
    while (at < line.size()) {
        const char c = line[at];
        if (quoted && c == '"')
            return ++at == line.size() || line[at] == ' ';
        if (!quoted && c == ' ')
            return true;
        if (c == '%' || (c == '$' && variables)) {
            if (at + 1 >= line.size() || line[at + 1] != c)
                return false;
            word += c;
            at += 2;
        } else if (c == '\\') {
            ++at;
            if (!quoted || !ReadEscape(line, at, word))
                return false;
        } else if (!quoted && c == '"') {
            return false;
        } else {
            word += c;
            ++at;
        }
    }
    return !quoted;
}

// The value of the first line of `text` that starts with `key`, or nullopt.
std::optional<std::string_view> LineValue(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.starts_with(key))
            return line.substr(key.size());
        at = end + 1;
    }
    return std::nullopt;
}

// The folders of one command line, "PROGRAM download --folder DIR... --all [--recursive]", added
// to `units`; false for a line this program does not write or one that runs another program than
// the others.
bool ReadCommandLine(std::string_view line, ScheduleUnits& units) {
    auto words = SplitExecStartArguments(line);
    if (words && !words->empty() && words->back() == kRecursiveArgument)
        words->pop_back();
    if (!words || words->size() < 5 || words->size() % 2 == 0 || (*words)[1] != kDownloadArgument ||
        words->back() != kAllArgument)
        return false;
    if (!units.cli.empty() && units.cli != (*words)[0])
        return false;
    units.cli = (*words)[0];
    for (std::size_t i = 2; i + 1 < words->size(); i += 2) {
        if ((*words)[i] != kFolderArgument)
            return false;
        units.schedule.folders.emplace_back((*words)[i + 1]);
    }
    return true;
}

// The folders and the program of the service's command lines, when every one of them is one this
// program writes and they all run the same program.
std::optional<ScheduleUnits> ReadCommandLines(std::string_view service) {
    ScheduleUnits units;
    std::size_t at = 0;
    while ((at = service.find(std::string("\n") + std::string(kExecStart), at)) != std::string_view::npos) {
        at += 1 + kExecStart.size();
        const std::size_t end = std::min(service.find('\n', at), service.size());
        if (!ReadCommandLine(service.substr(at, end - at), units))
            return std::nullopt;
    }
    if (units.schedule.folders.empty())
        return std::nullopt;
    return units;
}

// The service an older version wrote: one download per folder, each failure counted as success.
std::string OlderServiceText(const Schedule& schedule, const std::filesystem::path& cli) {
    std::string text =
        std::string(kHeader) + std::string(kServiceStart) + std::string(kOlderSuccessExitStatus);
    for (const std::filesystem::path& folder : schedule.folders)
        text += std::string(kExecStart) + ExecStartProgram(cli.string()) + " " +
                std::string(kDownloadArgument) + " " + std::string(kFolderArgument) + " " +
                ExecStartArgument(folder.string()) + " " + std::string(kAllArgument) + "\n";
    return text;
}

// The service of one download over every folder, its command line ending with `last`.
std::string OneRunServiceText(const Schedule& schedule, const std::filesystem::path& cli,
                              std::string_view last) {
    std::string text = std::string(kHeader) + std::string(kServiceStart) + std::string(kExecStart) +
                       ExecStartProgram(cli.string()) + " " + std::string(kDownloadArgument);
    for (const std::filesystem::path& folder : schedule.folders)
        text += " " + std::string(kFolderArgument) + " " + ExecStartArgument(folder.string());
    return text + " " + std::string(last) + "\n";
}

std::string ExecStartWord(std::string_view word, bool variables) {
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && IsPlainCharacter(static_cast<unsigned char>(c));
    if (plain)
        return std::string(word);
    std::string quoted = "\"";
    for (const char c : word)
        AppendQuoted(quoted, static_cast<unsigned char>(c), variables);
    return quoted + "\"";
}

} // namespace

std::string ExecStartProgram(std::string_view path) {
    return ExecStartWord(path, false);
}

std::string ExecStartArgument(std::string_view argument) {
    return ExecStartWord(argument, true);
}

bool IsRunnableProgramPath(std::string_view path) {
    return !path.empty() && path.front() == '/' && std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '"' || c == '\'' || c == '\\';
    });
}

std::optional<std::vector<std::string>> SplitExecStartArguments(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        std::string word;
        if (!ReadWord(line, at, word, !words.empty()))
            return std::nullopt;
        words.push_back(std::move(word));
    }
    return words;
}

std::string ScheduleTimerText(const Schedule& schedule) {
    const std::string time = TimeOfDayText(schedule.timeOfDay);
    return std::string(kHeader) + "[Unit]\nDescription=Tessaly: update the library every weekday at " + time +
           "\n\n[Timer]\nOnCalendar=" + std::string(kScheduleDays) + " " + time +
           "\nPersistent=true\n\n[Install]\nWantedBy=timers.target\n";
}

std::string ScheduleServiceText(const Schedule& schedule, const std::filesystem::path& cli) {
    return OneRunServiceText(schedule, cli,
                             std::string(kAllArgument) + " " + std::string(kRecursiveArgument));
}

std::optional<ScheduleUnits> ReadScheduleUnits(std::string_view timer, std::string_view service) {
    const auto calendar = LineValue(timer, "OnCalendar=" + std::string(kScheduleDays) + " ");
    const auto time = calendar ? ParseTimeOfDay(*calendar) : std::nullopt;
    auto units = time ? ReadCommandLines(service) : std::nullopt;
    if (!units)
        return std::nullopt;
    units->schedule.timeOfDay = *time;
    if (OlderServiceText(units->schedule, units->cli) == service)
        units->older = OlderService::FailuresCountedAsSuccess;
    else if (OneRunServiceText(units->schedule, units->cli, kAllArgument) == service)
        units->older = OlderService::OwnDailyFilesOnly;
    if (ScheduleTimerText(units->schedule) != timer ||
        (units->older == OlderService::No && ScheduleServiceText(units->schedule, units->cli) != service))
        return std::nullopt;
    return units;
}

} // namespace tessaly
