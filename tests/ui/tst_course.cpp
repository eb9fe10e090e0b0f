/*
 * Drives the course list dialog with mouse and keys, and checks the grid, the saved course file,
 * the beeps and the recorded message boxes. Open() puts a course file in place and then creates
 * the forms; the dialog is shown after that, as showing it fills the grid. Answers to a
 * confirmation are set in F.Boxes before the click that asks for them. Two ways of counting rows
 * are in play: Qt's rows start at 0 with the first course, while GridRow() gives 0 for the header
 * row and 1 for the first course.
 */
#include "WindowFixture.h"
#include "data/CourseStore.h"
#include "data/Profile.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"
#include "ui/NewCourse.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace Linksmere;
using Linksmere::Testing::ReadAll;
using Testing::Child;

namespace {

// Compared character by character with the box that Delete shows, so a change of the program's
// wording has to be made here too.
const QString DeleteQuestion = QStringLiteral(
    "Deleting is permanent, continue?\n\nNote: Any rounds using this course will become invalid!");

TCourseGrid& Grid()
{
    // The controls have to exist before the lookup by object name, as a test may ask for the grid
    // before the dialog is first shown.
    CourseForm->EnsureControls();
    return *Child<TCourseGrid>(CourseForm, "CourseGrid");
}

QString Cell(int row, int column)
{
    // A cell without an item reads as an empty string, so callers can't tell it from a cell with
    // empty text.
    const QTableWidgetItem* item = Grid().item(row, column);
    return item ? item->text() : QString();
}

QStringList GridNames()
{
    QStringList names;
    for (int row = 0; row < Grid().rowCount(); ++row)
        names << Cell(row, 0);
    return names;
}

// Takes Qt's row number, not the grid's own: ClickRow(0) hits the first course, after which
// GridRow() is 1.
void ClickRow(int row)
{
    const QRect place = Grid().visualRect(Grid().model()->index(row, 0));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, place.center());
}

// A point of the grid below its last row.
QPoint BelowRows()
{
    // Four pixels above the lower edge of the viewport, in its coordinates. The fixtures have to
    // stay short enough to leave that spot free; a double-click there then acts on the current row
    // without choosing another.
    return {10, Grid().viewport()->height() - 4};
}

// Presses New... and, in the dialog that opens, types the course and presses OK.
void AddCourse(const QString& name, const QString& rating, const QString& slope)
{
    // Queued before the click below, because the dialog that the click opens runs its own event
    // loop and the timer fires inside it. The strings are captured by value.
    QTimer::singleShot(0, NewCourseForm, [=] {
        Child<QLineEdit>(NewCourseForm, "RatingEdit")->setText(rating);
        Child<QLineEdit>(NewCourseForm, "SlopeEdit")->setText(slope);
        Child<QLineEdit>(NewCourseForm, "NameEdit")->setText(name);
        QTest::mouseClick(Child<QPushButton>(NewCourseForm, "OKButton"), Qt::LeftButton);
        // Still visible means that OK did not accept the input. Closing the dialog here lets the
        // test go on to its checks instead of waiting in the dialog.
        if (NewCourseForm->isVisible())
            NewCourseForm->reject();
    });
    QTest::mouseClick(Child<QPushButton>(CourseForm, "NewButton"), Qt::LeftButton);
}

// Key presses and focus changes are only dependable in the active window, so tests that use them
// come through here rather than call show() alone.
void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without it. init() and cleanup() run around each row, so a row starts with
// fresh forms and files.
class TestCourse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup();

    void ListsCoursesInCollationOrder();
    void StartUpCurrentRow_data();
    void StartUpCurrentRow();
    void FirstCourseAddedIsNotCurrent();
    void NewCourseReloadsList_data();
    void NewCourseReloadsList();
    void DeleteCourse_data();
    void DeleteCourse();
    void DeleteWriteFailure();
    void EscapeIgnoredCloseBoxCloses();

private:
    // An empty name copies no file, which gives a test without courses.
    void Open(const QString& coursesFixture);

    Testing::WindowFixture F;
};

void TestCourse::cleanup()
{
    // The hook is global and would outlive the test that set it. It is cleared here, not in that
    // test, because cleanup() also runs after a failed check has left the test early.
    Data::SetSaveFaultHook(nullptr);
    F.Cleanup();
}

void TestCourse::Open(const QString& coursesFixture)
{
    if (!coursesFixture.isEmpty())
        QVERIFY(Testing::CopyFixture(QStringLiteral("course/") + coursesFixture, F.CoursesPath()));
    F.Create();
}

