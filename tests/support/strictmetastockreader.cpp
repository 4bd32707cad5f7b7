// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/strictmetastockreader.h"

#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"
#include "core/metastock/metastockdates.h"
#include "support/tempfolder.h"

#include <set>
#include <sys/stat.h>

namespace tessaly::test {

namespace {

using metastock::ReadU16;
using metastock::ReadU32;

// One security as a master file lists it: its data file number, its trimmed symbol and its first
// and last dates in long form. `mastersDisagree` is set only for MASTER/EMASTER pairs whose dates
// differ, and it is reported only when `datesAgree` is asked for; XMASTER listings always leave it
// false.
struct Listing {
    std::uint32_t number = 0;
    std::string symbol;
    std::int32_t first = 0; // long form
    std::int32_t last = 0;
    bool mastersDisagree = false; // MASTER's dates are not EMASTER's
};

// Returns a pointer into `bytes` with no bounds check, so the callers' size and shape checks must
// come before any read through it.
const std::uint8_t* At(const std::string& bytes, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
}

// Reads a fixed-width field up to its first NUL and then drops trailing spaces, so a field holding
// "ABC  \0xx" gives "ABC".
std::string Text(const std::string& bytes, std::size_t offset, std::size_t width) {
    std::string text = bytes.substr(offset, width);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The records of a master file whose count must be `counted` and whose size must be exact.
bool Shape(const std::string& name, const std::string& bytes, std::size_t header, std::size_t record,
           std::size_t counted, std::string& problem) {
    // The header takes one record's room, so MASTER with a count of 2 must be 53 + 2 * 53 = 159
    // bytes. Because `problem` is only ever set here, the result is false also when an earlier
    // step has already written a problem.
    if (bytes.size() < header || (bytes.size() - header) % record != 0 ||
        (bytes.size() - header) / record != counted)
        problem =
            name + ": " + std::to_string(bytes.size()) + " bytes for " + std::to_string(counted) + " records";
    return problem.empty();
}

// Collects the listings of MASTER and EMASTER together, then appends those of XMASTER when that
// file is present.
std::vector<Listing> ReadMasters(const std::filesystem::path& folder, std::string& problem) {
    const std::string master = ReadFile(folder / "MASTER");
    const std::string emaster = ReadFile(folder / "EMASTER");
    if (master.size() < 53 || emaster.size() < 192) {
        problem = "MASTER or EMASTER missing or short";
        return {};
    }
    // Each header's first two bytes give its record count.
    if (!Shape("MASTER", master, 53, 53, ReadU16(At(master, 0)), problem) ||
        !Shape("EMASTER", emaster, 192, 192, ReadU16(At(emaster, 0)), problem))
        return {};
    std::vector<Listing> listings;
    // Walks the records by EMASTER's count; record i sits at 192 + i * 192 in EMASTER and 53 + i *
    // 53 in MASTER, so i = 1 is read at 384 and at 106.
    for (std::size_t i = 0; i < ReadU16(At(emaster, 0)); ++i) {
        const std::size_t at = 192 + i * 192;
        const std::size_t m = 53 + i * 53;
        // Reads the number from two bytes at +2, the symbol from 14 bytes at +11, and the first
        // and last dates from IEEE floats at +64 and +72.
        Listing listing{
            ReadU16(At(emaster, at + 2)), Text(emaster, at + 11, 14),
            metastock::LongDate(metastock::DateFromFloat(metastock::ReadIeee(At(emaster, at + 64)))),
            metastock::LongDate(metastock::DateFromFloat(metastock::ReadIeee(At(emaster, at + 72))))};
        // MASTER's record in the same slot must hold the same number in its first byte and the
        // same symbol at +36. Its MBF dates at +25 and +29 are compared only when number and
        // symbol match.
        if (m + 53 > master.size() || static_cast<std::uint8_t>(master[m]) != listing.number ||
            Text(master, m + 36, 14) != listing.symbol)
            problem = "MASTER and EMASTER disagree at record " + std::to_string(i + 1);
        else if (metastock::LongDate(metastock::DateFromFloat(metastock::ReadMbf(At(master, m + 25)))) !=
                     listing.first ||
                 metastock::LongDate(metastock::DateFromFloat(metastock::ReadMbf(At(master, m + 29)))) !=
                     listing.last)
            listing.mastersDisagree = true;
        // MASTER and EMASTER file numbers must lie in 1..255.
        if (listing.number < 1 || listing.number > 255)
            problem = listing.symbol + ": number out of range";
        // The listing is kept even after a problem, so its data file is still read and checked.
        listings.push_back(listing);
    }
    // This check runs after the loop because the loop follows EMASTER's count alone.
    if (ReadU16(At(master, 0)) != listings.size())
        problem = "MASTER and EMASTER counts disagree";
    // A missing or empty XMASTER means that MASTER and EMASTER hold every listing.
    const std::string xmaster = ReadFile(folder / "XMASTER");
    if (xmaster.empty())
        return listings;
    // The 32-bit count at offset 14 must equal the one at offset 10.
    const std::uint32_t counted = ReadU32(At(xmaster, 14));
    // A bad XMASTER discards every listing, including those from MASTER.
    if (ReadU32(At(xmaster, 10)) != counted || !Shape("XMASTER", xmaster, 150, 150, counted, problem))
        return {};
    for (std::size_t i = 0; i < counted; ++i) {
        // Each 150-byte record has its symbol at +1, its number at +65, and its first and last
        // dates at +80 and +116, stored as integers already in long form.
        const std::size_t at = 150 + i * 150;
        listings.push_back({ReadU16(At(xmaster, at + 65)), Text(xmaster, at + 1, 14),
                            static_cast<std::int32_t>(ReadU32(At(xmaster, at + 80))),
                            static_cast<std::int32_t>(ReadU32(At(xmaster, at + 116)))});
        // XMASTER numbers must be 256 or more, above the range that MASTER uses.
        if (listings.back().number < 256)
            problem = listings.back().symbol + ": XMASTER number out of range";
    }
    return listings;
}

std::vector<DataRecord> ReadDataFile(const std::filesystem::path& path, const Listing& listing,
                                     bool datesAgree, std::string& problem) {
    struct stat info {};
    // `lstat` does not follow links, so a symbolic link counts as not a plain file.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = listing.symbol + ": " + path.filename().string() + " missing or not a plain file";
        return {};
    }
    const std::string bytes = ReadFile(path);
    // The header is itself one 28-byte slot and its count includes that slot, so two records make
    // 84 bytes with a count of 3.
    if (bytes.size() < 28 || bytes.size() % 28 != 0 || ReadU16(At(bytes, 2)) != bytes.size() / 28) {
        problem = listing.symbol + ": " + path.filename().string() + " count and size disagree";
        return {};
    }
    std::vector<DataRecord> records;
    for (std::size_t at = 28; at < bytes.size(); at += 28) {
        records.push_back(metastock::DecodeRecord(At(bytes, at)));
        // Dates must be non-zero and strictly rising, so a repeated date fails.
        if (records.back().date == 0 ||
            (records.size() > 1 && records.back().date <= records[records.size() - 2].date))
            problem = listing.symbol + ": dates out of order";
    }
    // An empty data file agrees with any master dates.
    const bool agree = records.empty() || (metastock::LongDate(records.front().date) == listing.first &&
                                           metastock::LongDate(records.back().date) == listing.last);
    if (datesAgree && (!agree || listing.mastersDisagree))
        problem = listing.symbol + ": master dates are not the data file's";
    return records;
}

} // namespace

// Checks the file numbers and symbols across every master file, then reads each listed data file
// by its number.
std::map<std::string, std::vector<DataRecord>> ReadStrictly(const std::filesystem::path& folder,
                                                            std::string& problem, bool datesAgree) {
    // Cleared so that an empty message means that every check passed.
    problem.clear();
    std::map<std::string, std::vector<DataRecord>> securities;
    std::set<std::uint32_t> numbers;
    // Each check overwrites `problem`, so when several fail only the last message remains.
    for (const Listing& listing : ReadMasters(folder, problem)) {
        // File numbers must be unique across MASTER and XMASTER listings together.
        if (!numbers.insert(listing.number).second)
            problem = "file number " + std::to_string(listing.number) + " listed twice";
        // For a repeated symbol, the later listing's records replace the earlier ones in the map.
        if (securities.count(listing.symbol))
            problem = listing.symbol + " listed twice";
        securities[listing.symbol] =
            ReadDataFile(folder / metastock::DataFileName(listing.number), listing, datesAgree, problem);
    }
    return securities;
}

} // namespace tessaly::test
