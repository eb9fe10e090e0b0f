/*
 * Runs the real windows against settings, player and course files in a data folder and checks what
 * reaches the screen and what is written back. Most tests put their files in place, open the
 * windows, act on a grid or form, then close them and read the settings file again, because the
 * column widths are saved on exit. A save hook counts or fails the steps of that write, and
 * message boxes are recorded by the fixture so that a test can count them. Files must be written
 * before the windows open, and the hook is set after opening so that it sees just the exit. The
 * remaining tests build single forms through maker functions and check size, flags, placement,
 * visibility and font choice.
 */
#include "WindowFixture.h"
#include "data/LayoutSettings.h"
#include "data/Profile.h"
#include "data/Seams.h"
#include "ui/FormLook.h"
#include "ui/NewCourse.h"
#include "ui/Notes.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Linksmere;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::WriteAll;
using Testing::Child;

namespace {

// A course list dialog of the test's own, on the data folder's course file and the main
// window's settings file.
TCourseForm* NewCourseList()
{
    // MainForm is dereferenced here, so a main window must exist before this is called. The caller
    // owns the dialog returned.
    return new TCourseForm(Data::DataDirectory() + QStringLiteral("/Courses.ini"),
                           MainForm->SettingsFile());
}

// The keys of one section of the settings file, in file order, as "key=value" without blanks.
QStringList SectionLines(const QString& section)
{
    // The whole file is read again on each call, so the result shows what is on disk at that
    // moment and not what a window holds.
    QStringList lines =
        Testing::SectionLines(ReadAll(Testing::WindowFixture::SettingsPath()), section);
    // Blanks go from the whole line, values included, so "Name = 242" and "Name=242" compare
    // equal.
    for (QString& line : lines)
        line.remove(QLatin1Char(' '));
    return lines;
}

// Right-clicks the grid's header as the mouse does, through the window, and returns the
// menu that comes up.
QMenu* OpenHeaderMenu(QTableView& grid)
{
    const QHeaderView* header = grid.horizontalHeader();
    // The click below goes to the native window, which takes positions in its own coordinates, so
    // the point is mapped out of the header first. It lies 20 pixels from the header's left edge,
    // at half its height.
    const QPoint inWindow = header->mapTo(grid.window(), QPoint(20, header->height() / 2));
    // windowHandle() is null until the window has a native handle, so the window must have been
    // shown before this.
    QTest::mouseClick(grid.window()->windowHandle(), Qt::RightButton, {}, inWindow);
    // The cast gives null both when nothing popped up and when the popup is no menu, so the caller
    // has to check the result.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Widths come in grid column order, Name, Rating, Slope, Par, while a fresh settings file lists
// Slope before Rating. A hidden column counts as 0. The grid must exist already, which Open() sees
// to.
QList<int> CourseWidths()
{
    QList<int> widths;
    for (int column = 0; column < Data::CourseColumn::Count; ++column)
        widths << ColumnWidth(*Child<TCourseGrid>(CourseForm, "CourseGrid"), column);
    return widths;
}

using FormMaker = std::function<QWidget*()>;

} // namespace

// Test data rows carry their values as QVariant, which needs the type declared to the meta-type
// system. The macro specialises a template of the global namespace, so it has to stand outside the
// unnamed one.
Q_DECLARE_METATYPE(FormMaker)

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the private slots by itself: this one runs once before the tests, init() and
    // cleanup() run around every data row, and a slot ending in _data supplies the rows for the
    // test of the same name.
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup();

    void DefaultsWithoutSettingsFile();
    void ExitWritesAtMostOnce_data();
    void ExitWritesAtMostOnce();
    void StoredWidths_data();
    void StoredWidths();
    void ResizedWidthIsSaved();
    void FailedSaveSkipsTheRest();
    void UnwritableFileGivesOneBoxAtExit();
    void ColumnChooser_data();
    void ColumnChooser();
    void FixedFormSetUp_data();
    void FixedFormSetUp();
    void MainControlsInTheClientArea_data();
    void MainControlsInTheClientArea();
    void FirstShowingShowsControls_data();
    void FirstShowingShowsControls();
    void FormFace_data();
    void FormFace();

private:
    // Kept out of the slots section, since Qt Test would otherwise run these two helpers as tests.
    void Open();
    void Exit();
    Testing::WindowFixture F;
};

