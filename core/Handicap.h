#pragma once

#include "RoundTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Linksmere::Core {

// Ordering of two differentials in tenths: 1, -1 or 0.
int CompareDifferentials(std::int64_t a, std::int64_t b);

// How many of the lowest differentials count, by the number of rounds that have one.
int DifferentialsUsed(int rounds);

// 96 percent of the average, cut toward zero after the tenths.
double IndexFromAverage(double average);

struct UsgaFigures
{
    int Used = 0;
    double Average = 0.0;
    double Index = 0.0;
};

// The pre-2020 USGA index from a player's differentials in tenths (any order); empty with
// fewer than five.
std::optional<UsgaFigures> UsgaIndex(std::vector<std::int64_t> differentials);

struct HandicapSummary
{
    std::string InfoText1;    // "Number of Scores Used: %d", or empty
    std::string InfoText2;    // "Average: %.1f", or empty
    std::string HandicapText; // "USGA Handicap: %.1f" or "Not enough rounds (5 minimum)"
    bool Computed = false;
    int Used = 0;
    double Average = 0.0;
    double Index = 0.0;
};

// Computes the index from a round table and keeps the last computed one in Handicap,
// which survives player changes and rebuilds with too few rounds.
class HandicapIndex
{
public:
    HandicapSummary ComputeHandicap(const RoundTable& table,
                                    std::string_view decimalSeparator = ".");

    double Handicap = 0.0;
};

} // namespace Linksmere::Core
