#include "CourseStore.h"

#include "NameOrder.h"
#include "Profile.h"

#include <QCollator>

#include <algorithm>

namespace Linksmere::Data {
std::uint32_t CourseEntry::Pack(int ratingTenths, int slope)
{
    // Values outside 0..65535 keep only their low 16 bits, as the list has always stored them.
    return (static_cast<std::uint32_t>(ratingTenths) & 0xFFFFu) << 16 |
           (static_cast<std::uint32_t>(slope) & 0xFFFFu);
}

int CourseList::FindCourse(const QString& name) const
{
    // The list is sorted by the same collation, so the first equal name is found by halving.
    const QCollator& collator = NameCollator();
    const auto it = std::lower_bound(
        Entries.cbegin(), Entries.cend(), name,
        [&](const CourseEntry& e, const QString& n) { return collator.compare(e.Name, n) < 0; });
    if (it == Entries.cend() || collator.compare(it->Name, name) != 0)
        return -1;
    return static_cast<int>(it - Entries.cbegin());
}

std::optional<Core::CourseFigures> CourseList::Figures(const QString& name) const
{
    const int i = FindCourse(name);
    if (i < 0)
        return std::nullopt;
    const CourseEntry& e = Entries.at(i);
    return Core::CourseFigures{e.RatingTenths(), e.Slope()};
}

Core::CourseLookup CourseList::Lookup() const
{
    return [this](const std::string& name) { return Figures(QString::fromStdString(name)); };
}

QStringList ReadCourseNames(const ProfileFile& courses)
{
    QStringList names = courses.ListSections();
    SortNames(names);
    return names;
}

void LoadCourseList(const ProfileFile& courses, CourseList& list)
{
    const ProfileFile::Snapshot snapshot(courses);
    list.Clear();
    for (const QString& name : ReadCourseNames(courses)) {
        const int slope = courses.GetNumber(name, QStringLiteral("Slope"), 0);
        const int rating = courses.GetNumber(name, QStringLiteral("Rating"), 0);
        list.Append(CourseEntry{name, CourseEntry::Pack(rating, slope)});
    }
}

void WriteCourse(ProfileFile& courses, const QString& name, int slope, int ratingTenths)
{
    courses.Apply(
        {ProfileEdit::Put(name, QStringLiteral("Slope"), QString::number(slope)),
         ProfileEdit::Put(name, QStringLiteral("Rating"), QString::number(ratingTenths))});
}

void EraseCourse(ProfileFile& courses, const QString& name)
{
    courses.Apply({ProfileEdit::RemoveSection(name)});
}

} // namespace Linksmere::Data
