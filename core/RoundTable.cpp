#include "RoundTable.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>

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

BuildResult RoundTable::Build(const std::vector<StoredRound>& rounds, const CourseLookup& lookup,
                              std::string_view decimalSeparator)
{
    ClearRounds();
    BuildResult result;

    std::vector<const StoredRound*> bySlot;
    bySlot.reserve(rounds.size());
    for (const StoredRound& round : rounds)
        bySlot.push_back(&round);
    std::stable_sort(bySlot.begin(), bySlot.end(),
                     [](const StoredRound* x, const StoredRound* y) { return x->Slot < y->Slot; });

    std::size_t k = 0;
    int lastSlot = 0;
    for (const StoredRound* round : bySlot) {
        // An empty date marks a free slot; a slot outside 1..20 or a second round in the
        // same slot cannot come from the file and would break the one-row-per-slot rule.
        if (k == TableRows.size() || round->Date.empty() || round->Slot < 1 ||
            round->Slot > SlotCount || round->Slot == lastSlot)
            continue;
        lastSlot = round->Slot;

        RoundRow& row = TableRows[k++];
        row.DateText = round->Date;
        row.Slot = round->Slot;
        row.ScoreText = std::to_string(round->Score);
        row.Score = round->Score;
        row.CourseName = round->Course;
        row.HasDifferential = false;

        const std::optional<CourseFigures> course = lookup ? lookup(round->Course) : std::nullopt;
        if (!course) {
            if (std::find(result.MissingCourses.begin(), result.MissingCourses.end(),
                          round->Course) == result.MissingCourses.end())
                result.MissingCourses.push_back(round->Course);
            continue;
        }
        row.SlopeText = std::to_string(course->Slope);
        row.RatingText = FormatTenths(course->RatingTenths, decimalSeparator);
        if (course->Slope != 0) {
            row.Differential =
                HandicapDifferential(round->Score, course->RatingTenths, course->Slope);
            row.DiffText = FormatTenths(row.Differential, decimalSeparator);
            row.HasDifferential = true;
        }
    }

    // Newest first by plain byte order of the date texts; equal dates keep slot order.
    std::stable_sort(TableRows.begin(), TableRows.begin() + static_cast<std::ptrdiff_t>(k),
                     [](const RoundRow& x, const RoundRow& y) { return y.DateText < x.DateText; });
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
