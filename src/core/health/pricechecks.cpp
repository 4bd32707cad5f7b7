// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of price levels: unit switches, unadjusted splits and bad ticks.
#include "core/datafile/calendar.h"
#include "core/health/historychecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace tessaly {

using namespace std::chrono;

namespace {

// +1 for a step of about 100 times, -1 for about a hundredth, 0 otherwise.
int UnitStep(double step) {
    if (step >= 50 && step <= 200)
        return 1;
    if (step > 0 && step >= 1.0 / 200 && step <= 1.0 / 50)
        return -1;
    return 0;
}

void AddUnits(const std::vector<StoredBar>& bars, std::size_t first, std::size_t end, bool high,
              std::vector<Finding>& findings) {
    findings.push_back({FindingKind::Units, bars[first].date, bars[end - 1].date,
                        std::to_string(end - first) + (end - first == 1 ? " bar" : " bars") + " about " +
                            (high ? "100 times" : "a hundredth of") + " the prices around them"});
}

// The middle absolute daily move (as a logarithm) of the `count` bars before bar i.
double TypicalMove(const std::vector<double>& steps, std::size_t i, std::size_t count) {
    std::vector<double> moves;
    for (std::size_t j = i > count ? i - count : 1; j < i; ++j)
        if (const double step = steps[j]; step > 0)
            moves.push_back(std::abs(std::log(step)));
    if (moves.empty())
        return 0;
    std::nth_element(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(moves.size() / 2),
                     moves.end());
    return moves[moves.size() / 2];
}

double MeanClose(const std::vector<StoredBar>& bars, std::size_t first, std::size_t end) {
    double sum = 0;
    for (std::size_t j = first; j < end; ++j)
        sum += bars[j].close;
    return end > first ? sum / static_cast<double>(end - first) : 0;
}

bool Near(double value, double expected, double tolerance) {
    return expected > 0 && std::abs(value / expected - 1) <= tolerance;
}

struct Ratio {
    double factor; // the old price over the new: 2 for a 2-for-1 split
    const char* text;
};

constexpr std::array kRatios = {
    Ratio{2, "2-for-1"},     Ratio{3, "3-for-1"},       Ratio{4, "4-for-1"},     Ratio{5, "5-for-1"},
    Ratio{8, "8-for-1"},     Ratio{10, "10-for-1"},     Ratio{20, "20-for-1"},   Ratio{1.5, "3-for-2"},
    Ratio{0.5, "1-for-2"},   Ratio{1.0 / 3, "1-for-3"}, Ratio{0.25, "1-for-4"},  Ratio{0.2, "1-for-5"},
    Ratio{0.125, "1-for-8"}, Ratio{0.1, "1-for-10"},    Ratio{0.05, "1-for-20"}, Ratio{2.0 / 3, "2-for-3"},
};

constexpr std::size_t kHold = 5;

// Whether bar i opens (or trades around) the previous close divided by `ratio`, the level before
// was steady and the new level holds for the next bars.
bool StepsBy(const std::vector<StoredBar>& bars, const std::vector<double>& steps, std::size_t i,
             const Ratio& ratio) {
    const double expected = bars[i - 1].close / ratio.factor;
    const StoredBar& bar = bars[i];
    const bool opensThere =
        Near(bar.open, expected, 0.03) ||
        (bar.low <= expected * 1.03 && bar.high >= expected * 0.97 && Near(bar.close, expected, 0.15));
    if (!opensThere)
        return false;
    const std::size_t end = std::min(bars.size(), i + kHold);
    const std::size_t start = i > kHold ? i - kHold : 0;
    if (!Near(MeanClose(bars, i, end), expected, 0.15) ||
        !Near(MeanClose(bars, start, i), bars[i - 1].close, 0.15))
        return false;
    // A small ratio is also a big move: only a steady security makes it a split.
    return TypicalMove(steps, i, 20) < std::abs(std::log(ratio.factor)) / 6;
}

// Whether `price` is outside `least` to `most` times the close of `before`, compared as products.
bool OutsideStepBySplit(const StoredBar& before, double price, double least, double most) {
    if (price <= 0)
        return false; // no price is near a positive one
    return !(before.close >= least * price && before.close <= most * price);
}

// Whether bar i comes near enough to the close before it divided by some split ratio for StepsBy
// to be worth asking: its open within 3 % or its close within 15 % of that price. Every ratio is
// at least 3/2 or at most 2/3, so a bar whose open is within 0.70 to 1.40 times the close before and
// whose close is within 0.80 to 1.25 times it steps by none; the margins are far beyond rounding.
// Most bars are turned down here, before the ratios are tried one by one; the bounds are compared
// as products, which round differently from the quotient only far inside those margins.
bool MayStepBySplit(const StoredBar& before, const StoredBar& bar) {
    return OutsideStepBySplit(before, bar.open, 0.70, 1.40) ||
           OutsideStepBySplit(before, bar.close, 0.80, 1.25);
}

// The quiet steps of a close: within them a step moves by less than 0.0954 as a logarithm, is no
// unit switch, and leaves the close far inside the split screening's bounds of 0.80 to 1.25.
constexpr std::pair<double, double> kQuietStep{0.91, 1.10};

// Whether a step between two closes moves by more than `least` as a logarithm can be told without
// the logarithm for most steps: those outside the quiet ones.
bool MayMoveMoreThanATenth(double step) {
    return !(step >= kQuietStep.first && step <= kQuietStep.second);
}

} // namespace

