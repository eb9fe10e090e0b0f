// What a screen reader hears: every control a user can focus says what it is.

#include "WindowFixture.h"

#include "report/Report.h"
#include "ui/About.h"
#include "ui/Course.h"
#include "ui/NewCourse.h"
#include "ui/NewRound.h"
#include "ui/Notes.h"
#include "ui/Trend.h"
#include "ui/TrendChart.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

// Asks Qt's accessibility interfaces, which assistive tools use, for names, values, roles and
// descriptions instead of reading the widgets' own properties. The tests open the program's
// windows on the players and courses fixtures through OpenAll and then show the one they examine.
// UnnamedControls sweeps a whole window and returns one line for each control at fault, so an
// empty list is a pass; the other tests expect exact texts for chosen controls.
QAccessibleInterface* Accessible(QWidget* widget)
{
    // The result can be null, and it belongs to Qt's own cache, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(widget);
}

// The controls of a window a user can focus whose accessible name is empty, or, for a combo
// box, no more than the item it shows. Hidden parts, popups and parts that hand their focus
// to another widget are no controls of their own.
QStringList UnnamedControls(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the control would show if its window did, so the sweep does
        // not depend on the window having reached the screen. The window() comparison drops
        // popups, which are windows of their own although they are children here.
        if (widget->focusPolicy() == Qt::NoFocus || widget->window() != &window ||
            !widget->isVisibleTo(&window) || widget->focusProxy())
            continue;
        QAccessibleInterface* accessible = Accessible(widget);
        // A control without any interface gets an empty name and is reported like an unnamed one.
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        // A combo box named "Lakeside" while its value is "Lakeside" tells the listener what is
        // chosen but not what the choice is for.
        const bool namedByValue = accessible && accessible->role() == QAccessible::ComboBox &&
                                  name == accessible->text(QAccessible::Value).trimmed();
        // Class and position are given because an object name can be empty, and then they are what
        // leads to the control.
        if (name.isEmpty() || namedByValue)
            unnamed << QStringLiteral("%1 \"%2\" at (%3, %4) named \"%5\"")
                           .arg(QString::fromLatin1(widget->metaObject()->className()),
                                widget->objectName())
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(name);
    }
    return unnamed;
}

// The report preview as the Print button opens it; walks it while it is open.
QStringList UnnamedPreviewControls()
{
    // Starts out as a failure: if the timer finds no visible preview, the list stays non-empty and
    // the test fails instead of passing unchecked.
    QStringList unnamed{QStringLiteral("no preview opened")};
    // Queued before Preview() is called, because it has to fire while that call is still running:
    // the list it fills through the reference is returned right afterwards.
    QTimer::singleShot(0, ReportForm, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
            if (preview && preview->isVisible()) {
                unnamed = UnnamedControls(*preview);
                // Ends the preview, so that Preview() can return.
                preview->close();
            }
        }
    });
    ReportForm->Preview();
    return unnamed;
}

} // namespace

// Each test starts with OpenAll, so the windows exist with data in them before a control is looked
// up.
class TestAccessibility : public QObject
{
    Q_OBJECT

    WindowFixture F;
    // Not one of the windows F creates; EveryControlNamed makes it when its row asks for it. As a
    // member it outlives the branch that builds it and is still there for the sweep.
    std::unique_ptr<TAboutForm> About;

    // Every window of the program, the data files holding players and courses.
    void OpenAll(const QString& preferredCourse)
    {
        // The files are in place before the windows are created. A failed check here returns from
        // OpenAll only, not from the test that called it.
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        // The form exists only after F.Open().
        NewRoundForm->SetPreferredCourse(preferredCourse);
    }

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup()
    {
        // Goes before the fixture takes away the other windows and the data directory. It also
        // runs after a test that failed halfway, so no window is carried into the next row.
        About.reset();
        F.Cleanup();
    }

    void ControlNames_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("preferred"); // the course New Round opens with
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // null: not compared

