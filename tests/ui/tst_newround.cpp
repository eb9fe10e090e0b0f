// The new round dialog: its course selector, date, OK button state, keys and tab order.

#include "WindowFixture.h"

#include "ui/Boxes.h"
#include "ui/NewRound.h"
#include "ui/ScoreSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

// Shows the dialog modally; while it is open, during() works it. A dialog still open
// afterwards is cancelled.
int Exec(const std::function<void(TNewRoundForm&)>& during)
{
    // exec() blocks in an event loop of its own, so the work is queued first and runs as soon as
    // that loop turns. The lambda may hold during by reference because this function does not
    // return until exec() does. A check that fails inside during() leaves only during(); the lines
    // after it still close the dialog, so exec() can end.
    QTimer::singleShot(0, NewRoundForm, [&] {
        NewRoundForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(NewRoundForm));
        during(*NewRoundForm);
        if (NewRoundForm->isVisible())
            NewRoundForm->reject();
    });
    // The result is Accepted when during() got OK to close the dialog, and Rejected when it was
    // cancelled there or by the fallback above.
    return NewRoundForm->exec();
}

// Gives the texts in the box's own order; an empty box gives an empty list, which the "no courses
// stored" row compares with.
QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

// Each test opens the program through F and then works the one NewRoundForm through Exec(), in
// some tests twice, to see what a second showing keeps or resets. What must be seen while the
// dialog is open is copied into locals and checked after Exec() returns; the rest is read from the
// form, which outlives its closing.
class TestNewRound : public QObject
{
    Q_OBJECT

    WindowFixture F;

