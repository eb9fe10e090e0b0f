#include "FormLook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Linksmere {

namespace {

bool IsListed(const QStringList& installed, const QString& family)
{
    // A family that more than one foundry makes is listed once per foundry, as "Name [Foundry]".
    const QString withFoundry = family + QStringLiteral(" [");
    return std::any_of(installed.begin(), installed.end(), [&](const QString& name) {
        return name.compare(family, Qt::CaseInsensitive) == 0 ||
               name.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

// Turns Shift+F10 into the context menu event the Menu key gives: sent to the window, which
// hands it to its focused control at that control's cursor.
class TContextMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        QWindow* window = focus ? focus->window()->windowHandle() : nullptr;
        if (!window || watched != focus)
            return false;
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(),
                               Qt::NoModifier);
        QCoreApplication::sendEvent(window, &menu);
        return true;
    }
};

} // namespace

void EnableContextMenuKey()
{
    static QPointer<TContextMenuKey> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new TContextMenuKey(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

QStringList FormFamilies(const QStringList& installed)
{
    const QString designed = QStringLiteral("MS Sans Serif");
    // Where that face is missing, the Arial-metric face keeps texts inside their designed
    // widths; a generic substitute is often wider.
    const QString metric = QStringLiteral("Liberation Sans");
    const QStringList all{designed, metric, QStringLiteral("Arial")};
    if (IsListed(installed, designed))
        return all;
    // The metric face alone: the font system then looks for other faces only for a character
    // the face lacks, not at the first text for the missing face and for the whole list.
    if (IsListed(installed, metric))
        return {metric};
    return all;
}

QFont FormFont()
{
    static const QStringList families = FormFamilies(QFontDatabase::families());
    QFont font(families.front());
    font.setFamilies(families);
    font.setPointSize(8);
    return font;
}

void SetUpFixedForm(QWidget& form, const QString& objectName, const QString& caption, QSize size,
                    bool dialog)
{
    form.setObjectName(objectName);
    form.setWindowTitle(caption);
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags |= dialog ? Qt::Dialog : Qt::Window | Qt::WindowMinimizeButtonHint;
    form.setWindowFlags(flags);
    form.setFont(FormFont());
    form.setFixedSize(size);
}

void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls)
{
    for (const auto& [control, name] : controls)
        control->setObjectName(QString::fromLatin1(name));
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QMargins FrameMargins(const QWidget& window)
{
    // The last frame seen, for windows shown while no framed window is visible.
    static QMargins lastSeen;
    auto framed = [](const QWidget& w) {
        return w.isWindow() && w.windowHandle() && !w.windowHandle()->frameMargins().isNull();
    };
    if (framed(window)) {
        lastSeen = window.windowHandle()->frameMargins();
        return lastSeen;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        const Qt::WindowType type = other->windowType();
        if (other->isVisible() && (type == Qt::Window || type == Qt::Dialog) && framed(*other)) {
            lastSeen = other->windowHandle()->frameMargins();
            break;
        }
    }
    return lastSeen;
}

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = FrameMargins(window);
    QRect outer(QPoint(0, 0), window.size().grownBy(frame));
    outer.moveCenter(screen->availableGeometry().center());
    // The client's place, not the frame's: Qt places the frame only once the window system
    // has reported it, which differs between the first showing and later ones.
    window.setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window.size()));
}

TFixedRowHeightDelegate::TFixedRowHeightDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), RowHeight(rowHeight)
{}

QSize TFixedRowHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

} // namespace Linksmere
