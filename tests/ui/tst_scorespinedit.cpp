// The score control: which typed characters it takes, how it reads its value, the steps of
// the arrow keys and buttons, and the range applied when the focus leaves it.

#include "ui/Boxes.h"
#include "ui/ScoreSpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLocale>
#include <QTest>
#include <QToolButton>

using namespace Linksmere;

// Drives a TScoreSpinEdit with simulated keys, clicks, pastes and focus events, then compares its
// text, its value and the number of beeps with a table. Rules_data supplies the rows, and Rules
// runs once for each, handing the action strings to Play in order. The rows fix the range as 20 to
// 130: steps and leaving the field hold the number to it, while typing may go outside. Text that
// is no integer reads as 20. Two further tests cover the locale's decimal separator and values set
// through SetValue.
class TestScoreSpinEdit : public QObject
{
    Q_OBJECT

    // Plays one action: "<Up>", "<Down>", "<Enter>", "<Backspace>", "<UpButton>",
    // "<DownButton>", "<Paste:text>" (Ctrl+V), "<FocusOut>" (to another control),
    // "<WindowSwitch>" (another window activated); anything else is typed character by character.
    static void Play(TScoreSpinEdit& edit, const QString& action)
    {
        if (action == QLatin1String("<Up>"))
            QTest::keyClick(&edit, Qt::Key_Up);
        else if (action == QLatin1String("<Down>"))
            QTest::keyClick(&edit, Qt::Key_Down);
        else if (action == QLatin1String("<Enter>"))
            QTest::keyClick(&edit, Qt::Key_Return);
        else if (action == QLatin1String("<Backspace>"))
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (action == QLatin1String("<UpButton>"))
            QTest::mouseClick(edit.UpButton, Qt::LeftButton);
        else if (action == QLatin1String("<DownButton>"))
            QTest::mouseClick(edit.DownButton, Qt::LeftButton);
        else if (action.startsWith(QLatin1String("<Paste:"))) {
            // The prefix is 7 characters long, so mid(7) drops it and chopped(1) drops the closing
            // bracket: "<Paste:abc>" puts "abc" on the clipboard.
            QGuiApplication::clipboard()->setText(action.mid(7).chopped(1));
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        } else if (action == QLatin1String("<FocusOut>")) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(&edit, &out);
        } else if (action == QLatin1String("<WindowSwitch>")) {
            // Only the focus reason differs from the branch above; the last row of Rules_data
            // expects 500 to survive this one unclamped.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(&edit, &out);
        } else {
            // One key click per character, so each refused character beeps by itself: "8a5 x"
            // gives three beeps, for the a, the blank and the x. A misspelt action name also ends
            // up here and is typed.
            QTest::keyClicks(&edit, action);
        }
    }

