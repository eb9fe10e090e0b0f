#pragma once

#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStringList>
#include <QStyledItemDelegate>

#include <initializer_list>
#include <type_traits>
#include <utility>

class QLabel;
class QWidget;

namespace Linksmere {

// The font every window is designed for; fontconfig substitutes a similar face.
QFont FormFont();

// The families the windows' font asks for, given the families installed.
QStringList FormFamilies(const QStringList& installed);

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

// The set-up of a fixed-size window: its object name and caption, the window flags (a
// dialog has only the close box, a main window also the minimize box), the form font and
// the fixed size.
void SetUpFixedForm(QWidget& form, const QString& objectName, const QString& caption, QSize size,
                    bool dialog);

// Shift+F10 opens the focused control's context menu in every window of the program, as the
// Menu key does. Installed once, however often called.
void EnableContextMenuKey();

// Gives each control the object name of the field that holds it.
void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);

// A window (Base is QWidget or QDialog) that may make its controls only when it is first
// shown: a dialog that many sessions never open then costs nothing while the program starts.
template <typename Base> class TLazyForm : public Base
{
public:
    using Base::Base;

    // Makes the window's controls, once. A window that makes them in MakeControls needs this
    // call from code that sets them before it first shows the window.
    void EnsureControls()
    {
        if (ControlsMade)
            return;
        ControlsMade = true;
        MakeControls();
    }

    void setVisible(bool visible) override
    {
        // Before the window is shown: controls made while it shows would stay hidden.
        if (visible)
            EnsureControls();
        Base::setVisible(visible);
    }

protected:
    // Overridden by a window that makes its controls at its first showing; other windows make
    // theirs in the constructor.
    virtual void MakeControls() {}

private:
    bool ControlsMade = false;
};

// A fixed-size window (Base is QWidget or QDialog), set up as SetUpFixedForm does. Each
// showing, but not a restore from minimized, centres it on its screen and then runs FormShow.
// A dialog does not close on Escape: only its buttons and the close box close it.
template <typename Base> class TFixedForm : public TLazyForm<Base>
{
public:
    TFixedForm(QWidget* parent, const QString& objectName, const QString& caption, QSize size)
        : TLazyForm<Base>(parent)
    {
        SetUpFixedForm(*this, objectName, caption, size, IsDialog);
    }

protected:
    static constexpr bool IsDialog = std::is_base_of_v<QDialog, Base>;

    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);
        if (event->spontaneous())
            return;
        CentreOnScreen(*this);
        FormShow();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if constexpr (IsDialog) {
            if (event->matches(QKeySequence::Cancel)) {
                event->accept();
                return;
            }
        }
        Base::keyPressEvent(event);
    }
};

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
