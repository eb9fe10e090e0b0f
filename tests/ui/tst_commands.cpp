// The player and round commands of the main window: their questions, their effect on
// Players.ini and on the window, and a failed write.

#include "WindowFixture.h"

#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "ui/Boxes.h"
#include "ui/Main.h"
#include "ui/NewRound.h"
#include "ui/ScoreSpinEdit.h"
#include "ui/Trend.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

using namespace Linksmere;
using namespace Linksmere::Testing;

namespace {

const QString Today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// Gives each slot its own day, so a higher slot is a newer round: slot 1 is 2010-01-02 and slot 20
// is 2010-01-21.
QString SlotDate(int slot)
{
    return QDate(2010, 1, 1).addDays(slot).toString(QStringLiteral("yyyy-MM-dd"));
}

// Terry has twenty rounds; the one in oldestSlot is years older than the others, and the
// newest (slot 20) names its course in lower case.
QByteArray TwentyRounds(int oldestSlot, int newestScore)
{
    QByteArray text = "[Terry]\n";
    for (int slot = 1; slot <= 20; ++slot) {
        // With oldestSlot 7, slot 7 gets 2005-05-05 while its neighbours keep 2010-01-07 and
        // 2010-01-09, so the oldest round sits in the middle of the file and cannot be found by
        // slot order. Slots 1 to 19 score 81 to 99; only slot 20 takes newestScore.
        const QString date = slot == oldestSlot ? QStringLiteral("2005-05-05") : SlotDate(slot);
        const int score = slot == 20 ? newestScore : 80 + slot;
        const char* course = slot == 20 ? "pine hollow" : "Lakeside";
        text += QStringLiteral("Round%1Date=%2\nRound%1Score=%3\nRound%1Course=%4\n")
                    .arg(slot)
                    .arg(date)
                    .arg(score)
                    .arg(QString::fromLatin1(course))
                    .toUtf8();
    }
    return text;
}

// One round as text, just as the file holds it. The fields stay strings so that a missing score,
// which is empty, differs from a score of 0, and a default Slot() stands for a free slot.
struct Slot
{
    QString Date;
    QString Score;
    QString Course;
    bool operator==(const Slot&) const = default;
};

// Reads through a ProfileFile of its own instead of the one the window holds, so the result does
// not lean on the window's object. A missing key gives the empty default, so a slot without a
// round compares equal to Slot().
Slot ReadSlot(const QString& player, int slot)
{
    const Data::ProfileFile players(Data::DataDirectory() + QStringLiteral("/Players.ini"));
    auto key = [&](const char* what) {
        return QStringLiteral("Round%1%2").arg(slot).arg(QLatin1String(what));
    };
    return {players.GetText(player, key("Date"), QString()),
            players.GetText(player, key("Score"), QString()),
            players.GetText(player, key("Course"), QString())};
}

// QCOMPARE finds this overload through the type of its argument and prints both rounds as
// date|score|course when they differ. QTest::toString allocates the text and QtTest frees it, so a
// string literal must not be returned here.
char* toString(const Slot& slot)
{
    return QTest::toString(slot.Date + QLatin1Char('|') + slot.Score + QLatin1Char('|') +
                           slot.Course);
}

// The constant true only makes a click fit the Command signature, which it shares with
// RunNewRound, whose result does say something.
bool Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

using Command = std::function<bool()>;

} // namespace

// Lets a Command travel in a test data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)

class TestCommands : public QObject
{
    Q_OBJECT

    WindowFixture F;

    // The files must be in place before the window opens. It comes up with Alice and her five
    // rounds shown, so a command acts on her unless the test clicks another player first.
    void OpenPlayers()
    {
        QVERIFY(F.UsePlayers(QStringLiteral("players.ini")));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
    }

    // The players file as it was before the command under test.
    QByteArray Before;

