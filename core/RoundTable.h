#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Linksmere::Core {

inline constexpr int SlotCount = 20;
inline constexpr int DefaultScore = 80;

// One round as stored in a player's slot.
struct StoredRound
{
    int Slot = 0; // 1..20
    std::string Date;
    int Score = 0;
    std::string Course;
};

// A course's figures as the course list packs them: both unsigned 16-bit.
struct CourseFigures
{
    std::uint16_t RatingTenths = 0;
    std::uint16_t Slope = 0;
};

// Looks a course up by name (without regard to case); empty when there is no such course.
using CourseLookup = std::function<std::optional<CourseFigures>(const std::string& name)>;

// One line of the round table. A row holds a round exactly when its date text is not empty.
struct RoundRow
{
    std::string DateText;
    std::string CourseName;
    std::string ScoreText;
    std::string RatingText;
    std::string SlopeText;
    std::string DiffText;
    int Slot = 0;
    int Score = 0;
    // Tenths; meaningful only while HasDifferential. 64 bits: a hand-edited score near the
    // 32-bit limit gives a differential past it.
    std::int64_t Differential = 0;
    bool HasDifferential = false;

    bool HasRound() const { return !DateText.empty(); }
};

// Handicap differential in tenths, with the rounding points of the formula fixed:
// rating in extended precision, (score - rating) to double, x113 to double, /slope to
// double, x10 in extended precision rounded to the nearest integer with halves to even.
std::int64_t HandicapDifferential(int score, int ratingTenths, int slope);

// The stored rounds the round table holds, by their places in rounds, in slot order: of each
// slot 1..20 the first round given with a date. Every view of the slots counts the rounds this
// one rule counts.
std::vector<std::size_t> CountedRounds(const std::vector<StoredRound>& rounds);

struct BuildResult
{
    // Course names that the lookup did not find, in slot order, each once.
    std::vector<std::string> MissingCourses;
};

// The ordered rows of one player's rounds, newest first.
class RoundTable
{
public:
    using Rows = std::array<RoundRow, SlotCount>;

    // Empties the six texts of every row; the attached numbers are left alone.
    void ClearRounds();

    // Rebuilds the table from the player's stored rounds (any order, at most one per slot)
    // and orders it by descending date text, equal dates keeping increasing slot order.
    BuildResult Build(const std::vector<StoredRound>& rounds, const CourseLookup& lookup,
                      std::string_view decimalSeparator = ".");

    // The slot the next round goes into: the oldest round's when twenty are stored,
    // otherwise the lowest free one.
    int ChooseSlot() const;

    // Score and course name for a new round: the newest round's, or 80 and no course.
    struct Defaults
    {
        int Score = DefaultScore;
        std::string Course;
    };
    Defaults NewestDefaults() const;

    const RoundRow& Row(int index) const { return TableRows.at(static_cast<std::size_t>(index)); }
    const Rows& AllRows() const { return TableRows; }

private:
    Rows TableRows;
};

} // namespace Linksmere::Core
