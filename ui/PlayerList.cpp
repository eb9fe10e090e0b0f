#include "PlayerList.h"

#include <QItemSelectionModel>
#include <QStringListModel>

namespace Linksmere {

TPlayerListView::TPlayerListView(QWidget* parent)
    : QListView(parent), Names(new QStringListModel(this))
{
    setModel(Names);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPlayerListView::itemSelectionChanged);
}

int TPlayerListView::count() const
{
    return Names->rowCount();
}

QString TPlayerListView::Name(int row) const
{
    return Names->index(row).data().toString();
}

int TPlayerListView::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int TPlayerListView::currentRow() const
{
    return currentIndex().row();
}

void TPlayerListView::setCurrentRow(int row)
{
    setCurrentIndex(Names->index(row));
}

void TPlayerListView::SetNames(const QStringList& names)
{
    Names->setStringList(names);
}

void TPlayerListView::InsertName(int row, const QString& name)
{
    Names->insertRows(row, 1);
    Names->setData(Names->index(row), name);
}

} // namespace Linksmere
