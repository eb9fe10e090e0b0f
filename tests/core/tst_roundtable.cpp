/*
 * Checks the table that turns stored rounds and a course lookup into display rows, along with the
 * handicap differential behind it. A case feeds rounds to Build, which sorts them newest first,
 * fills the rows and returns the names of courses the lookup did not know. The rows, ChooseSlot
 * and NewestDefaults are then read from the table, so they reflect the latest Build. Ratings and
 * differentials are integers in tenths, such as 715 for 71.5.
 */
#include "core/RoundTable.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <map>

using namespace Linksmere::Core;
using Linksmere::Testing::Q;
using Linksmere::Testing::RoundCount;

namespace {

// A small course list: names are compared as given, the test controls every name.
CourseLookup MakeLookup(std::map<std::string, CourseFigures> courses)
{
    // The map is moved into the closure, so the returned lookup owns its courses and stays valid
    // after this function returns.
    return [courses = std::move(courses)](const std::string& name) -> std::optional<CourseFigures> {
        const auto found = courses.find(name);
        // An empty result is how a lookup says that the course is unknown; Build reports such
        // names in MissingCourses.
        if (found == courses.end())
            return std::nullopt;
        return found->second;
    };
}

// Rating 72.0 and slope 120. The shared helper's score of 80 therefore has a differential of 8 x
// 113 / 120 = 7.53, held as 75.
const CourseLookup Pines = MakeLookup({{"Pines", {720, 120}}});

// Pairs slots and dates by index, so dates must be at least as long as storedSlots. Score and
// course are the same throughout, which leaves date and slot as the only things that can decide
// the order.
std::vector<StoredRound> RoundsOnDates(const QList<int>& storedSlots, const QStringList& dates)
{
    std::vector<StoredRound> rounds;
    for (qsizetype i = 0; i < storedSlots.size(); ++i)
        rounds.push_back({storedSlots[i], dates[i].toStdString(), 80, "Pines"});
    return rounds;
}

// Lists the stored slot numbers from the top row down, skipping rows that hold no round.
QList<int> SlotsInRowOrder(const RoundTable& table)
{
    QList<int> storedSlots;
    for (const RoundRow& row : table.AllRows()) {
        if (row.HasRound())
            storedSlots.append(row.Slot);
    }
    return storedSlots;
}

// Looks at the six texts of each row from the zero-based index first to the end of the table; the
// message counts rows from 1. A failing QVERIFY2 returns from this helper only, so the calling
// test records the failure but runs on.
void VerifyEmptyFrom(const RoundTable& table, int first)
{
    for (int i = first; i < SlotCount; ++i) {
        const RoundRow& row = table.Row(i);
        QVERIFY2(row.DateText.empty() && row.CourseName.empty() && row.ScoreText.empty() &&
                     row.RatingText.empty() && row.SlopeText.empty() && row.DiffText.empty(),
                 qPrintable(QStringLiteral("row %1 is not empty").arg(i + 1)));
    }
}

} // namespace

// Cases that need a table create their own, so they share only the constant Pines lookup and can
// run in any order.
class TestRoundTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void DifferentialRoundingPoints_data();
    void DifferentialRoundingPoints();
    void RowTexts();
    void CommaSeparator();
    void Ordering_data();
    void Ordering();
    void MissingCoursesReportedOnce();
    void SlopeZeroHasNoDifferential();
    void RebuildClearsOldRows();
    void EmptyTable();
    void ChooseSlot_data();
    void ChooseSlot();
    void NewestDefaults();
};

