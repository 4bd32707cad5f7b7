// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/healthcache.h"

#include "core/base/indexworkers.h"
#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace tessaly {

namespace {

// A file's size and modification time in nanoseconds, as "SIZE\tTIME".
std::string StampText(const FileStamp& stamp) {
    return FormatInteger(stamp.size) + '\t' + FormatInteger(stamp.modifiedNanoseconds);
}

// The stamp of the file as it is now; empty when it cannot be asked.
std::string Stamp(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return StampText(StampOf(info));
}

// FNV-1a over the folder's path: the same name for the same folder in every run.
std::string NameOf(const std::filesystem::path& folder) {
    std::uint64_t hash = 14695981039346656037ULL;
    std::filesystem::path normal = folder.lexically_normal();
    if (!normal.has_filename())
        normal = normal.parent_path();
    for (const char c : normal.string()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4U)
        name[static_cast<std::size_t>(i)] = kHex[hash & 0xfU];
    return name + ".tsv";
}

} // namespace

std::filesystem::path HealthCache::PathFor(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& folder) {
    return programFolder / "health" / NameOf(std::filesystem::absolute(folder));
}

bool HealthCache::Save(const std::filesystem::path& programFolder, const std::filesystem::path& folder,
                       const std::vector<SecurityHealth>& results, std::string& error) {
    // A count holds for the bytes the check read, so a file written since keeps no count. The
    // stamps of files the check could not read are asked of the file system on a few workers.
    constexpr unsigned kMostWorkers = 4;
    std::vector<std::string> stamps(results.size());
    RunIndexesOnWorkers(
        results.size(), WorkersFor(results.size(), kMostWorkers), [&](std::size_t index, unsigned) {
            const SecurityHealth& health = results[index];
            stamps[index] = health.stamp ? StampText(*health.stamp) : Stamp(folder / health.fileName);
        });
    std::string text;
    for (std::size_t index = 0; index < results.size(); ++index) {
        const SecurityHealth& health = results[index];
        const std::string& stamp = stamps[index];
        if (!stamp.empty() && health.fileName.find_first_of("\t\n\r") == std::string::npos)
            text += health.fileName + '\t' + stamp + '\t' +
                    FormatInteger(static_cast<std::int64_t>(health.findings.size())) + '\n';
    }
    const std::filesystem::path path = PathFor(programFolder, folder);
    std::error_code created;
    std::filesystem::create_directories(path.parent_path(), created);
    return AtomicFile::WriteWhole(path, text, &error);
}

std::map<std::string, int> HealthCache::Load(const std::filesystem::path& programFolder,
                                             const std::filesystem::path& folder) {
    std::map<std::string, int> counts;
    std::ifstream file(PathFor(programFolder, folder));
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t name = line.find('\t');
        const std::size_t count = line.rfind('\t');
        if (name == std::string::npos || count <= name)
            continue;
        const std::string fileName = line.substr(0, name);
        if (Stamp(folder / fileName) == line.substr(name + 1, count - name - 1))
            counts[fileName] = static_cast<int>(ReadInteger(std::string_view(line).substr(count + 1)));
    }
    return counts;
}

} // namespace tessaly
