// SPDX-License-Identifier: GPL-3.0-or-later
// The run record's file: a fixed header, one fixed-size entry per data file and a check sum, every
// number little-endian, so it is read in one pass without parsing text.
#include "core/metastock/runrecord.h"

#include "core/base/clock.h"
#include "core/datafile/regularfile.h"

#include <bit>
#include <chrono>
#include <cstring>

namespace tessaly::metastock {

namespace {

constexpr std::string_view kMagic = "TSLYMSRR";
// Raised whenever what an entry holds changes, so an older record is passed over.
constexpr std::uint32_t kVersion = 1;
// Magic, then version, year, folder inode, folder device, the case flag and the entry count, in
// the order EncodeRunRecord writes them: 8 + 4 + 4 + 8 + 8 + 4 + 4 = 40 bytes.
constexpr std::size_t kHeaderSize = kMagic.size() + 4 + 4 + 8 + 8 + 4 + 4;
// FileState's size, modified, changed, inode and device, eight bytes each.
constexpr std::size_t kStateSize = 5 * std::size_t{8};
// Number, data state, counted, first, last, flags, slots, first date, six floats, tail count, tail
// fingerprint and source state: 156 bytes. This must match what PutEntry writes and TakeEntry
// reads, because DecodeRunRecord rejects any body whose length is not exactly header plus count
// times this.
constexpr std::size_t kEntrySize =
    4 + kStateSize + 8 + 4 + 4 + 4 + 8 + 4 + 6 * std::size_t{4} + 8 + 8 + kStateSize;
constexpr std::size_t kSumSize = 8;

// Nanoseconds in a second; the times in FileState and `begun` are counted in nanoseconds since the
// epoch.
constexpr std::int64_t kBillion = 1000000000;

// Writes into bytes made ready for all it writes.
class Writer {
public:
    // Writer checks no bounds; EncodeRunRecord sizes the string from kHeaderSize and kEntrySize
    // before anything is written.
    explicit Writer(char* bytes)
        : p_(bytes) {}
    // Writes the lowest byte first whatever the host's order, so 0x01020304 with size 4 becomes 04
    // 03 02 01.
    void Put(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            *p_++ = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void U32(std::uint32_t value) { Put(value, 4); }
    void U64(std::uint64_t value) { Put(value, 8); }
    void I64(std::int64_t value) { Put(static_cast<std::uint64_t>(value), 8); }
    void Float(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
    void State(const FileState& state) {
        I64(state.size);
        I64(state.modified);
        I64(state.changed);
        U64(state.inode);
        U64(state.device);
    }

private:
    char* p_;
};

// Reader checks no bounds either; DecodeRunRecord checks the length before each stretch it reads.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : p_(reinterpret_cast<const std::uint8_t*>(bytes.data())) {}
    // A little-endian host copies the bytes as they are; another puts them in its order.
    template <typename T>
    T Take() {
        T value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, p_, sizeof value);
        } else {
            for (std::size_t i = 0; i < sizeof value; ++i)
                value |= static_cast<T>(T{p_[i]} << (8 * i));
        }
        p_ += sizeof value;
        return value;
    }
    std::uint32_t U32() { return Take<std::uint32_t>(); }
    std::uint64_t U64() { return Take<std::uint64_t>(); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float Float() { return std::bit_cast<float>(U32()); }
    FileState State() {
        FileState state;
        state.size = I64();
        state.modified = I64();
        state.changed = I64();
        state.inode = U64();
        state.device = U64();
        return state;
    }

private:
    const std::uint8_t* p_;
};

// A sum of the bytes eight at a time, each step one to one, so a damaged byte shows.
std::uint64_t CheckSum(std::string_view bytes) {
    // Starting from the length makes inputs of different lengths begin from different sums.
    std::uint64_t sum = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        sum = (sum ^ word) * 0x9e3779b97f4a7c15ull;
        // The shift folds the high bits into the low ones before the next word is mixed in.
        sum ^= sum >> 29;
    }
    // The last fewer-than-eight bytes are folded in one at a time.
    for (; i < bytes.size(); ++i)
        sum = (sum ^ static_cast<std::uint8_t>(bytes[i])) * 0x9e3779b97f4a7c15ull;
    return sum;
}

void PutEntry(Writer& out, std::uint32_t number, const RunRecord::Entry& entry) {
    const DataFileShape& shape = entry.data.shape;
    out.U32(number);
    out.State(entry.data.state);
    out.U64(shape.counted);
    // Written as the bits of a signed value; TakeEntry reads them back with I32, so negative
    // values survive the round trip.
    out.U32(static_cast<std::uint32_t>(shape.first));
    out.U32(static_cast<std::uint32_t>(shape.last));
    // Bit 0 marks that the shape has ends and bit 1 that there is a source state. The absent parts
    // are still written, as defaults, so that every entry keeps kEntrySize. For example, ends
    // without a source gives flags 1.
    out.U32((shape.ends ? 1u : 0u) | (entry.source ? 2u : 0u));
    const DataFileEnds ends = shape.ends.value_or(DataFileEnds{});
    out.U64(ends.slots);
    out.U32(static_cast<std::uint32_t>(ends.first.date));
    for (const float value : {ends.first.open, ends.first.high, ends.first.low, ends.first.close,
                              ends.first.volume, ends.first.openInterest})
        out.Float(value);
    out.U64(ends.tailCount);
    out.U64(ends.tailFingerprint);
    out.State(entry.source.value_or(FileState{}));
}

std::pair<std::uint32_t, RunRecord::Entry> TakeEntry(Reader& in) {
    std::pair<std::uint32_t, RunRecord::Entry> taken;
    taken.first = in.U32();
    RunRecord::Entry& entry = taken.second;
    entry.data.state = in.State();
    DataFileShape& shape = entry.data.shape;
    // The byte count is not stored; it is taken from the size in the file's state.
    shape.bytes = static_cast<std::size_t>(entry.data.state.size);
    shape.counted = in.U64();
    shape.first = in.I32();
    shape.last = in.I32();
    const std::uint32_t flags = in.U32();
    DataFileEnds ends;
    // Not stored on its own; it is split from the state's nanoseconds, so 5000000007 gives {5, 7}.
    ends.modified = {static_cast<std::time_t>(entry.data.state.modified / kBillion),
                     static_cast<long>(entry.data.state.modified % kBillion)};
    ends.slots = in.U64();
    ends.first.date = in.I32();
    for (float* value : {&ends.first.open, &ends.first.high, &ends.first.low, &ends.first.close,
                         &ends.first.volume, &ends.first.openInterest})
        *value = in.Float();
    ends.tailCount = in.U64();
    ends.tailFingerprint = in.U64();
    // The ends were read even when the flag is clear, so that the reader stays in step with the
    // fixed entry layout.
    if ((flags & 1u) != 0)
        shape.ends = ends;
    const FileState source = in.State();
    if ((flags & 2u) != 0)
        entry.source = source;
    return taken;
}

} // namespace

