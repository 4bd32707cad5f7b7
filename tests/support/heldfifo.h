// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly::test {

// A FIFO in place of a file, held open at both ends for as long as the object lives, so that nothing
// opening or reading it waits for a writer: what the tests see is how the code names it.
class HeldFifo {
public:
    explicit HeldFifo(const std::filesystem::path& path) {
        std::filesystem::remove(path);
        if (::mkfifo(path.c_str(), 0644) == 0)
            fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~HeldFifo() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace tessaly::test
