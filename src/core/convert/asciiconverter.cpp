// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/asciiconverter.h"

#include "core/base/errorreason.h"
#include "core/datafile/datafile.h"
#include "core/datafile/recordreader.h"
#include "core/datafile/securityfiles.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace tessaly {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
constexpr std::string_view kLineBreak = "\r\n";
// The open interest column: the data files hold none.
constexpr std::string_view kInterest = "0.0";
// Bounds the date cache for files full of distinct damaged dates.
constexpr std::size_t kMaxCachedDates = 1 << 16;
// The records of an output are gathered and written in blocks of this size.
constexpr std::size_t kOutputBlock = std::size_t{256} << 10;

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The letter of the periodicity column; a file whose periodicity cannot be told shows M.
char ColumnLetter(std::optional<Periodicity> periodicity) {
    return PeriodicityLetter(periodicity.value_or(Periodicity::Monthly));
}

// The identity of an existing file on its device; nullopt when it does not exist.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The name under which an output waits for its rename: that of the file it will replace, spelt
// alike however the path to it reads. Links are followed even to a file that is not there yet, as
// an output waiting for its rename may be the one to create it.
std::filesystem::path WaitingName(std::filesystem::path target) {
    std::error_code error;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(target, error); ++depth) {
        const std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error)
            break;
        target = target.parent_path() / link;
    }
    std::filesystem::path name = std::filesystem::weakly_canonical(target, error);
    return error ? target : name;
}

} // namespace

std::string_view SeparatorText(int separator) {
    switch (separator) {
    case 0:
        return " ";
    case 1:
        return ",";
    case 2:
        return "/";
    case 3:
        return "\t";
    default:
        return {};
    }
}

std::string FormatDateNumber(DateNumber date, int dateFormat) {
    if (date == 0)
        return {}; // no date: the column stays empty, as for any missing field
    std::string digits = std::to_string(date);
    const std::string_view text = digits;
    const std::string_view yyyy = text.substr(0, 4);
    const std::string_view mm = text.size() > 4 ? text.substr(4, 2) : std::string_view{};
    const std::string_view dd = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    const std::string_view yy = yyyy.size() >= 2 ? yyyy.substr(yyyy.size() - 2) : yyyy;
    const auto join = [](std::initializer_list<std::string_view> parts) {
        std::string joined;
        for (const std::string_view part : parts)
            joined += part;
        return joined;
    };
    switch (dateFormat) {
    case 0:
        return join({mm, "/", dd, "/", yyyy});
    case 1:
        return join({dd, "/", mm, "/", yyyy});
    case 2:
        return join({mm, "/", dd, "/", yy});
    case 3:
        return join({dd, "/", mm, "/", yy});
    case 4:
        return join({yyyy, mm, dd});
    case 5:
        return join({yyyy, dd, mm});
    case 6:
        return join({yyyy, "/", mm, "/", dd});
    case 7:
        return join({yyyy, "/", dd, "/", mm});
    case 8: {
        std::string_view month;
        if (mm.size() == 2 && mm[0] >= '0' && mm[0] <= '1' && mm[1] >= '0' && mm[1] <= '9') {
            const int number = (mm[0] - '0') * 10 + (mm[1] - '0');
            if (number >= 1 && number <= 12)
                month = kMonthNames[static_cast<std::size_t>(number - 1)];
        }
        return join({dd, "-", month, "-", yy});
    }
    default:
        return digits;
    }
}

std::string NormalizedExtension(std::string_view extension) {
    if (extension.empty() || extension.front() == '.')
        return std::string(extension);
    return "." + std::string(extension);
}

AsciiConverter::AsciiConverter(std::filesystem::path inputFolder, std::filesystem::path outputFolder,
                               ConversionOption option)
    : inputFolder_(std::move(inputFolder))
    , outputFolder_(std::move(outputFolder))
    , option_(std::move(option))
    , separator_(SeparatorText(option_.Separator))
    , outputIsInputFolder_(SameFile(inputFolder_, outputFolder_))
    , outputIgnoresCase_(!option_.Single && FolderIgnoresCase(outputFolder_)) {}