// Runs after a failed check too, when the test function has returned early. The hook goes first:
// the hooks set by the tests hold references to local variables that no longer exist, so a save
// made during the fixture's own cleanup must not reach them.
void TestLayout::cleanup()
{
    Data::SetSaveFaultHook(nullptr);
    F.Cleanup();
}

// The course list makes its controls on first showing. Asking for them here lets a test find
// CourseGrid without putting the dialog on the screen.
void TestLayout::Open()
{
    F.Create();
    CourseForm->EnsureControls();
}

// The windows destroyed as at exit: the course list dialog first, then the main window.
void TestLayout::Exit()
{
    F.Close();
}

void TestLayout::DefaultsWithoutSettingsFile()
{
    // The defaults can be seen only if nothing was stored, so the test first makes sure that it
    // starts without a file.
    QVERIFY(!QFile::exists(F.SettingsPath()));
    Open();
    QCOMPARE(CourseWidths(), QList<int>({242, 64, 64, 40}));

    // The course list hands its widths to the main window, which writes both grids' at once;
    // the course list's section comes first in the file, as when each window wrote its own.
    Exit();
    // Keeping just the lines that begin with "[" leaves the section headers in file order, which
    // checks the order and that there are no others.
    QCOMPARE(QString::fromUtf8(ReadAll(F.SettingsPath()))
                 .split(QLatin1Char('\n'))
                 .filter(QRegularExpression(QStringLiteral("^\\["))),
             QStringList({QStringLiteral("[CourseColumn]"), QStringLiteral("[RoundColumn]")}));
    // File order puts Slope before Rating, the reverse of the grid. Both are 64 here;
    // ResizedWidthIsSaved gives them different widths and so tells them apart.
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")),
             QStringList({QStringLiteral("Name=242"), QStringLiteral("Slope=64"),
                          QStringLiteral("Rating=64"), QStringLiteral("Par=40")}));
    QStringList roundKeys;
    // Only the part before "=" is kept, so this checks which keys are written and their order and
    // leaves the round widths themselves aside.
    for (const QString& line : SectionLines(QStringLiteral("RoundColumn")))
        roundKeys << line.section(QLatin1Char('='), 0, 0);
    QCOMPARE(roundKeys, QStringList({QStringLiteral("Date"), QStringLiteral("Score"),
                                     QStringLiteral("Slope"), QStringLiteral("Rating"),
                                     QStringLiteral("Course"), QStringLiteral("HandDif")}));
    QCOMPARE(F.Boxes->Boxes.size(), 0);
}

void TestLayout::ExitWritesAtMostOnce_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no file
    QTest::addColumn<int>("saves");

    // These are the default widths in the order in which the exit writes them, so a file with this
    // text leaves the exit nothing to change.
    const QByteArray asSaved = "[CourseColumn]\nName=242\nSlope=64\nRating=64\nPar=40\n"
                               "[RoundColumn]\nDate=70\nScore=34\nSlope=34\nRating=38\n"
                               "Course=125\nHandDif=0\n";
    QTest::newRow("no settings file") << QByteArray() << 1;
    QTest::newRow("every width as stored") << asSaved << 0;
    // "200x" is no number, so the grid takes the default 242. That differs from the stored text,
    // and the exit has to write.
    QTest::newRow("a course width to change")
        << QByteArray(asSaved).replace("Name=242", "Name=200x") << 1;
    QTest::newRow("a round width to change")
        << QByteArray(asSaved).replace("Date=70", "Date=x") << 1;
    // Changes in both sections must still add up to one write, not one for each grid.
    QTest::newRow("both grids' widths to change")
        << QByteArray(asSaved).replace("Name=242", "Name=x").replace("Date=70", "Date=x") << 1;
}

