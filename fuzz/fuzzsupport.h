// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a scratch folder for the inputs that the core reads from disk, message
// boxes that answer without asking anyone, and a transport that answers every request with one body.
#pragma once

#include "core/net/httpsession.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessaly::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process (in memory where the machine has /dev/shm), removed when it ends.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name) {
        const std::filesystem::path base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = base / (std::string(name) + "-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Empties the folder and makes the subfolders given, so every input starts from the same state.
    void Clear(std::initializer_list<std::string_view> subfolders = {}) const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path_, error))
            std::filesystem::remove_all(entry.path(), error);
        for (const std::string_view subfolder : subfolders)
            std::filesystem::create_directories(path_ / std::string(subfolder), error);
    }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The lines of a body as a line-reading HTTP client gives them: without LF and without a CR before it.
inline std::vector<std::string> Lines(std::string_view body) {
    std::vector<std::string> lines;
    while (!body.empty()) {
        const auto end = body.find('\n');
        std::string_view line = body.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    }
    return lines;
}

// Answers every GET with status 200 and the same lines.
class FixedTransport final : public HttpTransport {
public:
    explicit FixedTransport(std::vector<std::string> lines)
        : lines_(std::move(lines)) {}

    std::unique_ptr<HttpSession> OpenSession(std::string_view) override {
        return std::make_unique<Session>(lines_);
    }

private:
    class Answer final : public HttpAnswer {
    public:
        explicit Answer(const std::vector<std::string>& lines)
            : lines_(lines) {}
        int Status() const override { return 200; }
        bool ReadLine(std::string& line) override {
            if (next_ >= lines_.size())
                return false;
            line = lines_[next_++];
            return true;
        }

    private:
        const std::vector<std::string>& lines_;
        std::size_t next_ = 0;
    };
    class Session final : public HttpSession {
    public:
        explicit Session(const std::vector<std::string>& lines)
            : lines_(lines) {}
        std::unique_ptr<HttpAnswer> OpenUrl(const std::string&) override {
            return std::make_unique<Answer>(lines_);
        }
        void Close() override {}

    private:
        const std::vector<std::string>& lines_;
    };

    std::vector<std::string> lines_;
};

} // namespace tessaly::fuzz
