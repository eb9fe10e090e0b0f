#include "Trend.h"

#include <algorithm>

namespace Linksmere::Core {

std::vector<TrendRow> HandicapTrend(const std::vector<StoredRound>& rounds,
                                    const CourseLookup& lookup)
{
    // The round table decides which stored rounds count and computes their pre-2020
    // differentials, so this view never disagrees with the main window about either.
    RoundTable table;
    table.Build(rounds, lookup);

    std::vector<TrendRow> trend;
    for (const RoundRow& row : table.AllRows()) {
        if (!row.HasRound())
            break;
        TrendRow& entry = trend.emplace_back();
        entry.Date = row.DateText;
        entry.Course = row.CourseName;
        entry.Score = row.Score;
        entry.Slot = row.Slot;
        entry.Figures = lookup ? lookup(row.CourseName) : std::nullopt;
        entry.HasDifferential = row.HasDifferential;
        if (row.HasDifferential) {
            entry.Differential = row.Differential;
            entry.WhsDifferential =
                WhsDifferential(row.Score, entry.Figures->RatingTenths, entry.Figures->Slope);
        }
    }
    // The table is newest first with equal dates in slot order; a stable sort keeps that.
    std::stable_sort(trend.begin(), trend.end(),
                     [](const TrendRow& a, const TrendRow& b) { return a.Date < b.Date; });

    std::size_t groupEnd = 0;
    for (std::size_t i = 0; i < trend.size(); i = groupEnd) {
        groupEnd = i;
        while (groupEnd < trend.size() && trend[groupEnd].Date == trend[i].Date)
            ++groupEnd;

        std::vector<std::int64_t> differentials;
        std::vector<DatedDifferential> dated;
        for (std::size_t j = 0; j < groupEnd; ++j) {
            if (!trend[j].HasDifferential)
                continue;
            differentials.push_back(trend[j].Differential);
            dated.push_back({trend[j].Date, trend[j].WhsDifferential});
        }
        const std::optional<UsgaFigures> index = UsgaIndex(std::move(differentials));
        const std::optional<WhsFigures> whsIndex = WhsIndex(std::move(dated));
        for (std::size_t j = i; j < groupEnd; ++j) {
            trend[j].Index = index;
            trend[j].WhsIndex = whsIndex;
        }
    }
    return trend;
}

} // namespace Linksmere::Core