private Q_SLOTS:
    // Runs after each test function and each row, failed ones included, so the German default set
    // below can't leak into tests that expect a decimal point.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void Rules_data()
    {
        // Rows must stream their values in this column order, and Rules fetches them by these
        // names and types.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("beeps");

        // Typing
        QTest::newRow("digits") << "" << QStringList{"85"} << "85" << 85 << 0;
        QTest::newRow("signs and decimal point") << "" << QStringList{"+-."} << "+-." << 20 << 0;
        QTest::newRow("letters and blanks refused")
            << "" << QStringList{"8a5 x"} << "85" << 85 << 3;
        QTest::newRow("comma is no decimal point here")
            << "" << QStringList{"8,5"} << "85" << 85 << 1;
        QTest::newRow("Enter refused") << "90" << QStringList{"<Enter>"} << "90" << 90 << 1;
        QTest::newRow("Backspace") << "123" << QStringList{"<Backspace>"} << "12" << 12 << 0;
        QTest::newRow("typed value outside the range")
            << "" << QStringList{"500"} << "500" << 500 << 0;
        QTest::newRow("paste not filtered") << "" << QStringList{"<Paste:abc>"} << "abc" << 20 << 0;
        QTest::newRow("hex by the integer rule")
            << "" << QStringList{"<Paste:0x1F>"} << "0x1F" << 31 << 0;
        QTest::newRow("leading blanks") << "  42" << QStringList{} << "  42" << 42 << 0;
        QTest::newRow("trailing blank") << "42 " << QStringList{} << "42 " << 20 << 0;
        // Larger than 2147483647, so it counts as no integer and reads as 20.
        QTest::newRow("beyond 32 bits")
            << "99999999999" << QStringList{} << "99999999999" << 20 << 0;

        // Steps
        QTest::newRow("Up") << "85" << QStringList{"<Up>"} << "86" << 86 << 0;
        QTest::newRow("Down") << "85" << QStringList{"<Down>"} << "84" << 84 << 0;
        QTest::newRow("Up at the maximum") << "130" << QStringList{"<Up>"} << "130" << 130 << 0;
        QTest::newRow("Down at the minimum") << "20" << QStringList{"<Down>"} << "20" << 20 << 0;
        // The step starts from the fallback value: 20 + 1 = 21. Down would give 19, which is held
        // at 20.
        QTest::newRow("Up from no integer") << "abc" << QStringList{"<Up>"} << "21" << 21 << 0;
        QTest::newRow("Down from no integer") << "abc" << QStringList{"<Down>"} << "20" << 20 << 0;
        // 500 - 1 = 499 is still above the range, so the result is the maximum.
        QTest::newRow("Down from above the range")
            << "500" << QStringList{"<Down>"} << "130" << 130 << 0;
        QTest::newRow("Up from below the range") << "5" << QStringList{"<Up>"} << "20" << 20 << 0;
        // Adding 1 doesn't fit in an int. A sum wrapped to a negative number would end at 20, so
        // 130 shows that the step doesn't wrap.
        QTest::newRow("Up from the largest integer")
            << "2147483647" << QStringList{"<Up>"} << "130" << 130 << 0;
        QTest::newRow("arrow buttons")
            << "85" << QStringList{"<UpButton>", "<UpButton>", "<DownButton>"} << "86" << 86 << 0;

        // Leaving the field
        QTest::newRow("focus out above the range")
            << "500" << QStringList{"<FocusOut>"} << "130" << 130 << 0;
        QTest::newRow("focus out below the range")
            << "5" << QStringList{"<FocusOut>"} << "20" << 20 << 0;
        QTest::newRow("focus out negative") << "-7" << QStringList{"<FocusOut>"} << "20" << 20 << 0;
        // The changed text shows that this was read as -1 and clamped; text that is no integer
        // would have stayed as it was.
        QTest::newRow("focus out hex -1")
            << "$FFFFFFFF" << QStringList{"<FocusOut>"} << "20" << 20 << 0;
        // A value already in range keeps its spelling: 0x1F isn't rewritten as 31.
        QTest::newRow("focus out in range")
            << "0x1F" << QStringList{"<FocusOut>"} << "0x1F" << 31 << 0;
        QTest::newRow("focus out no integer")
            << "abc" << QStringList{"<FocusOut>"} << "abc" << 20 << 0;
        QTest::newRow("another window is no focus out")
            << "500" << QStringList{"<WindowSwitch>"} << "500" << 500 << 0;
    }

    void Rules()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, actions);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, beeps);
        Boxes::Recorder recorder;
        TScoreSpinEdit edit;
        // The arrow buttons are clicked at their centres, so the control needs a real size and
        // must be shown.
        edit.resize(49, 22);
        edit.show();
        // setText isn't filtered as typing is, so a row can start from text such as "abc".
        edit.setText(start);
        for (const QString& action : actions)
            Play(edit, action);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.Value(), value);
        QCOMPARE(recorder.Beeps, beeps);
    }

    void DecimalSeparatorFollowsLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Boxes::Recorder recorder;
        TScoreSpinEdit edit;
        // The comma is taken and the point refused, hence one beep.
        QTest::keyClicks(&edit, "8,5.");
        QCOMPARE(edit.text(), QStringLiteral("8,5"));
        QCOMPARE(recorder.Beeps, 1);
    }

    void ValueSetByProgram_data()
    {
        QTest::addColumn<qlonglong>("set");
        QTest::addColumn<QString>("text");
        // The LL suffixes are needed: a row's value must have exactly the column's type, and a
        // plain 80 is an int.
        QTest::newRow("inside") << 80LL << "80";
        QTest::newRow("below") << 5LL << "20";
        QTest::newRow("above") << 1000LL << "130";
        QTest::newRow("negative") << -80LL << "20";
    }

    void ValueSetByProgram()
    {
        QFETCH(qlonglong, set);
        QFETCH(QString, text);
        TScoreSpinEdit edit;
        edit.SetValue(set);
        QCOMPARE(edit.text(), text);
    }
};

QTEST_MAIN(TestScoreSpinEdit)
#include "tst_scorespinedit.moc"
