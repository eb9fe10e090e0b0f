#pragma once

#include "Whs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The World Handicap System index of a player's whole record as it stood day by day: the
// exceptional-score reductions, the Low Index and the soft and hard caps follow from the
// player's own rounds; only playing conditions, which need other players' scores, are left
// out. Integer tenths throughout, a half always rounded up towards plus infinity.
namespace Linksmere::Core {

// A differential of at least this much below the index in effect before its day is
// exceptional: 1.0 comes off it and the 19 before it, 2.0 from 10.0 below on.
inline constexpr std::int64_t ExceptionalFromTenths = 70;
inline constexpr std::int64_t VeryExceptionalFromTenths = 100;
// Above the Low Index by more than the soft cap, half the excess counts; never above the hard.
inline constexpr std::int64_t SoftCapTenths = 30;
inline constexpr std::int64_t HardCapTenths = 50;

enum class WhsCap
{
    None,
    Soft,    // more than 3.0 above the Low Index: half the excess counted
    Hard,    // held at 5.0 above the Low Index
    Maximum, // held at 54.0
};

// The index after one day with a differential.
struct WhsDay
{
    std::string Date;
    std::int64_t ComputedTenths = 0;       // from the reduced differentials, before any cap
    std::int64_t IndexTenths = 0;          // the index in effect from that day on
    std::optional<std::int64_t> LowTenths; // the Low Index, once the record has twenty
    WhsCap Cap = WhsCap::None;
    int Counted = 0;
    int Used = 0;
};

struct WhsRecord
{
    // For each differential given, in the order given: the reductions it carries.
    std::vector<std::int64_t> ReductionTenths;
    // For each differential given: the exceptional amount it set off (0, 10 or 20).
    std::vector<std::int64_t> ExceptionalTenths;
    // Each day with a differential from the third on, oldest first.
    std::vector<WhsDay> Days;
};

// The record's differentials by date ("yyyy-mm-dd"; equal dates in the order given, which is
// the order entered). A date that is no date takes part in the order but in no 365-day window.
WhsRecord WhsRecordIndex(const std::vector<DatedDifferential>& differentials);

// The course handicap by the WHS formula: index x slope / 113 + (course rating - par),
// rounded half up to a whole number.
std::int64_t WhsCourseHandicap(std::int64_t indexTenths, int slope, int ratingTenths, int par);
// The same by the pre-2020 formula: index x slope / 113, rounded half up.
std::int64_t UsgaCourseHandicap(std::int64_t indexTenths, int slope);

} // namespace Linksmere::Core
