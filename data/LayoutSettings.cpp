/*
 * Describes the columns of the two grids and carries their widths to and from a settings file.
 * Each layout is a table built once; ReadColumnWidths walks its ReadOrder and ColumnWidthEdits its
 * WriteOrder, both finding a column's entry by its number. The edits are only returned here, so
 * nothing is written until the caller applies them.
 */
#include "LayoutSettings.h"

#include "Profile.h"

namespace Linksmere::Data {

const GridLayout& RoundGridLayout()
{
    // The entries of Columns must stand in the order of the RoundColumn numbers, because a
    // column's number is used as its index.
    static const GridLayout layout{
        QStringLiteral("RoundColumn"),
        {
            {"Date", RoundColumn::Date, 70},
            {"Course", RoundColumn::Course, 125},
            {"Score", RoundColumn::Score, 34},
            {"Rating", RoundColumn::Rating, 38},
            {"Slope", RoundColumn::Slope, 34},
            // Hidden by default; shown from the header's menu at this width.
            {"HandDif", RoundColumn::Diff, 0, 40},
        },
        {RoundColumn::Date, RoundColumn::Course, RoundColumn::Score, RoundColumn::Slope,
         RoundColumn::Rating, RoundColumn::Diff},
        {RoundColumn::Date, RoundColumn::Score, RoundColumn::Slope, RoundColumn::Rating,
         RoundColumn::Course, RoundColumn::Diff},
    };
    return layout;
}

const GridLayout& CourseGridLayout()
{
    static const GridLayout layout{
        QStringLiteral("CourseColumn"),
        {
            {"Name", CourseColumn::Name, 242},
            {"Rating", CourseColumn::Rating, 64},
            {"Slope", CourseColumn::Slope, 64},
            {"Par", CourseColumn::Par, 40},
        },
        // The par came later: its key follows the three the file has always had.
        {CourseColumn::Name, CourseColumn::Slope, CourseColumn::Rating, CourseColumn::Par},
        {CourseColumn::Name, CourseColumn::Slope, CourseColumn::Rating, CourseColumn::Par},
    };
    return layout;
}

std::vector<ColumnWidth> ReadColumnWidths(const ProfileFile& settings, const GridLayout& layout)
{
    // Holds one version of the file, so that the widths cannot come from two different ones.
    const ProfileFile::Snapshot snapshot(settings);
    std::vector<ColumnWidth> widths;
    for (const int column : layout.ReadOrder) {
        const ColumnSetting& c = layout.Columns.at(static_cast<std::size_t>(column));
        // Without a stored value HandDif gets its default of 0 and so stays hidden.
        widths.push_back({column, settings.GetNumber(layout.Section, QString::fromLatin1(c.Key),
                                                     c.DefaultWidth)});
    }
    return widths;
}

std::vector<ProfileEdit> ColumnWidthEdits(const GridLayout& layout, const std::vector<int>& widths)
{
    std::vector<ProfileEdit> edits;
    for (const int column : layout.WriteOrder) {
        const ColumnSetting& c = layout.Columns.at(static_cast<std::size_t>(column));
        // The widths are indexed by column, not by place in the write order: the round grid's
        // second edit is Score, so it takes widths[2].
        edits.push_back(
            ProfileEdit::Put(layout.Section, QString::fromLatin1(c.Key),
                             QString::number(widths.at(static_cast<std::size_t>(column)))));
    }
    return edits;
}

} // namespace Linksmere::Data
