/*
 * Reads, steps and limits a whole number typed into a line edit with two arrow buttons laid over
 * its right end. The text itself is the only store of the value: Value() parses it afresh and
 * SetValue() writes it back clamped. Arrow keys and buttons meet in Step(), while other keys pass
 * a character filter before the base class sees them. Text out of range may therefore stand while
 * the user types, until a step or the loss of focus corrects it.
 */
#include "ScoreSpinEdit.h"

#include "Boxes.h"
#include "core/Numbers.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace Linksmere {
namespace {

constexpr int ButtonWidth = 15;
constexpr int RepeatDelayMs = 400;
constexpr int RepeatIntervalMs = 100;

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // Clicking an arrow focuses the edit itself, as the whole control is one tab stop.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(RepeatDelayMs);
    button->setAutoRepeatInterval(RepeatIntervalMs);
    button->setAccessibleName(name);
    return button;
}

} // namespace

TScoreSpinEdit::TScoreSpinEdit(QWidget* parent)
    : QLineEdit(parent), UpButton(MakeArrowButton(this, Qt::UpArrow, TScoreSpinEdit::tr("Up"))),
      DownButton(MakeArrowButton(this, Qt::DownArrow, TScoreSpinEdit::tr("Down")))
{
    // Keeps the text from running under the buttons, which are children lying on top of the edit.
    setTextMargins(0, 0, ButtonWidth, 0);
    // With auto-repeat on, a held button emits clicked again and again, so holding it keeps
    // stepping.
    connect(UpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
    PlaceButtons();
}

TScoreSpinEdit::~TScoreSpinEdit() = default;

int TScoreSpinEdit::Value() const
{
    const std::optional<std::int32_t> value = Core::ParseInteger(text().toStdString());
    return value ? *value : MinValue;
}

void TScoreSpinEdit::SetValue(long long value)
{
    // Clamping in long long comes before the text is made, so a sum beyond the range of int still
    // ends at the nearest limit.
    setText(QString::number(std::clamp<long long>(value, MinValue, MaxValue)));
}

void TScoreSpinEdit::Step(int delta)
{
    // The sum is widened first because the typed number may lie at the edge of 32 bits. A typed
    // 500 stepped down gives 499, which SetValue shows as 130 under the default limits.
    SetValue(static_cast<long long>(Value()) + delta);
}

bool TScoreSpinEdit::IsAcceptedCharacter(QChar c) const
{
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
        c == QLatin1Char('-'))
        return true;
    return QLocale().decimalPoint().contains(c);
}

void TScoreSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        Step(1);
        event->accept();
        return;
    case Qt::Key_Down:
        Step(-1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Refused like any other character: Enter here must not press the default button.
        Boxes::Beep();
        event->accept();
        return;
    default:
        break;
    }

    // Control keys and shortcuts (Backspace, Ctrl+V, ...) keep their usual meaning; only typed
    // characters are filtered. Pasted text is not.
    const QString typed = event->text();
    const bool command = event->modifiers().testFlag(Qt::ControlModifier);
    if (!command && !typed.isEmpty()) {
        // Control characters, such as those Backspace and Escape carry as their text, are let
        // through for the base class to handle. One refused character refuses the whole key event.
        const bool refused = std::any_of(typed.cbegin(), typed.cend(), [this](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() != 0x7F && !IsAcceptedCharacter(c);
        });
        if (refused) {
            Boxes::Beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TScoreSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control applies the range, not switching windows or a popup.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    ApplyRange();
}

void TScoreSpinEdit::ApplyRange()
{
    // An empty or unreadable text gives no value and is left alone, though Value() reads it as
    // MinValue.
    const std::optional<std::int32_t> value = Core::ParseInteger(text().toStdString());
    if (value && (*value < MinValue || *value > MaxValue))
        SetValue(*value);
}

void TScoreSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TScoreSpinEdit::PlaceButtons()
{
    // One pixel is left free at the top and bottom. With a height of 23 the inner 21 pixels split
    // into 10 for the upper button and 11 for the lower, so an odd pixel leaves no gap.
    const int inner = height() - 2;
    const int upHeight = inner / 2;
    UpButton->setGeometry(width() - ButtonWidth - 1, 1, ButtonWidth, upHeight);
    DownButton->setGeometry(width() - ButtonWidth - 1, 1 + upHeight, ButtonWidth, inner - upHeight);
}

} // namespace Linksmere
