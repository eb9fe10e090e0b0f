#pragma once

#include <QString>

#include <vector>

namespace Linksmere::Data {

class ProfileFile;
struct ProfileEdit;

// The grids' columns, by their place in the grid.
namespace RoundColumn {
enum : int
{
    Date,
    Course,
    Score,
    Rating,
    Slope,
    Diff,
    Count
};
}
namespace CourseColumn {
enum : int
{
    Name,
    Rating,
    Slope,
    Par,
    Count
};
}

// A column's width as the layout settings file stores it.
struct ColumnSetting
{
    const char* Key;
    int Column;
    int DefaultWidth;
    // The least width the column gets when the user shows it again; 0: its default width.
    int ShownWidth = 0;
};

// One grid's section of the layout settings file (Linksmere.ini). The widths are read and
// written in the orders given, which differ for the round grid; each order lists columns.
struct GridLayout
{
    QString Section;
    std::vector<ColumnSetting> Columns; // in column order
    std::vector<int> ReadOrder;
    std::vector<int> WriteOrder;
};

const GridLayout& RoundGridLayout();
const GridLayout& CourseGridLayout();

struct ColumnWidth
{
    int Column;
    int Width; // 0: hidden
};

// The widths in the layout's read order; a missing or non-number value gives the default.
std::vector<ColumnWidth> ReadColumnWidths(const ProfileFile& settings, const GridLayout& layout);
// The edits that write the widths (one for each column, in column order) in the layout's
// write order. The grids' edits go together in one replacement of the file (ProfileFile::
// Apply): when it fails, none of them is written.
std::vector<ProfileEdit> ColumnWidthEdits(const GridLayout& layout, const std::vector<int>& widths);

} // namespace Linksmere::Data