// The expected value is (score - rating) x 113 / slope in tenths, rounded to nearest with true
// halves going to the even neighbour. Most rows sit on a half, where the binary error of the
// intermediate value decides.
void TestRoundTable::DifferentialRoundingPoints_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("ratingTenths");
    QTest::addColumn<int>("slope");
    QTest::addColumn<int>("expected");

    // 23.5 x 113 / 125 = 21.244, so 212 tenths.
    QTest::newRow("95 on 71.5/125") << 95 << 715 << 125 << 212;
    QTest::newRow("69 on 71.5/125 negative") << 69 << 715 << 125 << -23;
    QTest::newRow("80 on 72.0/113") << 80 << 720 << 113 << 80;
    // 6 x 113 / 120 is 5.65 on paper, an exact half in tenths. The held value lies slightly above
    // it, so the result is 57.
    QTest::newRow("78 on 72.0/120 c just above 5.65") << 78 << 720 << 120 << 57;
    QTest::newRow("90 on 72.0/120 c just below 16.95") << 90 << 720 << 120 << 169;
    // 30 x 113 / 120 = 28.25 is exact in binary, so 282.5 is a real tie and goes to the even 282.
    QTest::newRow("102 on 72.0/120 true half to even") << 102 << 720 << 120 << 282;
    QTest::newRow("72 on 71.5/226 true half 2.5") << 72 << 715 << 226 << 2;
    // Exact value 84.75 x 10 = 847.5, held exactly: even neighbour is above.
    QTest::newRow("116 on 74.0/56 true half up to even") << 116 << 740 << 56 << 848;
    QTest::newRow("60 on 74.0/56 negative true half") << 60 << 740 << 56 << -282;
    // Exact -56.5, but c is held just below it (more negative) or just above it.
    QTest::newRow("67 on 70.1/62 negative just below half") << 67 << 701 << 62 << -57;
    // -2.8 x 113 / 56 is also -5.65 on paper, but ends at -56 where the row above gives -57. Exact
    // integer arithmetic could not tell these two rows apart.
    QTest::newRow("67 on 69.8/56 negative just above half") << 67 << 698 << 56 << -56;
    // 3.3 x 113 / 66 is 5.65 again, this time held below the half. It gives 56, while 78 on
    // 72.0/120 gives 57, so the order of the floating-point steps must be kept.
    QTest::newRow("74 on 70.7/66 just below 56.5") << 74 << 707 << 66 << 56;
    QTest::newRow("102 on 70.1/58 just below 621.5") << 102 << 701 << 58 << 621;
    QTest::newRow("95 on 68.0/60 just above 508.5") << 95 << 680 << 60 << 509;
}

void TestRoundTable::DifferentialRoundingPoints()
{
    QFETCH(int, score);
    QFETCH(int, ratingTenths);
    QFETCH(int, slope);
    QFETCH(int, expected);

    QCOMPARE(HandicapDifferential(score, ratingTenths, slope), expected);
}

void TestRoundTable::RowTexts()
{
    RoundTable table;
    const CourseLookup lookup = MakeLookup({{"Oaks", {715, 125}}, {"Flat", {720, 113}}});
    // The rounds are given in neither slot nor date order, so the rows below come out right only
    // if Build sorts them.
    const BuildResult result = table.Build({{2, "2024-05-01", 69, "Oaks"},
                                            {5, "2024-06-01", 95, "Oaks"},
                                            {1, "2024-04-01", 80, "Flat"}},
                                           lookup);

    QVERIFY(result.MissingCourses.empty());
    QCOMPARE(RoundCount(table), 3);
    const RoundRow& newest = table.Row(0);
    QCOMPARE(Q(newest.DateText), QStringLiteral("2024-06-01"));
    QCOMPARE(Q(newest.CourseName), QStringLiteral("Oaks"));
    QCOMPARE(Q(newest.ScoreText), QStringLiteral("95"));
    QCOMPARE(Q(newest.RatingText), QStringLiteral("71.5"));
    QCOMPARE(Q(newest.SlopeText), QStringLiteral("125"));
    QCOMPARE(Q(newest.DiffText), QStringLiteral("21.2"));
    // Slot keeps the stored number, not the row position: the top row is index 0 but slot 5.
    QCOMPARE(newest.Slot, 5);
    QCOMPARE(newest.Score, 95);
    QCOMPARE(newest.Differential, 212);
    QVERIFY(newest.HasDifferential);

    // The second row is slot 2: (69 - 71.5) x 113 / 125 = -2.26, which rounds to -2.3.
    QCOMPARE(Q(table.Row(1).DiffText), QStringLiteral("-2.3"));
    QCOMPARE(table.Row(1).Differential, -23);
    QCOMPARE(Q(table.Row(2).RatingText), QStringLiteral("72.0"));
    QCOMPARE(Q(table.Row(2).DiffText), QStringLiteral("8.0"));
    VerifyEmptyFrom(table, 3);
}

// The third argument of Build is the decimal separator, used for both the rating and the
// differential. Calls that leave it out get a point.
void TestRoundTable::CommaSeparator()
{
    RoundTable table;
    table.Build({{1, "2024-06-01", 95, "Oaks"}}, MakeLookup({{"Oaks", {715, 125}}}), ",");
    QCOMPARE(Q(table.Row(0).RatingText), QStringLiteral("71,5"));
    QCOMPARE(Q(table.Row(0).DiffText), QStringLiteral("21,2"));
}

