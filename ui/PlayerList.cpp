/*
 * Shows player names in a list view backed by a string-list model, and finds where a name belongs
 * or already stands. The view hands changes to the model, which announces them to Qt, and reads
 * whole names back from it, while the rows on screen show what ShownText makes of them. PlaceFor
 * searches by halves and RowOfSection normally starts from its answer, so both rely on the names
 * being sorted by Data::CompareNames and on new ones going in at the row PlaceFor gives.
 */
#include "PlayerList.h"

#include "Shutdown.h"
#include "data/NameOrder.h"
#include "data/Profile.h"
#include "report/ShownText.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

namespace Linksmere {

// The names as rows. The list lays out every row whenever it is shown or reset, asking for
// each row's index: a roster of tens of thousands takes that many calls, so index() is
// answered without the generic checks through rowCount().
class TNameListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    ~TNameListModel() override { LetGoOf(Names); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(Names.size());
    }
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        if (row < 0 || row >= Names.size() || column != 0 || parent.isValid())
            return {};
        return createIndex(row, 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row goes straight into Names.at(), so an index from another model or past the end
        // has to be turned away here.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return ShownText(Names.at(index.row()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    const QString& Name(int row) const { return Names.at(row); }

    void SetNames(const QStringList& names)
    {
        // The reset makes the view drop its selection and current row, and Qt does so without
        // emitting selectionChanged. Code that follows ItemSelectionChanged hears nothing of it.
        beginResetModel();
        Names = names;
        endResetModel();
    }
    void InsertName(int row, const QString& name)
    {
        // Qt must hear of the new row before the list changes. It then moves the selected and
        // current rows down with their names instead of losing them.
        beginInsertRows({}, row, row);
        Names.insert(row, name);
        endInsertRows();
    }

private:
    QStringList Names;
};

TPlayerListView::TPlayerListView(QWidget* parent)
    : QListView(parent), Names(new TNameListModel(this))
{
    setModel(Names);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use its height for the rest.
    setUniformItemSizes(true);
    // The selection model comes into being with setModel(), so the connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPlayerListView::ItemSelectionChanged);
}

int TPlayerListView::Count() const
{
    return Names->rowCount();
}

QString TPlayerListView::Name(int row) const
{
    // The whole name, which the rows show cut.
    return row >= 0 && row < Names->rowCount() ? Names->Name(row) : QString();
}

int TPlayerListView::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int TPlayerListView::CurrentRow() const
{
    return currentIndex().row();
}

void TPlayerListView::SetCurrentRow(int row)
{
    setCurrentIndex(Names->index(row));
}

int TPlayerListView::PlaceFor(const QString& name) const
{
    // The list is sorted by the same collation: a comparison costs a long roster's walk dear.
    int low = 0;
    // Rows before low sort no later than name, and rows from high on sort after it. With Anna,
    // Bell, Bell, Cole and the name Bell, row 2 is equal and moves low to 3, then row 3 is greater
    // and moves high to 3, so the result is 3, after both equals.
    int high = Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (Data::CompareNames(Names->Name(middle), name) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int TPlayerListView::RowOfSection(const QString& name, bool everywhere) const
{
    if (everywhere) {
        for (int row = 0; row < Count(); ++row) {
            if (Data::ProfileFile::SameName(Names->Name(row), name))
                return row;
        }
        return -1;
    }
    // Equal names stand together just before PlaceFor's row, so the walk goes backwards and ends
    // at the first name that collates differently.
    for (int row = PlaceFor(name) - 1; row >= 0 && Data::CompareNames(Names->Name(row), name) == 0;
         --row) {
        if (Data::ProfileFile::SameName(Names->Name(row), name))
            return row;
    }
    return -1;
}

void TPlayerListView::SetNames(const QStringList& names)
{
    Names->SetNames(names);
}

void TPlayerListView::InsertName(int row, const QString& name)
{
    Names->InsertName(row, name);
}

} // namespace Linksmere