void TestCourse::ListsCoursesInCollationOrder()
{
    Open(QStringLiteral("several.ini"));
    // The grid is filled when the dialog shows.
    QCOMPARE(Grid().rowCount(), 1);
    // The four courses replace the single row that the grid had before it was shown.
    CourseForm->show();

    QCOMPARE(CourseForm->windowTitle(), QStringLiteral("Golf Courses"));
    QCOMPARE(Grid().model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(Grid().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rating"));
    QCOMPARE(Grid().model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Slope"));
    QCOMPARE(Grid().model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Par"));
    // The order ignores case: comparing character codes would put "Birch Run" and "Dune Ridge"
    // before "alder Creek".
    QCOMPARE(GridNames(),
             QStringList({QStringLiteral("alder Creek"), QStringLiteral("Birch Run"),
                          QStringLiteral("cedar Flats"), QStringLiteral("Dune Ridge")}));
    // A rating that is no integer reads as 0; -1 keeps its low 16 bits.
    const QStringList ratings{Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1)};
    const QStringList slopes{Cell(0, 2), Cell(1, 2), Cell(2, 2), Cell(3, 2)};
    // Ratings are held in tenths, so the low 16 bits of -1, 65535, are shown as 6553.5.
    QCOMPARE(ratings, QStringList({QStringLiteral("72.5"), QStringLiteral("0.0"),
                                   QStringLiteral("71.5"), QStringLiteral("6553.5")}));
    // Slopes are shown undivided, so the same 16-bit value appears as 65535.
    QCOMPARE(slopes, QStringList({QStringLiteral("113"), QStringLiteral("120"),
                                  QStringLiteral("65535"), QStringLiteral("0")}));
    // A par outside 27..90 is none.
    const QStringList pars{Cell(0, 3), Cell(1, 3), Cell(2, 3), Cell(3, 3)};
    QCOMPARE(pars, QStringList({QStringLiteral("72"), QString(), QString(), QString()}));
    QCOMPARE(Grid().GridRow(), 1);
}

// Three actions with three course files make nine rows. The expected result depends on the file
// alone, as OK, double-click and Enter have to behave alike.
void TestCourse::StartUpCurrentRow_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<QString>("selected"); // empty: only a beep, the dialog stays open

    for (const char* action : {"OK", "double-click", "Enter"}) {
        QTest::addRow("no courses, %s", action) << QString() << action << 0 << QString();
        QTest::addRow("one course, %s", action)
            << QStringLiteral("one.ini") << action << 1 << QStringLiteral("Birch Run");
        QTest::addRow("several courses, %s", action)
            << QStringLiteral("several.ini") << action << 1 << QStringLiteral("alder Creek");
    }
}

void TestCourse::StartUpCurrentRow()
{
    QFETCH(QString, fixture);
    QFETCH(QString, action);
    QFETCH(int, gridRow);
    QFETCH(QString, selected);

    Open(fixture);
    ShowActive(*CourseForm);
    // A Qt item view without a current item may choose one when it gets the focus, so the row is
    // checked after this. Enter also needs the focus here.
    Grid().setFocus(Qt::TabFocusReason);
    QCOMPARE(Grid().GridRow(), gridRow);

    // A value no fixture expects shows that the action really sets the selection: without courses
    // it has to end up empty, not merely stay as it was.
    CourseForm->SetSelectedCourse(QStringLiteral("stale"));
    if (action == QLatin1String("OK"))
        QTest::mouseClick(Child<QPushButton>(CourseForm, "OKButton"), Qt::LeftButton);
    else if (action == QLatin1String("double-click"))
        QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, BelowRows());
    else
        QTest::keyClick(&Grid(), Qt::Key_Return);

    QCOMPARE(CourseForm->SelectedCourse(), selected);
    // Without a course there is one beep and the dialog stays; with one there is no beep and the
    // dialog closes as accepted.
    QCOMPARE(F.Boxes->Beeps, selected.isEmpty() ? 1 : 0);
    QCOMPARE(CourseForm->isVisible(), selected.isEmpty());
    if (!selected.isEmpty())
        QCOMPARE(CourseForm->result(), int(QDialog::Accepted));
}

void TestCourse::FirstCourseAddedIsNotCurrent()
{
    Open(QString());
    ShowActive(*CourseForm);
    AddCourse(QStringLiteral("Birch Run"), QStringLiteral("72.0"), QStringLiteral("120"));

    QCOMPARE(GridNames(), QStringList{QStringLiteral("Birch Run")});
    // A fixed header row would have made the new course's row current.
    QCOMPARE(Grid().GridRow(), 0);
    // Coming back to the grid by keyboard does not make a course row current either.
    ShowActive(*CourseForm);
    // Moving the focus to a button first makes the next line a real change of focus, even if the
    // grid had it already.
    Child<QPushButton>(CourseForm, "NewButton")->setFocus(Qt::TabFocusReason);
    Grid().setFocus(Qt::TabFocusReason);
    QVERIFY(Grid().hasFocus());
    QCOMPARE(Grid().GridRow(), 0);

    // The header row is current: OK and double-click beep, Delete asks and does nothing.
    QTest::mouseClick(Child<QPushButton>(CourseForm, "OKButton"), Qt::LeftButton);
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, BelowRows());
    QCOMPARE(F.Boxes->Beeps, 2);
    // The answer is Yes, so it is the header row, not the answer, that keeps the course from being
    // deleted.
    F.Boxes->ConfirmAnswers = {true};
    QTest::mouseClick(Child<QPushButton>(CourseForm, "DeleteButton"), Qt::LeftButton);
    QCOMPARE(F.Boxes->Count(Boxes::Kind::Confirm), 1);
    QCOMPARE(GridNames(), QStringList{QStringLiteral("Birch Run")});
    // The file is checked as well as the grid; a course is a section there, named after the
    // course.
    QVERIFY(
        Testing::SectionExists(Data::ProfileFile(F.CoursesPath()), QStringLiteral("Birch Run")));
    QVERIFY(CourseForm->isVisible());

    // The header row can be made current again, by mouse or by key, until the grid is reset.
    ClickRow(0);
    QCOMPARE(Grid().GridRow(), 1);
    QTest::mousePress(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseRelease(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(Grid().GridRow(), 0);
    QTest::keyClick(&Grid(), Qt::Key_Down);
    QCOMPARE(Grid().GridRow(), 1);
    QTest::keyClick(&Grid(), Qt::Key_Up);
    QCOMPARE(Grid().GridRow(), 0);
    QTest::mouseClick(Child<QPushButton>(CourseForm, "OKButton"), Qt::LeftButton);
    // Beeps add up over the whole test: two from before and one for this OK.
    QCOMPARE(F.Boxes->Beeps, 3);

    ClickRow(0);
    QTest::mouseClick(Child<QPushButton>(CourseForm, "OKButton"), Qt::LeftButton);
    QCOMPARE(CourseForm->SelectedCourse(), QStringLiteral("Birch Run"));
    QVERIFY(!CourseForm->isVisible());
}

void TestCourse::NewCourseReloadsList_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<int>("row");

    QTest::newRow("first course into an empty list")
        << QString() << "Birch Run" << QStringList{"Birch Run"} << 0 << 0;
    // "alder Creek" sorts before the course already there, so it takes row 0 and becomes the
    // current one as grid row 1.
    QTest::newRow("second course makes row 1 current")
        << "one.ini"
        << "alder Creek" << QStringList{"alder Creek", "Birch Run"} << 1 << 0;
    QTest::newRow("existing name replaces its figures")
        << "one.ini"
        << "Birch Run" << QStringList{"Birch Run"} << 1 << 0;
    // The name keeps the spelling it had in the file; only the figures are replaced.
    QTest::newRow("existing name in other case")
        << "one.ini"
        << "BIRCH RUN" << QStringList{"Birch Run"} << 1 << 0;
    // The changed course is in row 1, yet grid row 1, which is "alder Creek" in row 0, is current:
    // the reload goes to the first course, not to the one entered.
    QTest::newRow("existing name among several")
        << "two.ini"
        << "Birch Run" << QStringList{"alder Creek", "Birch Run"} << 1 << 1;
}

void TestCourse::NewCourseReloadsList()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QStringList, names);
    QFETCH(int, gridRow);
    QFETCH(int, row);

    Open(fixture);
    CourseForm->show();
    AddCourse(name, QStringLiteral("68.4"), QStringLiteral("131"));

    QCOMPARE(GridNames(), names);
    QCOMPARE(Cell(row, 1), QStringLiteral("68.4"));
    QCOMPARE(Cell(row, 2), QStringLiteral("131"));
    QCOMPARE(Grid().GridRow(), gridRow);
    QCOMPARE(Data::ReadCourseNames(Data::ProfileFile(F.CoursesPath())), names);
    QCOMPARE(F.Boxes->Boxes.size(), 0);
}