void TestRoundTable::Ordering_data()
{
    QTest::addColumn<QList<int>>("storedSlots");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QList<int>>("expectedSlots");

    QTest::newRow("newest first") << QList<int>{1, 2, 3}
                                  << QStringList{"2023-01-05", "2024-03-01", "2023-11-30"}
                                  << QList<int>{2, 3, 1};
    // Dates run downwards but slots within one date run upwards, so 4 comes before 9 although 9
    // was given first.
    QTest::newRow("equal dates keep slot order, input reversed")
        << QList<int>{9, 4, 6} << QStringList{"2024-05-01", "2024-05-01", "2024-04-01"}
        << QList<int>{4, 9, 6};
    QTest::newRow("equal dates among others")
        << QList<int>{12, 9, 4, 1}
        << QStringList{"2024-06-01", "2024-05-01", "2024-05-01", "2024-07-01"}
        << QList<int>{1, 12, 4, 9};
    // Plain byte order: "2000-5-1" > "2000-12-31" > "2000-05-01x" > "2000-05-01";
    // lower case sorts after digits and upper case, a prefix below the longer text.
    QTest::newRow("odd date texts by byte order")
        << QList<int>{1, 2, 3, 4, 5, 6}
        << QStringList{"2000-05-01", "2000-5-1", "abc", "2000-12-31", "2000-05-01x", "Abc"}
        << QList<int>{3, 6, 2, 4, 5, 1};
    // Bytes from 0x80 up compare above ASCII.
    QTest::newRow("high bytes above ascii")
        << QList<int>{1, 2} << QStringList{"zzz", QString::fromUtf8("\xc3\xa9t\xc3\xa9")}
        << QList<int>{2, 1};
}

void TestRoundTable::Ordering()
{
    QFETCH(QList<int>, storedSlots);
    QFETCH(QStringList, dates);
    QFETCH(QList<int>, expectedSlots);

    RoundTable table;
    table.Build(RoundsOnDates(storedSlots, dates), Pines);
    QCOMPARE(SlotsInRowOrder(table), expectedSlots);
    // With n rounds stored, rows 0 to n - 1 are filled and everything from index n on must be
    // empty.
    VerifyEmptyFrom(table, static_cast<int>(storedSlots.size()));
}

void TestRoundTable::MissingCoursesReportedOnce()
{
    RoundTable table;
    const BuildResult result = table.Build({{7, "2024-01-07", 90, "Nowhere"},
                                            {2, "2024-01-02", 85, "Gone"},
                                            {3, "2024-01-03", 88, "Pines"},
                                            {1, "2024-01-01", 84, "Nowhere"}},
                                           Pines);

    // Slot order: Nowhere (slot 1), Gone (slot 2); the second Nowhere is not repeated.
    QCOMPARE(result.MissingCourses.size(), std::size_t{2});
    QCOMPARE(Q(result.MissingCourses[0]), QStringLiteral("Nowhere"));
    QCOMPARE(Q(result.MissingCourses[1]), QStringLiteral("Gone"));

    const RoundRow& missing = table.Row(0); // slot 7, newest
    QCOMPARE(missing.Slot, 7);
    QCOMPARE(Q(missing.DateText), QStringLiteral("2024-01-07"));
    QCOMPARE(Q(missing.CourseName), QStringLiteral("Nowhere"));
    QCOMPARE(Q(missing.ScoreText), QStringLiteral("90"));
    // Rating, slope and differential all depend on the course, so they stay blank, while the
    // round's own data is still shown.
    QVERIFY(missing.RatingText.empty());
    QVERIFY(missing.SlopeText.empty());
    QVERIFY(missing.DiffText.empty());
    QVERIFY(!missing.HasDifferential);
    // The second row is slot 3 at Pines; an unknown course on one row must not stop the others
    // from being worked out.
    QVERIFY(table.Row(1).HasDifferential);
}

// Slope is the divisor of the differential, so a slope of 0 leaves none. The course itself was
// found, so it is not reported as missing and its rating and slope are still shown.
void TestRoundTable::SlopeZeroHasNoDifferential()
{
    RoundTable table;
    const BuildResult result =
        table.Build({{1, "2024-01-01", 80, "Zero"}}, MakeLookup({{"Zero", {720, 0}}}));

    QVERIFY(result.MissingCourses.empty());
    const RoundRow& row = table.Row(0);
    QCOMPARE(Q(row.RatingText), QStringLiteral("72.0"));
    QCOMPARE(Q(row.SlopeText), QStringLiteral("0"));
    QVERIFY(row.DiffText.empty());
    QVERIFY(!row.HasDifferential);
}

