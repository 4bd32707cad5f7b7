// SPDX-License-Identifier: GPL-3.0-or-later
// Reads fuzzed bytes as a security data file: the row the securities list shows of it (first and last
// date, periodicity, trend, record count), the record writers on it, and both conversions that read
// every record (to ASCII and into a MetaStock folder). Input: the file's content.
#include "core/convert/asciiconverter.h"
#include "core/datafile/datafile.h"
#include "core/datafile/securityrow.h"
#include "core/metastock/metastockconversion.h"
#include "fuzzsupport.h"

namespace {

void ReadDates(const tessaly::SecurityRow& row) {
    for (const std::string& date : {row.firstDate, row.lastDate}) {
        tessaly::StoredDateToNumber(date);
        if (tessaly::IsIsoDate(date))
            tessaly::StoredDateToNumber(tessaly::IsoDateToStored(date));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::ScratchFolder scratch("datafile");
    scratch.Clear({"data", "ascii", "metastock"});
    const std::filesystem::path folder = scratch.Path() / "data";
    const std::filesystem::path file = folder / "FUZZ.csv";
    tessaly::fuzz::WriteFile(file, tessaly::fuzz::AsText(data, size));

    if (const auto row = tessaly::ReadSecurityRow(file, true))
        ReadDates(*row);

    tessaly::ConversionOption option;
    option.DateFormat = size > 0 ? data[0] % tessaly::kDateFormatCount : 4;
    tessaly::ConvertSymbols({"FUZZ"}, folder, scratch.Path() / "ascii", option);
    tessaly::fuzz::SilentMessages messages;
    tessaly::ConvertToMetaStock(std::vector<std::string>{"FUZZ"}, folder, scratch.Path() / "metastock",
                                messages);

    // The writers last, as they change the file.
    tessaly::TextFile text(file);
    tessaly::AppendRecords(text, "\r\n6-Jan-05,1.00,2.00,0.50,1.50,100,1.50");
    tessaly::ReplaceLastRecord(text, "\r\n7-Jan-05,1.00,2.00,0.50,1.50,100,1.50");
    tessaly::GetTrend(text);
    return 0;
}
