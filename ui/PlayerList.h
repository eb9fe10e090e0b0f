#pragma once

#include <QListView>
#include <QStringList>

namespace Linksmere {

class TNameListModel;

// The player list: names shown through a model, so that a roster of any size is shown at
// once, with the few row operations the main window needs.
class TPlayerListView : public QListView
{
    Q_OBJECT

public:
    explicit TPlayerListView(QWidget* parent = nullptr);

    int Count() const;
    QString Name(int row) const;
    // The selected row, or -1.
    int SelectedRow() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // The row a new name goes to in the list's collation order: after its equals.
    int PlaceFor(const QString& name) const;
    // The row of a listed name that a profile file takes for the same section as name, or -1.
    // Such names collate alike and so sit just before name's place; everywhere looks through
    // the whole list (for a locale whose order tells apart what the file's rule does not).
    int RowOfSection(const QString& name, bool everywhere) const;
    void SetNames(const QStringList& names);
    void InsertName(int row, const QString& name);
    void Clear() { SetNames({}); }

Q_SIGNALS:
    void ItemSelectionChanged();

private:
    TNameListModel* Names;
};

} // namespace Linksmere
