#pragma once

#include <QString>

#include <initializer_list>

class QTableView;

namespace Linksmere {
namespace Data {
class ProfileFile;
}

// Gives a table the string grid's look and feel: a fixed header row, no row header, grid
// lines, rows 16 pixels high, whole-row selection of one row, columns the user can resize.
void SetUpStringGrid(QTableView& grid);

// A column's width as the layout settings file stores it.
struct ColumnSetting
{
    const char* Key;
    int Column;
    int DefaultWidth;
    // The least width the column gets when the user shows it again; 0: its default width.
    int ShownWidth = 0;
};

// A width of 0 hides the column; any other width shows it at that width.
void ApplyColumnWidth(QTableView& grid, int column, int width);
// The column's width, 0 while it is hidden.
int ColumnWidth(const QTableView& grid, int column);

// A context menu on the grid's header that lists the columns with check marks, so that a
// hidden column (width 0) can be found again. Showing one gives it a width that fits its
// texts, at least its ShownWidth; the widths are saved with the others at exit.
void AddColumnChooser(QTableView& grid, std::initializer_list<ColumnSetting> columns);

// Reads the widths in the order given, each applied at once; a missing or non-number value
// gives the default.
void ReadColumnWidths(const Data::ProfileFile& settings, QTableView& grid, const QString& section,
                      std::initializer_list<ColumnSetting> columns);
// Writes the current widths in the order given, in one replacement of the file. Throws
// Data::WriteError, and then none of them is written.
void WriteColumnWidths(Data::ProfileFile& settings, const QTableView& grid, const QString& section,
                       std::initializer_list<ColumnSetting> columns);

} // namespace Linksmere
