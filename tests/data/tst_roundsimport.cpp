// Import Rounds from CSV: what a file's rows become, and that the export reads back whole.
#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "data/RoundsImport.h"
#include "data/Seams.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Linksmere;
using namespace Linksmere::Data;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::ReasonOf;
using Linksmere::Testing::WriteAll;

namespace {

// "date score course" of each round of the record, oldest first.
QStringList Texts(const ProfileFile& players, const ProfileFile& history, const QString& name)
{
    QStringList texts;
    // ReadRecord gets both files, so the texts cover the rounds in the player's slots together
    // with those in the history.
    for (const RecordRound& r : ReadRecord(players, history, name))
        texts << QString::fromStdString(r.Round.Date) + u' ' + QString::number(r.Round.Score) +
                     u' ' + QString::fromStdString(r.Round.Course);
    return texts;
}

// Day 0 is 2024-01-01, so DateOf(25) is 2024-01-26. The form yyyy-mm-dd sorts as text in date
// order, which the tests below use.
QString DateOf(int day)
{
    return QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate);
}

} // namespace

class TestRoundsImport : public QObject
{
    Q_OBJECT

private:
    // Owns the folder of the running test. init replaces it, which deletes the previous test's
    // folder with its files.
    std::unique_ptr<QTemporaryDir> Dir;
    QString PlayersPath;
    QString HistoryPath;
    // Held by pointer so that OpenIn can point the fixture at another folder in the middle of a
    // test.
    std::unique_ptr<ProfileFile> Players;
    std::unique_ptr<ProfileFile> History;
    std::unique_ptr<ProfileFile> CourseFile;
    CourseList Courses;