AsciiConverter::~AsciiConverter() = default;

std::string AsciiConverter::OutputFileName(std::string_view symbol) const {
    std::string name;
    if (option_.Single) {
        name = Trim(option_.FileName);
        if (name.empty())
            name = "ascii_file";
    } else {
        name = symbol;
    }
    return name + NormalizedExtension(option_.Extension);
}

void AsciiConverter::Skip(std::string_view symbol, std::string reason) {
    report_.skipped.push_back({std::string(symbol), std::move(reason)});
}

void AsciiConverter::SkipCannotCreate(std::string_view symbol, const AtomicFile& output) {
    Skip(symbol, "cannot create " + output.Target().string() + ": " + ErrorReason(output.ErrorNumber()));
}

std::string AsciiConverter::NoDataFileReason() const {
    std::error_code error;
    std::filesystem::directory_iterator listing(inputFolder_, error);
    if (error)
        return "cannot read the folder " + inputFolder_.string() + ": " + ErrorReason(error.value());
    return "no data file";
}

std::string AsciiConverter::RefusalOf(const std::filesystem::path& target, std::string_view symbol) {
    const auto identity = FileIdentity(target);
    if (!option_.Single) {
        const auto waiting = waiting_.find(WaitingName(target));
        if (waiting != waiting_.end() && waiting->second != symbol)
            return "collision: " + target.string() + " was already written for " + waiting->second;
    }
    if (!identity)
        return {};
    if (!option_.Single) {
        const auto earlier = written_.find(*identity);
        if (earlier != written_.end() && earlier->second != symbol)
            return "collision: " + target.string() + " was already written for " + earlier->second;
    }
    if (!IsLibraryDataFile(target))
        return {};
    // One answer per file: the single output file is asked about once, not once per security.
    auto answer = overwriteAnswers_.find(target);
    if (answer == overwriteAnswers_.end())
        answer = overwriteAnswers_.emplace(target, mayOverwrite_ && mayOverwrite_(target)).first;
    return answer->second ? std::string{} : "would overwrite the library data file " + target.string();
}

void AsciiConverter::RememberWritten(const std::filesystem::path& target, std::string_view symbol) {
    if (const auto identity = FileIdentity(target))
        written_[*identity] = symbol;
}

// An output in the data folder that carries a data file's name would destroy a history the run
// reads; so would one that the file system takes for the data file itself (another spelling of
// the folder, a folder that ignores case, a link).
bool AsciiConverter::WouldOverwriteDataFile(const std::filesystem::path& target,
                                            const std::filesystem::path& dataFile) const {
    if (SameFile(target, dataFile))
        return true;
    if (!outputIsInputFolder_)
        return false;
    const std::string name = target.filename().string();
    if (IsSecurityFileName(name))
        return true;
    const std::string asDataFile = name.substr(0, name.rfind('.')) + ".csv";
    return SameFile(target, inputFolder_ / asDataFile);
}

void AsciiConverter::ConvertSecurity(std::string_view symbol, std::size_t position, bool isLast) {
    // A new run: the outputs of an earlier one are complete.
    if (position == 0)
        Finish();
    WriteSecurity(symbol);
    if (isLast)
        Finish();
}

void AsciiConverter::WriteSecurity(std::string_view symbol) {
    if (symbol.empty())
        return Skip(symbol, "empty symbol");
    if (!IsSafeSymbol(symbol))
        return Skip(symbol, "not a valid symbol");
    const auto dataFile = FindSecurityFile(inputFolder_, symbol);
    if (!dataFile)
        return Skip(symbol, NoDataFileReason());
    TextFile input;
    if (!input.Open(*dataFile))
        return Skip(symbol, "cannot read " + dataFile->string() + ": " + ErrorReason(errno));
    const std::string fileName = OutputFileName(symbol);
    if (!IsSafeSymbol(fileName))
        return Skip(symbol, "not a valid file name " + fileName);
    const std::filesystem::path target = outputFolder_ / fileName;
    if (WouldOverwriteDataFile(target, *dataFile))
        return Skip(symbol, "output would overwrite its data file");
    if (!single_) {
        if (std::string refusal = RefusalOf(target, symbol); !refusal.empty())
            return Skip(symbol, std::move(refusal));
    }
    const char periodicity = option_.Periodicity ? ColumnLetter(GetPeriodicity(input)) : 'M';
    if (option_.Single)
        AppendToSingle(input, target, symbol, periodicity);
    else
        WriteOwnFile(input, target, symbol, periodicity);
}