    // The stored courses are put in place before F.Open() and the preferred course is set on the
    // form after it, the same order as in CourseSelector(). Tests that need OK enabled from the
    // start pass a course that exists.
    void OpenWithCourses(const QString& preferred)
    {
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        NewRoundForm->SetPreferredCourse(preferred);
    }

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup()
    {
        F.Cleanup();
        // The default locale belongs to the whole process, and DateTextAndToday() sets it to
        // German. Putting it back here, which also happens after a failed test, keeps the month
        // and weekday names of later tests English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The selected column is the expected combo box index, where -1 means no current item.
    void CourseSelector_data()
    {
        QTest::addColumn<bool>("courses");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::newRow("no courses stored") << false << QString() << QStringList() << -1;
        // The match ignores letter case: "pine hollow" selects "Pine Hollow", the second of two
        // items, so index 1.
        QTest::newRow("preferred course, other case")
            << true << QStringLiteral("pine hollow")
            << QStringList{QStringLiteral("Lakeside"), QStringLiteral("Pine Hollow")} << 1;
        // A preferred course missing from the list is neither added nor replaced by another: both
        // stored courses are listed and none is selected.
        QTest::newRow("preferred course no longer exists")
            << true << QStringLiteral("Old Links")
            << QStringList{QStringLiteral("Lakeside"), QStringLiteral("Pine Hollow")} << -1;
        QTest::newRow("no preferred course")
            << true << QString()
            << QStringList{QStringLiteral("Lakeside"), QStringLiteral("Pine Hollow")} << -1;
    }

    void CourseSelector()
    {
        QFETCH(bool, courses);
        QFETCH(QString, preferred);
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        if (courses)
            QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        NewRoundForm->SetPreferredCourse(preferred);
        QStringList shown;
        // currentIndex() gives -1 or more, so -2 shows that the dialog was never examined.
        // Starting at -1 would let the rows that expect no selection pass by accident.
        int index = -2;
        bool okEnabled = false;
        bool okAfterPick = false;
        const int result = Exec([&](TNewRoundForm& dialog) {
            shown = Items(*Child<QComboBox>(&dialog, "CourseList"));
            index = Child<QComboBox>(&dialog, "CourseList")->currentIndex();
            okEnabled = Child<QPushButton>(&dialog, "OKButton")->isEnabled();
            // OK is disabled: the mouse cannot close the dialog with it.
            if (!okEnabled)
                QTest::mouseClick(Child<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
            // Down moves from no selection to the first course, and at the last course it stays
            // there. Either way a course is selected afterwards, unless the list is empty.
            Child<QComboBox>(&dialog, "CourseList")->setFocus();
            QTest::keyClick(Child<QComboBox>(&dialog, "CourseList"), Qt::Key_Down);
            okAfterPick = Child<QPushButton>(&dialog, "OKButton")->isEnabled();
        });
        QCOMPARE(NewRoundForm->windowTitle(), QStringLiteral("New Round"));
        QCOMPARE(NewRoundForm->size(), QSize(347, 170));
        // OK is clicked only while it is disabled, so no row closes the dialog itself and Exec()
        // cancels it. Accepted here would mean that the disabled button had worked.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(shown, items);
        QCOMPARE(index, selected);
        // OK follows the selection: enabled at index 1, disabled at -1.
        QCOMPARE(okEnabled, selected >= 0);
        // After the Down key OK must be enabled in each row that has courses, and still disabled
        // in the row without them.
        QCOMPARE(okAfterPick, !items.isEmpty());
    }

    void DateTextAndToday()
    {
        // The text is "yyyy-mm-dd" whatever the user's date format.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The form is opened with the German locale already set, so both its creation and its
        // showing run under a format that is not "yyyy-mm-dd".
        OpenWithCourses(QStringLiteral("Lakeside"));
        const int first = Exec([](TNewRoundForm& dialog) {
            Child<QDateEdit>(&dialog, "RoundDate")->setDate(QDate(2000, 6, 19));
            QTest::mouseClick(Child<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
        });
        QCOMPARE(first, int(QDialog::Accepted));
        // The text is read after the dialog has closed, as a caller of exec() would read it. The
        // single-digit month shows the padding: June gives "06".
        QCOMPARE(NewRoundForm->RoundDateText(), QStringLiteral("2000-06-19"));

        QDate shownAgain;
        // Nothing is pressed this time; Exec() cancels the dialog once the date is read. The date
        // accepted in the first showing, 2000-06-19, must not come back.
        Exec([&](TNewRoundForm& dialog) {
            shownAgain = Child<QDateEdit>(&dialog, "RoundDate")->date();
        });
        QCOMPARE(shownAgain, QDate::currentDate());
        QCOMPARE(NewRoundForm->RoundDateText(),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    void EscapeDoesNotClose_data()
    {
        // Both rows press Escape first; the column chooses which of the two ordinary ways out must
        // still work afterwards.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("then Cancel") << false;
        QTest::newRow("then the close box") << true;
    }

    void EscapeDoesNotClose()
    {
        QFETCH(bool, closeBox);
        OpenWithCourses(QStringLiteral("Lakeside"));
        bool openAfterEscape = false;
        bool closed = false;
        const int result = Exec([&](TNewRoundForm& dialog) {
            // The key goes to whichever control has the focus on opening, as it would from the
            // keyboard, and not straight to the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            openAfterEscape = dialog.isVisible();
            if (closeBox)
                dialog.close();
            else
                QTest::mouseClick(Child<QPushButton>(&dialog, "CancelButton"), Qt::LeftButton);
            // This has to be read inside the callback. Exec() cancels a dialog that is still open,
            // so the result would be Rejected even if Cancel or the close box had done nothing.
            closed = !dialog.isVisible();
        });
        QVERIFY(openAfterEscape);
        QVERIFY(closed);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    void EnterInScoreFieldDoesNotPressOK()
    {
        OpenWithCourses(QStringLiteral("Lakeside"));
        bool openAfterEnter = false;
        const int result = Exec([&](TNewRoundForm& dialog) {
            Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->setFocus();
            QTest::keyClick(Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit"), Qt::Key_Return);
            // Noted before the second Enter, which closes the dialog through OK and would hide
            // whether the first one had done so.
            openAfterEnter = dialog.isVisible();
            // Elsewhere Enter presses the default button.
            Child<QComboBox>(&dialog, "CourseList")->setFocus();
            QTest::keyClick(Child<QComboBox>(&dialog, "CourseList"), Qt::Key_Return);
        });
        QVERIFY(openAfterEnter);
        // The two Enter presses together give exactly one beep.
        QCOMPARE(F.Boxes->Beeps, 1);
        QCOMPARE(result, int(QDialog::Accepted));
    }

    // However OK is pressed, a score outside 20..130 is not what the round keeps.
    void OkAppliesRange_data()
    {
        // The how column picks the branch in OkAppliesRange(): "click", "tab", or anything else
        // for Alt+O. The value column is the score after OK: 500 comes down to 130, 9 goes up to
        // 20, and 87 stays as typed.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("clicking OK") << QStringLiteral("click") << QStringLiteral("500") << 130;
        QTest::newRow("Tab to OK and Space")
            << QStringLiteral("tab") << QStringLiteral("500") << 130;
        QTest::newRow("Alt+O, above") << QStringLiteral("alt") << QStringLiteral("500") << 130;
        QTest::newRow("Alt+O, below") << QStringLiteral("alt") << QStringLiteral("9") << 20;
        QTest::newRow("Alt+O, in range") << QStringLiteral("alt") << QStringLiteral("87") << 87;
        QTest::newRow("clicking OK, below") << QStringLiteral("click") << QStringLiteral("9") << 20;
    }

    void OkAppliesRange()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(int, value);
        OpenWithCourses(QStringLiteral("Lakeside"));
        const int result = Exec([&](TNewRoundForm& dialog) {
            // The score field has the focus before OK is used in each of the three ways. They
            // differ in how they leave it: Tab moves the focus to OK before the press, while Alt+O
            // is pressed with the focus still in the field.
            Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->setFocus();
            Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->setText(typed);
            if (how == QLatin1String("click")) {
                QTest::mouseClick(Child<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
            } else if (how == QLatin1String("tab")) {
                QTest::keyClick(Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit"), Qt::Key_Tab);
                // Space presses the button only if Tab has landed on it, so this makes sure the
                // row tests OK and not some other control.
                QVERIFY(Child<QPushButton>(&dialog, "OKButton")->hasFocus());
                QTest::keyClick(Child<QPushButton>(&dialog, "OKButton"), Qt::Key_Space);
            } else {
                QTest::keyClick(Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit"), Qt::Key_O,
                                Qt::AltModifier);
                // Qt animates a button pressed by its shortcut, so the click can come after
                // keyClick() has returned. Without this wait Exec() could find the dialog still
                // open and cancel it, and the result would be Rejected.
                QTRY_VERIFY(!dialog.isVisible());
            }
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Read after closing, so it is the score a caller gets and not one corrected only on the
        // screen.
        QCOMPARE(Child<TScoreSpinEdit>(NewRoundForm, "ScoreSpinEdit")->Value(), value);
    }

    // However the dialog was left, the next showing starts at the course with OK the default,
    // so that Enter keeps the round.
    void EnterAfterOkWasClicked_data()
    {
        // The keys column holds what is pressed before Enter in the second showing. With no
        // preferred course, Down must first pick one, as OK is disabled without a selection.
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("course preferred again") << QStringLiteral("Lakeside") << QList<int>{};
        QTest::newRow("no course preferred, one picked with the keyboard")
            << QString() << QList<int>{Qt::Key_Down};
    }

    void EnterAfterOkWasClicked()
    {
        QFETCH(QString, preferred);
        QFETCH(QList<int>, keys);
        OpenWithCourses(QStringLiteral("Lakeside"));
        // The first showing moves the focus away from the course list and leaves it on OK, so the
        // second has something to put back.
        const int first = Exec([](TNewRoundForm& dialog) {
            Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->setFocus();
            QTest::mouseClick(Child<QPushButton>(&dialog, "OKButton"), Qt::LeftButton);
        });
        QCOMPARE(first, int(QDialog::Accepted));
        // A window remembers its focused child while it is hidden. This confirms the starting
        // point: if the focus were already on the course list, the check of the second showing
        // would prove nothing.
        QCOMPARE(NewRoundForm->focusWidget(), Child<QPushButton>(NewRoundForm, "OKButton"));

        NewRoundForm->SetPreferredCourse(preferred);
        bool focusOnCourse = false;
        bool okDefault = false;
        const int second = Exec([&](TNewRoundForm& dialog) {
            // Focus and default button are noted before any key is sent, since the keys change the
            // state and the last one closes the dialog.
            focusOnCourse = QApplication::focusWidget() == Child<QComboBox>(&dialog, "CourseList");
            okDefault = Child<QPushButton>(&dialog, "OKButton")->isDefault();
            for (const int key : keys)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // Enter is sent to the focused control, the course list, and reaches OK only because
            // OK is the default button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(focusOnCourse);
        QVERIFY(okDefault);
        QCOMPARE(second, int(QDialog::Accepted));
        // An accepted dialog must have a course; in the second row it is the one picked with Down.
        QVERIFY(!Child<QComboBox>(NewRoundForm, "CourseList")->currentText().isEmpty());
    }

    // The arrows step the whole date by the unit of the selected part, past the ends of
    // weeks, months and years; the focus selects the day.
    void DateArrows_data()
    {
        // The parts of the long date "dddd, MMMM d, yyyy".
        enum Part
        {
            // The values are used as section indexes of the date edit, so their order must be that
            // of the format: weekday 0, month 1, day 2, year 3.
            Weekday,
            Month,
            Day,
            Year
        };
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("how"); // "up", "down" or "arrow button"
        QTest::addColumn<QDate>("expected");
        const QString up = QStringLiteral("up");
        const QString down = QStringLiteral("down");
        // 27 December 2026 is a Sunday. Up gives Monday the 28th, a step of one day, and does not
        // wrap to the Monday that began the same week.
        QTest::newRow("weekday past Sunday")
            << QDate(2026, 12, 27) << int(Weekday) << up << QDate(2026, 12, 28);
        QTest::newRow("weekday back past Monday")
            << QDate(2026, 12, 28) << int(Weekday) << down << QDate(2026, 12, 27);
        QTest::newRow("weekday, the arrow button")
            << QDate(2026, 12, 27) << int(Weekday) << QStringLiteral("arrow button")
            << QDate(2026, 12, 28);
        // The step carries into the month: 31 January becomes 1 February, not 1 January.
        QTest::newRow("day past the month's end")
            << QDate(2026, 1, 31) << int(Day) << up << QDate(2026, 2, 1);
        QTest::newRow("day back into the last year")
            << QDate(2026, 1, 1) << int(Day) << down << QDate(2025, 12, 31);
        QTest::newRow("month into the next year")
            << QDate(2026, 12, 15) << int(Month) << up << QDate(2027, 1, 15);
        // February 2026 has no 31st, so the day is cut to the month's last, the 28th, and does not
        // run over into March.
        QTest::newRow("month onto a shorter month")
            << QDate(2026, 1, 31) << int(Month) << up << QDate(2026, 2, 28);
        // 2023 has no 29 February, so one year back from it ends on the 28th.
        QTest::newRow("year from a leap day")
            << QDate(2024, 2, 29) << int(Year) << down << QDate(2023, 2, 28);
    }

    void DateArrows()
    {
        QFETCH(QDate, start);
        QFETCH(int, part);
        QFETCH(QString, how);
        QFETCH(QDate, expected);
        OpenWithCourses(QStringLiteral("Lakeside"));
        QDate result;
        QString selectedOnFocus;
        QString selectedAfter;
        Exec([&](TNewRoundForm& dialog) {
            QDateEdit* picker = Child<QDateEdit>(&dialog, "RoundDate");
            // The part numbers of the rows hold only for this format, so it is checked before one
            // of them is used.
            QCOMPARE(picker->displayFormat(), QStringLiteral("dddd, MMMM d, yyyy"));
            const QLineEdit* text = picker->findChild<QLineEdit*>();
            picker->setDate(start);
            Child<QComboBox>(&dialog, "CourseList")->setFocus();
            // The focus arrives by Tab from the course list, so that what the date edit selects on
            // being entered can be seen.
            QTest::keyClick(Child<QComboBox>(&dialog, "CourseList"), Qt::Key_Tab);
            QVERIFY(picker->hasFocus());
            selectedOnFocus = text->selectedText();
            // Set after the focus has arrived, because entering the control selects the day and
            // would undo an earlier choice.
            picker->setCurrentSectionIndex(part);
            if (how == QLatin1String("up")) {
                QTest::keyClick(picker, Qt::Key_Up);
            } else if (how == QLatin1String("down")) {
                QTest::keyClick(picker, Qt::Key_Down);
            } else {
                // The up button is the upper half of the control's right end.
                QTest::mouseClick(picker, Qt::LeftButton, {},
                                  QPoint(picker->width() - 5, picker->height() / 4));
            }
            result = picker->date();
            // The step must leave the same part current, so that pressing the arrow again goes on
            // with the same unit.
            QCOMPARE(picker->currentSectionIndex(), part);
            selectedAfter = text->selectedText();
        });
        // The format's "d" has no leading zero, so a start on 1 January expects "1".
        QCOMPARE(selectedOnFocus, QString::number(start.day()));
        QCOMPARE(result, expected);
        // The same part stays selected, showing its new text.
        QVERIFY(!selectedAfter.isEmpty());
        // The selected text must be a piece of the new date. For the year row that is "Tuesday,
        // February 28, 2023", where a selection of "2024" would fail.
        QVERIFY(QLocale()
                    .toString(result, QStringLiteral("dddd, MMMM d, yyyy"))
                    .contains(selectedAfter));
    }

    void TabOrder()
    {
        OpenWithCourses(QStringLiteral("Lakeside"));
        QStringList order;
        Exec([&](TNewRoundForm& dialog) {
            Child<QComboBox>(&dialog, "CourseList")->setFocus();
            const QList<QPair<QWidget*, QString>> controls = {
                {Child<QComboBox>(&dialog, "CourseList"), QStringLiteral("course")},
                {Child<QDateEdit>(&dialog, "RoundDate"), QStringLiteral("date")},
                {Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit"), QStringLiteral("score")},
                {Child<QPushButton>(&dialog, "OKButton"), QStringLiteral("OK")},
                {Child<QPushButton>(&dialog, "CancelButton"), QStringLiteral("Cancel")}};
            // Each step notes the control that has the focus and then presses Tab. A stop at a
            // control not in the list adds no name, so the order comes out short and the
            // comparison fails.
            for (int step = 0; step < 5; ++step) {
                for (const auto& [widget, name] : controls)
                    if (widget->hasFocus())
                        order << name;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        });
        QCOMPARE(order, QStringList({QStringLiteral("course"), QStringLiteral("date"),
                                     QStringLiteral("score"), QStringLiteral("OK"),
                                     QStringLiteral("Cancel")}));
    }
};

QTEST_MAIN(TestNewRound)
#include "tst_newround.moc"