    // Replaces the paths, the three files and the course list together. A test that still needs
    // the old files must open them by their paths before it calls this, as ExportThenImport does.
    void OpenIn(const QString& folder)
    {
        PlayersPath = folder + QStringLiteral("/Players.ini");
        HistoryPath = folder + QStringLiteral("/History.ini");
        Players = std::make_unique<ProfileFile>(PlayersPath);
        History = std::make_unique<ProfileFile>(HistoryPath);
        CourseFile = std::make_unique<ProfileFile>(folder + QStringLiteral("/Courses.ini"));
        LoadCourseList(*CourseFile, Courses);
    }

private Q_SLOTS:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
        QVERIFY(WriteAll(Dir->filePath(QStringLiteral("Courses.ini")),
                         "[Lakeside]\nSlope=125\nRating=715\n"));
        OpenIn(Dir->path());
        // Each test starts with Ann on the roster with one round. Plan's first row meets that
        // round again, and its last row meets her name in other letters.
        AddPlayer(*Players, QStringLiteral("Ann"));
        AddRound(*Players, *History, QStringLiteral("Ann"), QStringLiteral("2024-01-05"), 88,
                 QStringLiteral("Lakeside"));
    }
    void cleanup() { SetWaitSeams(nullptr); }

    // What each kind of row becomes: the export's own layout, other layouts spreadsheet
    // programs write, and the rows an import refuses, with the line a user finds them on.
    void Plan_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("added"); // "player date score course"
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("unknownCourses");
        QTest::addColumn<QStringList>("refused"); // "line: reason"
        // The first row is Ann's stored round and counts as a duplicate. The differentials play no
        // part in that: the row says 13.5, while (88 - 71.5) x 113 / 125 is 14.9. The second row
        // has them empty and is still added.
        QTest::newRow("the export's layout, byte-order mark, CRLF")
            << QByteArray("\xEF\xBB\xBFPlayer,Date,Course,Score,Rating,Slope,Differential,WHS "
                          "Differential\r\nAnn,2024-01-05,Lakeside,88,71.5,125,13.5,13.5\r\n"
                          "Ann,2024-01-06,Lakeside,90,71.5,125,,\r\n")
            << QStringList{"Ann 2024-01-06 90 Lakeside"} << QStringList{} << 1 << 0
            << QStringList{};
        // Columns are found by their titles in any order and letter case, and the unneeded Notes
        // column is passed over. An unknown course is counted but does not keep its round out.
        QTest::newRow("columns in another order and case, semicolons, LF")
            << QByteArray("score;COURSE;Notes;player;date\n77;Old Links;wet;Bob;2023-06-01\n")
            << QStringList{"Bob 2023-06-01 77 Old Links"} << QStringList{"Bob"} << 0 << 1
            << QStringList{};
        // The quotes and the guarding apostrophe are gone from the plan: '=1+1 becomes the player
        // =1+1. Only the course "Lake, side" is unknown, as Lakeside is in the list.
        QTest::newRow("quoted fields and a guarded formula")
            << QByteArray("Player,Date,Course,Score\r\n\"Doe, \"\"Pat\"\"\",2024-02-01,\"Lake, "
                          "side\",80\r\n'=1+1,2024-02-02,Lakeside,81\r\n")
            << QStringList{"Doe, \"Pat\" 2024-02-01 80 Lake, side", "=1+1 2024-02-02 81 Lakeside"}
            << QStringList{"Doe, \"Pat\"", "=1+1"} << 0 << 1 << QStringList{};
        QTest::newRow("rows refused, and a quoted line break counted")
            << QByteArray("Player,Date,Course,Score\n"
                          "Ann,2024-13-01,Lakeside,80\n"
                          "Ann,24-01-01,Lakeside,80\n"
                          "Ann,2024-03-01,Lakeside,0\n"
                          "Ann,2024-03-01,Lakeside,301\n"
                          "Ann,2024-03-01,\"Lake\nside\",80\n"
                          "Ann,2024-03-02,Lakeside\n"
                          "Ann,2024-03-03,Lakeside,eighty\n"
                          "Ann,2024-03-04,Lakeside,300\n")
            << QStringList{"Ann 2024-03-04 300 Lakeside"} << QStringList{} << 0 << 0
            << QStringList{"2: the date 2024-13-01 is no date of the form yyyy-mm-dd",
                           "3: the date 24-01-01 is no date of the form yyyy-mm-dd",
                           "4: the score 0 is not a number from 1 to 300",
                           "5: the score 301 is not a number from 1 to 300",
                           "6: a name holds a line break",
                           "8: a field is missing",
                           "9: the score eighty is not a number from 1 to 300"};
        // ANN matches the roster's Ann, so no player is created, though the planned row keeps the
        // file's spelling. The second row repeats the first one of the same file and counts as a
        // duplicate, not just a repeat of a stored round.
        QTest::newRow("the same round twice, a player of the roster in other letters")
            << QByteArray("Player,Date,Course,Score\nANN,2024-04-01,Lakeside,85\n"
                          "ann,2024-04-01,Lakeside,85\n")
            << QStringList{"ANN 2024-04-01 85 Lakeside"} << QStringList{} << 1 << 0
            << QStringList{};
    }
    void Plan()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, added);
        QFETCH(QStringList, created);
        QFETCH(int, duplicates);
        QFETCH(int, unknownCourses);
        QFETCH(QStringList, refused);
        const Outcome<ImportPlan> planned = PlanImport(csv, *Players, *History, Courses);
        // An empty reason means the plan was made. This must come before the plan is read out of
        // the outcome.
        QCOMPARE(ReasonOf(planned), QString());
        const ImportPlan& plan = *planned;
        QStringList rows;
        for (const ImportPlan::Row& r : plan.Added)
            rows << r.Player + u' ' + QString::fromStdString(r.Round.Date) + u' ' +
                        QString::number(r.Round.Score) + u' ' +
                        QString::fromStdString(r.Round.Course);
        QCOMPARE(rows, added);
        QCOMPARE(plan.NewPlayers, created);
        QCOMPARE(plan.Duplicates, duplicates);
        QCOMPARE(plan.UnknownCourses, unknownCourses);
        QStringList reasons;
        for (const ImportPlan::Refusal& r : plan.Refused)
            reasons << QString::number(r.Line) + QStringLiteral(": ") + r.Reason;
        QCOMPARE(reasons, refused);
    }

    void NoHeader()
    {
        // The bytes are compared at the end, so a refused file must leave the roster exactly as it
        // was.
        const QByteArray before = ReadAll(PlayersPath);
        const Outcome<ImportPlan> plan =
            PlanImport("Ann,2024-01-05,Lakeside,88\n", *Players, *History, Courses);
        QVERIFY(!plan);
        QVERIFY(plan.Reason().contains(QStringLiteral("Player, Date, Course and Score")));
        QCOMPARE(ReadAll(PlayersPath), before);
    }

    // Twenty-five rounds of a new player: the newest twenty in the slots, the rest in the
    // history; the same file again adds nothing and writes nothing.
    void MoreThanTwentySplit()
    {
        QByteArray csv("Player,Date,Course,Score\n");
        // The score tells the rounds apart: day 25 is 95 and day 1 is 71. The reversed order means
        // the import has to sort by date to pick the newest twenty.
        for (int day = 25; day >= 1; --day) // newest first, as a file may be
            csv +=
                "Cy," + DateOf(day).toLatin1() + ",Lakeside," + QByteArray::number(70 + day) + '\n';
        const ImportPlan plan = *PlanImport(csv, *Players, *History, Courses);
        QCOMPARE(plan.NewPlayers, QStringList{"Cy"});
        QCOMPARE(int(plan.Added.size()), 25);
        ApplyImport(plan, *Players, *History);

        QStringList expected;
        for (int day = 1; day <= 25; ++day)
            expected << DateOf(day) + u' ' + QString::number(70 + day) +
                            QStringLiteral(" Lakeside");
        // Both files are opened anew from their paths, so this checks what ApplyImport wrote to
        // disk and not what the open objects hold.
        QCOMPARE(Texts(ProfileFile(PlayersPath), ProfileFile(HistoryPath), "Cy"), expected);
        const std::vector<Core::StoredRound> slots = ReadRounds(ProfileFile(PlayersPath), "Cy");
        QCOMPARE(int(slots.size()), 20);
        // Twenty of twenty-five rounds leave days 1 to 5 to the history, so the oldest date in a
        // slot is DateOf(6), 2024-01-07.
        for (const Core::StoredRound& r : slots)
            QVERIFY(r.Date >= DateOf(6).toStdString());

        const QByteArray players = ReadAll(PlayersPath);
        const QByteArray history = ReadAll(HistoryPath);
        const ImportPlan again = *PlanImport(csv, *Players, *History, Courses);
        QCOMPARE(int(again.Added.size()), 0);
        // Twenty of these rounds are now in the slots and five in the history, so finding all 25
        // takes a look into both files.
        QCOMPARE(again.Duplicates, 25);
        ApplyImport(again, *Players, *History);
        QCOMPARE(ReadAll(HistoryPath), history);
        QVERIFY(ReadAll(PlayersPath) == players);
    }

    // Two players with more rounds than the slots hold, exported and imported into empty
    // files: the same records.
    void ExportThenImport()
    {
        // Ann has 28 rounds with the one from init, which shares 2024-01-05 with day 4. The other
        // player's name needs quotes in the CSV, and the course =Hill of the even days needs the
        // guard.
        for (int day = 1; day <= 27; ++day) {
            AddRound(*Players, *History, "Ann", DateOf(day), 60 + day, "Lakeside");
            AddRound(*Players, *History, "Bo, \"B\"", DateOf(day), 90 - day,
                     day % 2 ? "Lakeside" : "=Hill");
        }
        // Without the history the export would lack the rounds that no longer fit into the slots,
        // and the records could not match below.
        const QByteArray csv = RoundsCsv(*Players, Courses, History.get());
        QTemporaryDir other;
        QVERIFY(WriteAll(other.filePath(QStringLiteral("Courses.ini")),
                         "[Lakeside]\nSlope=125\nRating=715\n"));
        // Opened before OpenIn changes the paths. From then on these two are the source and the
        // fixture's files are the empty target.
        const ProfileFile sourcePlayers(PlayersPath);
        const ProfileFile sourceHistory(HistoryPath);
        OpenIn(other.path());
        const ImportPlan plan = *PlanImport(csv, *Players, *History, Courses);
        // No row that the export itself writes may be refused by the import.
        QCOMPARE(plan.Refused.size(), std::size_t(0));
        ApplyImport(plan, *Players, *History);
        for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Bo, \"B\"")})
            QCOMPARE(Texts(*Players, *History, name), Texts(sourcePlayers, sourceHistory, name));
    }
};

QTEST_GUILESS_MAIN(TestRoundsImport)
#include "tst_roundsimport.moc"
