// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/runreport.h"

#include "core/base/numbers.h"
#include "core/datafile/atomicfile.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace tessaly {

std::string DetailsField(std::string_view text) {
    static constexpr std::array<char, 17> kHex = {"0123456789abcdef"};
    std::string field;
    field.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            field += "\\\\";
        else if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else if (c == '\r')
            field += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            field += std::string("\\x") + kHex[byte >> 4U] + kHex[byte & 0xfU];
        else
            field += c;
    }
    return field;
}

bool RunReport::Create(const std::filesystem::path& folder) {
    Close();
    error_.clear();
    if (!counts_.Create(folder / std::string(kReportFileName))) {
        error_ = counts_.Error();
        return false;
    }
    detailsPath_ = folder / std::string(kReportDetailsFileName);
    std::string why;
    if (AtomicFile::WriteWhole(detailsPath_, {}, &why))
        details_ = std::fopen(detailsPath_.c_str(), "ab");
    if (details_ == nullptr) {
        error_ = why.empty() ? detailsPath_.string() + ": " + std::strerror(errno) : why;
        counts_.Close();
        return false;
    }
    return true;
}

bool RunReport::WriteDetails(std::string_view symbol, int records, std::string_view status,
                             std::string_view source) {
    if (details_ == nullptr)
        return false;
    const std::string line = DetailsField(symbol) + '\t' + FormatInteger(records) + '\t' +
                             DetailsField(status) + '\t' + DetailsField(source) + '\n';
    const bool written = std::fwrite(line.data(), 1, line.size(), details_) == line.size();
    if (std::fflush(details_) == 0 && written)
        return true;
    error_ = "cannot write " + detailsPath_.string() + ": " + std::strerror(errno);
    return false;
}

bool RunReport::Write(const SymbolOutcome& outcome) {
    const int count = ReportCount(outcome);
    if (!counts_.WriteLine(outcome.symbol, count)) {
        error_ = "cannot write the report " + std::string(kReportFileName) + ": " + std::strerror(errno);
        return false;
    }
    return WriteDetails(outcome.symbol, count, StatusText(outcome), outcome.source);
}

bool RunReport::WriteUnreached(std::string_view symbol) {
    return WriteDetails(symbol, 0, StatusText({.kind = OutcomeKind::NotReached}), {});
}

void RunReport::Close() {
    counts_.Close();
    if (details_ != nullptr)
        std::fclose(details_);
    details_ = nullptr;
}

const std::string& RunReport::Error() const {
    return error_;
}

} // namespace tessaly