void AsciiConverter::AppendToSingle(TextFile& input, const std::filesystem::path& target,
                                    std::string_view symbol, char periodicity) {
    if (!single_) {
        single_ = std::make_unique<AtomicFile>(target);
        if (!single_->IsOpen()) {
            SkipCannotCreate(symbol, *single_);
            single_.reset();
            return;
        }
        WriteHeaderLine(*single_);
    }
    if (WriteRecords(input, *single_, symbol, periodicity) == 0)
        return Skip(symbol, "no records in " + input.Path().filename().string());
    singleSymbols_.emplace_back(symbol);
}

void AsciiConverter::WriteOwnFile(TextFile& input, const std::filesystem::path& target,
                                  std::string_view symbol, char periodicity) {
    auto output = std::make_unique<AtomicFile>(target);
    if (!output->IsOpen())
        return SkipCannotCreate(symbol, *output);
    WriteHeaderLine(*output);
    // An empty source adds nothing: an older output of the symbol stays as it is.
    if (WriteRecords(input, *output, symbol, periodicity) == 0)
        return Skip(symbol, "no records in " + input.Path().filename().string());
    if (!outputs_.Add(output))
        return SkipCannotCreate(symbol, *output);
    waiting_[WaitingName(target)] = symbol;
    if (outputIgnoresCase_)
        CommitOutputs();
}

void AsciiConverter::WriteHeaderLine(AtomicFile& output) {
    if (option_.Headers) {
        output.Write(option_.HeadersLine);
        output.Write(kLineBreak);
    }
}

const std::string& AsciiConverter::DateText(std::string_view storedDate, std::size_t record) {
    // Securities mostly share their trading days: the previous security's date at the same place
    // is the first guess.
    if (record < previousDates_.size() && previousDates_[record]->first == storedDate) {
        currentDates_.push_back(previousDates_[record]);
        return currentDates_.back()->second;
    }
    dateKey_.assign(storedDate);
    auto found = dateTexts_.find(dateKey_);
    if (found == dateTexts_.end()) {
        if (dateTexts_.size() >= kMaxCachedDates) {
            // The guesses point into the cache; they go with it.
            previousDates_.clear();
            currentDates_.clear();
            dateTexts_.clear();
        }
        found =
            dateTexts_.emplace(dateKey_, FormatDateNumber(StoredDateToNumber(storedDate), option_.DateFormat))
                .first;
    }
    if (record == currentDates_.size() && record < kMaxCachedDates)
        currentDates_.push_back(&*found);
    return found->second;
}

std::size_t AsciiConverter::WriteRecords(TextFile& input, AtomicFile& output, std::string_view symbol,
                                         char periodicity) {
    RecordReader reader(input);
    std::swap(previousDates_, currentDates_);
    currentDates_.clear();
    std::size_t count = 0;
    RecordLine record;
    outputUsed_ = 0;
    while (reader.Next(record)) {
        WriteRecord(record, symbol, periodicity, count++);
        if (outputUsed_ >= kOutputBlock) {
            output.Write(std::string_view(output_.data(), outputUsed_));
            outputUsed_ = 0;
        }
    }
    output.Write(std::string_view(output_.data(), outputUsed_));
    if (const std::size_t unreadable = reader.UnreadableLines(); unreadable > 0)
        report_.notes.push_back(UnreadableLinesMessage(unreadable, input.Path().filename().string()));
    return count;
}

char* AsciiConverter::OutputRoom(std::size_t bytes) {
    if (output_.size() - outputUsed_ < bytes)
        output_.resize(outputUsed_ + bytes + kOutputBlock);
    return output_.data() + outputUsed_;
}

