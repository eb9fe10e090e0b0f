// The main window: start-up, showing the selected player, the buttons' states, the missing
// course warning, the column widths and the tab order.

#include "WindowFixture.h"

#include "data/Profile.h"
#include "ui/Boxes.h"
#include "ui/Main.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Linksmere;
using namespace Linksmere::Testing;

// Tests share one fixture, set up anew for every data row. A test first puts its player, course or
// settings files in place, then opens the windows, since the data is read at opening, and then
// works the controls as a user would and compares what they show.
class TestMain : public QObject
{
    Q_OBJECT

    WindowFixture F;

private Q_SLOTS:
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup() { F.Cleanup(); }

    void StartsEmptyWithoutPlayers()
    {
        F.Open();
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillmoor Software's Linksmere"));
        // The client area is measured and not the window, which is taller by its menu bar.
        QCOMPARE(Child<QWidget>(MainForm, "ClientArea")->size(), QSize(579, 438));
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->Count(), 0);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel1")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel2")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(), QString());
        // All 20 rows of 6 columns exist even without rounds; they are just blank.
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(Cell(row, column), QString());
        // These three need a player or a round to act on, and there is neither. The five buttons
        // after them work without one.
        QVERIFY(!Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(MainForm, "DeletePlayerButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "NewPlayerButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "CourseButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "PrintButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "NotesButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "ExitButton")->isEnabled());
        // An absent data file is a normal first start, so nothing may be reported.
        QVERIFY(F.Boxes->Boxes.isEmpty());
        // Reading creates no data file.
        QVERIFY(!QFile::exists(F.PlayersPath()));
    }

    // A data file that exists but cannot be read is reported rather than shown as empty.
    void UnreadableDataFileReported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Players.ini") << QStringLiteral("Players.ini");
        QTest::newRow("Courses.ini") << QStringLiteral("Courses.ini");
    }
    void UnreadableDataFileReported()
    {
        QFETCH(QString, file);
        // A FIFO under the name: opening it must neither block nor count as an empty file.
        const QString path = F.Data->filePath(file);
        // Opening a FIFO for reading normally waits for a writer, so a plain open would hang the
        // program here. mkfifo returns 0 on success, and encodeName turns the path into the bytes
        // that the system call expects.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        F.Open();
        // One bad file gives one box, and the window still opens with an empty player list.
        QCOMPARE(F.Boxes->Count(Boxes::Kind::TopLevelError), 1);
        QCOMPARE(F.Boxes->Boxes.first().Text,
                 QStringLiteral("Unable to read %1: Not a regular file.").arg(path));
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->Count(), 0);
    }

    void ShowsFirstPlayerInCollationOrder()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();

        // Sorting ignores case: by character code "Pat Doe" would come before "bob", since
        // capitals have the lower codes.
        QCOMPARE(ListEntries(), QStringList({QStringLiteral("Alice"), QStringLiteral("bob"),
                                             QStringLiteral("Pat Doe")}));
        // The first entry is selected at start without a click, and the label and ShownPlayer()
        // must agree with it.
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->CurrentRow(), 0);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Alice"));
        QCOMPARE(MainForm->ShownPlayer(), QStringLiteral("Alice"));
        // Newest first; the two rounds of 2001-05-20 in slot order (4, then 9).
        QCOMPARE(GridDates(),
                 QStringList({QStringLiteral("2001-05-20"), QStringLiteral("2001-05-20"),
                              QStringLiteral("2001-04-11"), QStringLiteral("2001-03-01"),
                              QStringLiteral("2001-01-15")}));
        const QStringList first = {Cell(0, 1), Cell(0, 2), Cell(0, 3), Cell(0, 4), Cell(0, 5)};
        // The last column is the differential, (score - rating) * 113 / slope: (80 - 72.0) * 113 /
        // 113 = 8.0.
        QCOMPARE(first, QStringList({QStringLiteral("pine hollow"), QStringLiteral("80"),
                                     QStringLiteral("72.0"), QStringLiteral("113"),
                                     QStringLiteral("8.0")}));
        const QStringList second = {Cell(1, 1), Cell(1, 2), Cell(1, 3), Cell(1, 4), Cell(1, 5)};
        // Here the slope matters: (90 - 71.5) * 113 / 125 = 16.724, shown as 16.7.
        QCOMPARE(second, QStringList({QStringLiteral("Lakeside"), QStringLiteral("90"),
                                      QStringLiteral("71.5"), QStringLiteral("125"),
                                      QStringLiteral("16.7")}));
        // With five rounds just the lowest differential counts, which is the 8.0 of the first row,
        // so the average below is 8.0 too.
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel1")->text(),
                 QStringLiteral("Number of Scores Used: 1"));
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel2")->text(), QStringLiteral("Average: 8.0"));
        // 8.0 * 0.96 = 7.68, cut after the first decimal and not rounded, which would give 7.7.
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(),
                 QStringLiteral("USGA Handicap: 7.6"));
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->currentRow(), 0);
        QVERIFY(Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
        QVERIFY(Child<QPushButton>(MainForm, "DeletePlayerButton")->isEnabled());
        // The selected row 0 holds a round, so there is something to delete.
        QVERIFY(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        QVERIFY(F.Boxes->Boxes.isEmpty());

        // The report is built from the player on show, so it must repeat the name, handicap and
        // rows checked above.
        const ReportContent report = MainForm->CurrentReport();
        QCOMPARE(report.PlayerName, QStringLiteral("Alice"));
        QCOMPARE(report.Handicap, 7.6);
        // The report has as many rows as the grid, blank ones included.
        QCOMPARE(report.Rows.size(), 20);
        const ReportRow& top = report.Rows.at(0);
        QCOMPARE(QStringList({top.Date, top.Score, top.Course, top.Rating, top.Slope}),
                 QStringList({QStringLiteral("2001-05-20"), QStringLiteral("80"),
                              QStringLiteral("pine hollow"), QStringLiteral("72.0"),
                              QStringLiteral("113")}));
        // Five rounds fill rows 0 to 4, so row 5 is the first blank one.
        QCOMPARE(report.Rows.at(5).Date, QString());
    }

    // A name of blanks reads back as the empty name, which must still be shown at start.
    void ShowsPlayerWithEmptyName()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("blank-name.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        // One entry with an empty text, which is not the same as an empty list.
        QCOMPARE(ListEntries(), QStringList({QString()}));
        // The label looks as it does without any player, so the rounds and the enabled button
        // below are what show that a player is selected.
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QString());
        QCOMPARE(GridDates(), QStringList({QStringLiteral("2003-07-04")}));
        // A single round is below the minimum of five, so the label gives the reason in place of a
        // figure.
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(),
                 QStringLiteral("Not enough rounds (5 minimum)"));
        QVERIFY(Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
    }

    void ClickingShownPlayerDoesNotReload()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        const QStringList shown = GridDates();
        // The file is changed behind the window's back. Alice gets one round with a new date, so
        // any reload would show in the grid.
        QVERIFY(WriteAll(F.PlayersPath(), "[Alice]\nRound1Date=1999-09-09\nRound1Score=99\n"
                                          "Round1Course=Lakeside\n[bob]\n"));

        // Row 0 is already the player on show, so the old dates must stay.
        ClickPlayer(0);
        QCOMPARE(GridDates(), shown);

        ClickPlayer(1);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("bob"));
        QCOMPARE(GridDates(), QStringList());
        // Coming back from another player does read the file again, and the new date appears.
        ClickPlayer(0);
        QCOMPARE(GridDates(), QStringList({QStringLiteral("1999-09-09")}));
    }

    void KeyboardSelectionShowsPlayer()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        // Moving the selection with the keyboard must have the same effect as a click: from row 0,
        // Down goes to "bob".
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_Down);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("bob"));
        QCOMPARE(GridDates(), QStringList());
        // Without a handicap there are no scores used to tell of, so the line is blank and does
        // not say zero.
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel1")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(),
                 QStringLiteral("Not enough rounds (5 minimum)"));
        // bob has no rounds, so the selected grid row is empty and there is nothing to delete.
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_Down);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Pat Doe"));
        QCOMPARE(GridDates().size(), 2);
    }

    void GridRowSelectionJudgesDeleteRound_data()
    {
        QTest::addColumn<QList<int>>("clickedRows");
        QTest::addColumn<bool>("enabled");
        // Alice's five rounds fill rows 0 to 4, so row 3 holds a round, and row 5 is the nearest
        // that does not.
        QTest::newRow("row with a round") << QList<int>{3} << true;
        QTest::newRow("empty row") << QList<int>{10} << false;
        QTest::newRow("row just past the rounds") << QList<int>{5} << false;
        // Two clicks in turn: the button goes off at row 10 and must come on again at row 4.
        QTest::newRow("back to a round") << QList<int>{10, 4} << true;
    }

    void GridRowSelectionJudgesDeleteRound()
    {
        QFETCH(QList<int>, clickedRows);
        QFETCH(bool, enabled);
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        for (int row : clickedRows)
            ClickGridRow(row);
        // An empty row can be selected like any other; it is the button that tells the difference.
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->currentRow(), clickedRows.last());
        QCOMPARE(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled(), enabled);
    }

    void GridKeyboardJudgesDeleteRound()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        // Row 4 is the last with a round, so one step down crosses to the first empty row.
        ClickGridRow(4);
        QVERIFY(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        QTest::keyClick(Child<QTableWidget>(MainForm, "RoundGrid"), Qt::Key_Down);
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->currentRow(), 5);
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
    }

    void MissingCourseWarnsOncePerRebuild()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("missing.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        const QString expected = QStringLiteral(
            "The Current Player has a round that refers to a course that doesn't exist (Old "
            "Links).\n\nDelete the round, or add the course, to get valid results.");
        // At start-up the box waits until the main window has been painted.
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Error), 0);
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        // Waits for the delayed box, and by comparing with 1 also fails should more than one have
        // come by then.
        QTRY_COMPARE(F.Boxes->Count(Boxes::Kind::Error), 1);
        QCOMPARE(F.Boxes->Boxes.at(0).Caption, QStringLiteral("Error"));
        QCOMPARE(F.Boxes->Boxes.at(0).Text, expected);
        // The rounds stay, without figures for the missing courses.
        QCOMPARE(GridDates().size(), 3);
        // Course and score come from the round itself and stay. Rating and slope come from the
        // course, and the differential needs both, so these three are blank.
        QCOMPARE(Cell(2, 1), QStringLiteral("Old Links"));
        QCOMPARE(Cell(2, 2), QStringLiteral("90"));
        QCOMPARE(Cell(2, 3), QString());
        QCOMPARE(Cell(2, 4), QString());
        QCOMPARE(Cell(2, 5), QString());
        // A round on a course that exists keeps its figures beside the incomplete one.
        QCOMPARE(Cell(0, 3), QStringLiteral("72.0"));

        ClickPlayer(1);
        // The second player brings no warning, so the count stays.
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Error), 1);
        ClickPlayer(0);
        // Showing the first player again rebuilds the grid and warns again. The window has been
        // painted by now, so the box comes at once and needs no waiting.
        QCOMPARE(F.Boxes->Count(Boxes::Kind::Error), 2);
        QCOMPARE(F.Boxes->Boxes.last().Text, expected);
    }

    void ColumnWidthsFromSettings()
    {
        // The widths are read while the windows are being made, so the settings file must be there
        // first.
        QVERIFY(CopyFixture(QStringLiteral("main/settings.ini"), F.SettingsPath()));
        F.Open();
        const QTableWidget* grid = Child<QTableWidget>(MainForm, "RoundGrid");
        QCOMPARE(grid->columnWidth(0), 90);
        // Not a number: the default.
        QCOMPARE(grid->columnWidth(1), 125);
        QVERIFY(grid->isColumnHidden(2));
        // Columns 3 and 4 have their default widths, the same that ColumnWidthsSavedAtExit finds
        // written for Rating and Slope.
        QCOMPARE(grid->columnWidth(3), 38);
        QCOMPARE(grid->columnWidth(4), 34);
        // The differential is hidden by default, so seeing it 45 wide shows that the setting was
        // used.
        QVERIFY(!grid->isColumnHidden(5));
        QCOMPARE(grid->columnWidth(5), 45);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Date (YMD)"));
        QCOMPARE(grid->horizontalHeaderItem(5)->text(), QStringLiteral("Diff."));
    }

    void ColumnWidthsSavedAtExit()
    {
        F.Open();
        // Hidden by default, which is why it is saved as HandDif=0 below.
        QVERIFY(Child<QTableWidget>(MainForm, "RoundGrid")->isColumnHidden(5));
        // As if the user had dragged the course column wider.
        Child<QTableWidget>(MainForm, "RoundGrid")->setColumnWidth(1, 140);
        F.Close();
        // The keys have their own order in the file: Course is column 1 of the grid but the fifth
        // key. Columns that were not touched are saved with their defaults.
        QCOMPARE(SectionLines(ReadAll(F.SettingsPath()), QStringLiteral("RoundColumn")),
                 QStringList({QStringLiteral("Date=70"), QStringLiteral("Score=34"),
                              QStringLiteral("Slope=34"), QStringLiteral("Rating=38"),
                              QStringLiteral("Course=140"), QStringLiteral("HandDif=0")}));
        QVERIFY(F.Boxes->Boxes.isEmpty());
    }

    // The exit's one write of both grids' widths reports the failure once (when each window
    // wrote its own, each reported it), and the exit goes on.
    void UnwritableSettingsAtExit()
    {
        const QByteArray content = "[RoundColumn]\nDate=80\n";
        QVERIFY(WriteAll(F.SettingsPath(), content));
        // Takes the write permission from the file itself, where the layout tests make a save step
        // fail through a hook. The box therefore also carries the system's reason.
        QVERIFY(QFile::setPermissions(F.SettingsPath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The stored section lacks most of its keys, so the exit has something to write and does
        // run into the missing permission.
        F.Open();
        F.Close();
        QCOMPARE(F.Boxes->Count(Boxes::Kind::TopLevelError), 1);
        for (const Boxes::Shown& box : F.Boxes->Boxes) {
            QCOMPARE(box.Caption, QStringLiteral("Linksmere"));
            QCOMPARE(box.Text,
                     QStringLiteral("Unable to write to Linksmere.ini: Permission denied."));
        }
        // The failed save must leave the stored text exactly as it was.
        QCOMPARE(ReadAll(F.SettingsPath()), content);
    }

    void TabOrder()
    {
        // Tab passes over disabled buttons. A player with rounds has to be on show, or the new
        // round, delete round and delete player buttons would drop out of the sequence.
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        MainForm->activateWindow();
        // focusWidget() is null while the application has no active window, so the test waits for
        // activation before it looks at the focus.
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        QCOMPARE(QApplication::focusWidget(), Child<TPlayerListView>(MainForm, "PlayerListBox"));
        // The sequence does not follow the places on the screen. It ends with the player list
        // where it began, so it is a closed ring.
        const QList<QWidget*> expected = {Child<QTableWidget>(MainForm, "RoundGrid"),
                                          Child<QPushButton>(MainForm, "NewRoundButton"),
                                          Child<QPushButton>(MainForm, "ExitButton"),
                                          Child<QPushButton>(MainForm, "NotesButton"),
                                          Child<QPushButton>(MainForm, "DeleteRoundButton"),
                                          Child<QPushButton>(MainForm, "NewPlayerButton"),
                                          Child<QPushButton>(MainForm, "DeletePlayerButton"),
                                          Child<QPushButton>(MainForm, "PrintButton"),
                                          Child<QPushButton>(MainForm, "CourseButton"),
                                          Child<TPlayerListView>(MainForm, "PlayerListBox")};
        for (QWidget* next : expected) {
            // The key goes to whichever widget has the focus, as a real key press would. One Tab
            // must also leave the grid, where a table by default would move on to the next cell.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }
};

// The tests need a QApplication, which this macro creates in the main() that it defines.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
