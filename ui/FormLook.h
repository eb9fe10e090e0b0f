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

// The frame the window system draws around a top-level window. Before a window is first
// mapped the window system has not told its frame yet; the frame of another window of the
// program that has been shown stands in, since they all get the same decoration.
QMargins FrameMargins(const QWidget& window);

// Centres a window, frame included, on its screen: at the same place on every showing,
// whether or not its frame is known yet.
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
