/*
 * Keeps the course list in memory and moves courses between it and a profile file. Loading reads
 * every section, sorts the records by name and appends them in that order, which the search by
 * halving depends on. Searches remember their answers in two caches, one by QString and one by
 * UTF-8 text, and both are dropped whenever the list changes.
 */
#include "CourseStore.h"

#include "NameOrder.h"
#include "Profile.h"

#include <QCollator>

#include <algorithm>

namespace Linksmere::Data {
// The masks keep the two halves apart: a slope too large for 16 bits cannot spill into the rating,
// and a rating of -1 reads back as 65535.
std::uint32_t CourseEntry::Pack(int ratingTenths, int slope)
{
    // Values outside 0..65535 keep only their low 16 bits, as the list has always stored them.
    return (static_cast<std::uint32_t>(ratingTenths) & 0xFFFFu) << 16 |
           (static_cast<std::uint32_t>(slope) & 0xFFFFu);
}

int CourseList::FindCourse(const QString& name) const
{
    if (const auto known = Found.constFind(name); known != Found.constEnd())
        return known.value();
    // The list is sorted by the same collation, so the first equal name is found by halving.
    const QCollator& collator = NameCollator();
    const auto it = std::lower_bound(
        Entries.cbegin(), Entries.cend(), name,
        [&](const CourseEntry& e, const QString& n) { return collator.compare(e.Name, n) < 0; });
    // lower_bound gives the place where the name would stand, so the entry there still has to be
    // compared before it counts as found.
    const int found = it == Entries.cend() || collator.compare(it->Name, name) != 0
                          ? -1
                          : static_cast<int>(it - Entries.cbegin());
    // Misses are remembered too, as -1. Positions stay right only while the list is unchanged,
    // which is why Append and Clear empty the cache.
    Found.insert(name, found);
    return found;
}

namespace {

std::optional<Core::CourseFigures> FiguresAt(const QList<CourseEntry>& entries, int i)
{
    // The -1 of a failed search becomes an empty result here, so it never reaches at() as an
    // index.
    if (i < 0)
        return std::nullopt;
    const CourseEntry& e = entries.at(i);
    return Core::CourseFigures{e.RatingTenths(), e.Slope()};
}

} // namespace

std::optional<Core::CourseFigures> CourseList::Figures(const QString& name) const
{
    return FiguresAt(Entries, FindCourse(name));
}

Core::CourseLookup CourseList::Lookup() const
{
    // The lambda holds a pointer to this list, not a copy, so it sees later changes to the
    // entries. The QString is made only the first time a name is asked for.
    return [this](const std::string& name) {
        auto known = FoundUtf8.find(name);
        if (known == FoundUtf8.end())
            known = FoundUtf8.emplace(name, FindCourse(QString::fromStdString(name))).first;
        return FiguresAt(Entries, known->second);
    };
}

QStringList ReadCourseNames(const ProfileFile& courses)
{
    QStringList names = courses.ListSections();
    SortNames(names);
    return names;
}

void LoadCourseList(const ProfileFile& courses, CourseList& list)
{
    // The order of the keys fixes the positions in Texts below: 0 is the slope, 1 the rating, 2
    // the par. Pack takes the rating first, so the first two are used crosswise.
    std::vector<ProfileFile::SectionTexts> records = courses.ReadSections(
        {QStringLiteral("Slope"), QStringLiteral("Rating"), QStringLiteral("Par")}, QString());
    // Has to come before the appending: Append adds at the end and does no sorting of its own.
    SortByName(records,
               [](const ProfileFile::SectionTexts& r) -> const QString& { return r.Name; });
    list.Clear();
    // As GetNumber reads them: 0 where a figure is absent or not an integer.
    for (const ProfileFile::SectionTexts& r : records)
        list.Append(CourseEntry{r.Name,
                                CourseEntry::Pack(ProfileFile::NumberOf(r.Texts[1], 0),
                                                  ProfileFile::NumberOf(r.Texts[0], 0)),
                                ValidPar(r.Texts[2]).value_or(0)});
}

std::optional<int> ValidPar(const QString& text)
{
    // Read by the rule every number of the file is read by.
    const int par = ProfileFile::NumberOf(text, 0);
    // A missing or unreadable par arrives as 0, which is below LowestPar, so this one test covers
    // it as well as numbers out of range.
    if (par < LowestPar || par > HighestPar)
        return std::nullopt;
    return par;
}

void WriteCourse(ProfileFile& courses, const QString& name, int slope, int ratingTenths,
                 std::optional<int> par)
{
    const QString parKey = QStringLiteral("Par");
    // The edits go in as one Apply call, so the slope, the rating and the change to the par are
    // handed over together.
    courses.Apply({ProfileEdit::Put(name, QStringLiteral("Slope"), QString::number(slope)),
                   ProfileEdit::Put(name, QStringLiteral("Rating"), QString::number(ratingTenths)),
                   par ? ProfileEdit::Put(name, parKey, QString::number(*par))
                       : ProfileEdit::RemoveKey(name, parKey)});
}

void EraseCourse(ProfileFile& courses, const QString& name)
{
    courses.Apply({ProfileEdit::RemoveSection(name)});
}

} // namespace Linksmere::Data
