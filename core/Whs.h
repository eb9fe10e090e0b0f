#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The World Handicap System figures, kept beside the pre-2020 index and never in its place.
// Everything is in integer tenths, so that no binary fraction decides a half.
namespace Linksmere::Core {

// numerator / denominator (denominator > 0) rounded to the nearest integer, a half going up
// towards plus infinity: 15.5 gives 16, -15.5 gives -15.
std::int64_t RoundHalfUp(std::int64_t numerator, std::int64_t denominator);

// (113 / slope) x (score - rating), in tenths rounded half up; slope must not be 0.
std::int64_t WhsDifferential(int score, int ratingTenths, int slope);

inline constexpr int WhsRecentRounds = 20;
inline constexpr std::int64_t WhsMaximumTenths = 540;

// How many of the lowest differentials count, and what is added to their average, by the
// number of recent differentials (3..20; outside it nothing counts).
struct WhsRule
{
    int Used = 0;
    int AdjustmentTenths = 0;
};
WhsRule WhsRuleFor(int differentials);

struct DatedDifferential
{
    std::string Date; // "yyyy-mm-dd"; later text is more recent
    std::int64_t Tenths = 0;
};

struct WhsFigures
{
    int Counted = 0; // the recent differentials looked at, at most 20
    int Used = 0;    // the lowest of those that were averaged
    int AdjustmentTenths = 0;
    std::int64_t IndexTenths = 0;
    bool Capped = false; // the index was cut to 54.0
};

// The index from the most recent 20 differentials by date (equal dates keep the order given);
// empty with fewer than three.
std::optional<WhsFigures> WhsIndex(std::vector<DatedDifferential> differentials);

} // namespace Linksmere::Core