void TestRoundTable::RebuildClearsOldRows()
{
    RoundTable table;
    std::vector<StoredRound> twenty;
    // Adding 10 gives the days 11 to 30, which always have two digits, so byte order and calendar
    // order agree.
    for (int slot = 1; slot <= SlotCount; ++slot)
        twenty.push_back({slot, "2024-01-" + std::to_string(10 + slot), 70 + slot, "Pines"});
    table.Build(twenty, Pines);
    QCOMPARE(RoundCount(table), 20);

    // The newest row held a differential before; now its course is missing.
    table.Build({{20, "2024-12-01", 99, "Gone"}, {3, "2024-02-01", 80, "Pines"}}, Pines);
    QCOMPARE(RoundCount(table), 2);
    // Row 0 was slot 20 with a score of 90 and a valid differential. If Build did not reset the
    // flag, the old value would pass for one of the new round.
    QVERIFY(!table.Row(0).HasDifferential);
    QVERIFY(table.Row(0).DiffText.empty());
    QVERIFY(table.Row(1).HasDifferential);
    VerifyEmptyFrom(table, 2);
}

void TestRoundTable::EmptyTable()
{
    RoundTable table;
    // A round is built first so that the second Build has something to clear; a fresh table would
    // pass even if clearing did nothing.
    table.Build({{1, "2024-01-01", 80, "Pines"}}, Pines);
    const BuildResult result = table.Build({}, Pines);

    QVERIFY(result.MissingCourses.empty());
    QCOMPARE(RoundCount(table), 0);
    VerifyEmptyFrom(table, 0);
    QCOMPARE(table.ChooseSlot(), 1);
}

// The lowest free slot is chosen while there is one. In a full table it is the slot of the oldest
// round, and the highest slot if several share that date, which is also the round in the last row.
void TestRoundTable::ChooseSlot_data()
{
    QTest::addColumn<QList<int>>("storedSlots");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<int>("expected");

    QTest::newRow("storedSlots 3 7 12 give 1")
        << QList<int>{3, 7, 12} << QStringList{"2024-01-03", "2024-01-07", "2024-01-12"} << 1;
    QTest::newRow("lowest gap") << QList<int>{1, 2, 4}
                                << QStringList{"2024-01-01", "2024-01-02", "2024-01-04"} << 3;

    QList<int> nineteen;
    QStringList nineteenDates;
    for (int slot = 1; slot <= 19; ++slot) {
        nineteen.append(slot);
        // The day is padded to two digits because dates compare as text: "2024-02-9" would sort
        // after "2024-02-10".
        nineteenDates.append(QStringLiteral("2024-02-%1").arg(slot, 2, 10, QLatin1Char('0')));
    }
    QTest::newRow("nineteen stored give slot 20") << nineteen << nineteenDates << 20;

    QList<int> twenty;
    QStringList twentyDates;
    for (int slot = 1; slot <= SlotCount; ++slot) {
        twenty.append(slot);
        twentyDates.append(QStringLiteral("2024-03-%1").arg(slot, 2, 10, QLatin1Char('0')));
    }
    twentyDates[10] = QStringLiteral("2023-12-31"); // slot 11 is the oldest
    // The row stores its own copy of the lists, so the changes to twentyDates below do not affect
    // it.
    QTest::newRow("twenty stored replace the oldest") << twenty << twentyDates << 11;

    // Index 4 is slot 5 and index 16 is slot 17. Both are now older than slot 11, which keeps its
    // date from the row before.
    twentyDates[4] = QStringLiteral("2023-01-01"); // storedSlots 5 and 17 share the oldest date
    twentyDates[16] = QStringLiteral("2023-01-01");
    QTest::newRow("twenty stored, oldest tie takes the highest slot")
        << twenty << twentyDates << 17;
}

void TestRoundTable::ChooseSlot()
{
    QFETCH(QList<int>, storedSlots);
    QFETCH(QStringList, dates);
    QFETCH(int, expected);

    RoundTable table;
    table.Build(RoundsOnDates(storedSlots, dates), Pines);
    QCOMPARE(table.ChooseSlot(), expected);
}

void TestRoundTable::NewestDefaults()
{
    RoundTable table;
    RoundTable::Defaults none = table.NewestDefaults();
    // With no rounds there is nothing to copy, so the defaults fall back to a score of 80 and no
    // course.
    QCOMPARE(none.Score, 80);
    QVERIFY(none.Course.empty());

    // The newest round is at a course that Pines does not know. Its name and score are still
    // offered, since the defaults come from the round and not from the lookup.
    table.Build({{1, "2024-05-01", 91, "Pines"}, {2, "2024-06-01", 77, "Elsewhere"}}, Pines);
    const RoundTable::Defaults newest = table.NewestDefaults();
    QCOMPARE(newest.Score, 77);
    QCOMPARE(Q(newest.Course), QStringLiteral("Elsewhere"));

    // Building with no rounds must bring the fallback back, with nothing left over from the 77 at
    // Elsewhere.
    table.Build({}, Pines);
    none = table.NewestDefaults();
    QCOMPARE(none.Score, 80);
    QVERIFY(none.Course.empty());
}

QTEST_APPLESS_MAIN(TestRoundTable)
#include "tst_roundtable.moc"
