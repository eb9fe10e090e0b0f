#pragma once

#include "data/LayoutSettings.h"

#include <vector>

class QTableView;

namespace Linksmere {

// Gives a table the string grid's look and feel: a fixed header row, no row header, grid
// lines, rows 16 pixels high, whole-row selection of one row, columns the user can resize.
// Best called before the table has columns, which it would otherwise measure.
void SetUpStringGrid(QTableView& grid);

// A width of 0 hides the column; any other width shows it at that width.
void ApplyColumnWidth(QTableView& grid, int column, int width);
// The column's width, 0 while it is hidden.
int ColumnWidth(const QTableView& grid, int column);

// A context menu on the grid's header that lists the columns (given in column order) with
// check marks, so that a hidden column (width 0) can be found again. Showing one gives it a
// width that fits its texts, at least its ShownWidth; the widths are saved with the others
// at exit.
void AddColumnChooser(QTableView& grid, const std::vector<Data::ColumnSetting>& columns);

// Applies the widths in the order given.
void ApplyColumnWidths(QTableView& grid, const std::vector<Data::ColumnWidth>& widths);
// Every column's width in column order, 0 for a hidden one.
std::vector<int> ColumnWidths(const QTableView& grid);

} // namespace Linksmere
