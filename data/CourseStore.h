#pragma once

#include "NameOrder.h"
#include "core/RoundTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace Linksmere::Data {

class ProfileFile;

// One entry of the in-memory course list: the name and the packed figures, the rating in
// tenths in the upper 16 bits and the slope in the lower 16 bits.
struct CourseEntry
{
    QString Name;
    std::uint32_t Value = 0;
    // The course's par, 0 where the file gives none (or none in ValidPar's range).
    int Par = 0;

    std::uint16_t RatingTenths() const { return static_cast<std::uint16_t>(Value >> 16); }
    std::uint16_t Slope() const { return static_cast<std::uint16_t>(Value & 0xFFFFu); }
    static std::uint32_t Pack(int ratingTenths, int slope);
};

// Course names sorted in the user's locale order without regard to case.
class CourseList
{
public:
    int Count() const { return static_cast<int>(Entries.size()); }
    const CourseEntry& At(int index) const { return Entries.at(index); }

    // Index of the first entry whose name equals the given one without regard to case, or -1.
    int FindCourse(const QString& name) const;
    std::optional<Core::CourseFigures> Figures(const QString& name) const;
    // Suits RoundTable::Build; the list must outlive the lookup.
    Core::CourseLookup Lookup() const;

    void Clear()
    {
        Entries.clear();
        Found.clear();
        FoundUtf8.clear();
    }
    void Append(CourseEntry entry)
    {
        Entries.append(std::move(entry));
        Found.clear();
        FoundUtf8.clear();
    }

private:
    QList<CourseEntry> Entries;
    // FindCourse's answers by the name asked for: a player's table asks for the same few
    // names again and again, and a hash lookup touches far less memory than a search by
    // collation (which is what a switch right after a write, with cold caches, pays for).
    mutable QHash<QString, int> Found;
    // The same by the UTF-8 name the core asks with, which then needs no QString made of it.
    mutable std::unordered_map<std::string, int> FoundUtf8;
};

// The par a course may have; the key is optional, and a value outside this range (a file edited
// by hand) counts as none.
inline constexpr int LowestPar = 27;
inline constexpr int HighestPar = 90;
std::optional<int> ValidPar(const QString& text);

// The layout of Courses.ini: one section per course with the keys "Slope" and "Rating"
// (tenths), both decimal integers, and an optional "Par".
QStringList ReadCourseNames(const ProfileFile& courses); // sorted
void LoadCourseList(const ProfileFile& courses, CourseList& list);
// Writes "Slope", "Rating" and, when given, "Par", in one replacement of the file. Without a
// par, a "Par" the course had goes: the user gave it none.
void WriteCourse(ProfileFile& courses, const QString& name, int slope, int ratingTenths,
                 std::optional<int> par = std::nullopt);
void EraseCourse(ProfileFile& courses, const QString& name);

} // namespace Linksmere::Data