        QTest::newRow("player list") << "PlayerListBox" << QString() << "Players" << QString();
        QTest::newRow("course grid") << "CourseGrid" << QString() << "Courses" << QString();
        QTest::newRow("course selector, a course chosen") << "CourseList"
                                                          << "Lakeside"
                                                          << "Course"
                                                          << "Lakeside";
        QTest::newRow("course selector, none chosen")
            << "CourseList" << QString() << "Course" << QString(QLatin1String(""));
    }

    void ControlNames()
    {
        QFETCH(QString, control);
        QFETCH(QString, preferred);
        QFETCH(QString, name);
        QFETCH(QString, value);
        OpenAll(preferred);

        // The main window is already shown by OpenAll; the other two controls need their own
        // window shown first.
        QWidget* widget = Child<TPlayerListView>(MainForm, "PlayerListBox");
        if (control == QLatin1String("CourseGrid")) {
            CourseForm->show();
            widget = Child<TCourseGrid>(CourseForm, "CourseGrid");
        } else if (control == QLatin1String("CourseList")) {
            NewRoundForm->show();
            widget = Child<QComboBox>(NewRoundForm, "CourseList");
            // Makes sure the form really opened with the row's course, or with none, before the
            // accessible value is judged.
            QCOMPARE(Child<QComboBox>(NewRoundForm, "CourseList")->currentText(), value);
        }
        QAccessibleInterface* accessible = Accessible(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // The test is for null, not for empty: an expected value that is empty but not null is
        // still compared, which the row with no course chosen relies on.
        if (!value.isNull())
            QCOMPARE(accessible->text(QAccessible::Value), value);
    }

    // The value and the text follow the choice while the name stays.
    void CourseSelectorValueFollowsChoice()
    {
        // Opens with another course than the one chosen below, so a value that did not follow the
        // change would show up.
        OpenAll(QStringLiteral("Lakeside"));
        NewRoundForm->show();
        Child<QComboBox>(NewRoundForm, "CourseList")->setCurrentText(QStringLiteral("Pine Hollow"));
        QAccessibleInterface* accessible = Accessible(Child<QComboBox>(NewRoundForm, "CourseList"));
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Course"));
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Pine Hollow"));
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        // A screen reader reads the value of a combo box as its text.
        QAccessibleTextInterface* text = accessible->textInterface();
        // Null when the control offers no text to assistive tools.
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Pine Hollow"));
        // The list of courses is still there to be read and chosen from.
        QCOMPARE(accessible->childCount(), 1);
        // The one child is the list, and its two entries must be Lakeside and Pine Hollow, since
        // this test has the selector show both.
        QCOMPARE(accessible->child(0)->role(), QAccessible::List);
        QCOMPARE(accessible->child(0)->childCount(), 2);
    }

    void EveryControlNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("Golf Courses") << "courses";
        QTest::newRow("New Course") << "new course";
        QTest::newRow("New Round") << "new round";
        QTest::newRow("Notes") << "notes";
        QTest::newRow("report preview") << "preview";
        QTest::newRow("Handicap Trend") << "trend";
        QTest::newRow("About Linksmere") << "about";
    }

    void EveryControlNamed()
    {
        QFETCH(QString, window);
        OpenAll(QStringLiteral("Lakeside"));

        QStringList unnamed;
        // The preview exists only while Preview() runs, so it is swept from inside that call and
        // cannot take the common path below.
        if (window == QLatin1String("preview")) {
            unnamed = UnnamedPreviewControls();
        } else {
            // "main" has no branch of its own. A name no branch matches also ends up here and
            // would sweep the main window, so a new row needs a new branch. For the trend,
            // ShowTrendForm() runs before TrendForm is read; the comma operator keeps that order.
            QWidget* shown = MainForm;
            if (window == QLatin1String("courses"))
                shown = CourseForm;
            else if (window == QLatin1String("new course"))
                shown = NewCourseForm;
            else if (window == QLatin1String("new round"))
                shown = NewRoundForm;
            else if (window == QLatin1String("notes"))
                shown = NotesForm;
            else if (window == QLatin1String("trend"))
                shown = (ShowTrendForm(), TrendForm);
            else if (window == QLatin1String("about"))
                shown = (About = std::make_unique<TAboutForm>()).get();
            shown->show();
            unnamed = UnnamedControls(*shown);
        }
        // The descriptions become the failure message, so one run names every control at fault in
        // that window.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    }

    // The trend table is read cell by cell, with its column headers, like the round grid; the
    // chart that cannot be read says where its values are.
    void TrendReadable()
    {
        OpenAll(QString());
        ShowTrendForm();
        // The trend's first row is the main grid's last round: with 5 rounds, RoundCount gives 5
        // and row 4 of the grid is compared. At least one round must be shown, or the row would be
        // -1.
        QCOMPARE(Child<QTableWidget>(TrendForm, "TrendGrid")->item(0, 0)->text(),
                 Cell(Testing::RoundCount(MainForm->ShownRounds()) - 1, 0));

        QAccessibleInterface* table = Accessible(Child<QTableWidget>(TrendForm, "TrendGrid"));
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Rounds and indexes"));
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->columnCount(), 8);
        // Cell (0, 0) is the first data cell, not a header; the header is asked for through
        // columnDescription below.
        QAccessibleInterface* cell = cells->cellAt(0, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name),
                 Child<QTableWidget>(TrendForm, "TrendGrid")->item(0, 0)->text());
        QCOMPARE(cells->columnDescription(0), QStringLiteral("Date"));

        // The label needs no name of its own: what it shows is what is read out.
        QAccessibleInterface* summary = Accessible(Child<QLabel>(TrendForm, "WhsLabel"));
        QCOMPARE(summary->text(QAccessible::Name), Child<QLabel>(TrendForm, "WhsLabel")->text());
        QAccessibleInterface* chart = Accessible(Child<TTrendChart>(TrendForm, "Chart"));
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Handicap trend chart"));
        QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("table below")));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