void TestCourse::DeleteCourse_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("clickRow");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<QString>("selected");

    // After a deletion the first remaining course is current, and SelectedCourse() holds the name
    // just deleted.
    QTest::newRow("one of several")
        << "several.ini" << 1 << true << QStringList{"alder Creek", "cedar Flats", "Dune Ridge"}
        << 1 << "Birch Run";
    // Nothing moves on No: the click on row 1 made grid row 2 current, and it stays so.
    QTest::newRow("answered No") << "several.ini" << 1 << false
                                 << QStringList{"alder Creek", "Birch Run", "cedar Flats",
                                                "Dune Ridge"}
                                 << 2 << "";
    QTest::newRow("down to one course, which is current")
        << "two.ini" << 1 << true << QStringList{"alder Creek"} << 1 << "Birch Run";
    QTest::newRow("the last course") << "one.ini" << 0 << true << QStringList{} << 0 << "Birch Run";
}

void TestCourse::DeleteCourse()
{
    QFETCH(QString, fixture);
    QFETCH(int, clickRow);
    QFETCH(bool, answer);
    QFETCH(QStringList, names);
    QFETCH(int, gridRow);
    QFETCH(QString, selected);

    QVERIFY(Testing::CopyFixture(QStringLiteral("course/players.ini"), F.PlayersPath()));
    // Kept as raw bytes, so that any rewriting of the players file by the deletion would show.
    const QByteArray players = ReadAll(F.PlayersPath());
    Open(fixture);
    CourseForm->show();
    ClickRow(clickRow);

    F.Boxes->ConfirmAnswers = {answer};
    QTest::mouseClick(Child<QPushButton>(CourseForm, "DeleteButton"), Qt::LeftButton);

    QCOMPARE(F.Boxes->Boxes.size(), 1);
    QCOMPARE(F.Boxes->Boxes[0].What, Boxes::Kind::Confirm);
    QCOMPARE(F.Boxes->Boxes[0].Text, DeleteQuestion);
    QCOMPARE(GridNames(), names);
    QCOMPARE(Data::ReadCourseNames(Data::ProfileFile(F.CoursesPath())), names);
    QCOMPARE(Grid().GridRow(), gridRow);
    QCOMPARE(CourseForm->SelectedCourse(), selected);
    // Rounds that name a deleted course keep the name.
    QCOMPARE(ReadAll(F.PlayersPath()), players);

    // OK takes whatever is current now, or only beeps.
    QTest::mouseClick(Child<QPushButton>(CourseForm, "OKButton"), Qt::LeftButton);
    QCOMPARE(F.Boxes->Beeps, gridRow == 0 ? 1 : 0);
    // Grid row 1 is names[0]. In the row answered No, grid row 2 gives names[1], "Birch Run".
    if (gridRow > 0)
        QCOMPARE(CourseForm->SelectedCourse(), names.at(gridRow - 1));
}