std::string EncodeRunRecord(const RunRecord& record) {
    // The body is everything the sum covers; the sum follows it.
    const std::size_t body = kHeaderSize + record.files.size() * kEntrySize;
    std::string bytes(body + kSumSize, '\0');
    // The magic is copied as it stands, and the Writer starts just after it.
    bytes.replace(0, kMagic.size(), kMagic);
    Writer out(bytes.data() + kMagic.size());
    out.U32(kVersion);
    out.U32(static_cast<std::uint32_t>(record.year));
    out.U64(record.folderInode);
    out.U64(record.folderDevice);
    out.U32(record.ignoresCase ? 1 : 0);
    out.U32(static_cast<std::uint32_t>(record.files.size()));
    for (const auto& [number, entry] : record.files)
        PutEntry(out, number, entry);
    out.U64(CheckSum(std::string_view(bytes).substr(0, body)));
    return bytes;
}

std::optional<RunRecord> DecodeRunRecord(std::string_view bytes) {
    // Anything shorter cannot hold a header and a sum, and the header reads below rely on this
    // check.
    if (bytes.size() < kHeaderSize + kSumSize || !bytes.starts_with(kMagic))
        return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - kSumSize);
    // The last eight bytes are the sum. It is checked before the version, so a damaged version
    // field is caught as damage.
    if (Reader(bytes.substr(body.size())).U64() != CheckSum(body))
        return std::nullopt;
    Reader in(body.substr(kMagic.size()));
    if (in.U32() != kVersion)
        return std::nullopt;
    RunRecord record;
    record.year = in.I32();
    record.folderInode = in.U64();
    record.folderDevice = in.U64();
    record.ignoresCase = in.U32() != 0;
    const std::size_t count = in.U32();
    // The count is checked against the exact length before any entry is read, so TakeEntry never
    // runs past the body. For example, two entries need 40 + 2 × 156 = 352 bytes.
    if (body.size() != kHeaderSize + count * kEntrySize)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
        record.files.insert(record.files.end(), TakeEntry(in));
    return record;
}

std::optional<RunRecord> ReadRunRecord(const std::filesystem::path& folder) {
    std::string bytes;
    // A missing or unreadable file is treated the same as a damaged one.
    if (!ReadRegularFile(folder / kRunRecordName, bytes))
        return std::nullopt;
    return DecodeRunRecord(bytes);
}

KnownShapes ShapesOf(const RunRecord& record) {
    KnownShapes shapes;
    shapes.reserve(record.files.size());
    for (const auto& [number, entry] : record.files)
        shapes.emplace(number, entry.data);
    return shapes;
}

bool IsSettled(const FileState& state, std::int64_t begun) {
    // A kernel tick is at most 10 ms; a file system that keeps fractions keeps them to 10 ms at least.
    constexpr std::int64_t kFineLag = 25 * kBillion / 1000;
    constexpr std::int64_t kWholeSecondsLag = 3 * kBillion;
    // A change time with no fraction is taken as coming from a file system that keeps whole
    // seconds. For example, changed at exactly 10 s with begun at 12.5 s has a lag of 3 s, and 10
    // < 9.5 fails, so the file is not settled.
    const std::int64_t lag = state.changed % kBillion == 0 ? kWholeSecondsLag : kFineLag;
    return state.changed < begun - lag;
}

std::int64_t RunBeginning() {
    const std::int64_t seconds = Clock::Instance().NowSeconds();
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // For example, 100 seconds from Clock and a system fraction of 0.25 s give 100250000000.
    return seconds * kBillion + now % kBillion;
}

} // namespace tessaly::metastock