void AsciiConverter::WriteRecord(const RecordLine& record, std::string_view symbol, char periodicity,
                                 std::size_t index) {
    const std::string_view separator = separator_;
    const auto& fields = record.fields;
    const std::string_view date =
        option_.Date ? std::string_view(DateText(fields[0], index)) : std::string_view{};
    // Room for every column with its separator and the line break, so the line is copied in place.
    constexpr std::size_t kColumns = 10;
    std::size_t longest = symbol.size() + date.size() + kInterest.size() + kLineBreak.size() + 1;
    for (std::size_t i = 1; i <= 5; ++i)
        longest += fields[i].size();
    longest += kColumns * separator.size();
    char* const lineStart = OutputRoom(longest);
    char* end = lineStart;
    const auto put = [&end](std::string_view text) {
        std::memcpy(end, text.data(), text.size());
        end += text.size();
    };
    const auto column = [&](std::string_view value) {
        put(value);
        put(separator);
    };
    if (option_.Symbol)
        column(symbol);
    if (option_.Periodicity)
        column(std::string_view(&periodicity, 1));
    if (option_.Date)
        column(date);
    // The price and volume columns in their fixed order, each switched on by its flag.
    const std::array<int, 5> flags = {option_.Open, option_.High, option_.Low, option_.Close, option_.Volume};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i])
            column(fields[i + 1]);
    }
    if (option_.Interest)
        column(kInterest);
    while (end > lineStart && separator.find(end[-1]) != std::string_view::npos)
        --end;
    put(kLineBreak);
    outputUsed_ = static_cast<std::size_t>(end - output_.data());
}

void AsciiConverter::FinishSingle() {
    if (!single_)
        return;
    // No security added records: an older single file stays as it is.
    if (singleSymbols_.empty()) {
        single_.reset();
        return;
    }
    if (!single_->Commit()) {
        for (const std::string& symbol : singleSymbols_)
            SkipCannotCreate(symbol, *single_);
    }
    single_.reset();
    singleSymbols_.clear();
}

void AsciiConverter::CommitOutputs() {
    for (const auto& failed : outputs_.Commit()) {
        const auto waiting = waiting_.find(WaitingName(failed->Target()));
        if (waiting == waiting_.end())
            continue;
        SkipCannotCreate(waiting->second, *failed);
        waiting_.erase(waiting);
    }
    for (const auto& [target, symbol] : waiting_)
        RememberWritten(target, symbol);
    waiting_.clear();
}

void AsciiConverter::Finish() {
    FinishSingle();
    CommitOutputs();
}

std::vector<std::string> SplitSymbolList(std::string_view symbolList) {
    const std::string_view list = Trim(symbolList);
    std::vector<std::string> symbols;
    std::size_t start = 0;
    for (;;) {
        const auto blank = list.find(' ', start);
        if (blank == std::string_view::npos) {
            symbols.emplace_back(list.substr(start));
            return symbols;
        }
        symbols.emplace_back(list.substr(start, blank - start));
        start = blank + 1;
    }
}

AsciiConversionReport RunAsciiConversion(const std::vector<std::string>& symbols,
                                         const std::filesystem::path& inputFolder,
                                         const std::filesystem::path& outputFolder,
                                         const ConversionOption& option,
                                         const OverwriteQuestion& mayOverwrite) {
    AsciiConverter converter(inputFolder, outputFolder, option);
    converter.SetOverwriteQuestion(mayOverwrite);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        converter.ConvertSecurity(symbols[i], i, i + 1 == symbols.size());
    converter.Finish();
    return converter.Report();
}

SkippedSymbols ConvertSymbols(const std::vector<std::string>& symbols,
                              const std::filesystem::path& inputFolder,
                              const std::filesystem::path& outputFolder, const ConversionOption& option) {
    return RunAsciiConversion(symbols, inputFolder, outputFolder, option).skipped;
}

SkippedSymbols ConvertSymbolList(std::string_view symbolList, const std::filesystem::path& inputFolder,
                                 const std::filesystem::path& outputFolder, const ConversionOption& option) {
    return ConvertSymbols(SplitSymbolList(symbolList), inputFolder, outputFolder, option);
}

} // namespace tessaly
