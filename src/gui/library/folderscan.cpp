// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/folderscan.h"

#include "core/datafile/securityrow.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// `stopped` is asked once in this many files.
constexpr std::size_t kFilesBetweenLooks = 256;

// A folder that did not open (negative descriptor) or a failed fstatat gives the zero stamp.
// fstatat follows links.
FileStamp StampAt(int folder, const std::string& name) {
    struct stat info {};
    if (folder < 0 || ::fstatat(folder, name.c_str(), &info, 0) != 0)
        return {};
    return StampOf(info);
}

// Stamps the files [first, end) of `scan` by their names in `folder` (an open descriptor); false when
// stopped on the way.
bool StampFiles(int folder, FolderScan& scan, std::size_t first, std::size_t end,
                const std::function<bool()>& stopped) {
    for (std::size_t i = first; i < end; ++i) {
        // Asked at offsets 0, 256, 512 and so on, so also before the first file.
        if ((i - first) % kFilesBetweenLooks == 0 && stopped())
            return false;
        scan.stamps[i] = StampAt(folder, scan.names[i]);
    }
    return true;
}

// An open folder, closed when it goes.
class OpenFolder {
public:
    explicit OpenFolder(const std::filesystem::path& folder)
        : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // Not copyable, so the descriptor is closed only once.
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// The reading of the rows on the row reader's workers.
class RowsRead {
public:
    // reader_ is declared last, so it is created after the members its callback uses and destroyed
    // before them.
    RowsRead(const std::filesystem::path& folder, std::vector<std::string> names,
             SecurityRowReader::BatchHandler rows)
        : rows_(std::move(rows))
        , reader_(std::make_unique<SecurityRowReader>(
              folder, std::move(names), false,
              [this](std::vector<SecurityRow>&& batch, bool last) { Take(std::move(batch), last); })) {}

    // Waits until every row is handed over; false when stopped first, the rest then left unread.
    bool Wait(const std::function<bool()>& stopped) {
        std::unique_lock lock(mutex_);
        // wait_for returns false on each 50 ms timeout while the read is not done, which is when
        // `stopped` is asked.
        while (!read_.wait_for(lock, kLookEvery, [this] { return done_; })) {
            if (stopped()) {
                // The lock is released before the reader goes, because a worker in Take locks the
                // same mutex.
                lock.unlock();
                reader_.reset(); // stops its workers after their current file
                return false;
            }
        }
        lock.unlock();
        reader_.reset();
        return true;
    }

private:
    void Take(std::vector<SecurityRow>&& batch, bool last) {
        // The handler runs without the lock held; only the last batch marks the read as done.
        rows_(std::move(batch), last);
        if (!last)
            return;
        const std::lock_guard lock(mutex_);
        done_ = true;
        read_.notify_all();
    }

    static constexpr std::chrono::milliseconds kLookEvery{50};
    SecurityRowReader::BatchHandler rows_;
    std::mutex mutex_;
    std::condition_variable read_;
    bool done_ = false;
    std::unique_ptr<SecurityRowReader> reader_;
};

FolderScan Listed(const std::filesystem::path& folder) {
    FolderScan scan;
    scan.names = ListSecurityFileNames(folder);
    // Every stamp starts as the zero stamp until it is filled.
    scan.stamps.resize(scan.names.size());
    return scan;
}

} // namespace

FolderScan ScanFolder(const std::filesystem::path& folder, const std::function<bool()>& stopped) {
    FolderScan scan = Listed(folder);
    const OpenFolder open(folder);
    // Whether stamping was stopped is not kept; the files not reached keep the zero stamp.
    StampFiles(open.Descriptor(), scan, 0, scan.names.size(), stopped);
    return scan;
}

FolderScan ScanAndReadFolder(const std::filesystem::path& folder, const std::function<bool()>& stopped,
                             const std::function<void(const std::vector<std::string>&)>& listed,
                             const SecurityRowReader::BatchHandler& rows) {
    FolderScan scan = Listed(folder);
    listed(scan.names);
    if (scan.names.empty()) {
        // An empty folder gets one empty last batch and starts no reader.
        rows({}, true);
        return scan;
    }
    // The rows come in the order of the names; a file without a row keeps the zero stamp.
    std::size_t next = 0;
    const auto stampAndHandOver = [&scan, &next, &rows](std::vector<SecurityRow>&& batch, bool last) {
        for (const SecurityRow& row : batch) {
            // `next` only moves forward, which relies on the rows coming in name order; names
            // passed over keep the zero stamp.
            while (next < scan.names.size() && scan.names[next] != row.fileName)
                ++next;
            if (next < scan.names.size())
                scan.stamps[next++] = row.stamp;
        }
        rows(std::move(batch), last);
    };
    // The lambda holds `scan` and `next` by reference; Wait ends the reader, so no worker calls it
    // after this function returns.
    RowsRead read(folder, scan.names, stampAndHandOver);
    // A stopped read is not reported; the scan comes back with the stamps taken so far.
    read.Wait(stopped);
    return scan;
}

std::unordered_map<std::string_view, FileStamp> FolderScan::StampsByName() const {
    std::unordered_map<std::string_view, FileStamp> stamps;
    stamps.reserve(names.size());
    // The keys view into `names`, so the map is valid only while this scan and its names are
    // unchanged; a repeated name keeps its first stamp.
    for (std::size_t i = 0; i < names.size() && i < this->stamps.size(); ++i)
        stamps.emplace(names[i], this->stamps[i]);
    return stamps;
}

} // namespace tessaly
