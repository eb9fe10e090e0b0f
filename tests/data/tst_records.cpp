// Players.ini and Courses.ini: the records the program reads and writes.
#include "data/CourseStore.h"
#include "data/NameOrder.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace Linksmere;
using namespace Linksmere::Data;
using Linksmere::Testing::DeleteRound;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::WriteRound;

// Runs the round, player and course functions against real ini files in a temporary directory, and
// judges them by reading records back and often by comparing the file's exact bytes. Before each
// test function, and again before each row of a data table, init() lays down fresh copies of both
// files, so no case sees another's edits. The expected values therefore lean on what the copied
// files hold. A slot ending in _data fills the table that the slot of the same name then fetches
// row by row.
class TestRecords : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run and is removed with this object; only the two files in it
    // are renewed between cases.
    QTemporaryDir Dir;
    QString Players;
    QString Courses;

    static void Copy(const char* fixture, const QString& to)
    {
        // A failed check returns from Copy alone, so init() goes on, but the failure is recorded
        // and Qt Test then skips the test body.
        QVERIFY(Testing::CopyFixture(QLatin1String(fixture), to));
    }

private Q_SLOTS:
    // The name order is the user's locale's, taken at its first use: the one the cases
    // expect, whatever the shell that runs them says.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        QVERIFY(Dir.isValid());
        Players = Dir.filePath("Players.ini");
        Courses = Dir.filePath("Courses.ini");
        Copy("players-odd.ini", Players);
        Copy("courses.ini", Courses);
        // The hook outlives a test function. A case that stops at a failed check never reaches its
        // own reset, and without this line the saves of later cases would fail too.
        SetSaveFaultHook(nullptr);
        // The fixture files copied just before are whole at once.
        SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    }

    void ReadRoundRule_data()
    {
        // The rows are slots of one player, and the date alone decides whether a slot is used. A
        // bad or missing score still leaves a round, with score 0.
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("course");
        QTest::newRow("stored round") << 1 << true << "2000-05-14" << 92 << "Pine Hollow";
        // Slot 2 does have a score and a course in the file; its empty date is enough to make it
        // free.
        QTest::newRow("empty date is a free slot") << 2 << false << "" << 0 << "";
        QTest::newRow("score not an integer reads 0")
            << 3 << true << "2000-06-02" << 0 << "Lakeside";
        QTest::newRow("score missing reads 0") << 4 << true << "2000-06-09" << 0 << "Lakeside";
        QTest::newRow("no keys at all") << 5 << false << "" << 0 << "";
    }
    void ReadRoundRule()
    {
        QFETCH(int, slot);
        QFETCH(bool, used);
        QFETCH(QString, date);
        QFETCH(int, score);
        QFETCH(QString, course);
        const ProfileFile ini(Players);
        const std::optional<Core::StoredRound> round = ReadRound(ini, "Pat Doe", slot);
        QCOMPARE(round.has_value(), used);
        // A free slot gives no value, so the date, score and course columns of those rows are
        // placeholders that are never compared.
        if (round) {
            QCOMPARE(round->Slot, slot);
            QCOMPARE(QString::fromStdString(round->Date), date);
            QCOMPARE(round->Score, score);
            QCOMPARE(QString::fromStdString(round->Course), course);
        }
    }

    void SlotTwentyOneAndUnknownKeysIgnored()
    {
        const ProfileFile ini(Players);
        const std::vector<Core::StoredRound> rounds = ReadRounds(ini, "pat doe");
        // Slots 1, 3 and 4 have dates, which makes three. Round21Date has one as well, yet it is
        // not returned. The lower-case name finds the "Pat Doe" section.
        QCOMPARE(rounds.size(), 3u);
        QCOMPARE(rounds.back().Slot, 4);
    }

    void RoundWrittenIntoAFreeSlotOnly()
    {
        // Slot 2 is free although its score and course exist: they are overwritten, and
        // nothing else in the file moves.
        const QByteArray before = ReadAll(Players);
        ProfileFile ini(Players);
        WriteRound(ini, "Pat Doe", 2, "2000-07-01", 85, "Pine Hollow");
        QByteArray expected = before;
        expected.replace("Round2Date=\nRound2Score=77\nRound2Course=Lakeside\n",
                         "Round2Date=2000-07-01\nRound2Score=85\nRound2Course=Pine Hollow\n");
        QCOMPARE(ReadAll(Players), expected);

        // Deleting takes the three lines out altogether; it does not put back the empty date that
        // stood there at the start.
        DeleteRound(ini, "Pat Doe", 2);
        expected.replace("Round2Date=2000-07-01\nRound2Score=85\nRound2Course=Pine Hollow\n", "");
        QCOMPARE(ReadAll(Players), expected);
        QVERIFY(ReadAll(Players).contains("Round21Date=1999-01-01\nRound21Score=70\n"));
    }

    void NewRoundInAnEmptySection()
    {
        ProfileFile ini(Players);
        WriteRound(ini, "Sam", 1, "2001-01-02", 101, "Lakeside");
        // Sam is the last section and has no keys, so the new lines end the file, in the order
        // date, score, course.
        QVERIFY(ReadAll(Players).endsWith(
            "[Sam]\nRound1Date=2001-01-02\nRound1Score=101\nRound1Course=Lakeside\n"));
    }

    void FailedRoundLeavesNoPart()
    {
        const QByteArray before = ReadAll(Players);
        ProfileFile ini(Players);
        // Answering true for the Rename step makes the save fail there, after the earlier steps
        // have gone through.
        SetSaveFaultHook([](SaveStep s) { return s == SaveStep::Rename; });
        QVERIFY_THROWS_EXCEPTION(WriteError, WriteRound(ini, "Pat Doe", 5, "2001-01-01", 90, "X"));
        QVERIFY_THROWS_EXCEPTION(WriteError, DeleteRound(ini, "Pat Doe", 1));
        SetSaveFaultHook(nullptr);
        QCOMPARE(ReadAll(Players), before);
        // The same object is asked again, so this checks that the failed edits did not stay in its
        // memory either: slot 5 is still free and slot 1 still used.
        QVERIFY(!ReadRound(ini, "Pat Doe", 5));
        QVERIFY(ReadRound(ini, "Pat Doe", 1));
    }

    // New Round takes the free slot as the file holds it at the write, and Delete Round
    // removes only the round that was shown.
    void RoundChosenAndCheckedAtTheWrite()
    {
        ProfileFile ini(Players);
        // Slot 2 is free (empty date), so the new round goes there, not into slot 5.
        QCOMPARE(AddRound(ini, "Pat Doe", "2000-07-01", 85, "Pine Hollow"), 2);
        // Slots 1, 3 and 4 were used from the start and slot 2 was filled by the call above, so 5
        // is the lowest one left.
        QCOMPARE(AddRound(ini, "Pat Doe", "2000-07-02", 86, "Lakeside"), 5);
        const Core::StoredRound shown{5, "2000-07-02", 86, "Lakeside"};
        // Another copy rewrote slot 5 meanwhile: its round stays.
        ProfileFile other(Players);
        WriteRound(other, "Pat Doe", 5, "2000-07-03", 70, "Lakeside");
        // The slot number matches but the date and score differ from what was shown. The refusal
        // also needs ini to notice a write made through another object.
        QVERIFY(!DeleteShownRound(ini, "Pat Doe", shown));
        QCOMPARE(ReadRound(ini, "Pat Doe", 5)->Score, 70);
        QVERIFY(DeleteShownRound(ini, "Pat Doe", {5, "2000-07-03", 70, "Lakeside"}));
        QVERIFY(!ReadRound(ini, "Pat Doe", 5));
    }

    // Two running copies adding rounds to one player at the same moments lose none.
    void TwoCopiesAddRoundsAtOnce()
    {
        constexpr int trials = 10;
        // The two processes together add exactly as many rounds as a player has slots, so one lost
        // round shows as a short count.
        constexpr int each = Core::SlotCount / 2;
        for (int trial = 0; trial < trials; ++trial) {
            // Starting without a file makes the two race to create it as well as to change it.
            QFile::remove(Players);
            int go[2];
            QCOMPARE(::pipe(go), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child leaves through _exit, so it never returns into the test runner or destroys
            // its copy of Dir, which would delete the directory under the parent.
            if (child == 0) {
                ::close(go[1]);
                char byte;
                // Blocks until the parent sends its byte, so both start adding together. The child
                // closed its own write end first; otherwise it would never see the pipe end if the
                // parent went away.
                const bool started = ::read(go[0], &byte, 1) == 1;
                ProfileFile ini(Players);
                for (int i = 0; started && i < each; ++i)
                    AddRound(ini, "Pat", QStringLiteral("2001-01-%1").arg(i + 10), 80 + i, "Lake");
                ::_exit(started ? 0 : 1);
            }
            ::close(go[0]);
            ProfileFile ini(Players);
            QCOMPARE(::write(go[1], "x", 1), 1);
            for (int i = 0; i < each; ++i)
                AddRound(ini, "Pat", QStringLiteral("2002-01-%1").arg(i + 10), 90 + i, "Pine");
            ::close(go[1]);
            int status = 0;
            // Waiting for the child to end comes before the count, because until then some of its
            // rounds may not be written yet.
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // The child dates its rounds in 2001 and the parent in 2002, and the day rises with i,
            // so a repeated date would mean a round stored twice.
            QStringList dates;
            for (const Core::StoredRound& r : ReadRounds(ProfileFile(Players), "Pat"))
                dates.append(QString::fromStdString(r.Date));
            dates.sort();
            QCOMPARE(dates.size(), Core::SlotCount);
            QCOMPARE(dates.removeDuplicates(), 0);
        }
    }

    void AddAndErasePlayers()
    {
        ProfileFile ini(Players);
        const QByteArray before = ReadAll(Players);
        AddPlayer(ini, "PAT DOE"); // already there: its rounds stay
        QCOMPARE(ReadAll(Players), before);
        AddPlayer(ini, "Lee");
        QCOMPARE(ReadAll(Players), before + "[Lee]\n");
        // Player names come back in file order, with Sam before Lee, not sorted as the course
        // names are.
        QCOMPARE(ReadPlayerNames(ini), (QStringList{"Pat Doe", "Sam", "Lee"}));
        ErasePlayer(ini, "pat doe");
        QCOMPARE(ReadPlayerNames(ini), (QStringList{"Sam", "Lee"}));
        QCOMPARE(ReadAll(Players), QByteArray("; kept by hand\n[Sam]\n[Lee]\n"));
    }

    void CourseListRule()
    {
        const ProfileFile ini(Courses);
        CourseList list;
        LoadCourseList(ini, list);
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names.append(list.At(i).Name);
        // The list is sorted without regard to letter case: "apple valley" comes before "Banana
        // Ridge", though Pine Hollow stands first in the file.
        QCOMPARE(names, (QStringList{"apple valley", "Banana Ridge", "Lakeside", "Pine Hollow",
                                     "Zenith"}));
        struct Expected
        {
            const char* Name;
            int Rating;
            int Slope;
        };
        // Figures keep only their low 16 bits: a slope of 70000 becomes 70000 - 65536 = 4464, and
        // Zenith's rating of 65536 becomes 0.
        const Expected expected[] = {
            {"apple valley", 715, 65535}, // a stored -1 keeps its low 16 bits
            {"Banana Ridge", 700, 0},     // no slope
            {"Lakeside", 0, 125},         // 72.0 is not an integer
            {"Pine Hollow", 720, 113},    {"Zenith", 0, 70000 & 0xFFFF},
        };
        for (const Expected& e : expected) {
            const int i = list.FindCourse(QString::fromLatin1(e.Name));
            QVERIFY2(i >= 0, e.Name);
            QCOMPARE(list.At(i).RatingTenths(), e.Rating);
            QCOMPARE(list.At(i).Slope(), e.Slope);
        }
        QCOMPARE(ReadCourseNames(ini), names);
    }

    void FindCourseRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << "Pine Hollow"
                               << "Pine Hollow";
        QTest::newRow("letter case ignored") << "pine HOLLOW"
                                             << "Pine Hollow";
        QTest::newRow("first entry") << "Apple Valley"
                                     << "apple valley";
        QTest::newRow("last entry") << "zenith"
                                    << "Zenith";
        // The start of a name is not a match; the whole name must agree.
        QTest::newRow("missing") << "Pine"
                                 << "";
        QTest::newRow("accents count") << QString::fromUtf8("Lakesidé") << "";
    }
    void FindCourseRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        CourseList list;
        LoadCourseList(ProfileFile(Courses), list);
        const int i = list.FindCourse(name);
        // Qt treats a null and an empty QString as equal, so a missing course matches the "" in
        // the table.
        QCOMPARE(i >= 0 ? list.At(i).Name : QString(), found);
        const std::optional<Core::CourseFigures> figures = list.Lookup()(name.toStdString());
        QCOMPARE(figures.has_value(), !found.isEmpty());
        // The answers asked for before do not outlive the list they were found in.
        list.Clear();
        QCOMPARE(list.FindCourse(name), -1);
        LoadCourseList(ProfileFile(Courses), list);
        QCOMPARE(list.FindCourse(name), i);
    }

    void WriteAndEraseCourse()
    {
        ProfileFile ini(Courses);
        WriteCourse(ini, "PINE HOLLOW", 130, 745); // same name: figures replaced in place
        WriteCourse(ini, "New Course", 113, 720);
        QByteArray expected = QByteArray(
            "[Pine Hollow]\nSlope=130\nRating=745\n[apple valley]\nSlope=-1\nRating=715\n"
            "[Lakeside]\nSlope=125\nRating=72.0\n[Banana Ridge]\nRating=700\nSlope=0\n"
            "[Zenith]\nSlope=70000\nRating=65536\n[New Course]\nSlope=113\nRating=720\n");
        // Banana Ridge has no Slope line in the file, so the one in the text above is taken out
        // before comparing.
        expected.replace("Rating=700\nSlope=0\n", "Rating=700\n");
        QCOMPARE(ReadAll(Courses), expected);
        EraseCourse(ini, "lakeside");
        CourseList list;
        LoadCourseList(ini, list);
        // Five courses, plus New Course, less Lakeside, is five again.
        QCOMPARE(list.Count(), 5);
        QCOMPARE(list.FindCourse("Lakeside"), -1);
        QCOMPARE(list.At(list.FindCourse("pine hollow")).RatingTenths(), 745);
    }

    // The par is optional: read only in its range, written after "Slope" and "Rating", and
    // gone when a course is written again without one.
    void CoursePar_data()
    {
        // An empty "after" means that the file must still equal "before".
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("written"); // -1: nothing written; 0: written without a par
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("read"); // 0: none

        // The CRLF endings matter: lines that are replaced or added must end the way the file's
        // others do.
        const QByteArray plain("[Lakeside]\r\nSlope=125\r\nRating=715\r\n");
        QTest::newRow("no par key") << plain << -1 << plain << 0;
        QTest::newRow("a par") << QByteArray("[Lakeside]\nSlope=125\nRating=715\nPar=72\n") << -1
                               << QByteArray() << 72;
        QTest::newRow("lowest") << QByteArray("[Lakeside]\nPar=27\n") << -1 << QByteArray() << 27;
        QTest::newRow("below the range")
            << QByteArray("[Lakeside]\nPar=26\n") << -1 << QByteArray() << 0;
        QTest::newRow("above the range")
            << QByteArray("[Lakeside]\nPar=91\n") << -1 << QByteArray() << 0;
        QTest::newRow("not an integer")
            << QByteArray("[Lakeside]\nPar=72.0\n") << -1 << QByteArray() << 0;
        QTest::newRow("written without a par, byte for byte")
            << QByteArray("; courses\r\n[Lakeside]\r\nSlope=125\r\nRating=715\r\n[Zenith]\r\n") << 0
            << QByteArray("; courses\r\n[Lakeside]\r\nSlope=130\r\nRating=721\r\n[Zenith]\r\n")
            << 0;
        QTest::newRow("written with a par")
            << plain << 70 << QByteArray("[Lakeside]\r\nSlope=130\r\nRating=721\r\nPar=70\r\n")
            << 70;
        QTest::newRow("the par that was there goes")
            << QByteArray("[Lakeside]\nSlope=125\nPar=72\nRating=715\n") << 0
            << QByteArray("[Lakeside]\nSlope=130\nRating=721\n") << 0;
    }
    void CoursePar()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, written);
        QFETCH(QByteArray, after);
        QFETCH(int, read);
        QVERIFY(Testing::WriteAll(Courses, before));
        ProfileFile ini(Courses);
        // A written value of 0 becomes nullopt, which removes a stored par, while -1 skips the
        // write so that only reading is tested.
        if (written >= 0)
            WriteCourse(ini, "lakeside", 130, 721,
                        written > 0 ? std::optional<int>(written) : std::nullopt);
        QCOMPARE(ReadAll(Courses), after.isEmpty() ? before : after);
        CourseList list;
        LoadCourseList(ini, list);
        QCOMPARE(list.At(list.FindCourse("Lakeside")).Par, read);
    }

    void SortNamesRule()
    {
        QStringList names{"bob", "Alice", "alice b", "Émile", "Zed", "eve"};
        SortNames(names);
        // Plain code point order would put "Zed" before "alice b" and "Émile" last. Here É sorts
        // as an e, between "bob" and "eve", which relies on the locale set in initTestCase().
        QCOMPARE(names, (QStringList{"Alice", "alice b", "bob", "Émile", "eve", "Zed"}));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
