/*
 * Works out World Handicap System differentials and a single index from dated differentials, all
 * in integer tenths. An index is made by taking the latest twenty by date, looking up in a fixed
 * table how many of the lowest count, averaging those and adding the table's adjustment.
 * Differentials and averages go through the same half-up rounding, and no state is kept between
 * calls.
 */
#include "Whs.h"

#include <algorithm>
#include <array>

namespace Linksmere::Core {

namespace {

std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator)
{
    // C++ division cuts towards zero, so an inexact negative quotient lies one above its floor:
    // -10 / 8 gives -1 here and is taken down to -2.
    const std::int64_t quotient = numerator / denominator;
    const bool inexact = quotient * denominator != numerator;
    return inexact && ((numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

// Indexed by the number of recent differentials.
constexpr std::array<WhsRule, WhsRecentRounds + 1> Rules{{
    {0, 0},   {0, 0},   {0, 0},           // fewer than three: no index
    {1, -20}, {1, -10}, {1, 0}, {2, -10}, // 3, 4, 5, 6
    {2, 0},   {2, 0},                     // 7-8
    {3, 0},   {3, 0},   {3, 0},           // 9-11
    {4, 0},   {4, 0},   {4, 0},           // 12-14
    {5, 0},   {5, 0},                     // 15-16
    {6, 0},   {6, 0},                     // 17-18
    {7, 0},                               // 19
    {8, 0},                               // 20
}};

} // namespace

std::int64_t RoundHalfUp(std::int64_t numerator, std::int64_t denominator)
{
    // The floor of n/d + 1/2, with both sides doubled so that the half stays an integer: -7/4
    // becomes -10/8, whose floor is -2.
    return FloorDivide(2 * numerator + denominator, 2 * denominator);
}

std::int64_t WhsDifferential(int score, int ratingTenths, int slope)
{
    // In tenths the differential is 113 x (10 x score - rating in tenths) / slope, exactly.
    const std::int64_t overTenths = std::int64_t{10} * score - ratingTenths;
    // For a score of 85, a rating of 721 and a slope of 125 this is 113 x 129 / 125 = 116.6, so
    // 117.
    return RoundHalfUp(113 * overTenths, slope);
}

WhsRule WhsRuleFor(int differentials)
{
    // The default rule has Used 0, which WhsIndex takes as no index, so a count outside the table
    // never reaches the array.
    if (differentials < 0 || differentials > WhsRecentRounds)
        return {};
    return Rules[static_cast<std::size_t>(differentials)];
}

std::optional<WhsFigures> WhsIndex(std::vector<DatedDifferential> differentials)
{
    // Stable, because the cut to twenty may fall within one day: the entries given later on that
    // date are then the ones kept.
    std::stable_sort(
        differentials.begin(), differentials.end(),
        [](const DatedDifferential& a, const DatedDifferential& b) { return a.Date < b.Date; });
    const std::size_t counted = std::min<std::size_t>(differentials.size(), WhsRecentRounds);
    const WhsRule rule = WhsRuleFor(static_cast<int>(counted));
    if (rule.Used == 0)
        return std::nullopt;

    std::vector<std::int64_t> recent;
    recent.reserve(counted);
    for (std::size_t i = differentials.size() - counted; i < differentials.size(); ++i)
        recent.push_back(differentials[i].Tenths);
    std::sort(recent.begin(), recent.end());

    std::int64_t sum = 0;
    for (int i = 0; i < rule.Used; ++i)
        sum += recent[static_cast<std::size_t>(i)];

    WhsFigures figures;
    figures.Counted = static_cast<int>(counted);
    figures.Used = rule.Used;
    figures.AdjustmentTenths = rule.AdjustmentTenths;
    // The average is rounded before the adjustment is added. With six differentials whose lowest
    // are 101 and 104, 102.5 becomes 103 and the index 93. It may fall below zero, as only the
    // upper end is limited.
    figures.IndexTenths = RoundHalfUp(sum, rule.Used) + rule.AdjustmentTenths;
    if (figures.IndexTenths > WhsMaximumTenths) {
        figures.IndexTenths = WhsMaximumTenths;
        figures.Capped = true;
    }
    return figures;
}

} // namespace Linksmere::Core
