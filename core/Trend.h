#pragma once

#include "Handicap.h"
#include "RoundTable.h"
#include "Whs.h"
#include "WhsRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Linksmere::Core {

// One stored round with both differentials and both indexes as they stood after it.
struct TrendRow
{
    std::string Date;
    std::string Course;
    int Score = 0;
    int Slot = 0;
    std::optional<CourseFigures> Figures; // empty: the course is not in the list
    // Both in tenths, meaningful only while HasDifferential (course found, slope not 0).
    bool HasDifferential = false;
    std::int64_t Differential = 0; // pre-2020, as the round table computes it
    std::int64_t WhsDifferential = 0;
    // From every round dated up to and including this one's date that has a differential.
    std::optional<UsgaFigures> Index;
    std::optional<WhsFigures> WhsIndex;
    // The record's WHS index: the exceptional-score reductions this differential carries (as
    // the whole record has them), the amount it set off as an exceptional score itself (0, 10
    // or 20), and the index in effect after its day, with the Low Index and any cap.
    std::int64_t WhsReductionTenths = 0;
    std::int64_t WhsExceptionalTenths = 0;
    std::optional<WhsDay> RecordIndex;
};

// The player's stored rounds oldest first (equal dates in slot order), each with the figures
// above. The rounds taken are the ones the round table shows.
std::vector<TrendRow> HandicapTrend(const std::vector<StoredRound>& rounds,
                                    const CourseLookup& lookup);
// The same over the whole record: the rounds in the slots as above, and the rounds that left
// them (their Slot 0), earlier ones first where dates are equal. Each index is of the most
// recent twenty differentials up to and including its date, as at that date.
std::vector<TrendRow> HandicapTrend(const std::vector<StoredRound>& slots,
                                    const std::vector<StoredRound>& history,
                                    const CourseLookup& lookup);

// The rows of the same record with their differentials only, Index and WhsIndex left empty:
// for a table that shows no index of every date. The rounds are taken by value: a caller done
// with them hands their texts over to the rows.
std::vector<TrendRow> TrendRounds(std::vector<StoredRound> slots, std::vector<StoredRound> history,
                                  const CourseLookup& lookup);

// Gives every row the record's WHS figures (its reductions, and the index in effect after its
// day), from the whole record at once.
void SetRecordIndex(std::vector<TrendRow>& rows);

// A value axis whose ticks fall on round numbers: Min, Min + Step, ... up to Max.
struct NiceScale
{
    double Min = 0;
    double Max = 1;
    double Step = 1;
    int Ticks = 2;
};

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that shows low to high with no
// more than `ticks` ticks (3 at least), the ends widened out to whole steps. Equal ends are
// widened by 1 either side first (more for numbers too large to tell 1 apart); ends that are
// not finite give the default scale.
NiceScale NiceAxis(double low, double high, int ticks);

} // namespace Linksmere::Core
