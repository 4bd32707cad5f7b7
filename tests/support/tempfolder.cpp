// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tempfolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessaly::test {

TempFolder::TempFolder() {
    // `mkdtemp` replaces the XXXXXX in the buffer in place with a unique name and creates the
    // folder. On failure the constructor throws, so no destructor runs.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view content) const {
    const auto path = path_ / std::string(name);
    WriteFile(path, content);
    return path;
}

std::string TempFolder::Read(std::string_view name) const {
    return ReadFile(path_ / std::string(name));
}

std::string ReadFile(const std::filesystem::path& path) {
    // Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
    // Truncates any earlier content; a failed open or write goes unreported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

} // namespace tessaly::test