void TestLayout::ExitWritesAtMostOnce()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, saves);

    if (!settings.isEmpty())
        QVERIFY(WriteAll(F.SettingsPath(), settings));
    // The stored widths are taken up when the windows are made, so the file has to be in place by
    // now.
    Open();
    int created = 0;
    // Set after opening, so that just the exit's saves are counted. Creating the temporary file
    // stands for one replacement of the settings file, and returning false lets the step go ahead.
    Data::SetSaveFaultHook([&created](Data::SaveStep step) {
        created += step == Data::SaveStep::CreateTemp ? 1 : 0;
        return false;
    });
    Exit();
    QCOMPARE(created, saves);
    // Both sections must be complete in every row: either the exit wrote them, or the file was
    // complete and was left alone.
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")).size(), 4);
    QCOMPARE(SectionLines(QStringLiteral("RoundColumn")).size(), 6);
    QCOMPARE(F.Boxes->Boxes.size(), 0);
}

void TestLayout::StoredWidths_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QList<int>>("widths"); // Name, Rating, Slope, Par; 0 is hidden
    QTest::addColumn<QStringList>("saved");

    // Par is not in the file, so it takes its default of 40 and is added behind the stored keys.
    // Keys already in the file keep their places.
    QTest::newRow("stored widths")
        << QByteArray("Name=200\nRating=50\nSlope=70\n") << QList<int>{200, 50, 70, 40}
        << QStringList{"Name=200", "Rating=50", "Slope=70", "Par=40"};
    // Rating stays first because it was there before. The missing keys follow in the order Name,
    // Slope, Rating, Par, with those already present left out.
    QTest::newRow("zero hides its column")
        << QByteArray("Rating=0\n") << QList<int>{242, 0, 64, 40}
        << QStringList{"Rating=0", "Name=242", "Slope=64", "Par=40"};
    // The width is brought up to 0 before it is saved, so -5 comes back as "Slope=0".
    QTest::newRow("a negative width hides its column")
        << QByteArray("Slope=-5\n") << QList<int>{242, 64, 0, 40}
        << QStringList{"Slope=0", "Name=242", "Rating=64", "Par=40"};
    QTest::newRow("zero hides the name column")
        << QByteArray("Name=0\n") << QList<int>{0, 64, 64, 40}
        << QStringList{"Name=0", "Slope=64", "Rating=64", "Par=40"};
    // A word, a fraction and an empty value are all refused. 72.5 is not cut to 72; its column
    // gets the default 64, and the defaults replace the bad text in the file.
    QTest::newRow("non-numbers fall back to the defaults")
        << QByteArray("Name=wide\nSlope=72.5\nRating=\n") << QList<int>{242, 64, 64, 40}
        << QStringList{"Name=242", "Slope=64", "Rating=64", "Par=40"};
    // A "$" introduces hexadecimal, so $F0 is 15 * 16 + 0 = 240. Blanks before the number and a
    // plus sign are accepted, and the value is saved back as plain decimal.
    QTest::newRow("integer rule") << QByteArray("Name=  $F0\nSlope=+70\n")
                                  << QList<int>{240, 64, 70, 40}
                                  << QStringList{"Name=240", "Slope=70", "Rating=64", "Par=40"};
    QTest::newRow("the par column hidden")
        << QByteArray("Par=0\n") << QList<int>{242, 64, 64, 0}
        << QStringList{"Par=0", "Name=242", "Slope=64", "Rating=64"};
}

void TestLayout::StoredWidths()
{
    QFETCH(QByteArray, section);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, saved);

    // Never shown, the dialog saves at exit what its grid would have shown.
    QVERIFY(WriteAll(F.SettingsPath(), "[CourseColumn]\n" + section));
    // The fixture is called directly and not through Open(), which would make the dialog's
    // controls.
    F.Create();
    Exit();
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")), saved);

    // The first exit has rewritten the section, so the same starting text is put back for the
    // second pass, this time with a grid.
    QVERIFY(WriteAll(F.SettingsPath(), "[CourseColumn]\n" + section));
    Open();
    QCOMPARE(CourseWidths(), widths);
    // Checks the hidden flag itself in both directions: a column of width 0 must be hidden, and
    // one with a width must not be.
    for (int column = 0; column < Data::CourseColumn::Count; ++column)
        QCOMPARE(Child<TCourseGrid>(CourseForm, "CourseGrid")->isColumnHidden(column),
                 widths[column] == 0);

    Exit();
    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")), saved);
}

