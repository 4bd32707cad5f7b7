// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/foldercheck.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::metastock {

// The file a conversion run leaves in its MetaStock folder for the next run. A hidden name, which no
// program reading MetaStock files takes for one of its own (they look for MASTER, EMASTER, XMASTER
// and F<n>.DAT or F<n>.MWD).
inline constexpr std::string_view kRunRecordName = ".tessaly-run";

// What a run knew of the folder when it ended, so that a run after it, finding the same files in the
// same states, need not read them again. Every state in it is one that was settled when its run began
// (see IsSettled): a later write to the file gives it another state, even within the same tick of the
// file system's clock.
struct RunRecord {
    // One data file, by its number: its shape as the folder's check read it, and, when the run found
    // the file holding a source's whole history (nothing to add, nothing to rewrite), that source's
    // state.
    struct Entry {
        KnownShape data;
        std::optional<FileState> source;
    };

    // The year the sources' two-digit years were read in, which decides their century.
    std::int32_t year = 0;
    // The folder itself, and whether its file system ignores the case of names there.
    std::uint64_t folderInode = 0;
    std::uint64_t folderDevice = 0;
    bool ignoresCase = false;
    std::map<std::uint32_t, Entry> files;
};

// The record in `folder`; nullopt when there is none or it is damaged, cut short or of another
// version, which a run then passes over as if there were none.
std::optional<RunRecord> ReadRunRecord(const std::filesystem::path& folder);
// The bytes of a record and the record of bytes, as the file holds them.
std::string EncodeRunRecord(const RunRecord& record);
std::optional<RunRecord> DecodeRunRecord(std::string_view bytes);

// The data files' shapes the record holds, as the folder's check takes them.
KnownShapes ShapesOf(const RunRecord& record);

// Whether a file in `state` had been left alone long enough before `begun` (nanoseconds since the
// epoch) that any write to it since gives it another state: its change time is older than `begun` by
// more than the file system's clock can lag (a tick of the kernel's coarse clock, or the whole seconds
// of a file system that keeps no fractions).
bool IsSettled(const FileState& state, std::int64_t begun);
// Now, in nanoseconds since the epoch, as the process-wide clock's seconds tell it; the fraction of
// the second comes from the system clock, read after it, so a reading about a second boundary errs
// early, on the side that settles fewer files.
std::int64_t RunBeginning();

} // namespace tessaly::metastock