void TestCourse::DeleteWriteFailure()
{
    Open(QStringLiteral("two.ini"));
    const QByteArray before = ReadAll(F.CoursesPath());
    CourseForm->show();
    // Answers true at whichever save step asks, which makes the save fail. Set after the dialog is
    // shown, so that it covers just the deletion.
    Data::SetSaveFaultHook([](Data::SaveStep) { return true; });
    F.Boxes->ConfirmAnswers = {true};

    QTest::mouseClick(Child<QPushButton>(CourseForm, "DeleteButton"), Qt::LeftButton);

    QCOMPARE(F.Boxes->Count(Boxes::Kind::TopLevelError), 1);
    QCOMPARE(F.Boxes->Boxes.last().Text,
             QStringLiteral("Unable to write to %1.").arg(F.CoursesPath()));
    // A failed save must leave the file byte for byte as it was, and the grid in step with it.
    QCOMPARE(ReadAll(F.CoursesPath()), before);
    QCOMPARE(GridNames(),
             QStringList({QStringLiteral("alder Creek"), QStringLiteral("Birch Run")}));
    QCOMPARE(Grid().GridRow(), 1);
    QVERIFY(CourseForm->isVisible());
}

void TestCourse::EscapeIgnoredCloseBoxCloses()
{
    Open(QStringLiteral("two.ini"));
    ShowActive(*CourseForm);
    Grid().setFocus();
    // QDialog closes on Escape by default, so the key is sent both to the focused grid and to the
    // dialog itself.
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    QTest::keyClick(CourseForm, Qt::Key_Escape);
    QVERIFY(CourseForm->isVisible());

    CourseForm->close();
    QVERIFY(!CourseForm->isVisible());
    QCOMPARE(CourseForm->result(), int(QDialog::Rejected));
    QCOMPARE(F.Boxes->Beeps, 0);
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestCourse)
#include "tst_course.moc"
