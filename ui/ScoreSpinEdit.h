#pragma once

#include <QLineEdit>

class QToolButton;

namespace Linksmere {

// The score field of the new round dialog: an edit with two arrow buttons. Typing is limited
// to digits, signs and the decimal separator; the value follows the integer rule, and a text
// that is not an integer reads as the minimum. The range is enforced when the program sets a
// value, on every step and when the focus leaves the field, never while the user types.
class TScoreSpinEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TScoreSpinEdit(QWidget* parent = nullptr);
    ~TScoreSpinEdit() override;

    int MinValue = 20;
    int MaxValue = 130;

    // The text read by the integer rule; MinValue when it is not an integer.
    int Value() const;
    // Shows the value brought into MinValue..MaxValue.
    void SetValue(long long value);
    // Adds delta to Value() and shows the result within the range.
    void Step(int delta);
    // Replaces an integer outside the range by the nearest limit; other text stays as typed.
    void ApplyRange();

    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsAcceptedCharacter(QChar c) const;
    void PlaceButtons();
};

} // namespace Linksmere
