// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

// Writes a file crash-safe: the content goes to a temporary file in the target's folder, which
// Commit() flushes to disk and renames over the target. Until then the target keeps its old
// content; a write that fails, or an object destroyed without Commit(), leaves no trace. A target
// that is a symbolic link is written through it: the temporary goes beside the file the link points
// to and replaces that file, so the link stays a link.
class AtomicFile {
public:
    // What the caller found at the target: nothing (not even a dangling link), so there is no link
    // to follow and no permissions to keep; or a regular file, no link, whose permissions are kept
    // but which is not looked at for a link again.
    enum class TargetState { Unknown, Missing, RegularFile };
    // Where the content waits until Commit(): under a temporary name; or, for a missing target that
    // nothing reads or names before the commit (a data file its folder's index lists only once the
    // batch is in), under the target's own name, which spares the rename. A crash then leaves a file
    // no one refers to; one left there so is replaced under a temporary name as usual.
    enum class Placement { Temporary, OwnNameWhenMissing };

    explicit AtomicFile(const std::filesystem::path& target, TargetState known = TargetState::Unknown,
                        Placement placement = Placement::Temporary);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be created; Error() says why.
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(std::string_view data);
    // Flushes, syncs and renames over the target (keeping the target's permissions). Reports success.
    bool Commit();
    // The first half of Commit() for a batch that syncs many files at once: flushes and closes the
    // temporary file without a sync. With `startWriting` the disk is asked to start writing it now;
    // without, the batch's sync writes it with all the others. Reports success; on failure the
    // temporary file is thrown away.
    bool Close(bool startWriting = true);
    // The second half, once the closed temporary file is on disk: renames it over the target.
    bool Publish();
    // Throws the temporary file away; the target is left as it was.
    void Discard();
    // Throws the temporary file away after a failure outside this object, which Error() then names.
    void Abandon(const std::string& what, int errorNumber);

    const std::filesystem::path& Target() const { return target_; }
    // The path the content waits under (the target's own for a file written in place); empty once it
    // is in place or thrown away.
    const std::filesystem::path& Temporary() const { return temporary_; }
    const std::string& Error() const { return error_; }
    // The errno of the first failure (ENOSPC for a full disk); 0 without one.
    int ErrorNumber() const { return errorNumber_; }

    // Replaces the whole content of `target` in one step.
    static bool WriteWhole(const std::filesystem::path& target, std::string_view content,
                           std::string* error = nullptr);

    // The file a path names once every symbolic link on the way is followed, which is the file an
    // AtomicFile of that path replaces; the path itself when it is no link or its target cannot be told.
    static std::filesystem::path FollowLinks(const std::filesystem::path& path);

    // True for the name of a temporary file this class creates (".NAME.tmp-" and eight letters or
    // digits), which only a killed program leaves behind.
    static bool IsTemporaryName(std::string_view fileName);
    // Removes the temporary files a killed program left in folder; returns how many were removed.
    static int RemoveLeftovers(const std::filesystem::path& folder);

private:
    void OpenTemporary();
    bool Flush();
    bool WriteOut(std::string_view data);
    bool FlushKeepingMode();
    bool CloseDescriptor();
    void Fail(const std::string& what);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    int errorNumber_ = 0;
    bool failed_ = false;
    bool targetMissing_ = false;
    // Written under the target's own name, where nothing was.
    bool inPlace_ = false;
};

} // namespace tessaly
