/*
 * Replays a record one day at a time, because each day's index depends on the days before it. The
 * index in effect before a day decides which of its scores are exceptional, their reductions lower
 * the differentials the new index is computed from, and the earlier days' indexes give the Low
 * Index that may cap it. Days already computed are not revisited when a later score adds
 * reductions. Two course handicap formulas at the end work from an index alone.
 */
#include "WhsRecord.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace Linksmere::Core {
namespace {

// Days since the epoch of a "yyyy-mm-dd" text; nothing for one that is no date.
std::optional<int> DayNumber(const std::string& text)
{
    // The length and the dashes are checked first, so the fixed positions read below lie inside
    // the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto digits = [&text](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const std::optional<int> y = digits(0, 4);
    const std::optional<int> m = digits(5, 2);
    const std::optional<int> d = digits(8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*y),
                                           std::chrono::month(static_cast<unsigned>(*m)),
                                           std::chrono::day(static_cast<unsigned>(*d))};
    // Turns away dates that have the right shape but are not in the calendar, such as 2023-02-30.
    if (!date.ok())
        return std::nullopt;
    return static_cast<int>(std::chrono::sys_days(date).time_since_epoch().count());
}

} // namespace

WhsRecord WhsRecordIndex(const std::vector<DatedDifferential>& differentials)
{
    const std::size_t n = differentials.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Positions are sorted rather than the differentials, so that the reductions can be written
    // back in the order the caller gave.
    const auto earlier = [&](std::size_t a, std::size_t b) {
        return differentials[a].Date < differentials[b].Date;
    };
    // A record is mostly given in date order already: one look settles that.
    if (!std::is_sorted(order.begin(), order.end(), earlier))
        std::stable_sort(order.begin(), order.end(), earlier);

    WhsRecord record;
    record.ReductionTenths.assign(n, 0);
    record.ExceptionalTenths.assign(n, 0);
    record.Days.reserve(n);
    std::vector<std::optional<int>> dayNumbers; // of each computed day
    dayNumbers.reserve(n);
    std::vector<std::int64_t> recent;
    recent.reserve(WhsRecentRounds);
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first;
        const std::string& date = differentials[order[first]].Date;
        while (end < n && differentials[order[end]].Date == date)
            ++end;

        // Exceptional scores against the index in effect before this day; each takes its
        // amount off itself and the 19 differentials before it.
        const std::optional<std::int64_t> before =
            record.Days.empty() ? std::nullopt
                                : std::optional<std::int64_t>(record.Days.back().IndexTenths);
        // Until a day has produced an index there is nothing to measure against, so the loop does
        // not run. The value is fixed for the whole day: two scores on one date are both held
        // against the index from before it, not against each other.
        for (std::size_t k = first; k < end && before; ++k) {
            // With 150 in effect, a differential of 75 is 75 below and sets off 10, one of 50 is
            // 100 below and sets off 20, and one of 81 is 69 below and sets off nothing.
            const std::int64_t below = *before - differentials[order[k]].Tenths;
            if (below < ExceptionalFromTenths)
                continue;
            const std::int64_t amount = below >= VeryExceptionalFromTenths ? 20 : 10;
            record.ExceptionalTenths[order[k]] = amount;
            // Starts at 0 for the first nineteen positions, since k - 19 would wrap round in an
            // unsigned type. Amounts add up: a differential within reach of two exceptional scores
            // carries both.
            for (std::size_t j = k >= 19 ? k - 19 : 0; j <= k; ++j)
                record.ReductionTenths[order[j]] += amount;
        }

        // The index of the most recent twenty, each less what it carries.
        const std::size_t counted = std::min<std::size_t>(end, WhsRecentRounds);
        // Fewer than three differentials give a rule with Used 0, and such a day adds no entry to
        // Days. From three on, Used is below the count, so the position given to nth_element is a
        // real element.
        const WhsRule rule = WhsRuleFor(static_cast<int>(counted));
        if (rule.Used > 0) {
            recent.clear();
            for (std::size_t k = end - counted; k < end; ++k)
                recent.push_back(differentials[order[k]].Tenths - record.ReductionTenths[order[k]]);
            // The lowest Used of them, in any order: their sum is all that counts.
            std::nth_element(recent.begin(), recent.begin() + rule.Used, recent.end());
            const std::int64_t sum =
                std::accumulate(recent.begin(), recent.begin() + rule.Used, std::int64_t{0});
            WhsDay day;
            day.Date = date;
            day.Counted = static_cast<int>(counted);
            day.Used = rule.Used;
            day.ComputedTenths = RoundHalfUp(sum, rule.Used) + rule.AdjustmentTenths;
            day.IndexTenths = day.ComputedTenths;

            // The Low Index: the lowest index of the 365 days before, and the one in effect
            // when they began.
            const std::optional<int> today = DayNumber(date);
            // The count is of the whole record up to this day, not of the last year. Without a
            // valid date no window can be placed, so the day goes without a Low Index and without
            // the two caps that rest on it.
            if (end >= WhsRecentRounds && today) {
                std::optional<std::int64_t> low;
                std::optional<std::int64_t> atStart;
                // Days runs oldest first, so atStart is overwritten until it holds the latest
                // index from more than 365 days ago, the one still in effect as the window opens.
                // Within the window the lowest is kept instead.
                for (std::size_t d = 0; d < record.Days.size(); ++d) {
                    if (!dayNumbers[d])
                        continue;
                    const int ago = *today - *dayNumbers[d];
                    if (ago > 365)
                        atStart = record.Days[d].IndexTenths;
                    else if (ago >= 1)
                        low = std::min(low.value_or(record.Days[d].IndexTenths),
                                       record.Days[d].IndexTenths);
                }
                if (atStart)
                    low = std::min(low.value_or(*atStart), *atStart);
                day.LowTenths = low;
                // With a Low Index of 100, a computed 151 is 21 over the soft limit of 130; half
                // of that rounds up to 11, giving 141. A computed 180 would give 155 and is held
                // at 150. The hard test sits inside because an index within the soft limit cannot
                // exceed the hard one.
                if (low && day.IndexTenths > *low + SoftCapTenths) {
                    day.IndexTenths = *low + SoftCapTenths +
                                      RoundHalfUp(day.IndexTenths - *low - SoftCapTenths, 2);
                    day.Cap = WhsCap::Soft;
                    if (day.IndexTenths > *low + HardCapTenths) {
                        day.IndexTenths = *low + HardCapTenths;
                        day.Cap = WhsCap::Hard;
                    }
                }
            }
            // Comes last, so it also limits an index the other caps let through, and Maximum then
            // replaces Soft or Hard as the reason recorded.
            if (day.IndexTenths > WhsMaximumTenths) {
                day.IndexTenths = WhsMaximumTenths;
                day.Cap = WhsCap::Maximum;
            }
            record.Days.push_back(std::move(day));
            // Pushed along with the day, even when empty, so that one position serves both lists
            // in the Low Index search.
            dayNumbers.push_back(today);
        }
        first = end;
    }
    return record;
}

std::int64_t WhsCourseHandicap(std::int64_t indexTenths, int slope, int ratingTenths, int par)
{
    // Everything is brought over 1130, that is 113 times ten for the tenths, so rounding happens
    // only once. Index 103, slope 125, rating 721 and par 72 give (12875 + 113) / 1130 = 11.49, so
    // 11.
    return RoundHalfUp(indexTenths * slope + 113 * (ratingTenths - 10 * std::int64_t{par}), 1130);
}

std::int64_t UsgaCourseHandicap(std::int64_t indexTenths, int slope)
{
    // Index 105 on a slope of 125 gives 13125 / 1130 = 11.6, so 12.
    return RoundHalfUp(indexTenths * slope, 1130);
}

} // namespace Linksmere::Core