void TestLayout::ResizedWidthIsSaved()
{
    Open();
    // What dragging a column border does.
    Child<TCourseGrid>(CourseForm, "CourseGrid")->horizontalHeader()->resizeSection(1, 90);
    // Section 1 of the header is the Rating column, so the 90 must turn up under Rating, which is
    // the third key in the file.
    Exit();

    QCOMPARE(SectionLines(QStringLiteral("CourseColumn")),
             QStringList({QStringLiteral("Name=242"), QStringLiteral("Slope=64"),
                          QStringLiteral("Rating=90"), QStringLiteral("Par=40")}));
}

void TestLayout::FailedSaveSkipsTheRest()
{
    // With one key of one section stored, both grids have something to write at exit.
    QVERIFY(WriteAll(F.SettingsPath(), "[RoundColumn]\nDate=80\n"));
    Open();
    // Both grids' widths go in the exit's one replacement of the file: when it fails, none is
    // written, and the user is told once (each window wrote its own, and told of its own
    // failure, before the exit wrote the file once).
    int saves = 0;
    Data::SetSaveFaultHook([&saves](Data::SaveStep step) {
        // The right side is evaluated only for CreateTemp, so other steps are not counted. The
        // first attempt fails; a second would be let through and would raise the count to 2, which
        // the check after the exit would catch.
        return step == Data::SaveStep::CreateTemp && ++saves == 1;
    });

    Exit();

    QCOMPARE(saves, 1);
    QCOMPARE(F.Boxes->Boxes.size(), 1);
    QCOMPARE(F.Boxes->Boxes[0].What, Boxes::Kind::TopLevelError);
    QCOMPARE(F.Boxes->Boxes[0].Text, QStringLiteral("Unable to write to Linksmere.ini."));
    // The old file must survive byte for byte, without a part of the new widths in it.
    QCOMPARE(ReadAll(F.SettingsPath()), QByteArray("[RoundColumn]\nDate=80\n"));
}

void TestLayout::UnwritableFileGivesOneBoxAtExit()
{
    Open();
    // Fails whatever step comes first, where FailedSaveSkipsTheRest fails only the creation of the
    // temporary file.
    Data::SetSaveFaultHook([](Data::SaveStep) { return true; });

    Exit();

    // One write at exit, so one box (there were two, one for each window's own write).
    QCOMPARE(F.Boxes->Boxes.size(), 1);
    for (const Boxes::Shown& box : F.Boxes->Boxes) {
        QCOMPARE(box.What, Boxes::Kind::TopLevelError);
        QCOMPARE(box.Text, QStringLiteral("Unable to write to Linksmere.ini."));
    }
    // There was no file at the start, and a failed save must not leave an empty or partial one
    // behind.
    QVERIFY(!QFile::exists(F.SettingsPath()));
}

void TestLayout::ColumnChooser_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("how"); // "mouse" or "keyboard"
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("saved"); // the key the exit writes; "wide": wider than 125

    // The differential's width is 0 by default, so its column starts hidden. Choosing it gives it
    // a width of 40, which is then saved.
    QTest::newRow("the differential, shown with the mouse")
        << QByteArray() << 5 << QStringLiteral("mouse") << true << QStringLiteral("HandDif=40");
    // Up from the top of the menu goes round to its last entry.
    QTest::newRow("the differential, shown with the keyboard")
        << QByteArray() << 5 << QStringLiteral("keyboard") << true << QStringLiteral("HandDif=40");
    // The score column starts visible, so the same click takes it away and stores 0.
    QTest::newRow("the score, hidden")
        << QByteArray() << 2 << QStringLiteral("mouse") << false << QStringLiteral("Score=0");
    // Column 1 is hidden by the stored 0. The width it gets depends on the font, so the row says
    // "wide" instead of giving a number.
    QTest::newRow("a hidden course column, shown as wide as its longest name")
        << QByteArray("[RoundColumn]\nCourse=0\n") << 1 << QStringLiteral("mouse") << true
        << QStringLiteral("wide");
}

