#include "Trend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Linksmere::Core {

std::vector<TrendRow> HandicapTrend(const std::vector<StoredRound>& rounds,
                                    const CourseLookup& lookup)
{
    return HandicapTrend(rounds, {}, lookup);
}

namespace {

void SetDifferentials(TrendRow& entry, const CourseLookup& lookup)
{
    entry.Figures = lookup ? lookup(entry.Course) : std::nullopt;
    entry.HasDifferential = entry.Figures && entry.Figures->Slope != 0;
    if (entry.HasDifferential) {
        entry.Differential =
            HandicapDifferential(entry.Score, entry.Figures->RatingTenths, entry.Figures->Slope);
        entry.WhsDifferential =
            WhsDifferential(entry.Score, entry.Figures->RatingTenths, entry.Figures->Slope);
    }
}

} // namespace

// Both the rows and the record's days are in date order.
void SetRecordIndex(std::vector<TrendRow>& trend)
{
    std::vector<DatedDifferential> dated;
    std::vector<std::size_t> rowOf;
    dated.reserve(trend.size());
    rowOf.reserve(trend.size());
    for (std::size_t j = 0; j < trend.size(); ++j) {
        if (!trend[j].HasDifferential)
            continue;
        dated.push_back({trend[j].Date, trend[j].WhsDifferential});
        rowOf.push_back(j);
    }
    const WhsRecord record = WhsRecordIndex(dated);
    for (std::size_t k = 0; k < rowOf.size(); ++k) {
        trend[rowOf[k]].WhsReductionTenths = record.ReductionTenths[k];
        trend[rowOf[k]].WhsExceptionalTenths = record.ExceptionalTenths[k];
    }
    std::size_t day = 0;
    for (TrendRow& row : trend) {
        while (day < record.Days.size() && record.Days[day].Date <= row.Date)
            ++day;
        if (day > 0)
            row.RecordIndex = record.Days[day - 1];
    }
}

std::vector<TrendRow> TrendRounds(std::vector<StoredRound> slots, std::vector<StoredRound> history,
                                  const CourseLookup& lookup)
{
    // The history's rounds in the order they left the slots, every one with a date, then the
    // rounds the round table counts (its own rule, so that this view never disagrees with the
    // main window about which count), in slot order.
    struct Source
    {
        StoredRound* Round;
        bool InSlot;
    };
    std::vector<Source> order;
    order.reserve(history.size() + SlotCount);
    for (StoredRound& round : history) {
        if (!round.Date.empty())
            order.push_back({&round, false});
    }
    for (const std::size_t i : CountedRounds(slots))
        order.push_back({&slots[i], true});
    // Oldest first; on one date the history's rounds, then the slots' in slot order. Ordered
    // before the rows are made, so that no row is moved.
    std::stable_sort(order.begin(), order.end(), [](const Source& a, const Source& b) {
        return a.Round->Date < b.Round->Date;
    });

    std::vector<TrendRow> trend;
    trend.reserve(order.size());
    for (const Source& source : order) {
        TrendRow& entry = trend.emplace_back();
        entry.Date = std::move(source.Round->Date);
        entry.Course = std::move(source.Round->Course);
        entry.Score = source.Round->Score;
        entry.Slot = source.InSlot ? source.Round->Slot : 0;
        SetDifferentials(entry, lookup);
    }
    return trend;
}

std::vector<TrendRow> HandicapTrend(const std::vector<StoredRound>& slots,
                                    const std::vector<StoredRound>& history,
                                    const CourseLookup& lookup)
{
    std::vector<TrendRow> trend = TrendRounds(slots, history, lookup);
    std::size_t groupEnd = 0;
    for (std::size_t i = 0; i < trend.size(); i = groupEnd) {
        groupEnd = i;
        while (groupEnd < trend.size() && trend[groupEnd].Date == trend[i].Date)
            ++groupEnd;

        // Both formulas take at most the most recent twenty, and the rows are in date order:
        // the last twenty with a differential are those, whatever the record's length.
        std::vector<std::int64_t> differentials;
        std::vector<DatedDifferential> dated;
        for (std::size_t j = groupEnd;
             j-- > 0 && differentials.size() < static_cast<std::size_t>(SlotCount);) {
            if (!trend[j].HasDifferential)
                continue;
            differentials.push_back(trend[j].Differential);
            dated.push_back({trend[j].Date, trend[j].WhsDifferential});
        }
        std::reverse(differentials.begin(), differentials.end());
        std::reverse(dated.begin(), dated.end());
        const std::optional<UsgaFigures> index = UsgaIndex(std::move(differentials));
        const std::optional<WhsFigures> whsIndex = WhsIndex(std::move(dated));
        for (std::size_t j = i; j < groupEnd; ++j) {
            trend[j].Index = index;
            trend[j].WhsIndex = whsIndex;
        }
    }
    SetRecordIndex(trend);
    return trend;
}

NiceScale NiceAxis(double low, double high, int ticks)
{
    if (low > high)
        std::swap(low, high);
    if (low == high) {
        // One either side, or more where one is below the number's precision.
        const double pad = std::max(1.0, std::abs(low) * 1e-9);
        low -= pad;
        high += pad;
    }
    if (!std::isfinite(high - low))
        return {};
    // Two ticks cannot always do: -1 to 1 needs three whatever the step.
    ticks = std::max(ticks, 3);
    // Tenths are not exact in binary: 1.1 / 0.1 is a little over 11, and counts as 11.
    constexpr double Tolerance = 1e-9;
    constexpr double Factors[] = {1, 2, 2.5, 5};
    // Dividing by an exact power of ten gives the double nearest the decimal (0.3, not
    // 3 x 0.1), so an end equals a value that was written the same way.
    const auto times10To = [](double value, int exponent) {
        return exponent >= 0 ? value * std::pow(10.0, exponent) : value / std::pow(10.0, -exponent);
    };
    // From a step below the one needed upwards; a step as wide as the range always fits
    // within three ticks, so the loop ends.
    auto exponent = static_cast<int>(std::floor(std::log10((high - low) / (ticks - 1))));
    for (;; ++exponent) {
        for (const double factor : Factors) {
            const double step = times10To(factor, exponent);
            const double first = std::floor(low / step + Tolerance);
            const double last = std::ceil(high / step - Tolerance);
            if (last - first <= ticks - 1)
                // Adding 0.0 turns a minus zero into a zero.
                return {times10To(first * factor, exponent) + 0.0,
                        times10To(last * factor, exponent) + 0.0, step,
                        static_cast<int>(last - first) + 1};
        }
    }
}

} // namespace Linksmere::Core
