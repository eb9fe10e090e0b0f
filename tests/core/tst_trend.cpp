#include "core/Trend.h"

#include <QtTest>

using namespace Linksmere::Core;

namespace {

std::optional<CourseFigures> Courses(const std::string& name)
{
    if (name == "Oak")
        return CourseFigures{720, 113};
    if (name == "Elm")
        return CourseFigures{765, 130};
    if (name == "Flat")
        return CourseFigures{700, 0};
    return std::nullopt;
}

QString Tenths(const std::optional<std::int64_t>& tenths)
{
    return tenths ? QString::number(*tenths) : QStringLiteral("-");
}

// "slot date diff whs index whsIndex" with "-" for a value that is not there.
QString Describe(const TrendRow& row)
{
    const auto has = [&](std::int64_t value) {
        return row.HasDifferential ? std::optional<std::int64_t>(value) : std::nullopt;
    };
    const std::optional<std::int64_t> index =
        row.Index ? std::optional<std::int64_t>(std::llround(row.Index->Index * 10)) : std::nullopt;
    const std::optional<std::int64_t> whsIndex =
        row.WhsIndex ? std::optional<std::int64_t>(row.WhsIndex->IndexTenths) : std::nullopt;
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(row.Slot)
        .arg(QString::fromStdString(row.Date), Tenths(has(row.Differential)),
             Tenths(has(row.WhsDifferential)), Tenths(index), Tenths(whsIndex));
}

} // namespace

class TestTrend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void SeriesByDate();
    void NoRounds();
    void WholeRecord();
    void RecordIndexOnRows();
    void NiceAxisSteps_data();
    void NiceAxisSteps();
};

void TestTrend::SeriesByDate()
{
    const std::vector<StoredRound> rounds{
        {7, "2024-03-12", 84, "Elm"},  {1, "2024-03-01", 82, "Oak"},  {3, "2024-03-05", 70, "Elm"},
        {2, "2024-03-05", 90, "Gone"}, {4, "2024-02-20", 85, "Flat"}, {5, "2024-03-10", 88, "Oak"},
        {6, "2024-03-12", 79, "Oak"},  {0, "2024-03-13", 70, "Oak"}, // no such slot
    };
    const std::vector<TrendRow> trend = HandicapTrend(rounds, Courses);

    QStringList described;
    for (const TrendRow& row : trend)
        described << Describe(row);
    // Worked by hand. Slot 3: (70 - 76.5) x 113 / 130 = -5.65 exactly, which the pre-2020
    // arithmetic takes to -5.7 and the WHS rule to -5.6. Slot 7: 7.5 x 113 / 130 = 6.519.
    // WHS after 2024-03-10: three differentials, the lowest -5.6 less 2.0 = -7.6; after
    // 2024-03-12: five, the lowest -5.6. Pre-2020 after 2024-03-12: five, the lowest one,
    // -5.7 x 0.96 = -5.472, cut to -5.4. Rounds on one date share the index after it.
    const QStringList expected{
        QStringLiteral("4 2024-02-20 - - - -"),     // slope 0: no differential
        QStringLiteral("1 2024-03-01 100 100 - -"), //
        QStringLiteral("2 2024-03-05 - - - -"),     // no such course
        QStringLiteral("3 2024-03-05 -57 -56 - -"), // two differentials: no WHS index yet
        QStringLiteral("5 2024-03-10 160 160 - -76"), QStringLiteral("6 2024-03-12 70 70 -54 -56"),
        QStringLiteral("7 2024-03-12 65 65 -54 -56"),
    };
    QCOMPARE(described, expected);

    QCOMPARE(trend[0].Figures->Slope, 0);
    QVERIFY(!trend[2].Figures);
    QCOMPARE(trend[6].Index->Used, 1);
    QCOMPARE(trend[6].WhsIndex->Counted, 5);
}

void TestTrend::NoRounds()
{
    QVERIFY(HandicapTrend({}, Courses).empty());
    // Without a course list every round is kept, none with a differential.
    const std::vector<TrendRow> trend =
        HandicapTrend({{1, "2024-01-01", 80, "Oak"}, {2, "2024-01-02", 80, "Oak"}}, {});
    QCOMPARE(trend.size(), std::size_t{2});
    QVERIFY(!trend[0].HasDifferential && !trend[1].HasDifferential);
    QVERIFY(!trend[1].Index && !trend[1].WhsIndex);
}

// Five rounds that left the slots before twenty in them: every round once, oldest first, the
// history's marked by slot 0, and the pre-2020 index of the most recent twenty differentials
// as they stood at each date.
void TestTrend::WholeRecord()
{
    // Oak (72.0, slope 113): a score of 72 + d has the differential d.
    std::vector<StoredRound> history;
    for (int day = 1; day <= 5; ++day)
        history.push_back({0, "2024-01-0" + std::to_string(day), 72 - 10, "Oak"}); // -10.0
    history.push_back({0, "", 80, "Oak"}); // no date: no round
    std::vector<StoredRound> slots;
    for (int slot = 1; slot <= 20; ++slot)
        slots.push_back(
            {slot,
             "2024-02-" + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')).toStdString(),
             72 + 5, "Oak"});
    // One of the slots on a date the history has too: the history's round comes first.
    slots[19].Date = "2024-01-05";

    const std::vector<TrendRow> trend = HandicapTrend(slots, history, Courses);
    QCOMPARE(trend.size(), std::size_t{25});
    QCOMPARE(trend[4].Slot, 0);
    QCOMPARE(trend[5].Slot, 20);
    QCOMPARE(trend[5].Date, std::string("2024-01-05"));
    QCOMPARE(trend[6].Date, std::string("2024-02-01"));
    // After 2024-01-05: six differentials, five of -10.0 and one of 5.0; the lowest one,
    // -10.0 x 0.96 = -9.6.
    QCOMPARE(trend[5].Index->Used, 1);
    QCOMPARE(std::llround(trend[5].Index->Index * 10), -96);
    // After the last round: the most recent twenty are the twenty rounds of the slots, all
    // 5.0, not the history's -10.0s: the lowest ten, 5.0 x 0.96 = 4.8.
    QCOMPARE(trend.back().Index->Used, 10);
    QCOMPARE(std::llround(trend.back().Index->Index * 10), 48);
    QCOMPARE(trend.back().WhsIndex->Counted, 20);
}