void TestLayout::ColumnChooser()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, column);
    QFETCH(QString, how);
    QFETCH(bool, shown);
    QFETCH(QString, saved);

    // Chosen long enough to need more than 125 pixels, the course column's default width, so that
    // fitting the column to its texts shows.
    const QString longName = QStringLiteral("Royal Heathland Championship Links");
    QVERIFY(
        WriteAll(F.PlayersPath(), "[Alice]\nRound1Date=2001-03-01\nRound1Score=85\nRound1Course=" +
                                      longName.toUtf8() + "\n"));
    // The round's course has to exist: without it the row would have no rating, slope or
    // differential to measure, and the missing course warning would come up.
    QVERIFY(WriteAll(F.CoursesPath(), "[" + longName.toUtf8() + "]\nSlope=130\nRating=740\n"));
    if (!settings.isEmpty())
        QVERIFY(WriteAll(F.SettingsPath(), settings));
    Open();
    MainForm->show();
    // The header click needs a native window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QTableWidget& grid = *Child<QTableWidget>(MainForm, "RoundGrid");
    const bool hiddenBefore = grid.isColumnHidden(column);

    QMenu* menu = OpenHeaderMenu(grid);
    QVERIFY(menu);
    QStringList titles;
    QList<bool> checks;
    // Titles and check marks are copied before anything is chosen, since they describe the state
    // before the toggle.
    for (const QAction* action : menu->actions()) {
        titles << action->text();
        checks << action->isChecked();
    }
    QCOMPARE(titles, QStringList({QStringLiteral("Date (YMD)"), QStringLiteral("Course"),
                                  QStringLiteral("Score"), QStringLiteral("Rating"),
                                  QStringLiteral("Slope"), QStringLiteral("Diff.")}));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(checks[c], !grid.isColumnHidden(c));
    // An entry toggles its column, so a column that is to be shown afterwards must have been
    // hidden before, and the other way round.
    QCOMPARE(hiddenBefore, shown);

    // Menu entries stand in grid column order, so the column number also picks the entry.
    QAction* action = menu->actions().at(column);
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    } else {
        // Up with no entry active wraps round to the last one, so the keyboard way works for
        // column 5 alone. The active entry is checked before Return, so that a wrong one is not
        // chosen.
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), action);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    // The popup may close a little later, so this waits for it before the column is looked at.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(!grid.isColumnHidden(column), shown);
    if (shown) {
        // Its texts fit: the header's and every cell's.
        const QFontMetrics metrics(grid.font());
        // Strictly greater, because a column just as wide as its text would leave no room for the
        // cell's margins.
        QVERIFY(grid.columnWidth(column) >
                metrics.horizontalAdvance(grid.horizontalHeaderItem(column)->text()));
        QVERIFY(grid.columnWidth(column) > metrics.horizontalAdvance(grid.item(0, column)->text()));
    }

    // Kept in the settings file like any width, and so at the next start.
    const int width = ColumnWidth(grid, column);
    // This destroys the grid that the reference names, so the width was read beforehand.
    Exit();
    const QStringList lines = SectionLines(QStringLiteral("RoundColumn"));
    if (saved == QLatin1String("wide")) {
        // 125 is the default, so a larger width shows that the column was fitted to the name and
        // not just given its default back.
        QVERIFY(width > 125);
        QVERIFY(lines.contains(QStringLiteral("Course=%1").arg(width)));
    } else {
        QVERIFY2(lines.contains(saved), qPrintable(lines.join(QLatin1Char(' '))));
    }
    // A second start from the file just written must give the same width, or 0 again for the
    // hidden score column.
    Open();
    QCOMPARE(ColumnWidth(*Child<QTableWidget>(MainForm, "RoundGrid"), column), width);
}

void TestLayout::FixedFormSetUp_data()
{
    // Rows hold makers and not finished forms, because the data function runs before init() has
    // prepared the row. The course list also needs a main window, which does not exist yet at that
    // point.
    QTest::addColumn<FormMaker>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("main window") << FormMaker([] { return new TMainForm(Data::DataDirectory()); })
                                 << "MainForm"
                                 << "Quillmoor Software's Linksmere" << QSize(579, 438) << false;
    QTest::newRow("course list") << FormMaker([] { return NewCourseList(); }) << "CourseForm"
                                 << "Golf Courses" << QSize(461, 311) << true;
    QTest::newRow("new course") << FormMaker([] { return new TNewCourseForm; }) << "NewCourseForm"
                                << "New Course" << QSize(381, 190) << true;
    QTest::newRow("new round") << FormMaker([] { return new TNewRoundForm; }) << "NewRoundForm"
                               << "New Round" << QSize(347, 170) << true;
}

