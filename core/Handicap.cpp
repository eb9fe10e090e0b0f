#include "Handicap.h"

#include "Numbers.h"

#include <algorithm>
#include <vector>

namespace Linksmere::Core {

int CompareDifferentials(std::int64_t a, std::int64_t b)
{
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    return 0;
}

int DifferentialsUsed(int rounds)
{
    if (rounds < 5)
        return 0;
    if (rounds <= 16)
        return (rounds - 3) / 2;
    return std::min(rounds, SlotCount) - 10;
}

double IndexFromAverage(double average)
{
    // 0.96 is taken in extended precision; the product, the tenths and the index are doubles.
    double index = static_cast<double>(static_cast<long double>(average) * 0.96L);
    index = index * 10.0;
    const auto cut = static_cast<long long>(index);
    return static_cast<double>(cut) / 10.0;
}

std::optional<UsgaFigures> UsgaIndex(std::vector<std::int64_t> differentials)
{
    const int used = DifferentialsUsed(static_cast<int>(differentials.size()));
    if (used == 0)
        return std::nullopt;

    std::sort(differentials.begin(), differentials.end(),
              [](std::int64_t a, std::int64_t b) { return CompareDifferentials(a, b) < 0; });
    // Twelve differentials of the largest scores still fit 64 bits many times over.
    std::int64_t sum = 0;
    for (int i = 0; i < used; ++i)
        sum += differentials[static_cast<std::size_t>(i)];

    const double average = static_cast<double>(sum) / 10.0 / used;
    return UsgaFigures{used, average, IndexFromAverage(average)};
}

HandicapSummary HandicapIndex::ComputeHandicap(const RoundTable& table,
                                               std::string_view decimalSeparator)
{
    HandicapSummary summary;

    // A round without a differential (course missing, slope 0) has no value to give, so it
    // is left out rather than letting a value from an earlier table stand in for it.
    std::vector<std::int64_t> differentials;
    for (const RoundRow& row : table.AllRows()) {
        if (!row.HasRound())
            break;
        if (row.HasDifferential)
            differentials.push_back(row.Differential);
    }

    const std::optional<UsgaFigures> figures = UsgaIndex(std::move(differentials));
    if (!figures) {
        summary.HandicapText = "Not enough rounds (5 minimum)";
        return summary;
    }
    Handicap = figures->Index;

    summary.InfoText1 = "Number of Scores Used: " + std::to_string(figures->Used);
    summary.InfoText2 = "Average: " + FormatOneDecimal(figures->Average, decimalSeparator);
    summary.HandicapText = "USGA Handicap: " + FormatOneDecimal(figures->Index, decimalSeparator);
    summary.Computed = true;
    summary.Used = figures->Used;
    summary.Average = figures->Average;
    summary.Index = figures->Index;
    return summary;
}

} // namespace Linksmere::Core
