// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/metastock/masterrecords.h"

#include "core/metastock/littleendian.h"
#include "core/metastock/mbf.h"

#include <algorithm>
#include <cstring>

namespace tessaly::metastock {

// Only the ASCII letters a to z are shifted and every other byte passes unchanged, so 'd' gives
// 'D' and 'W' stays 'W'.
char UpperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// Zeroing the whole field first leaves a shorter text padded with zero bytes. A longer text is cut
// to `width` with no terminator, so a 20-character name in the 16-byte MASTER field keeps its
// first 16 characters.
void PutText(std::uint8_t* field, std::size_t width, std::string_view text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

std::string GetText(const std::uint8_t* field, std::size_t width) {
    return std::string(TextIn(field, width));
}

// Stops at the first zero byte or at `width`, then drops trailing blanks only, so "AB C  "
// followed by zeros reads "AB C". The view points into `field` and lives only as long as that
// buffer.
std::string_view TextIn(const std::uint8_t* field, std::size_t width) {
    std::size_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    while (length > 0 && field[length - 1] == ' ')
        --length;
    return {reinterpret_cast<const char*>(field), length};
}

// The short date is converted to float before its MBF encoding. A short date such as 1240101
// (20240101 less 19000000) is below 2^24, so the float holds it exactly.
void SetMasterDates(std::uint8_t* record, std::int32_t firstShort, std::int32_t lastShort, char letter) {
    WriteMbf(record + kMasterFirstOffset, static_cast<float>(firstShort));
    WriteMbf(record + kMasterLastOffset, static_cast<float>(lastShort));
    record[kMasterLetterOffset] = static_cast<std::uint8_t>(UpperLetter(letter));
}

// Same fields as MASTER, but stored as IEEE singles at EMASTER's offsets.
void SetEmasterDates(std::uint8_t* record, std::int32_t firstShort, std::int32_t lastShort, char letter) {
    record[kEmasterLetterOffset] = static_cast<std::uint8_t>(UpperLetter(letter));
    WriteIeee(record + kEmasterFirstOffset, static_cast<float>(firstShort));
    WriteIeee(record + kEmasterLastOffset, static_cast<float>(lastShort));
}

// Long dates are stored as 32-bit words. The first date is written to offset 80 and is copied into
// the fields at offsets 84, 104 and 108.
void SetXmasterDates(std::uint8_t* record, std::int32_t firstLong, std::int32_t lastLong, char letter) {
    record[kXmasterLetterOffset] = static_cast<std::uint8_t>(UpperLetter(letter));
    WriteU32(record + kXmasterFirstOffset, static_cast<std::uint32_t>(firstLong));
    // Copies the first three bytes of the first date just written at kXmasterFirstOffset, so this
    // line must come after that write.
    std::memcpy(record + 84, record + kXmasterFirstOffset, 3);
    WriteU32(record + 104, static_cast<std::uint32_t>(firstLong));
    WriteU32(record + 108, static_cast<std::uint32_t>(firstLong));
    WriteU32(record + kXmasterLastOffset, static_cast<std::uint32_t>(lastLong));
}

// The record starts all zero, so every byte not set here stays zero. Byte 0 keeps only the low
// byte of fileNumber, which covers MASTER's numbers 1 to 255.
MasterRecord MakeMasterRecord(const SecurityFields& fields, bool promoted) {
    MasterRecord record{};
    record[0] = static_cast<std::uint8_t>(fields.fileNumber);
    record[1] = 0x65;
    record[3] = 28;
    record[4] = 7;
    PutText(record.data() + kMasterNameOffset, kMasterNameWidth, fields.name);
    SetMasterDates(record.data(), fields.firstDate, fields.lastDate, fields.periodicity);
    PutText(record.data() + kMasterSymbolOffset, kSymbolWidth, fields.symbol);
    // A promoted record also sets byte 50; byte 51 is set for every record.
    if (promoted)
        record[50] = 0x20;
    record[51] = 0x20;
    return record;
}

// Here the file number takes 16 bits at offset 2. A promoted record also sets bytes 0, 1 and 7.
EmasterRecord MakeEmasterRecord(const SecurityFields& fields, bool promoted) {
    EmasterRecord record{};
    if (promoted) {
        record[0] = '6';
        record[1] = '6';
        record[7] = 0x7F;
    }
    WriteU16(record.data() + kEmasterNumberOffset, static_cast<std::uint16_t>(fields.fileNumber));
    record[6] = 7;
    record[9] = 0x20;
    PutText(record.data() + kEmasterSymbolOffset, kSymbolWidth, fields.symbol);
    PutText(record.data() + kEmasterNameOffset, kMasterNameWidth, fields.name);
    SetEmasterDates(record.data(), fields.firstDate, fields.lastDate, fields.periodicity);
    return record;
}

// XMASTER gets the longer 29-byte name field, and the file number keeps its low 16 bits at offset
// 65.
XmasterRecord MakeXmasterRecord(const SecurityFields& fields) {
    XmasterRecord record{};
    record[0] = 0x01;
    PutText(record.data() + kXmasterSymbolOffset, kSymbolWidth, fields.symbol);
    PutText(record.data() + kXmasterNameOffset, kXmasterNameWidth, fields.name);
    WriteU16(record.data() + kXmasterNumberOffset, static_cast<std::uint16_t>(fields.fileNumber));
    record[70] = 0x7F;
    SetXmasterDates(record.data(), fields.firstDate, fields.lastDate, fields.periodicity);
    return record;
}

// Apart from the six fixed leading bytes, the header is zero. The next-number field is set to 256,
// the first number past MASTER's 255.
std::array<std::uint8_t, kXmasterHeaderSize> MakeXmasterHeader() {
    std::array<std::uint8_t, kXmasterHeaderSize> header{};
    const std::uint8_t magic[] = {0x5D, 0xFE, 0x58, 0x4D, 0x8B, 0x02};
    std::memcpy(header.data(), magic, sizeof magic);
    WriteU32(header.data() + kXmasterNextOffset, kFirstXmasterNumber);
    return header;
}

} // namespace tessaly::metastock
