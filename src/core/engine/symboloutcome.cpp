// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine/symboloutcome.h"

#include "core/base/numbers.h"

#include <cerrno>
#include <cstring>

namespace tessaly {

std::string ReasonText(const WriteError& error) {
    if (error.number == ENOSPC || error.number == EDQUOT)
        return "disk full";
    std::string text = "cannot write " + error.file;
    if (error.number != 0)
        text += ": " + std::string(std::strerror(error.number));
    return text;
}

std::string ReasonText(const UnusualFile& error) {
    return error.file + ": not a regular file";
}

std::string ReasonText(SymbolFault fault) {
    return FaultText(fault);
}

std::string ReasonText(const SymbolError& error) {
    return std::visit([](const auto& reason) { return ReasonText(reason); }, error);
}

namespace {

std::string KindText(const SymbolOutcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Updated:
        return "updated";
    case OutcomeKind::NoNewData:
        return "no new data";
    case OutcomeKind::InvalidSymbol:
        return outcome.error ? ReasonText(*outcome.error) : std::string("not found");
    case OutcomeKind::Cancelled:
        return "cancelled";
    case OutcomeKind::NotReached:
        return "not reached";
    case OutcomeKind::Failed:
        break;
    }
    return outcome.error ? ReasonText(*outcome.error) : std::string("failed");
}

} // namespace

std::string StatusText(const SymbolOutcome& outcome) {
    std::string text = KindText(outcome);
    if (outcome.droppedBars > 0)
        text += " (" + FormatInteger(outcome.droppedBars) + " bad bars dropped)";
    return text;
}

int ReportCount(const SymbolOutcome& outcome) {
    return outcome.kind == OutcomeKind::InvalidSymbol ? -1 : outcome.records;
}

} // namespace tessaly
