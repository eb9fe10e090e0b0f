#include "StringGrid.h"

#include "data/Profile.h"

#include <QHeaderView>
#include <QTableView>

namespace Linksmere {

void SetUpStringGrid(QTableView& grid)
{
    grid.setShowGrid(true);
    grid.setWordWrap(false);
    grid.setCornerButtonEnabled(false);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid.verticalHeader()->setVisible(false);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.verticalHeader()->setMinimumSectionSize(16);
    grid.verticalHeader()->setDefaultSectionSize(16);
    QHeaderView* header = grid.horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(17);
}

void ApplyColumnWidth(QTableView& grid, int column, int width)
{
    if (width <= 0) {
        grid.setColumnHidden(column, true);
        return;
    }
    grid.setColumnHidden(column, false);
    grid.setColumnWidth(column, width);
}

int ColumnWidth(const QTableView& grid, int column)
{
    return grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
}

void ReadColumnWidths(const Data::ProfileFile& settings, QTableView& grid, const QString& section,
                      std::initializer_list<ColumnSetting> columns)
{
    for (const ColumnSetting& c : columns) {
        const int width = settings.GetNumber(section, QString::fromLatin1(c.Key), c.DefaultWidth);
        ApplyColumnWidth(grid, c.Column, width);
    }
}

void WriteColumnWidths(Data::ProfileFile& settings, const QTableView& grid, const QString& section,
                       std::initializer_list<ColumnSetting> columns)
{
    for (const ColumnSetting& c : columns)
        settings.PutNumber(section, QString::fromLatin1(c.Key), ColumnWidth(grid, c.Column));
}

} // namespace Linksmere
