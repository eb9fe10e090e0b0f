/*
 * Checks the handicap calculation from rounds to finished texts. Lists of wanted differentials, in
 * tenths, are turned into stored rounds, a RoundTable works the differentials out again through a
 * course lookup, and HandicapIndex averages the lowest of them, takes 0.96 of that and cuts it to
 * one decimal. Other tests call the differential, comparison and index functions directly, where
 * rounding or integer range decides the result. The expected values are written out by hand in the
 * data rows, so a change in rounding shows as a failed row.
 */
#include "core/Handicap.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <cstdio>

using namespace Linksmere::Core;
using Linksmere::Testing::Q;

namespace {

// Course names carry their figures ("R1000/S113"), so a round can be given any
// differential d in tenths: score 100 on rating 1000 - d and slope 113. "Missing" is no course.
std::optional<CourseFigures> DecodeCourse(const std::string& name)
{
    unsigned rating = 0;
    unsigned slope = 0;
    // Both numbers must be read. "Missing" yields none, so the round gets no course figures.
    if (std::sscanf(name.c_str(), "R%u/S%u", &rating, &slope) != 2)
        return std::nullopt;
    return CourseFigures{static_cast<std::uint16_t>(rating), static_cast<std::uint16_t>(slope)};
}

// Both markers lie above every real differential in the lists, so one comparison with NoCourse
// recognises either.
constexpr int NoCourse = 100000;  // the round names a course that is not in the list
constexpr int ZeroSlope = 100001; // the round's course has slope 0

// A differential of 250 gives the course R750/S113: 100 less 75.0, times 113/113, is 25.0. Real
// values must not exceed 1000, or the rating in the name would be negative.
std::vector<StoredRound> RoundsWith(const QList<int>& differentials)
{
    std::vector<StoredRound> rounds;
    int slot = 1;
    for (const int d : differentials) {
        std::string course;
        if (d == NoCourse)
            course = "Missing";
        else if (d == ZeroSlope)
            course = "R720/S0";
        else
            course = "R" + std::to_string(1000 - d) + "/S113";
        // Dates descend with the slot, so row order is the list order.
        rounds.push_back({slot, "2024-12-" + std::to_string(99 - slot), 100, course});
        ++slot;
    }
    return rounds;
}

RoundTable TableWith(const QList<int>& differentials)
{
    RoundTable table;
    table.Build(RoundsWith(differentials), DecodeCourse);
    return table;
}

// Checks the set-up before the result: if the table did not work out the wanted tenths, the test
// stops here instead of blaming the index.
bool DifferentialsAsGiven(const RoundTable& table, const QList<int>& differentials)
{
    for (qsizetype i = 0; i < differentials.size(); ++i) {
        const int d = differentials[i];
        const RoundRow& row = table.Row(static_cast<int>(i));
        // For a marker only the flag counts, because a row without a differential may still hold
        // an old number.
        if (d >= NoCourse ? row.HasDifferential : row.Differential != d)
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs each slot once for every row made by the slot of the same name ending in _data.
// Column names and types there must match the QFETCH lines.
class TestHandicap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ComputedIndex_data();
    void ComputedIndex();
    void NotEnoughRounds_data();
    void NotEnoughRounds();
    void StaleDifferentialNotUsed();
    void IndexFromAverageCut_data();
    void IndexFromAverageCut();
    void ScoresAtIntegerLimits_data();
    void ScoresAtIntegerLimits();
    void CompareDifferentialsOrder();
};

// The average is the displayed text, rounded to one decimal, while the index is cut from the
// unrounded average. The two can therefore seem not to agree.
void TestHandicap::ComputedIndex_data()
{
    QTest::addColumn<QList<int>>("differentials");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("index");
    QTest::addColumn<double>("handicap");

    const QString dot = QStringLiteral(".");
    // Lowest four: 250 + 255 + 260 + 270 = 1035; 25.875 x 0.96 = 24.84, cut to 24.8.
    QTest::newRow("worked example, eleven rounds")
        << QList<int>{300, 260, 310, 250, 320, 330, 270, 340, 255, 350, 360} << dot << 4
        << QStringLiteral("25.9") << QStringLiteral("24.8") << 24.8;
    // The separator changes the texts only; the stored number is the same as in the row above.
    QTest::newRow("comma separator")
        << QList<int>{300, 260, 310, 250, 320, 330, 270, 340, 255, 350, 360} << QStringLiteral(",")
        << 4 << QStringLiteral("25,9") << QStringLiteral("24,8") << 24.8;
    // 25.8333 x 0.96 lies just below 24.8 in double, so the cut gives 24.7.
    QTest::newRow("nine rounds, product just below 24.8")
        << QList<int>{400, 265, 300, 250, 410, 260, 420, 430, 440} << dot << 3
        << QStringLiteral("25.8") << QStringLiteral("24.7") << 24.7;
    // 80 + 90 + 105 = 275, so the average is 9.1667. On paper 0.96 of it is 8.8, but the computed
    // product falls just short and is cut to 8.7.
    QTest::newRow("nine rounds summing 275, index 8.7")
        << QList<int>{80, 300, 90, 310, 105, 320, 330, 340, 350} << dot << 3
        << QStringLiteral("9.2") << QStringLiteral("8.7") << 8.7;
    // 250 + 250 + 255 + 255 = 1010, an average of 25.25, shown as 25.3. The index comes from 25.25
    // x 0.96 = 24.24; taken from the shown 25.3 it would be 24.28, also cut to 24.2.
    QTest::newRow("average with a half at the second decimal shows rounded up")
        << QList<int>{250, 250, 255, 255, 300, 300, 300, 300, 300, 300, 300} << dot << 4
        << QStringLiteral("25.3") << QStringLiteral("24.2") << 24.2;
    // 12.9 x 0.96 = 12.384: cut, not rounded.
    QTest::newRow("five rounds use the lowest")
        << QList<int>{200, 129, 300, 150, 180} << dot << 1 << QStringLiteral("12.9")
        << QStringLiteral("12.3") << 12.3;
    QTest::newRow("five rounds, extended 0.96 matters")
        << QList<int>{300, 225, 400, 500, 600} << dot << 1 << QStringLiteral("22.5")
        << QStringLiteral("21.6") << 21.6;
    // Taking 10.1 in as well would make the average 10.05 and still give 9.6, so the count is what
    // tells the two cases apart.
    QTest::newRow("six rounds still use one")
        << QList<int>{200, 101, 300, 150, 100, 180} << dot << 1 << QStringLiteral("10.0")
        << QStringLiteral("9.6") << 9.6;
    // (10.0 + 11.0) / 2 = 10.5; x 0.96 = 10.08.
    QTest::newRow("seven rounds use two")
        << QList<int>{200, 110, 300, 150, 100, 180, 120} << dot << 2 << QStringLiteral("10.5")
        << QStringLiteral("10.0") << 10.0;
    QTest::newRow("negative average cut toward zero")
        << QList<int>{-25, 100, 110, 120, 130} << dot << 1 << QStringLiteral("-2.5")
        << QStringLiteral("-2.4") << -2.4;
    // The lowest two are -3.0 and 5.0: their average is 1.0, and 0.96 is cut to 0.9.
    QTest::newRow("negative lowest lowers the sum")
        << QList<int>{200, -30, 300, 150, 180, 190, 50} << dot << 2 << QStringLiteral("1.0")
        << QStringLiteral("0.9") << 0.9;
    // Lowest ten of 10..200 are 10..100: 55.0 / 10 = 5.5, x 0.96 = 5.28.
    QTest::newRow("twenty rounds use the lowest ten")
        << QList<int>{200, 10, 190, 20, 180, 30, 170, 40, 160, 50,
                      150, 60, 140, 70, 130, 80, 120, 90, 110, 100}
        << dot << 10 << QStringLiteral("5.5") << QStringLiteral("5.2") << 5.2;
    // Rounds without a differential are left out: eight counted, six with one, so one used.
    QTest::newRow("rounds without a differential are left out")
        << QList<int>{NoCourse, 200, ZeroSlope, 130, 300, 150, 180, 190} << dot << 1
        << QStringLiteral("13.0") << QStringLiteral("12.4") << 12.4;
}

void TestHandicap::ComputedIndex()
{
    QFETCH(QList<int>, differentials);
    QFETCH(QString, separator);
    QFETCH(int, used);
    QFETCH(QString, average);
    QFETCH(QString, index);
    QFETCH(double, handicap);

    const RoundTable table = TableWith(differentials);
    QVERIFY(DifferentialsAsGiven(table, differentials));

    HandicapIndex handicapIndex;
    const HandicapSummary summary = handicapIndex.ComputeHandicap(table, separator.toStdString());
    QVERIFY(summary.Computed);
    QCOMPARE(summary.Used, used);
    QCOMPARE(Q(summary.InfoText1), QStringLiteral("Number of Scores Used: %1").arg(used));
    QCOMPARE(Q(summary.InfoText2), QStringLiteral("Average: ") + average);
    QCOMPARE(Q(summary.HandicapText), QStringLiteral("USGA Handicap: ") + index);
    // The stored index is the double nearest the cut tenths, exactly.
    QCOMPARE(handicapIndex.Handicap, handicap);
    QCOMPARE(summary.Index, handicap);
}

// Each list leaves fewer than five rounds with a differential. The last two hold six rounds but
// only four usable ones, so counting rounds alone would wrongly pass the minimum.
void TestHandicap::NotEnoughRounds_data()
{
    QTest::addColumn<QList<int>>("differentials");

    QTest::newRow("no rounds") << QList<int>{};
    QTest::newRow("four rounds") << QList<int>{100, 110, 120, 130};
    QTest::newRow("six rounds, two with missing courses")
        << QList<int>{100, NoCourse, 110, 120, NoCourse, 130};
    QTest::newRow("six rounds, two with slope 0")
        << QList<int>{ZeroSlope, 100, 110, ZeroSlope, 120, 130};
}

void TestHandicap::NotEnoughRounds()
{
    QFETCH(QList<int>, differentials);

    // An index is computed first, 12.9 x 0.96 = 12.384 cut to 12.3, so that there is a value for
    // the failed call to leave alone.
    HandicapIndex handicapIndex;
    handicapIndex.ComputeHandicap(TableWith({129, 200, 300, 400, 500}));
    QCOMPARE(handicapIndex.Handicap, 12.3);

    const RoundTable table = TableWith(differentials);
    QVERIFY(DifferentialsAsGiven(table, differentials));
    const HandicapSummary summary = handicapIndex.ComputeHandicap(table);
    QVERIFY(!summary.Computed);
    QVERIFY(summary.InfoText1.empty());
    QVERIFY(summary.InfoText2.empty());
    QCOMPARE(Q(summary.HandicapText), QStringLiteral("Not enough rounds (5 minimum)"));
    // Too few rounds must not clear or replace the index computed earlier.
    QCOMPARE(handicapIndex.Handicap, 12.3);
}

void TestHandicap::StaleDifferentialNotUsed()
{
    // Row 1 first holds the lowest differential; after the rebuild row 1's course is
    // missing, and the number still attached to the row must not count.
    RoundTable table;
    // The lowest is -5.0, and -5.0 x 0.96 = -4.8.
    table.Build(RoundsWith({-50, 200, 300, 400, 500}), DecodeCourse);
    HandicapIndex handicapIndex;
    QVERIFY(handicapIndex.ComputeHandicap(table).Computed);
    QCOMPARE(handicapIndex.Handicap, -4.8);

    // The same table is built again, as a fresh one would hold no old number. Five of the six
    // rounds count, so the lowest, 10.0, gives 9.6; using the old -5.0 would give -4.8 again.
    table.Build(RoundsWith({NoCourse, 100, 110, 120, 130, 140}), DecodeCourse);
    QCOMPARE(table.Row(0).Differential, -50); // precondition: the old number is still attached
    QVERIFY(!table.Row(0).HasDifferential);

    const HandicapSummary summary = handicapIndex.ComputeHandicap(table);
    QVERIFY(summary.Computed);
    QCOMPARE(Q(summary.InfoText2), QStringLiteral("Average: 10.0"));
    QCOMPARE(Q(summary.HandicapText), QStringLiteral("USGA Handicap: 9.6"));
}

void TestHandicap::IndexFromAverageCut_data()
{
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("expected");

    QTest::newRow("worked example") << 25.875 << 24.8;
    // The average of 25.0, 26.0 and 26.5, passed on unrounded; rounding it to 25.8 first would
    // lead to 24.768 and hide the case.
    QTest::newRow("product just below 24.8") << 77.5 / 3 << 24.7;
    QTest::newRow("product just below 8.8") << 27.5 / 3 << 8.7;
    QTest::newRow("negative -2.5 gives -2.4") << -2.5 << -2.4;
    // The product is the double nearest -2.47: -24.7 is cut to -24.
    QTest::newRow("negative -2.47 cut toward zero") << -2.47 / 0.96 << -2.4;
    // With 0.96 only in double, 22.5 x 0.96 falls just below 21.6 and is cut to 21.5.
    QTest::newRow("extended 0.96 keeps 21.6") << 22.5 << 21.6;
    // Half of the row above, so the product has the same binary digits and the same narrow margin.
    QTest::newRow("extended 0.96 keeps 10.8") << 11.25 << 10.8;
    QTest::newRow("extended 0.96 keeps -21.6") << -22.5 << -21.6;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestHandicap::IndexFromAverageCut()
{
    QFETCH(double, average);
    QFETCH(double, expected);

    QCOMPARE(IndexFromAverage(average), expected);
}

void TestHandicap::CompareDifferentialsOrder()
{
    QCOMPARE(CompareDifferentials(5, -5), 1);
    QCOMPARE(CompareDifferentials(-5, 5), -1);
    QCOMPARE(CompareDifferentials(7, 7), 0);
    // The difference does not fit in 32 bits: a wrapped subtraction would give 1, the opposite
    // order.
    QCOMPARE(CompareDifferentials(INT32_MIN, INT32_MAX), -1);
}

// A hand-edited score anywhere in the integer rule's range gives exact, defined figures.
void TestHandicap::ScoresAtIntegerLimits_data()
{
    // The differential in tenths is (score x 10 - rating in tenths) x 113 / slope. For the first
    // row, 21474836470 x 113 = 2426656521110, far beyond 32 bits.
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("ratingTenths");
    QTest::addColumn<int>("slope");
    QTest::addColumn<qint64>("differential");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("handicap");
    QTest::newRow("highest score, slope 1")
        << INT32_MAX << 0 << 1 << qint64(2426656521110) << "Average: 242665652111.0"
        << "USGA Handicap: 232959026026.5";
    QTest::newRow("lowest score, slope 1")
        << INT32_MIN << 0 << 1 << qint64(-2426656522240) << "Average: -242665652224.0"
        << "USGA Handicap: -232959026135.0";
    QTest::newRow("lowest score, highest rating")
        << INT32_MIN << 65535 << 1 << qint64(-2426663927695) << "Average: -242666392769.5"
        << "USGA Handicap: -232959737058.7";
    // The quotient is about 37028291.99 and is rounded to 37028292, not cut.
    QTest::newRow("highest score, highest rating and slope")
        << INT32_MAX << 65535 << 65535 << qint64(37028292) << "Average: 3702829.2"
        << "USGA Handicap: 3554716.0";
}

void TestHandicap::ScoresAtIntegerLimits()
{
    QFETCH(int, score);
    QFETCH(int, ratingTenths);
    QFETCH(int, slope);
    QFETCH(qint64, differential);
    QFETCH(QString, average);
    QFETCH(QString, handicap);

    QCOMPARE(HandicapDifferential(score, ratingTenths, slope), differential);
    std::vector<StoredRound> rounds;
    // All rounds are alike, so the average of the lowest ten equals the single differential and
    // can be checked against it.
    for (int slot = 1; slot <= SlotCount; ++slot)
        rounds.push_back({slot, "2024-01-" + std::to_string(10 + slot), score, "Course"});
    RoundTable table;
    // The lookup ignores the name and gives every round the row's figures. 65535 is the most that
    // 16 bits hold, so the casts lose nothing.
    table.Build(rounds, [&](const std::string&) {
        return std::optional(CourseFigures{static_cast<std::uint16_t>(ratingTenths),
                                           static_cast<std::uint16_t>(slope)});
    });
    HandicapIndex index;
    const HandicapSummary summary = index.ComputeHandicap(table);
    QVERIFY(summary.Computed);
    QCOMPARE(summary.Used, 10);
    QCOMPARE(Q(summary.InfoText2), average);
    QCOMPARE(Q(summary.HandicapText), handicap);
}

// No application object is made, as these tests need no event loop. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestHandicap)
#include "tst_handicap.moc"
