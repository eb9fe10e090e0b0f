/*
 * Checks three golf handicap calculations against expected figures: rounding a fraction, turning a
 * score into a differential, and turning dated differentials into an index. Differentials and
 * indexes are whole numbers of tenths, so 12.3 is written 123 and comparisons are exact. Each
 * table function fills the rows that the test function of the same name fetches by column name,
 * one row a call. Both index tests get their dates from one helper, and the longer table then
 * reverses the list, so that recency has to come from the dates.
 */
#include "core/Whs.h"

#include <QtTest>

#include <algorithm>

using namespace Linksmere::Core;

namespace {

// Differentials in tenths in date order, oldest first; the index rows below are worked out by
// hand from the first n of them.
const QList<int> Recent{60, 95,  142, 120, 77,  160, 101, 133, 88, 150, 112,
                        69, 175, 124, 91,  140, 108, 83,  166, 99, 130};

// The first value gets 2024-01-01 and each later one the next day, so the last is the most recent.
// The day is padded to two digits so that the texts sort in date order: unpadded, 2024-01-10 would
// come before 2024-01-2. A list of more than 31 values would run past the end of January.
std::vector<DatedDifferential> Dated(const QList<int>& tenths)
{
    std::vector<DatedDifferential> dated;
    for (qsizetype i = 0; i < tenths.size(); ++i)
        dated.push_back(
            {QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString(),
             tenths[i]});
    return dated;
}

} // namespace

class TestWhs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void HalfUp_data();
    void HalfUp();
    void Differential_data();
    void Differential();
    void IndexTable_data();
    void IndexTable();
    void IndexLimits_data();
    void IndexLimits();
};

// Halves go up towards plus infinity, not away from zero: -155 / 10 is -15.5 and gives -15, while
// 1225 / 10 is 122.5 and gives 123.
void TestWhs::HalfUp_data()
{
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<qint64>("rounded");

    // Hundredths over 10 give tenths.

    QTest::newRow("-1.55 gives -1.5") << qint64{-155} << qint64{10} << qint64{-15};
    QTest::newRow("-1.56 gives -1.6") << qint64{-156} << qint64{10} << qint64{-16};
    QTest::newRow("12.25 gives 12.3") << qint64{1225} << qint64{10} << qint64{123};
    QTest::newRow("12.24 gives 12.2") << qint64{1224} << qint64{10} << qint64{122};
    QTest::newRow("-0.05 gives 0.0") << qint64{-5} << qint64{10} << qint64{0};
    QTest::newRow("-0.06 gives -0.1") << qint64{-6} << qint64{10} << qint64{-1};
    QTest::newRow("exact") << qint64{-30} << qint64{3} << qint64{-10};
    QTest::newRow("a third down") << qint64{-31} << qint64{3} << qint64{-10};
    // Plain integer division would cut -32 / 3 to -10, but -10.67 is nearer to -11.
    QTest::newRow("two thirds up") << qint64{-32} << qint64{3} << qint64{-11};
}

void TestWhs::HalfUp()
{
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundHalfUp(numerator, denominator), rounded);
}

// In tenths the expected value is 113 x (10 x score - ratingTenths) / slope, rounded once at the
// end: 113 x (700 - 731) / 226 = -15.5 gives -15.
void TestWhs::Differential_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("ratingTenths");
    QTest::addColumn<int>("slope");
    QTest::addColumn<qint64>("tenths");

    // 113 x (70 - 73.1) / 226 = -1.55 exactly.
    QTest::newRow("-1.55 gives -1.5") << 70 << 731 << 226 << qint64{-15};
    // 113 x (70 - 77.8) / 565 = -1.56 exactly.
    QTest::newRow("-1.56 gives -1.6") << 70 << 778 << 565 << qint64{-16};
    // 113 x (100 - 75.5) / 226 = 12.25 exactly.
    QTest::newRow("12.25 gives 12.3") << 100 << 755 << 226 << qint64{123};
    // 113 x 6.5 / 130 = 5.65 exactly: on an everyday slope, both signs.
    QTest::newRow("5.65 gives 5.7") << 80 << 735 << 130 << qint64{57};
    QTest::newRow("-5.65 gives -5.6") << 70 << 765 << 130 << qint64{-56};
    // This row and the next sit just off the ties above: slope 225 instead of 226 turns -15.5 into
    // -15.57, and 227 turns 122.5 into 121.96.
    QTest::newRow("-1.5569 gives -1.6") << 70 << 731 << 225 << qint64{-16};
    QTest::newRow("12.196 gives 12.2") << 100 << 755 << 227 << qint64{122};
    QTest::newRow("slope 113 keeps the tenths") << 72 << 721 << 113 << qint64{-1};
    // Ten times this score no longer fits an int, so the product needs 64 bits: 113 x 21474836470.
    QTest::newRow("largest score") << 2147483647 << 0 << 1 << qint64{2426656521110};
    QTest::newRow("lowest score, highest rating")
        << -2147483647 - 1 << 65535 << 1 << qint64{-2426663927695};
}

void TestWhs::Differential()
{
    QFETCH(int, score);
    QFETCH(int, ratingTenths);
    QFETCH(int, slope);
    QFETCH(qint64, tenths);
    QCOMPARE(WhsDifferential(score, ratingTenths, slope), tenths);
}

