// The record's WHS index day by day: exceptional-score reductions, the Low Index and its caps;
// and the course handicaps.
#include "core/WhsRecord.h"

#include <QtTest>

#include <chrono>

using namespace Linksmere::Core;

namespace {

std::string DateOf(int day)
{
    const std::chrono::sys_days date =
        std::chrono::sys_days(std::chrono::year(2024) / 1 / 1) + std::chrono::days(day);
    const std::chrono::year_month_day ymd(date);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return text;
}

// "NxV": N rounds of V tenths on the days that follow, one a day; "V": one the next day;
// "N&V": N more the same day as the last; "+D": D days left out before the next.
std::vector<DatedDifferential> RecordOf(const QString& text)
{
    std::vector<DatedDifferential> record;
    int day = -1;
    for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u'+')) {
            day += token.mid(1).toInt();
        } else if (token.contains(u'&')) {
            for (int n = 0; n < token.section(u'&', 0, 0).toInt(); ++n)
                record.push_back({DateOf(day), token.section(u'&', 1).toLongLong()});
        } else {
            const int count = token.contains(u'x') ? token.section(u'x', 0, 0).toInt() : 1;
            const qint64 value = token.section(u'x', -1).toLongLong();
            for (int n = 0; n < count; ++n)
                record.push_back({DateOf(++day), value});
        }
    }
    return record;
}

} // namespace

class TestWhsRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void LastDay_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("index");    // tenths, after the last day
        QTest::addColumn<int>("computed"); // before any cap
        QTest::addColumn<int>("low");      // -1: none
        QTest::addColumn<WhsCap>("cap");
        QTest::addColumn<int>("round");     // of the record, whose reduction is checked
        QTest::addColumn<int>("reduction"); // tenths it carries
        // Lowest 8 of twenty 20.0: 20.0; the lowest index so far was 18.0 (after three, 20.0
        // less 2.0).
        QTest::newRow("twenty rounds of 20.0")
            << "20x200" << 200 << 200 << 180 << WhsCap::None << 0 << 0;
        // 10.0 below the 20.0 in effect: 2.0 off it and the 19 before; lowest 8 of the reduced
        // twenty, 8.0 and seven 18.0: 134.0 / 8 = 16.75, up to 16.8. The first round is not
        // among the 19.
        QTest::newRow("an exceptional 10.0")
            << "20x200 100" << 168 << 168 << 180 << WhsCap::None << 0 << 0;
        QTest::newRow("an exceptional 10.0, a round it reduces")
            << "20x200 100" << 168 << 168 << 180 << WhsCap::None << 1 << 20;
        // Twenty more rounds of 20.0 and the reduction is out of the twenty; the 16.8 of that
        // day is the Low Index now: 20.0 is 0.2 past the soft cap, of which half counts.
        QTest::newRow("a reduction aged out after twenty more rounds")
            << "20x200 100 20x200" << 199 << 200 << 168 << WhsCap::Soft << 20 << 20;
        // Against 30.0, then the 25.5 it left: 2.0 twice on the rounds both reach.
        QTest::newRow("two exceptional scores adding up")
            << "20x300 100 100" << 213 << 213 << 255 << WhsCap::None << 20 << 40;
        // The normal round of the same day comes after the exceptional one: not reduced.
        QTest::newRow("an exceptional and a normal round on one day")
            << "20x300 100 1&300" << 255 << 255 << 280 << WhsCap::None << 21 << 0;
        // The first index, after three 10.0s, is 8.0: the Low Index. After the 13th 40.0 the
        // computed 13.8 is soft-capped to 11.0 + 1.4; after the 14th, 17.5 soft-capped is 14.3
        // and hard-capped to 13.0.
        QTest::newRow("soft cap") << "20x100 13x400" << 124 << 138 << 80 << WhsCap::Soft << 0 << 0;
        QTest::newRow("hard cap") << "20x100 14x400" << 130 << 175 << 80 << WhsCap::Hard << 0 << 0;
        // The 8.0 of the third day, 365 days before: within the year. 366 days before: the
        // index in effect when the year began. 367: the year begins after the 9.0 of the
        // fourth day took over, and its lowest is 9.0.
        QTest::newRow("a low index 365 days before")
            << "20x100 +347 400 12&400" << 124 << 138 << 80 << WhsCap::Soft << 0 << 0;
        QTest::newRow("a low index 366 days before")
            << "20x100 +348 400 12&400" << 124 << 138 << 80 << WhsCap::Soft << 0 << 0;
        QTest::newRow("a low index 367 days before")
            << "20x100 +349 400 12&400" << 129 << 138 << 90 << WhsCap::Soft << 0 << 0;
        // Nineteen: the lowest 7, 5 x 10.0 and 2 x 40.0, 18.57; far above the 8.0 of the
        // third day, but no cap before twenty.
        QTest::newRow("fewer than twenty differentials: no cap")
            << "5x100 14x400" << 186 << 186 << -1 << WhsCap::None << 0 << 0;
        // Every index from the sixth day on is held at 54.0, which is the Low Index then.
        QTest::newRow("54.0 at most") << "20x600" << 540 << 600 << 540 << WhsCap::Maximum << 0 << 0;
        // Low 50.0 (52.0 less 2.0 after three): capped to 55.0, then held at 54.0.
        QTest::newRow("54.0 at most after the caps")
            << "20x520 20x800" << 540 << 800 << 500 << WhsCap::Maximum << 0 << 0;
    }
    void LastDay()
    {
        QFETCH(QString, record);
        QFETCH(int, index);
        QFETCH(int, computed);
        QFETCH(int, low);
        QFETCH(WhsCap, cap);
        QFETCH(int, round);
        QFETCH(int, reduction);
        const WhsRecord result = WhsRecordIndex(RecordOf(record));
        QVERIFY(!result.Days.empty());
        const WhsDay& last = result.Days.back();
        QCOMPARE(int(last.IndexTenths), index);
        QCOMPARE(int(last.ComputedTenths), computed);
        QCOMPARE(last.LowTenths ? int(*last.LowTenths) : -1, low);
        QCOMPARE(last.Cap, cap);
        QCOMPARE(int(result.ReductionTenths.at(static_cast<std::size_t>(round))), reduction);
    }

    // The days before three differentials have no index; the third day's is the first.
    void FirstIndexAfterThree()
    {
        const WhsRecord result = WhsRecordIndex(RecordOf("3x100"));
        QCOMPARE(result.Days.size(), std::size_t(1));
        QCOMPARE(int(result.Days.front().IndexTenths), 80);
        QVERIFY(WhsRecordIndex(RecordOf("2x100")).Days.empty());
    }

    void CourseHandicap_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("slope");
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("par");
        QTest::addColumn<int>("whs");
        QTest::addColumn<int>("usga");
        QTest::newRow("16.8 on a course of 113") << 168 << 113 << 720 << 72 << 17 << 17;
        // +2.3: -2.99 + 2.5 = -0.146 rounds to 0; -2.646 to -3.
        QTest::newRow("a plus index") << -23 << 130 << 745 << 72 << 0 << -3;
        // 54.0 x 155 / 113 = 74.07, plus 7.0.
        QTest::newRow("the highest index") << 540 << 155 << 780 << 71 << 81 << 74;
        QTest::newRow("a half, up") << 5 << 113 << 720 << 72 << 1 << 1;
        QTest::newRow("a minus half, up towards plus") << -5 << 113 << 720 << 72 << 0 << 0;
        QTest::newRow("rating over par by a half") << 0 << 113 << 725 << 72 << 1 << 0;
        QTest::newRow("rating under par by a half") << 0 << 113 << 715 << 72 << 0 << 0;
    }
    void CourseHandicap()
    {
        QFETCH(int, index);
        QFETCH(int, slope);
        QFETCH(int, rating);
        QFETCH(int, par);
        QFETCH(int, whs);
        QFETCH(int, usga);
        QCOMPARE(int(WhsCourseHandicap(index, slope, rating, par)), whs);
        QCOMPARE(int(UsgaCourseHandicap(index, slope)), usga);
    }
};

QTEST_APPLESS_MAIN(TestWhsRecord)
#include "tst_whsrecord.moc"
