#include "StringGrid.h"

#include "data/Profile.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>
#include <vector>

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

namespace {

// The width that shows the header and every cell of the column in full.
int FittingWidth(const QTableView& grid, const ColumnSetting& setting)
{
    const int least = setting.ShownWidth > 0 ? setting.ShownWidth : setting.DefaultWidth;
    const QAbstractItemView& view = grid;
    return std::max({least, grid.horizontalHeader()->sectionSizeHint(setting.Column),
                     view.sizeHintForColumn(setting.Column)});
}

void ShowColumnMenu(QTableView& grid, const std::vector<ColumnSetting>& columns, QPoint place)
{
    auto* menu = new QMenu(&grid);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int shown = 0;
    for (const ColumnSetting& c : columns)
        shown += ColumnWidth(grid, c.Column) > 0 ? 1 : 0;
    for (const ColumnSetting& c : columns) {
        const QString title = grid.model()->headerData(c.Column, Qt::Horizontal).toString();
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(ColumnWidth(grid, c.Column) > 0);
        // The last column shown stays: a grid without columns has no header to click.
        action->setEnabled(!action->isChecked() || shown > 1);
        QObject::connect(action, &QAction::toggled, &grid, [&grid, c](bool show) {
            ApplyColumnWidth(grid, c.Column, show ? FittingWidth(grid, c) : 0);
        });
    }
    menu->popup(place);
}

} // namespace

void AddColumnChooser(QTableView& grid, std::initializer_list<ColumnSetting> columns)
{
    QHeaderView* header = grid.horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    std::vector<ColumnSetting> list(columns);
    std::sort(list.begin(), list.end(),
              [](const ColumnSetting& a, const ColumnSetting& b) { return a.Column < b.Column; });
    QObject::connect(header, &QWidget::customContextMenuRequested, &grid,
                     [&grid, header, list](const QPoint& at) {
                         ShowColumnMenu(grid, list, header->mapToGlobal(at));
                     });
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
    // One replacement of the file for all of a grid's widths, not one for each.
    std::vector<Data::ProfileEdit> edits;
    for (const ColumnSetting& c : columns)
        edits.push_back(Data::ProfileEdit::Put(section, QString::fromLatin1(c.Key),
                                               QString::number(ColumnWidth(grid, c.Column))));
    settings.Apply(edits);
}

} // namespace Linksmere