void TestLayout::FixedFormSetUp()
{
    QFETCH(FormMaker, make);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, dialog);

    // The course list reads the main window's paths and settings.
    if (!MainForm)
        MainForm = new TMainForm(Data::DataDirectory());
    // Holds just the form made here and destroys it on every way out of the test, a failed check
    // included. The main window made above is not its to delete.
    const std::unique_ptr<QWidget> form(make());
    const QWidget& w = *form;

    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), caption);
    // A menu bar lies above the designed client area, and the window is that much taller.
    const auto* bar = w.findChild<QMenuBar*>();
    const QSize outer = size + QSize(0, bar ? bar->height() : 0);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(w.minimumSize(), outer);
    QCOMPARE(w.maximumSize(), outer);
    QCOMPARE(w.font().pointSize(), 8);
    // Without the designed face, the face of its metrics.
    if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        QCOMPARE(QFontInfo(w.font()).family(), QStringLiteral("Liberation Sans"));
    const Qt::WindowFlags flags = w.windowFlags();
    // The type is compared under its mask as a whole: Qt::Dialog contains the bit of Qt::Window,
    // so testing for that flag would succeed for dialogs as well.
    QCOMPARE(flags & Qt::WindowType_Mask, dialog ? Qt::Dialog : Qt::Window);
    // This hint switches off the window buttons Qt would add by default, so that the title bar has
    // those asked for by name.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The main window alone among these forms can be minimised.
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), !dialog);
}

void TestLayout::MainControlsInTheClientArea_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place"); // in the client area; an empty size: sized to its text

    QTest::newRow("Label1") << "Label1" << QRect(19, 24, 0, 0);
    QTest::newRow("PlayerLabel") << "PlayerLabel" << QRect(201, 16, 345, 20);
    QTest::newRow("PlayerListBox") << "PlayerListBox" << QRect(16, 40, 152, 297);
    QTest::newRow("RoundGrid") << "RoundGrid" << QRect(201, 40, 361, 257);
    QTest::newRow("Panel1") << "Panel1" << QRect(201, 298, 360, 81);
    // Controls on a panel are written as the panel's corner plus their place on it: 201 + 8 = 209
    // across and 298 + 8 = 306 down.
    QTest::newRow("InfoLabel1") << "InfoLabel1" << QRect(201 + 8, 298 + 8, 0, 0);
    QTest::newRow("InfoLabel2") << "InfoLabel2" << QRect(201 + 8, 298 + 24, 0, 0);
    QTest::newRow("HandicapLabel") << "HandicapLabel" << QRect(201 + 7, 298 + 55, 0, 0);
    QTest::newRow("NewRoundButton") << "NewRoundButton" << QRect(415, 304, 65, 25);
    QTest::newRow("DeleteRoundButton") << "DeleteRoundButton" << QRect(490, 304, 65, 25);
    QTest::newRow("Panel2") << "Panel2" << QRect(16, 338, 152, 41);
    // On Panel2, at (16, 338): 16 + 6 = 22 across and 338 + 9 = 347 down.
    QTest::newRow("NewPlayerButton") << "NewPlayerButton" << QRect(16 + 6, 338 + 9, 65, 25);
    QTest::newRow("DeletePlayerButton") << "DeletePlayerButton" << QRect(16 + 81, 338 + 8, 65, 25);
    QTest::newRow("CourseButton") << "CourseButton" << QRect(17, 395, 153, 33);
    QTest::newRow("PrintButton") << "PrintButton" << QRect(207, 394, 89, 33);
    QTest::newRow("NotesButton") << "NotesButton" << QRect(335, 394, 89, 33);
    QTest::newRow("ExitButton") << "ExitButton" << QRect(471, 394, 89, 33);
}

