#include "RoundTable.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Linksmere::Core {

std::int64_t HandicapDifferential(int score, int ratingTenths, int slope)
{
    // Each step is held at the precision named so that results agree to the last tenth.
    const long double rating = static_cast<long double>(ratingTenths) / 10.0L;
    const double a = static_cast<double>(static_cast<long double>(score) - rating);
    const double b = a * 113.0;
    const double c = b / static_cast<double>(slope);
    return static_cast<std::int64_t>(std::llrintl(static_cast<long double>(c) * 10.0L));
}

void RoundTable::ClearRounds()
{
    for (RoundRow& row : TableRows) {
        row.DateText.clear();
        row.CourseName.clear();
        row.ScoreText.clear();
        row.RatingText.clear();
        row.SlopeText.clear();
        row.DiffText.clear();
    }
}

std::vector<std::size_t> CountedRounds(const std::vector<StoredRound>& rounds)
{
    // An empty date marks a free slot; a slot outside 1..20 or a second round in the same slot
    // cannot come from the file and would break the one-row-per-slot rule.
    constexpr std::size_t None = ~std::size_t{0};
    std::array<std::size_t, SlotCount> bySlot{};
    bySlot.fill(None);
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        const StoredRound& round = rounds[i];
        if (round.Date.empty() || round.Slot < 1 || round.Slot > SlotCount)
            continue;
        std::size_t& held = bySlot[static_cast<std::size_t>(round.Slot - 1)];
        if (held == None)
            held = i;
    }
    std::vector<std::size_t> counted;
    counted.reserve(SlotCount);
    for (const std::size_t i : bySlot) {
        if (i != None)
            counted.push_back(i);
    }
    return counted;
}

BuildResult RoundTable::Build(const std::vector<StoredRound>& rounds, const CourseLookup& lookup,
                              std::string_view decimalSeparator)
{
    ClearRounds();
    BuildResult result;

    const std::vector<std::size_t> counted = CountedRounds(rounds);
    // Looked up in slot order, the order the missing courses are told in.
    std::array<std::optional<CourseFigures>, SlotCount> figures{};
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const StoredRound& round = rounds[counted[i]];
        figures[i] = lookup ? lookup(round.Course) : std::nullopt;
        if (!figures[i] && std::find(result.MissingCourses.begin(), result.MissingCourses.end(),
                                     round.Course) == result.MissingCourses.end())
            result.MissingCourses.push_back(round.Course);
    }

    // Newest first by plain byte order of the date texts; equal dates keep slot order. The
    // order is settled before the rows are filled, so that no row's texts are moved.
    std::array<std::size_t, SlotCount> order{};
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(counted.size());
    std::iota(order.begin(), end, std::size_t{0});
    std::stable_sort(order.begin(), end, [&](std::size_t x, std::size_t y) {
        return rounds[counted[y]].Date < rounds[counted[x]].Date;
    });

    for (std::size_t k = 0; k < counted.size(); ++k) {
        const StoredRound& round = rounds[counted[order[k]]];
        const std::optional<CourseFigures>& course = figures[order[k]];
        RoundRow& row = TableRows[k];
        row.DateText = round.Date;
        row.Slot = round.Slot;
        row.ScoreText = std::to_string(round.Score);
        row.Score = round.Score;
        row.CourseName = round.Course;
        row.HasDifferential = false;
        if (!course)
            continue;
        row.SlopeText = std::to_string(course->Slope);
        row.RatingText = FormatTenths(course->RatingTenths, decimalSeparator);
        if (course->Slope != 0) {
            row.Differential =
                HandicapDifferential(round.Score, course->RatingTenths, course->Slope);
            row.DiffText = FormatTenths(row.Differential, decimalSeparator);
            row.HasDifferential = true;
        }
    }
    return result;
}

int RoundTable::ChooseSlot() const
{
    const RoundRow& last = TableRows.back();
    if (last.HasRound())
        return last.Slot;

    std::array<bool, SlotCount + 1> used{};
    for (const RoundRow& row : TableRows) {
        if (!row.HasRound())
            break;
        if (row.Slot >= 1 && row.Slot <= SlotCount)
            used[static_cast<std::size_t>(row.Slot)] = true;
    }
    for (int slot = 1; slot <= SlotCount; ++slot) {
        if (!used[static_cast<std::size_t>(slot)])
            return slot;
    }
    return 1;
}

RoundTable::Defaults RoundTable::NewestDefaults() const
{
    const RoundRow& newest = TableRows.front();
    if (!newest.HasRound())
        return {};
    return {newest.Score, newest.CourseName};
}

} // namespace Linksmere::Core
