#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QLabel;
class QWidget;

namespace Linksmere {

// The font every window is designed for; fontconfig substitutes a similar face.
QFont FormFont();

// A label sized to its text at its place. Texts are never read as markup, since many
// come from the user.
QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top);

// Moves a window so that its client area is centred on its screen.
void CentreOnScreen(QWidget& window);

// Gives every row of a list the same fixed height.
class TFixedRowHeightDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TFixedRowHeightDelegate(int rowHeight, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int RowHeight;
};

} // namespace Linksmere