void ScreenBars(const std::vector<StoredBar>& bars, ScreenedBars& screen) {
    auto& steps = screen.steps;
    steps.resize(bars.size());
    screen.impossible.clear();
    screen.unitSteps.clear();
    screen.splitSteps.clear();
    screen.bigMoves.clear();
    if (bars.empty())
        return;
    steps[0] = 0;
    if (!IsPossibleBar(bars[0]))
        screen.impossible.push_back(0);
    // Whether the step into the bar before moves by more than a tenth; never the first bar's.
    bool bigBefore = false;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const StoredBar& before = bars[i - 1];
        const StoredBar& bar = bars[i];
        const double step = before.close > 0 && bar.close > 0 ? bar.close / before.close : 0;
        steps[i] = step;
        if (!IsPossibleBar(bar))
            screen.impossible.push_back(i);
        if (step >= kQuietStep.first && step <= kQuietStep.second) {
            // Most steps are quiet: of the screening only the open's split bounds remain.
            if (OutsideStepBySplit(before, bar.open, 0.70, 1.40))
                screen.splitSteps.push_back(i);
            bigBefore = false;
            continue;
        }
        if (UnitStep(step) != 0)
            screen.unitSteps.push_back(i);
        else if (before.close > 0 && MayStepBySplit(before, bar))
            screen.splitSteps.push_back(i);
        const bool big = MayMoveMoreThanATenth(step);
        if (big && bigBefore)
            screen.bigMoves.push_back(i - 1);
        bigBefore = big;
    }
}

void CheckUnits(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                std::vector<Finding>& findings) {
    std::vector<std::pair<std::size_t, int>> jumps;
    for (const std::size_t i : screen.unitSteps)
        jumps.emplace_back(i, UnitStep(screen.steps[i]));
    for (std::size_t k = 0; k < jumps.size();) {
        const auto [at, step] = jumps[k];
        if (k + 1 < jumps.size() && jumps[k + 1].second == -step) {
            AddUnits(bars, at, jumps[k + 1].first, step > 0, findings);
            k += 2;
            continue;
        }
        // One step alone: the block is the shorter side of it.
        if (bars.size() - at <= at)
            AddUnits(bars, at, bars.size(), step > 0, findings);
        else
            AddUnits(bars, 0, at, step < 0, findings);
        ++k;
    }
}

void CheckSplits(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                 std::vector<Finding>& findings) {
    for (const std::size_t i : screen.splitSteps) {
        for (const Ratio& ratio : kRatios) {
            if (!StepsBy(bars, screen.steps, i, ratio))
                continue;
            findings.push_back({FindingKind::Split, bars[i].date, bars[i].date,
                                std::string("prices step as in a ") + ratio.text +
                                    " split left unadjusted, from " + IsoText(bars[i - 1].date)});
            break;
        }
    }
}

void CheckSpikes(const std::vector<StoredBar>& bars, const ScreenedBars& screen,
                 std::vector<Finding>& findings) {
    const auto& steps = screen.steps;
    // A spike moves by more than a tenth both ways: the screening gave the bars that do.
    for (const std::size_t i : screen.bigMoves) {
        const double in = steps[i];
        const double out = steps[i + 1];
        if (in <= 0 || out <= 0 || UnitStep(in) != 0 || UnitStep(out) != 0)
            continue;
        const double moveIn = std::log(in);
        const double moveOut = std::log(out);
        const bool undone = moveIn * moveOut < 0 && std::abs(moveIn + moveOut) < 0.3 * std::abs(moveIn);
        // A tenth is the least a spike moves; the security's own moves are looked at only then.
        constexpr double kLeast = 0.1;
        if (!undone || std::abs(moveIn) <= kLeast || std::abs(moveOut) <= kLeast)
            continue;
        const double limit = std::max(kLeast, 8 * 1.4826 * TypicalMove(steps, i, 20));
        if (std::abs(moveIn) > limit && std::abs(moveOut) > limit)
            findings.push_back({FindingKind::Spike, bars[i].date, bars[i].date,
                                "close " + std::to_string(static_cast<int>(std::lround((in - 1) * 100))) +
                                    " % from the bar before, undone by the bar after"});
    }
}

} // namespace tessaly
