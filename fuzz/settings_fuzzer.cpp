// SPDX-License-Identifier: GPL-3.0-or-later
// The core parses no settings file itself: the front ends read it with QSettings and hand the core
// its values as texts. This target feeds the core fuzzed values, as a hand-edited or copied settings
// file would give them: the service addresses (turned into requests), the current conversion option
// and the presets (listed, loaded and used for a conversion). Input: an INI text, "[Section]" lines
// and "Name=Value" lines.
#include "core/base/memoryprofile.h"
#include "core/convert/asciiconverter.h"
#include "core/convert/conversionoption.h"
#include "core/sources/chartapiaddress.h"
#include "core/sources/chartsource.h"
#include "core/sources/endpoints.h"
#include "core/sources/quoterequests.h"
#include "fuzzsupport.h"

namespace {

constexpr std::string_view kHistory = "Date,Open,High,Low,Close,Volume,Adj. Close*\r\n"
                                      "4-Jan-05,1.00,2.00,0.50,1.50,100,1.50\r\n"
                                      "5-Jan-05,1.50,2.50,1.00,2.00,200,2.00";

tessaly::MemoryProfile ReadIni(std::string_view text) {
    tessaly::MemoryProfile profile;
    std::string section;
    for (const std::string& line : tessaly::fuzz::Lines(text)) {
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            profile.WriteString(section, line.substr(0, equals), line.substr(equals + 1));
    }
    return profile;
}

void UseEndpoints(tessaly::Profile& profile) {
    const tessaly::Endpoints endpoints = tessaly::LoadEndpoints(profile);
    tessaly::WebPagesBase(endpoints);
    tessaly::MissingMakerHostText(endpoints);
    using std::chrono::January;
    const std::chrono::year_month_day first{std::chrono::year(2005), January, std::chrono::day(3)};
    const std::chrono::year_month_day last{std::chrono::year(2005), std::chrono::February,
                                           std::chrono::day(4)};
    using Form = tessaly::QuoteRequest::Form;
    const std::vector<tessaly::QuoteRequest> requests = {
        {Form::Historical, "IBM", first, last, tessaly::Periodicity::Daily},
        {Form::Currency, "$EURUSD", first, last, tessaly::Periodicity::Weekly},
        {Form::RecentQuote, "IBM", {}, {}, tessaly::Periodicity::Daily},
        {Form::QuotePage, "^DJI", {}, {}, tessaly::Periodicity::Daily}};
    for (const std::string& base : {endpoints.historicalHost, endpoints.quoteHost, endpoints.currencyHost}) {
        for (const tessaly::QuoteRequest& request : requests) {
            tessaly::JoinUrl(base, tessaly::RequestText(request));
            if (tessaly::IsChartApiUrl(base))
                tessaly::ChartRequestUrl(std::string_view(base).substr(tessaly::kChartApiPrefix.size()),
                                         request.symbol, 1104710400, 1104969600, "1d");
        }
    }
}

// A name that leads out of the output folder would make the run write elsewhere on this machine.
bool StaysInFolder(const tessaly::ConversionOption& option) {
    for (const std::string* name : {&option.fileName, &option.extension}) {
        if (name->find('/') != std::string::npos || name->find("..") != std::string::npos)
            return false;
    }
    return true;
}

void UseOption(const tessaly::ConversionOption& option, const tessaly::fuzz::ScratchFolder& scratch) {
    tessaly::BuildHeaderLine(option, option.dateFormat);
    tessaly::BuildHeaderLine(option, std::nullopt);
    if (!StaysInFolder(option))
        return;
    scratch.Clear({"data", "ascii"});
    tessaly::fuzz::WriteFile(scratch.Path() / "data" / "IBM.csv", kHistory);
    tessaly::ConvertSymbols({"IBM", "IBM"}, scratch.Path() / "data", scratch.Path() / "ascii", option);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tessaly::fuzz::ScratchFolder scratch("settings");
    tessaly::MemoryProfile profile = ReadIni(tessaly::fuzz::AsText(data, size));
    UseEndpoints(profile);
    UseOption(tessaly::LoadCurrentOption(profile), scratch);
    const std::vector<std::string> names = tessaly::EnumPresetOptions(profile);
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        if (const auto preset = tessaly::LoadPresetOption(profile, names[i]))
            UseOption(*preset, scratch);
    }
    return 0;
}
