// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tessaly {

// How far a long job has come, and whether the one who started it wants it to stop. The job reports
// after each unit of work and asks between units; both calls may come from any thread.
class Progress {
public:
    virtual ~Progress() = default;
    // `done` of `total` units are done; a total of 0 says the amount is not known yet.
    virtual void Report(std::int64_t done, std::int64_t total) = 0;
    virtual bool Cancelled() const = 0;
};

// The progress of a job nobody watches: it is never cancelled.
class NoProgress final : public Progress {
public:
    void Report(std::int64_t, std::int64_t) override {}
    bool Cancelled() const override { return false; }
};

// The percentage `done` stands for of `total`, kept within 0 to 100; 0 when the total is not known.
int ProgressPercent(std::int64_t done, std::int64_t total);

} // namespace tessaly
