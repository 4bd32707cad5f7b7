// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/runreport.h"
#include "core/base/tsvfield.h"

#include "core/base/errorreason.h"
#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"
#include "core/engine/reportdetails.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly {

namespace {

// The lock runs take while they write the report files, so that one run's pair is written whole
// before another's begins. It lives beside the reports; its content is nothing.
constexpr std::string_view kReportLockName = ".report.lock";

// Holds an exclusive flock on the lock file from construction until destruction closes the
// descriptor. A run that constructs one waits until every other holder has released it.
class ReportLock {
public:
    explicit ReportLock(const std::filesystem::path& folder) {
        const std::filesystem::path path = folder / std::string(kReportLockName);
        // O_NOFOLLOW refuses to open a symbolic link at this path, and a new lock file is made
        // readable only by its owner.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        int result = -1;
        if (fd_ >= 0) {
            // A signal can interrupt the wait, so flock is called again until it succeeds or fails
            // for another reason.
            do {
                result = ::flock(fd_, LOCK_EX);
            } while (result != 0 && errno == EINTR);
        }
        // When open failed, result is still -1, so the error reported is the one open left in
        // errno.
        if (result != 0) {
            const int number = errno;
            error_ = path.string() + ": " + ErrorReason(number);
        }
    }
    ~ReportLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReportLock(const ReportLock&) = delete;
    ReportLock& operator=(const ReportLock&) = delete;

    bool Held() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Only temporaries of report.txt and the details file match: an AtomicFile temporary name starting
// with a dot and one of those two names.
bool IsReportTemporary(std::string_view name) {
    return AtomicFile::IsTemporaryName(name) && (name.starts_with("." + std::string(kReportFileName)) ||
                                                 name.starts_with("." + std::string(kReportDetailsFileName)));
}

// Temporaries exist only while a run holds the lock, so any found under it are a killed run's.
void RemoveReportTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that cannot be listed gives an empty iteration, and a failed check or removal is
    // ignored, so cleanup never stops Create.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && IsReportTemporary(entry.path().filename().string()))
            std::filesystem::remove(entry.path(), ignored);
    }
}

// A line of report.txt; a symbol is escaped as in the details file, so that the line stays one.
std::string ReportLine(std::string_view symbol, int count) {
    // report.txt lines end in CR LF, unlike the LF of the details file.
    return EscapeTsvField(symbol) + ',' + FormatInteger(count) + "\r\n";
}

} // namespace

// All lines gathered by an earlier run are dropped first. The lock is held only until Create
// returns.
bool RunReport::Create(const std::filesystem::path& folder) {
    folder_ = folder;
    counts_.clear();
    details_.clear();
    folders_.clear();
    error_.clear();
    const ReportLock lock(folder_);
    if (!lock.Held()) {
        error_ = lock.Error();
        return false;
    }
    RemoveReportTemporaries(folder_);
    // Opening an atomic temporary and discarding it checks that the folder takes the file without
    // touching the old report.
    AtomicFile probe(folder_ / std::string(kReportFileName));
    if (!probe.IsOpen()) {
        error_ = probe.Error();
        return false;
    }
    probe.Discard();
    return true;
}

void RunReport::WriteDetails(std::string_view symbol, int records, std::string_view status,
                             std::string_view source) {
    details_ += EscapeTsvField(symbol) + '\t' + FormatInteger(records) + '\t' + EscapeTsvField(status) +
                '\t' + EscapeTsvField(source) + '\n';
}

void RunReport::Write(const SymbolOutcome& outcome) {
    const ReportDetail detail = DetailOf(outcome);
    // A reached symbol gets one line in each file, both with the same count.
    counts_ += ReportLine(detail.symbol, detail.records);
    WriteDetails(detail.symbol, detail.records, detail.status, detail.source);
}

void RunReport::WriteUnreached(std::string_view symbol) {
    // Records is 0 and source is empty, and report.txt gets no line.
    WriteDetails(symbol, 0, StatusText({.kind = OutcomeKind::NotReached}), {});
}

void RunReport::NameFolder(const std::filesystem::path& dataFolder) {
    const std::string line = EscapeTsvField(dataFolder.string()) + '\n';
    // Only a whole line counts as a duplicate: it must be at the start or follow a line break.
    // With "ba\n" already kept, naming "a" still adds "a\n".
    if (!folders_.starts_with(line) && folders_.find('\n' + line) == std::string::npos)
        folders_ += line;
}

bool RunReport::Publish() {
    error_.clear();
    const ReportLock lock(folder_);
    if (!lock.Held()) {
        error_ = lock.Error();
        return false;
    }
    std::string why;
    // The files are replaced in this order and writing stops at the first failure. Files replaced
    // before it keep the new text, and why holds the failure's reason.
    if (AtomicFile::WriteWhole(folder_ / std::string(kReportFileName), counts_, &why) &&
        AtomicFile::WriteWhole(folder_ / std::string(kReportDetailsFileName), details_, &why) &&
        AtomicFile::WriteWhole(folder_ / std::string(kReportFoldersFileName), folders_, &why))
        return true;
    error_ = why;
    return false;
}

const std::string& RunReport::Error() const {
    return error_;
}

} // namespace tessaly
