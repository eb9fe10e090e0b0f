#include "StringGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace Linksmere {

namespace {

// A header row of fixed height needs no measuring of its texts; Qt measures them in bold (in
// case a section is highlighted), a font the grid never shows, and loading that font is a
// good part of making the first grid.
class TFixedHeightHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

    QSize sizeHint() const override
    {
        if (minimumHeight() != maximumHeight())
            return QHeaderView::sizeHint();
        return {length(), maximumHeight()};
    }
};

} // namespace

void SetUpStringGrid(QTableView& grid)
{
    // Clickable, as a table's own header is made.
    auto* fixedHeader = new TFixedHeightHeader(Qt::Horizontal, &grid);
    fixedHeader->setSectionsClickable(true);
    grid.setHorizontalHeader(fixedHeader);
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
int FittingWidth(const QTableView& grid, const Data::ColumnSetting& setting)
{
    const int least = setting.ShownWidth > 0 ? setting.ShownWidth : setting.DefaultWidth;
    const QAbstractItemView& view = grid;
    return std::max({least, grid.horizontalHeader()->sectionSizeHint(setting.Column),
                     view.sizeHintForColumn(setting.Column)});
}

void ShowColumnMenu(QTableView& grid, const std::vector<Data::ColumnSetting>& columns, QPoint place)
{
    auto* menu = new QMenu(&grid);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int shown = 0;
    for (const Data::ColumnSetting& c : columns)
        shown += ColumnWidth(grid, c.Column) > 0 ? 1 : 0;
    for (const Data::ColumnSetting& c : columns) {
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

void AddColumnChooser(QTableView& grid, const std::vector<Data::ColumnSetting>& columns)
{
    QHeaderView* header = grid.horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, &grid,
                     [&grid, header, columns](const QPoint& at) {
                         ShowColumnMenu(grid, columns, header->mapToGlobal(at));
                     });
}

void ApplyColumnWidths(QTableView& grid, const std::vector<Data::ColumnWidth>& widths)
{
    for (const Data::ColumnWidth& w : widths)
        ApplyColumnWidth(grid, w.Column, w.Width);
}

std::vector<int> ColumnWidths(const QTableView& grid)
{
    std::vector<int> widths;
    const int count = grid.model() ? grid.model()->columnCount() : 0;
    for (int column = 0; column < count; ++column)
        widths.push_back(ColumnWidth(grid, column));
    return widths;
}

} // namespace Linksmere