// The rows cover every count from 3 to 21. The adjustment is in tenths and is added to the average
// of the lowest differentials.
void TestWhs::IndexTable_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<qint64>("index");

    // The lowest of 60 95 142 less 2.0.
    QTest::newRow("3: lowest 1 less 2.0") << 3 << 1 << -20 << qint64{40};
    QTest::newRow("4: lowest 1 less 1.0") << 4 << 1 << -10 << qint64{50};
    QTest::newRow("5: lowest 1") << 5 << 1 << 0 << qint64{60};
    // (6.0 + 7.7) / 2 = 6.85 goes up to 6.9, less 1.0.
    QTest::newRow("6: lowest 2 less 1.0") << 6 << 2 << -10 << qint64{59};
    QTest::newRow("7: lowest 2") << 7 << 2 << 0 << qint64{69};
    // The eighth value, 13.3, is not among the lowest two, so the average stays at 6.85.
    QTest::newRow("8: lowest 2") << 8 << 2 << 0 << qint64{69};
    // (6.0 + 7.7 + 8.8) / 3 = 7.5
    QTest::newRow("9: lowest 3") << 9 << 3 << 0 << qint64{75};
    QTest::newRow("10: lowest 3") << 10 << 3 << 0 << qint64{75};
    QTest::newRow("11: lowest 3") << 11 << 3 << 0 << qint64{75};
    // (6.0 + 6.9 + 7.7 + 8.8) / 4 = 7.35 goes up to 7.4
    QTest::newRow("12: lowest 4") << 12 << 4 << 0 << qint64{74};
    QTest::newRow("13: lowest 4") << 13 << 4 << 0 << qint64{74};
    QTest::newRow("14: lowest 4") << 14 << 4 << 0 << qint64{74};
    // (6.0 + 6.9 + 7.7 + 8.8 + 9.1) / 5 = 7.7
    QTest::newRow("15: lowest 5") << 15 << 5 << 0 << qint64{77};
    QTest::newRow("16: lowest 5") << 16 << 5 << 0 << qint64{77};
    // (6.0 + 6.9 + 7.7 + 8.8 + 9.1 + 9.5) / 6 = 8.0
    QTest::newRow("17: lowest 6") << 17 << 6 << 0 << qint64{80};
    // 8.3 comes in: (6.0 + 6.9 + 7.7 + 8.3 + 8.8 + 9.1) / 6 = 7.8
    QTest::newRow("18: lowest 6") << 18 << 6 << 0 << qint64{78};
    // 56.3 / 7 = 8.04...
    QTest::newRow("19: lowest 7") << 19 << 7 << 0 << qint64{80};
    // 66.2 / 8 = 8.275
    QTest::newRow("20: lowest 8") << 20 << 8 << 0 << qint64{83};
    // The oldest, 6.0, is no longer among the most recent 20: 70.3 / 8 = 8.7875
    QTest::newRow("21: the most recent 20") << 21 << 8 << 0 << qint64{88};
}

void TestWhs::IndexTable()
{
    QFETCH(int, rounds);
    QFETCH(int, used);
    QFETCH(int, adjustment);
    QFETCH(qint64, index);

    std::vector<DatedDifferential> dated = Dated(Recent.first(rounds));
    // Newest first, so that only the dates can tell which are the most recent.
    std::reverse(dated.begin(), dated.end());
    const std::optional<WhsFigures> figures = WhsIndex(dated);
    // A failed QVERIFY leaves the function, so the lines below never read an empty optional.
    QVERIFY(figures);
    QCOMPARE(figures->Counted, std::min(rounds, 20));
    QCOMPARE(figures->Used, used);
    QCOMPARE(figures->AdjustmentTenths, adjustment);
    QCOMPARE(figures->IndexTenths, index);
    QVERIFY(!figures->Capped);
}

// Where computed is false, index and capped are only fillers that the test does not reach.
void TestWhs::IndexLimits_data()
{
    QTest::addColumn<QList<int>>("differentials");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("capped");

    QTest::newRow("none") << QList<int>{} << false << qint64{0} << false;
    QTest::newRow("2: no index") << QList<int>{10, 20} << false << qint64{0} << false;
    // (-1.2 + -1.3) / 2 = -1.25 goes up to -1.2.
    QTest::newRow("negative half goes up")
        << QList<int>{-12, 50, -13, 60, 70, 80, 90} << true << qint64{-12} << false;
    // Five rounds carry no adjustment, so the average lands exactly on the limit and must not be
    // reported as capped.
    QTest::newRow("54.0 stands") << QList<int>{540, 540, 540, 540, 540} << true << qint64{540}
                                 << false;
    QTest::newRow("above 54.0 is cut") << QList<int>{600, 610, 620} << true << qint64{540} << true;
    // 55.5 less 1.0 is 54.5, which is cut to 54.0. Cutting first would give 53.0.
    QTest::newRow("the adjustment counts before the cut")
        << QList<int>{555, 600, 610, 620} << true << qint64{540} << true;
    // The adjustment is subtracted below zero too: -3.0 less 2.0 is -5.0.
    QTest::newRow("plus index") << QList<int>{-30, -10, 20} << true << qint64{-50} << false;
}

void TestWhs::IndexLimits()
{
    QFETCH(QList<int>, differentials);
    QFETCH(bool, computed);
    QFETCH(qint64, index);
    QFETCH(bool, capped);

    const std::optional<WhsFigures> figures = WhsIndex(Dated(differentials));
    QCOMPARE(figures.has_value(), computed);
    // Only rows that expect no index get here without figures, since a mismatch has already ended
    // the function.
    if (!figures)
        return;
    QCOMPARE(figures->IndexTenths, index);
    QCOMPARE(figures->Capped, capped);
}

QTEST_APPLESS_MAIN(TestWhs)
#include "tst_whs.moc"