// The record index reaches every row: the reductions of the differentials (history and slots
// alike), and the index in effect after each row's date, also on a row with no differential.
void TestTrend::RecordIndexOnRows()
{
    // Twenty rounds of 20.0 on twenty days, the first five already in the history, then a
    // 10.0: exceptional by 10.0, so 2.0 off it and the 19 before; 16.8 (the rules' own
    // table is a test of their own).
    const auto date = [](int day) {
        return "2024-05-" + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')).toStdString();
    };
    std::vector<StoredRound> history;
    std::vector<StoredRound> slots;
    for (int day = 1; day <= 20; ++day)
        (day <= 5 ? history : slots).push_back({day <= 5 ? 0 : day - 5, date(day), 92, "Oak"});
    slots.push_back({16, date(21), 82, "Oak"});
    slots.push_back({17, date(22), 90, "Gone"}); // no differential: the index carries on

    const std::vector<TrendRow> trend = HandicapTrend(slots, history, Courses);
    QCOMPARE(trend.size(), std::size_t{22});
    QVERIFY(!trend[1].RecordIndex);
    QCOMPARE(trend[2].RecordIndex->IndexTenths, 180); // the first: the lowest less 2.0
    QCOMPARE(trend[0].WhsReductionTenths, 0);         // the 21st before the exceptional one
    QCOMPARE(trend[1].WhsReductionTenths, 20);        // a history round carries it too
    QCOMPARE(trend[19].RecordIndex->IndexTenths, 200);
    QCOMPARE(trend[20].WhsExceptionalTenths, 20);
    QCOMPARE(trend[20].WhsReductionTenths, 20);
    QCOMPARE(trend[20].RecordIndex->IndexTenths, 168);
    QCOMPARE(trend[20].RecordIndex->LowTenths, std::optional<std::int64_t>(180));
    QCOMPARE(trend[21].RecordIndex->Date, date(21));
    QCOMPARE(trend[21].RecordIndex->IndexTenths, 168);
}

void TestTrend::NiceAxisSteps_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("count");

    // The trend window asks for five ticks from a stroke below the lowest value to a stroke
    // above the highest: here 7.4 to 18.6.
    QTest::newRow("ends widened") << 6.0 << 20.0 << 5 << 5.0 << 20.0 << 5.0 << 4;
    QTest::newRow("steps of 2.5") << 0.0 << 10.0 << 5 << 0.0 << 10.0 << 2.5 << 5;
    QTest::newRow("one value, two strokes") << 9.0 << 11.0 << 5 << 9.0 << 11.0 << 0.5 << 5;
    QTest::newRow("equal ends") << 12.0 << 12.0 << 5 << 11.0 << 13.0 << 0.5 << 5;
    QTest::newRow("negative") << -7.0 << 3.0 << 5 << -10.0 << 5.0 << 5.0 << 4;
    QTest::newRow("about zero") << -1.0 << 1.0 << 5 << -1.0 << 1.0 << 0.5 << 5;
    // 0.3 / 0.1 and 1.1 / 0.1 are a hair off 3 and 11 in binary.
    QTest::newRow("tenths") << 0.3 << 1.1 << 9 << 0.3 << 1.1 << 0.1 << 9;
    QTest::newRow("hundreds") << 0.0 << 1000.0 << 6 << 0.0 << 1000.0 << 200.0 << 6;
    QTest::newRow("hundredths") << 0.02 << 0.09 << 5 << 0.02 << 0.1 << 0.02 << 5;
    QTest::newRow("two ticks asked") << -1.0 << 1.0 << 2 << -1.0 << 1.0 << 1.0 << 3;
    QTest::newRow("no number") << qQNaN() << 1.0 << 5 << 0.0 << 1.0 << 1.0 << 2;
    // 1 either side would be lost in the number's precision, and the range would be none.
    QTest::newRow("equal ends beyond the precision of one")
        << 1e17 << 1e17 << 5 << 1e17 - 1e8 << 1e17 + 1e8 << 5e7 << 5;
}

void TestTrend::NiceAxisSteps()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, ticks);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(int, count);

    const NiceScale scale = NiceAxis(low, high, ticks);
    QCOMPARE(scale.Min, min);
    QCOMPARE(scale.Max, max);
    QCOMPARE(scale.Step, step);
    QCOMPARE(scale.Ticks, count);
    if (!qIsNaN(low)) {
        QVERIFY(scale.Min <= low && scale.Max >= high);
        QVERIFY(scale.Ticks <= std::max(ticks, 3));
    }
}

QTEST_APPLESS_MAIN(TestTrend)
#include "tst_trend.moc"
