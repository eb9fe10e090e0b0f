/*
 * Supplies the accessible object for combo boxes, keeping what a box is for apart from the item it
 * shows. NameComboBoxesByLabel registers a factory with Qt, which calls it when a widget first
 * needs an accessible object. The object stores nothing of its own: its answers about name, value,
 * state and children are read from the live box. Whether the box is editable decides who serves
 * the text, this object or the edit as its child.
 */
#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace Linksmere {

namespace {

// Qt's own combo box accessible in all but the name: the list and, when editable, the edit
// are its children, and Show Menu and Press open or close the list. A box that is not editable
// also shows its item as read-only text, which is where a screen reader looks for its value.
class TComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // A box labelled "Tee" that shows "White" gives the name "Tee" and the value "White". With no
    // name from the base class, both are "White".
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = QAccessibleWidget::text(t);
            return name.isEmpty() ? ShownText() : name;
        }
        case QAccessible::Value:
            return ShownText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        state.editable = Box()->isEditable();
        return state;
    }

    // This count, child and indexOfChild must agree: the list is 0, and the edit is 1 only while
    // the box is editable.
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }

    // Compares the underlying objects, not the interfaces. The editable test comes first because
    // lineEdit is null otherwise, and a child without an object would match it.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Box()->view())
            return 0;
        if (Box()->isEditable() && child->object() == Box()->lineEdit())
            return 1;
        return -1;
    }

    // The box is the focus proxy of its edit, yet the edit is what takes the typing.
    QAccessibleInterface* focusChild() const override
    {
        return Box()->isEditable() ? child(1) : nullptr;
    }

    // Only a box that is not editable offers the text interface here. The cast matters: the class
    // has two bases, and the caller reads the void pointer as the text one.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && !Box()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The end offset is exclusive: for "White", 1 and 3 give "hi".
    QString text(int startOffset, int endOffset) const override
    {
        return ShownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(ShownText().size()); }
    // The text is read-only and has no caret or selection, so the position stays 0 and the setters
    // do nothing.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    // Reports an empty run at the offset, with no attributes.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    // Both actions do the same: they close an open list and open a closed one. Other names are
    // ignored.
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

private:
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* Box() const { return static_cast<QComboBox*>(object()); }

    // In an editable box the typed text need not match an item, so the edit is read directly.
    QString ShownText() const
    {
        return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
    }
};

// Qt tries the class names from the object's own up through its bases, so a subclass of QComboBox
// gets here too unless another factory answers first. Null lets Qt go on looking; a returned
// object belongs to Qt.
QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new TComboBoxAccessible(box) : nullptr;
}

} // namespace

void NameComboBoxesByLabel()
{
    // The static's initialiser runs once, so later calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Linksmere