    // Opens the players, presses Delete Player and answers its question.
    void PressDeletePlayer(bool yes)
    {
        OpenPlayers();
        // Taken after opening and before the click, so any difference found later comes from the
        // command and not from the start of the program.
        Before = ReadAll(F.PlayersPath());
        F.Boxes->ConfirmAnswers = {yes};
        QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);

        QCOMPARE(F.Boxes->Boxes.size(), 1);
        QCOMPARE(F.Boxes->Boxes.at(0).What, Boxes::Kind::Confirm);
        QCOMPARE(F.Boxes->Boxes.at(0).Text, QStringLiteral("Deleting is permanent, continue?"));
    }

    // Opens the players, selects Pat Doe's older round, presses Delete Round and answers its
    // question.
    void PressDeleteRound(bool yes)
    {
        // The grid lists the newest round first, so row 1 is the round in slot 1 although slot 3
        // stands above it. Row and slot numbers must not be mixed up here.
        OpenPlayers();
        ClickPlayer(2); // Pat Doe: slot 3 (2000-06-02) above slot 1 (2000-05-14)
        ClickGridRow(1);
        QVERIFY(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        Before = ReadAll(F.PlayersPath());
        F.Boxes->ConfirmAnswers = {yes};
        QTest::mouseClick(Child<QPushButton>(MainForm, "DeleteRoundButton"), Qt::LeftButton);

        QCOMPARE(F.Boxes->Boxes.size(), 1);
        QCOMPARE(
            F.Boxes->Boxes.at(0).Text,
            QStringLiteral("Are you sure you wish to delete the selected round?\n\nYour should "
                           "not need to do this, old rounds are deleted automatically"));
    }

private Q_SLOTS:
    // QtTest calls these three by name: the first once before all tests, the other two around each
    // test and each data row. The helpers above are not slots, so they are not run as tests.
    void initTestCase() { F.InitTestCase(); }
    void init() { F.Init(); }
    void cleanup() { F.Cleanup(); }

    void NewPlayer_data()
    {
        // The optional tells two answers apart: no value means the question was cancelled, while
        // an empty string means it was accepted with nothing typed. Both must leave the list and
        // the file alone.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("sections");
        // The rounds the grid shows after: none for a new player, Alice's five otherwise.
        QTest::addColumn<int>("shownRounds");

        const QString alice = QStringLiteral("Alice");
        const QString bob = QStringLiteral("bob");
        const QString pat = QStringLiteral("Pat Doe");
        const QStringList before = {alice, bob, pat};
        // The list is sorted without regard to letter case, but the file keeps its own order and
        // takes a new section at its end. So carol is expected in row 2 of the list, between bob
        // and Pat Doe, and last among the sections.
        const QStringList fileBefore = {pat, bob, alice};
        QTest::newRow("new name goes to its sorted place")
            << std::optional<QString>(QStringLiteral("carol"))
            << QStringList{alice, bob, QStringLiteral("carol"), pat} << 2
            << QStringList{pat, bob, alice, QStringLiteral("carol")} << 0;
        QTest::newRow("listed name selects that player")
            << std::optional<QString>(pat) << before << 2 << fileBefore << 2;
        QTest::newRow("listed name in other letter case")
            << std::optional<QString>(QStringLiteral("PAT doe")) << before << 2 << fileBefore << 2;
        // The blanks around the name and its letter case are ignored in the match, so this finds
        // bob in row 1. He has no rounds, hence the 0 at the end.
        QTest::newRow("listed name with blanks around it")
            << std::optional<QString>(QStringLiteral(" BOB\t")) << before << 1 << fileBefore << 0;
        QTest::newRow("the shown player's name")
            << std::optional<QString>(QStringLiteral("alice")) << before << 0 << fileBefore << 5;
        // The list keeps the three blanks as typed and sorts them before the letters, in row 0,
        // while the section name read back from the file is empty.
        QTest::newRow("blanks only is accepted")
            << std::optional<QString>(QStringLiteral("   "))
            << QStringList{QStringLiteral("   "), alice, bob, pat} << 0
            << QStringList{pat, bob, alice, QString()} << 0;
        QTest::newRow("cancel") << std::optional<QString>() << before << 0 << fileBefore << 5;
        QTest::newRow("empty answer")
            << std::optional<QString>(QString()) << before << 0 << fileBefore << 5;
    }

    void NewPlayer()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, entries);
        QFETCH(int, selected);
        QFETCH(QStringList, sections);
        QFETCH(int, shownRounds);
        OpenPlayers();
        const QByteArray aliceRounds = ReadSlot(QStringLiteral("Alice"), 4).Date.toUtf8();

        F.Boxes->InputAnswers = {answer};
        QTest::mouseClick(Child<QPushButton>(MainForm, "NewPlayerButton"), Qt::LeftButton);

        QCOMPARE(F.Boxes->Boxes.size(), 1);
        QCOMPARE(F.Boxes->Boxes.at(0).What, Boxes::Kind::Input);
        QCOMPARE(F.Boxes->Boxes.at(0).Caption, QStringLiteral("Enter New Player"));
        QCOMPARE(F.Boxes->Boxes.at(0).Text, QStringLiteral("Player Name"));
        QCOMPARE(ListEntries(), entries);
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->CurrentRow(), selected);
        // The label must repeat the selected entry exactly, also when that entry is made of blanks
        // only.
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), entries.at(selected));
        QCOMPARE(Data::ReadPlayerNames(*MainForm->PlayersFile()), sections);
        // Alice's rounds are untouched whatever was added.
        QCOMPARE(ReadSlot(QStringLiteral("Alice"), 4).Date.toUtf8(), aliceRounds);
        QCOMPARE(GridDates().size(), shownRounds);
        QVERIFY(Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
        QCOMPARE(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled(), shownRounds > 0);
    }

    // Another copy of the program deleted bob meanwhile; the list still shows him, and his
    // name selects him rather than listing him twice.
    void NewPlayerListedButGone()
    {
        OpenPlayers();
        // A second object on the same file plays the other copy of the program, so the window's
        // list is not told of the deletion.
        Data::ProfileFile other(F.PlayersPath());
        Data::ErasePlayer(other, QStringLiteral("bob"));
        F.Boxes->InputAnswers = {QStringLiteral("Bob")};
        QTest::mouseClick(Child<QPushButton>(MainForm, "NewPlayerButton"), Qt::LeftButton);
        QCOMPARE(ListEntries(), (QStringList{"Alice", "bob", "Pat Doe"}));
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->CurrentRow(), 1);
        // Selecting a listed name writes nothing, so bob's section does not come back, and the
        // window's own file object already sees that it has gone.
        QCOMPARE(Data::ReadPlayerNames(*MainForm->PlayersFile()),
                 (QStringList{"Pat Doe", "Alice"}));
    }

    void DeletePlayerNoKeepsEverything()
    {
        PressDeletePlayer(false);
        // A failed check inside the helper returns only from the helper. Without this test the
        // method would go on and compare a window that never reached the expected state.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ReadAll(F.PlayersPath()), Before);
        QCOMPARE(ListEntries().size(), 3);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Alice"));
        QCOMPARE(GridDates().size(), 5);
    }

    void DeletePlayerYesRemovesThePlayer()
    {
        PressDeletePlayer(true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Data::ReadPlayerNames(*MainForm->PlayersFile()),
                 QStringList({QStringLiteral("Pat Doe"), QStringLiteral("bob")}));
        QCOMPARE(ListEntries(), QStringList({QStringLiteral("bob"), QStringLiteral("Pat Doe")}));
        // The list does not move on to a neighbour of the deleted player. With no player shown,
        // the labels and the grid must be empty and the three buttons that need a player or a
        // round disabled.
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->SelectedRow(), -1);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QString());
        QCOMPARE(MainForm->ShownPlayer(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel1")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel2")->text(), QString());
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(), QString());
        QCOMPARE(GridDates(), QStringList());
        QVERIFY(!Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(MainForm, "DeletePlayerButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());

        // Selecting a remaining player shows it again.
        ClickPlayer(1);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Pat Doe"));
        QCOMPARE(GridDates().size(), 2);
    }

    // After Delete Player nothing is selected, and the keyboard selects players again: the
    // focus is in the list and the first key picks a player.
    void KeyboardSelectsAfterDeletePlayer_data()
    {
        // Deleting Alice leaves bob and Pat Doe. With nothing selected there is no row to move
        // from, so Down, Up and Home all land on the first row and only End on the last.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Down") << int(Qt::Key_Down) << QStringLiteral("bob");
        QTest::newRow("Up") << int(Qt::Key_Up) << QStringLiteral("bob");
        QTest::newRow("Home") << int(Qt::Key_Home) << QStringLiteral("bob");
        QTest::newRow("End") << int(Qt::Key_End) << QStringLiteral("Pat Doe");
    }

    void KeyboardSelectsAfterDeletePlayer()
    {
        QFETCH(int, key);
        QFETCH(QString, shown);
        OpenPlayers();
        MainForm->activateWindow();
        // Qt reports a focus widget only while one of the program's windows is active, so the
        // focus check below needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        F.Boxes->ConfirmAnswers = {true};
        QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->SelectedRow(), -1);
        QCOMPARE(QApplication::focusWidget(), Child<TPlayerListView>(MainForm, "PlayerListBox"));

        // The key goes to whatever widget holds the focus, not to the list by name, so this also
        // proves that the user needs no click before typing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const int selected = Child<TPlayerListView>(MainForm, "PlayerListBox")->SelectedRow();
        QVERIFY(selected >= 0);
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->Name(selected), shown);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), shown);
        QVERIFY(Child<QPushButton>(MainForm, "DeletePlayerButton")->isEnabled());
        // And on from there as before.
        QTest::keyClick(Child<TPlayerListView>(MainForm, "PlayerListBox"), Qt::Key_Down);
        // Holds for all four rows: from bob, Down moves to Pat Doe, and after End it stays on Pat
        // Doe, the last row.
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Pat Doe"));
    }

    void DeletingLastPlayerLeavesEmptyWindow()
    {
        QVERIFY(WriteAll(F.PlayersPath(), "[Zoe]\nRound1Date=2004-04-04\nRound1Score=90\n"));
        F.Open();
        QCOMPARE(GridDates().size(), 1);
        F.Boxes->ConfirmAnswers = {true};
        QTest::mouseClick(Child<QPushButton>(MainForm, "DeletePlayerButton"), Qt::LeftButton);
        QCOMPARE(Child<TPlayerListView>(MainForm, "PlayerListBox")->Count(), 0);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QString());
        QCOMPARE(GridDates(), QStringList());
        QVERIFY(!Child<QPushButton>(MainForm, "NewRoundButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(MainForm, "DeletePlayerButton")->isEnabled());
        QCOMPARE(Data::ReadPlayerNames(*MainForm->PlayersFile()), QStringList());
    }

    void FirstRound()
    {
        OpenPlayers();
        ClickPlayer(1); // bob, no rounds
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        QString score;
        int index = 0;
        bool okEnabled = true;
        // The callback copies the dialog's values into locals and the checks follow afterwards,
        // because QCOMPARE and QVERIFY leave with a plain return, which a lambda returning bool
        // cannot contain.
        QVERIFY(RunNewRound([&](TNewRoundForm& dialog) {
            score = Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->text();
            index = Child<QComboBox>(&dialog, "CourseList")->currentIndex();
            okEnabled = Child<QPushButton>(&dialog, "OKButton")->isEnabled();
            Child<QComboBox>(&dialog, "CourseList")
                ->setCurrentIndex(
                    Child<QComboBox>(&dialog, "CourseList")->findText(QStringLiteral("Lakeside")));
            return true;
        }));
        // Without an earlier round to copy from, the score starts at 80 and no course is chosen.
        // OK stays disabled until there is one, which is why the callback has to pick Lakeside
        // before it accepts.
        QCOMPARE(score, QStringLiteral("80"));
        QCOMPARE(index, -1);
        QVERIFY(!okEnabled);

        QCOMPARE(ReadSlot(QStringLiteral("bob"), 1),
                 (Slot{Today, QStringLiteral("80"), QStringLiteral("Lakeside")}));
        QCOMPARE(GridDates(), QStringList({Today}));
        QCOMPARE(Cell(0, 3), QStringLiteral("71.5"));
        QCOMPARE(Child<QLabel>(MainForm, "HandicapLabel")->text(),
                 QStringLiteral("Not enough rounds (5 minimum)"));
        // The grid's current row was judged before the round existed.
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
        ClickGridRow(0);
        QVERIFY(Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());
    }

    // Two players alike in their first 4,999 characters and a course of 5,000: the windows
    // show each name cut, while rounds are read and written under the whole names.
    void LongNamesShownCutAndWrittenWhole()
    {
        // The names differ only in character 5,000, far behind the cut at 1,000, so both players
        // look the same in the window. Any code that looked a player up by the shown text could
        // hit the wrong one.
        const QString stem(4999, u'n');
        const QString first = stem + u'1';
        const QString second = stem + u'2';
        const QString course(5000, u'c');
        const QString ellipsis(QChar(0x2026));
        const QString nameCut = stem.left(1000) + ellipsis;
        const QString courseCut = course.left(1000) + ellipsis;
        // All three names go into one arg call, which fills the markers in a single pass: first
        // into %1, second into %2 and course into %3.
        QVERIFY(WriteAll(F.PlayersPath(), QStringLiteral("[%1]\nRound1Date=2001-01-01\n"
                                                         "Round1Score=90\nRound1Course=%3\n"
                                                         "[%2]\nRound1Date=2002-02-02\n"
                                                         "Round1Score=85\nRound1Course=Lakeside\n")
                                              .arg(first, second, course)
                                              .toUtf8()));
        QVERIFY(
            WriteAll(F.CoursesPath(),
                     ReadAll(Fixture(QStringLiteral("courses.ini"))) +
                         QStringLiteral("\n[%1]\nSlope=113\nRating=700\n").arg(course).toUtf8()));
        F.Open();

        const QAbstractItemModel* rows = Child<TPlayerListView>(MainForm, "PlayerListBox")->model();
        QCOMPARE(rows->index(0, 0).data().toString(), nameCut);
        QCOMPARE(rows->index(1, 0).data().toString(), nameCut);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), nameCut);
        // The course is found by its whole name: the round has its differential.
        QCOMPARE(Cell(0, 1), courseCut);
        // Slope 113 is the standard slope and leaves the difference unscaled: the score of 90 less
        // a rating of 70.0, written as 700 in the file, gives 20.0.
        QCOMPARE(Cell(0, 5), QStringLiteral("20.0"));

        ClickPlayer(1);
        QCOMPARE(MainForm->ShownPlayer(), second);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), nameCut);
        QCOMPARE(GridDates(), QStringList({QStringLiteral("2002-02-02")}));
        ShowTrendForm();
        QVERIFY(TrendForm);
        QCOMPARE(TrendForm->windowTitle(), QStringLiteral("Handicap Trend - ") + nameCut);

        QString shownCourse;
        QVERIFY(RunNewRound([&](TNewRoundForm& dialog) {
            // Each entry carries the whole course name as its data and shows the cut one as its
            // text, so it is searched by data.
            const int index = Child<QComboBox>(&dialog, "CourseList")->findData(course);
            shownCourse = Child<QComboBox>(&dialog, "CourseList")->itemText(index);
            Child<QComboBox>(&dialog, "CourseList")->setCurrentIndex(index);
            return true;
        }));
        QCOMPARE(shownCourse, courseCut);
        // The round must land in the second player's next slot, with the score of 85 taken over
        // from that player's last round, and nothing may appear under the first player, whose
        // shown name is the same.
        QCOMPARE(ReadSlot(second, 2), (Slot{Today, QStringLiteral("85"), course}));
        QCOMPARE(ReadSlot(first, 2), Slot());
        QCOMPARE(GridDates(), QStringList({Today, QStringLiteral("2002-02-02")}));
        QCOMPARE(Cell(0, 1), courseCut);
    }

    void CancelledRoundWritesNothing()
    {
        OpenPlayers();
        const QByteArray before = ReadAll(F.PlayersPath());
        // A course is selected first, so that it is the cancel and not a missing choice that keeps
        // the round out of the file. RunNewRound still returns true, as the dialog did run.
        QVERIFY(RunNewRound([](TNewRoundForm& dialog) {
            Child<QComboBox>(&dialog, "CourseList")->setCurrentIndex(0);
            return false;
        }));
        QCOMPARE(ReadAll(F.PlayersPath()), before);
        QCOMPARE(GridDates().size(), 5);
    }

    void NewRoundDefaults_data()
    {
        // The score offered is that of the newest round, held within 20 to 130: 100 stays as it
        // is, 150 becomes 130 and 10 becomes 20.
        QTest::addColumn<int>("newestScore");
        QTest::addColumn<QString>("shownScore");
        QTest::newRow("newest round's score") << 100 << QStringLiteral("100");
        QTest::newRow("above the range") << 150 << QStringLiteral("130");
        QTest::newRow("below the range") << 10 << QStringLiteral("20");
    }

    void NewRoundDefaults()
    {
        QFETCH(int, newestScore);
        QFETCH(QString, shownScore);
        QVERIFY(WriteAll(F.PlayersPath(), TwentyRounds(7, newestScore)));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        QString score;
        QString course;
        QVERIFY(RunNewRound([&](TNewRoundForm& dialog) {
            score = Child<TScoreSpinEdit>(&dialog, "ScoreSpinEdit")->text();
            course = Child<QComboBox>(&dialog, "CourseList")->currentText();
            return false;
        }));
        QCOMPARE(score, shownScore);
        // The newest round names its course as "pine hollow". The match ignores letter case, and
        // the selector shows the spelling from the courses file.
        QCOMPARE(course, QStringLiteral("Pine Hollow"));
    }

    void TwentyFirstRoundReplacesOldest()
    {
        QVERIFY(WriteAll(F.PlayersPath(), TwentyRounds(7, 100)));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        QCOMPARE(GridDates().size(), 20);
        // The dialog is accepted untouched. That works because the newest round already supplies
        // both a score and a course.
        QVERIFY(RunNewRound([](TNewRoundForm&) { return true; }));

        // The course is written as the selector shows it.
        QCOMPARE(ReadSlot(QStringLiteral("Terry"), 7),
                 (Slot{Today, QStringLiteral("100"), QStringLiteral("Pine Hollow")}));
        // The slot next to the replaced one keeps its date, so the new round overwrites slot 7 in
        // place and the others are not shifted.
        QCOMPARE(ReadSlot(QStringLiteral("Terry"), 6).Date, SlotDate(6));
        const QStringList dates = GridDates();
        QCOMPARE(dates.size(), 20);
        QCOMPARE(dates.first(), Today);
        QVERIFY(!dates.contains(QStringLiteral("2005-05-05")));
        QCOMPARE(Child<QLabel>(MainForm, "InfoLabel1")->text(),
                 QStringLiteral("Number of Scores Used: 10"));
    }

    void RoundOlderThanAllReplacesOldest()
    {
        QVERIFY(WriteAll(F.PlayersPath(), TwentyRounds(12, 100)));
        QVERIFY(F.UseCourses(QStringLiteral("courses.ini")));
        F.Open();
        auto addRoundOn = [](const QDate& date) {
            return RunNewRound([date](TNewRoundForm& dialog) {
                Child<QDateEdit>(&dialog, "RoundDate")->setDate(date);
                return true;
            });
        };
        // With all twenty slots taken, the round with the oldest date gives way even to a round
        // that is older still. Slot 12 therefore goes from 2005-05-05 to 1990-01-01, and then to
        // 1995-02-03.
        QVERIFY(addRoundOn(QDate(1990, 1, 1)));
        QCOMPARE(ReadSlot(QStringLiteral("Terry"), 12).Date, QStringLiteral("1990-01-01"));
        QCOMPARE(GridDates().size(), 20);
        QCOMPARE(GridDates().last(), QStringLiteral("1990-01-01"));

        // Now that round is the oldest, and the next one replaces it.
        QVERIFY(addRoundOn(QDate(1995, 2, 3)));
        QCOMPARE(ReadSlot(QStringLiteral("Terry"), 12).Date, QStringLiteral("1995-02-03"));
        QCOMPARE(GridDates().last(), QStringLiteral("1995-02-03"));
        QVERIFY(!GridDates().contains(QStringLiteral("1990-01-01")));
    }

    void DeleteRoundNoKeepsTheRound()
    {
        PressDeleteRound(false);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ReadAll(F.PlayersPath()), Before);
        QCOMPARE(GridDates().size(), 2);
    }

    void DeleteRoundYesFreesTheSlot()
    {
        PressDeleteRound(true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ReadSlot(QStringLiteral("Pat Doe"), 1), Slot());
        // Deleting empties slot 1 and does not move slot 3 down, so a player's slots may have
        // gaps. The next new round then fills slot 1, the lowest free one.
        QCOMPARE(ReadSlot(QStringLiteral("Pat Doe"), 3).Date, QStringLiteral("2000-06-02"));
        QCOMPARE(GridDates(), QStringList({QStringLiteral("2000-06-02")}));
        // The current row stays where it was, and is empty now.
        QCOMPARE(Child<QTableWidget>(MainForm, "RoundGrid")->currentRow(), 1);
        QVERIFY(!Child<QPushButton>(MainForm, "DeleteRoundButton")->isEnabled());

        QVERIFY(RunNewRound([](TNewRoundForm&) { return true; }));
        QCOMPARE(ReadSlot(QStringLiteral("Pat Doe"), 1).Date, Today);
        QCOMPARE(ReadSlot(QStringLiteral("Pat Doe"), 3).Date, QStringLiteral("2000-06-02"));
    }

    void FailedWriteIsReported_data()
    {
        // Presses the command's button, answering yes; false when it could not run.
        QTest::addColumn<Command>("press");
        // QtTest runs a data function before init() and before the test opens its window, so each
        // lambda looks up MainForm only when it is called. A button fetched here and captured
        // would be too early.
        QTest::newRow("New Player")
            << Command([] { return Click(Child<QPushButton>(MainForm, "NewPlayerButton")); });
        QTest::newRow("Delete Player")
            << Command([] { return Click(Child<QPushButton>(MainForm, "DeletePlayerButton")); });
        QTest::newRow("New Round")
            << Command([] { return RunNewRound([](TNewRoundForm&) { return true; }); });
        QTest::newRow("Delete Round")
            << Command([] { return Click(Child<QPushButton>(MainForm, "DeleteRoundButton")); });
    }

    // A write of a large file takes a moment the window cannot repaint in: the busy cursor is
    // up before the file is written, and gone after.
    void WriteShowsBusyCursor_data()
    {
        FailedWriteIsReported_data();
        // Added only here because this command writes the courses file, while
        // FailedWriteIsReported locks and compares the players file.
        QTest::newRow("Delete Course") << Command([] {
            CourseForm->show();
            CourseForm->DeleteButtonClick();
            CourseForm->hide();
            return true;
        });
    }

    void WriteShowsBusyCursor()
    {
        QFETCH(Command, press);
        OpenPlayers();
        const QByteArray players = ReadAll(F.PlayersPath());
        const QByteArray courses = ReadAll(F.CoursesPath());
        int writes = 0;
        int busyWrites = 0;
        // The hook is called at the steps of a save, and returning false lets the save go on. It
        // only watches: for each write of the temporary file it notes whether the wait cursor is
        // up at that moment.
        Data::SetSaveFaultHook([&](Data::SaveStep step) {
            if (step == Data::SaveStep::WriteTemp) {
                ++writes;
                const QCursor* cursor = QApplication::overrideCursor();
                busyWrites += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
            }
            return false;
        });
        F.Boxes->InputAnswers = {QStringLiteral("Zed")};
        F.Boxes->ConfirmAnswers = {true};
        const bool ran = press();
        // The hook refers to locals of this method, so it is removed before the first check, since
        // a failing check returns at once and would leave it installed.
        Data::SetSaveFaultHook(nullptr);

        QVERIFY(ran);
        // Shows that the command really changed something. Either file will do, as Delete Course
        // touches only the courses.
        QVERIFY(ReadAll(F.PlayersPath()) != players || ReadAll(F.CoursesPath()) != courses);
        // Without a write the next comparison would pass as 0 equal to 0.
        QVERIFY(writes > 0);
        QCOMPARE(busyWrites, writes);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void FailedWriteIsReported()
    {
        QFETCH(Command, press);
        OpenPlayers();
        const QByteArray before = ReadAll(F.PlayersPath());
        const QStringList entries = ListEntries();
        const QStringList dates = GridDates();
        QVERIFY(QFile::setPermissions(F.PlayersPath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        F.Boxes->InputAnswers = {QStringLiteral("Zed")};
        F.Boxes->ConfirmAnswers = {true};
        QVERIFY(press());

        // The command may have shown its own question first, so the errors are counted by kind and
        // the error is looked for in the last box.
        QCOMPARE(F.Boxes->Count(Boxes::Kind::TopLevelError), 1);
        const Boxes::Shown& box = F.Boxes->Boxes.last();
        QCOMPARE(box.What, Boxes::Kind::TopLevelError);
        QCOMPARE(box.Caption, QStringLiteral("Linksmere"));
        QCOMPARE(box.Text,
                 QStringLiteral("Unable to write to %1: Permission denied.").arg(F.PlayersPath()));
        QCOMPARE(ReadAll(F.PlayersPath()), before);
        // The window must not run ahead of the file: Zed may not stay in the list, nor may a
        // deleted player or round vanish from view, when the write did not succeed.
        QCOMPARE(ListEntries(), entries);
        QCOMPARE(GridDates(), dates);
        QCOMPARE(Child<QLabel>(MainForm, "PlayerLabel")->text(), QStringLiteral("Alice"));

        // The program goes on: once the file can be written again, so can a player.
        QVERIFY(QFile::setPermissions(F.PlayersPath(), QFile::ReadOwner | QFile::WriteOwner));
        // Assigned anew because commands other than New Player leave the first answer unused,
        // while New Player has taken it.
        F.Boxes->InputAnswers = {QStringLiteral("Zed")};
        QTest::mouseClick(Child<QPushButton>(MainForm, "NewPlayerButton"), Qt::LeftButton);
        QVERIFY(ListEntries().contains(QStringLiteral("Zed")));
        QVERIFY(Data::ReadPlayerNames(*MainForm->PlayersFile()).contains(QStringLiteral("Zed")));
    }
};

// Creates the QApplication the widgets need and runs the slots. The include below brings in the
// code moc generates for a Q_OBJECT class that is declared in a source file.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