// Every control keeps its designed place relative to the client area, which begins below the
// menu bar: on the screen, each lies lower by the bar's height.
void TestLayout::MainControlsInTheClientArea()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);
    Open();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    const QMenuBar* bar = Child<QMenuBar>(MainForm, "MenuBar");
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(0, 0, 579, bar->height()));
    QVERIFY(bar->height() > 0);
    // The client area keeps its full 438 pixels of height and is moved down by the bar, not cut
    // short by it.
    QCOMPARE(Child<QWidget>(MainForm, "ClientArea")->geometry(), QRect(0, bar->height(), 579, 438));

    const auto* widget = MainForm->findChild<QWidget*>(control);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    // mapTo adds up the offsets of the parents in between, so controls on a panel and controls
    // directly on the client area are checked alike.
    QCOMPARE(widget->mapTo(Child<QWidget>(MainForm, "ClientArea"), QPoint(0, 0)), place.topLeft());
    QCOMPARE(widget->mapTo(MainForm, QPoint(0, 0)), place.topLeft() + QPoint(0, bar->height()));
    // Labels are listed with an empty size because their extent depends on the font, so just their
    // position is checked.
    if (!place.size().isEmpty())
        QCOMPARE(widget->size(), place.size());
}

void TestLayout::FirstShowingShowsControls_data()
{
    QTest::addColumn<FormMaker>("make");
    QTest::addColumn<QStringList>("controls");

    const QStringList newCourse{"Label1",   "Label2",       "Label3",      "Label4",    "Label5",
                                "ParLabel", "NameEdit",     "RatingEdit",  "SlopeEdit", "ParEdit",
                                "OKButton", "CancelButton", "ParHintLabel"};
    const QStringList newRound{"Label1",    "Label2",        "Label3",   "CourseList",
                               "RoundDate", "ScoreSpinEdit", "OKButton", "CancelButton"};
    QTest::newRow("new course") << FormMaker([] { return new TNewCourseForm; }) << newCourse;
    QTest::newRow("new round") << FormMaker([] { return new TNewRoundForm; }) << newRound;
    QTest::newRow("notes") << FormMaker([] { return new TNotesForm; }) << QStringList{"Memo"};
    // The course list reads the main window's settings path, so the maker creates the main window
    // first. It runs inside the test, after init().
    QTest::newRow("courses") << FormMaker([] {
        MainForm = new TMainForm(Data::DataDirectory());
        return NewCourseList();
    }) << QStringList{"CourseGrid", "NewButton", "DeleteButton", "OKButton"};
}

// These dialogs make their controls when first shown; the controls must show with them.
void TestLayout::FirstShowingShowsControls()
{
    QFETCH(FormMaker, make);
    QFETCH(QStringList, controls);

    const std::unique_ptr<QWidget> form(make());
    form->show();
    // isVisible() is true only when the parents are visible too, so the form has to be up before
    // its controls are asked.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (const QString& name : controls) {
        const auto* control = form->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // Qt leaves a child hidden when it is added to a parent that is already visible, until it
        // is shown itself. Finding the control is therefore not enough.
        QVERIFY2(control->isVisible(), qPrintable(name));
    }
}

void TestLayout::FormFace_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("families");

    // Order matters, as the first family that can be used wins: the designed face, then the face
    // with its metrics, then a general one.
    const QStringList all{"MS Sans Serif", "Liberation Sans", "Arial"};
    const QStringList metric{"Liberation Sans"};
    // The designed face decides even when the metric face is installed beside it and listed first.
    QTest::newRow("designed face") << QStringList{"Liberation Sans", "MS Sans Serif"} << all;
    QTest::newRow("metric face") << QStringList{"DejaVu Sans", "Liberation Sans"} << metric;
    // Family names are matched without regard to case, and the result carries the usual spelling.
    QTest::newRow("other case") << QStringList{"LIBERATION SANS"} << metric;
    // Qt adds the foundry in brackets when several supply a family of the same name, so the
    // bracketed part must not prevent a match.
    QTest::newRow("two foundries") << QStringList{"Liberation Sans [Ascender]"} << metric;
    // A mere prefix does not count: the narrow face is another family with other widths, so the
    // full list is used.
    QTest::newRow("longer name") << QStringList{"Liberation Sans Narrow"} << all;
    QTest::newRow("neither") << QStringList{"DejaVu Sans"} << all;
}

void TestLayout::FormFace()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, families);

    // The installed families are passed in as a list, so the outcome does not depend on the fonts
    // of the machine running the test.
    QCOMPARE(FormFamilies(installed), families);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
