// The whole record: rounds that leave the twenty slots go to History.ini, and nothing a kill
// can cut loses a round or shows one twice.
#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "data/Seams.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Linksmere;
using namespace Linksmere::Data;
using Linksmere::Testing::ReadAll;
using Linksmere::Testing::WriteAll;

namespace {

QString DateOf(int round)
{
    // One round a day from the first of March 2024, in order.
    return QDate(2024, 3, 1).addDays(round - 1).toString(Qt::ISODate);
}

// The record as "date score" texts, oldest first.
QStringList Texts(const std::vector<RecordRound>& record)
{
    QStringList texts;
    for (const RecordRound& r : record)
        texts << QString::fromStdString(r.Round.Date) + u' ' + QString::number(r.Round.Score);
    return texts;
}

QStringList Expected(int from, int to)
{
    QStringList texts;
    for (int round = from; round <= to; ++round)
        texts << DateOf(round) + u' ' + QString::number(60 + round);
    return texts;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> Dir;
    QString PlayersPath;
    QString HistoryPath;
    std::unique_ptr<ProfileFile> Players;
    std::unique_ptr<ProfileFile> History;

    void Add(int round)
    {
        AddRound(*Players, *History, QStringLiteral("Ann"), DateOf(round), 60 + round,
                 QStringLiteral("Lakeside"));
    }
    std::vector<RecordRound> Record() const
    {
        // Fresh objects: what another reader of the files sees.
        const ProfileFile players(PlayersPath);
        const ProfileFile history(HistoryPath);
        return ReadRecord(players, history, QStringLiteral("Ann"));
    }

private Q_SLOTS:
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        PlayersPath = Dir->filePath(QStringLiteral("Players.ini"));
        HistoryPath = Dir->filePath(QStringLiteral("History.ini"));
        Players = std::make_unique<ProfileFile>(PlayersPath);
        History = std::make_unique<ProfileFile>(HistoryPath);
        SetSaveFaultHook(nullptr);
        SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
        AddPlayer(*Players, QStringLiteral("Ann"));
    }
    void cleanup()
    {
        SetSaveFaultHook(nullptr);
        SetWaitSeams(nullptr);
    }

    // The 21st round takes the oldest slot and its round goes to the history; so does each
    // later one's. Every round entered is in the record once, oldest first; the slots hold
    // the newest twenty.
    void EveryRoundKept_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::newRow("twenty") << 20;
        QTest::newRow("the 21st") << 21;
        QTest::newRow("the 22nd") << 22;
        QTest::newRow("the 40th") << 40;
    }
    void EveryRoundKept()
    {
        QFETCH(int, rounds);
        for (int round = 1; round <= rounds; ++round)
            Add(round);
        const std::vector<RecordRound> record = Record();
        QCOMPARE(Texts(record), Expected(1, rounds));
        int inSlots = 0;
        for (const RecordRound& r : record)
            inSlots += r.HistoryNumber == 0 ? 1 : 0;
        QCOMPARE(inSlots, std::min(rounds, 20));
        QCOMPARE(int(ReadRounds(ProfileFile(PlayersPath), "Ann").size()), std::min(rounds, 20));
        QCOMPARE(int(ReadHistory(ProfileFile(HistoryPath), "Ann").size()),
                 std::max(0, rounds - 20));
    }

    // The export reads the whole record: every round once, oldest first.
    void ExportHasWholeRecord()
    {
        for (int round = 1; round <= 22; ++round)
            Add(round);
        const CourseList none;
        const QString text = QString::fromUtf8(RoundsCsv(*Players, none, History.get()).mid(3));
        QStringList dates;
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
            dates << line.section(u',', 1, 1);
        QStringList expected;
        for (int round = 1; round <= 22; ++round)
            expected << DateOf(round);
        QCOMPARE(dates, expected);
    }

    // A move cut off between its two writes (the history written, the slot not yet): the
    // round shows once, from its slot; the next New Round settles the entry and loses
    // nothing.
    void MoveCutOff_data()
    {
        QTest::addColumn<SaveStep>("step");
        QTest::newRow("before the history is replaced") << SaveStep::Rename;
        QTest::newRow("the history replaced, the slot not") << SaveStep::FlushTemp;
    }
    void MoveCutOff()
    {
        QFETCH(SaveStep, step);
        for (int round = 1; round <= 20; ++round)
            Add(round);
        // The history's save comes first; the fault cuts the first or the second save.
        int saves = 0;
        const int cut = step == SaveStep::Rename ? 1 : 2;
        SetSaveFaultHook([&](SaveStep s) {
            if (s != SaveStep::Rename)
                return false;
            return ++saves == cut;
        });
        QVERIFY_THROWS_EXCEPTION(WriteError, Add(21));
        SetSaveFaultHook(nullptr);
        QCOMPARE(Texts(Record()), Expected(1, 20));
        Add(21);
        Add(22);
        QCOMPARE(Texts(Record()), Expected(1, 22));
        QCOMPARE(int(ReadHistory(ProfileFile(HistoryPath), "Ann").size()), 2);
    }

    // Delete Round takes a slot's round for good and leaves the history; a round of the
    // history goes only through its own delete; Delete Player takes the history too, and a
    // new player of the name starts with none.
    void DeletesWithHistory()
    {
        for (int round = 1; round <= 23; ++round)
            Add(round);
        const std::vector<Core::StoredRound> slots = ReadRounds(*Players, "Ann");
        const auto newest = std::find_if(slots.cbegin(), slots.cend(), [](const auto& r) {
            return r.Date == DateOf(23).toStdString();
        });
        QVERIFY(newest != slots.cend());
        QVERIFY(DeleteShownRound(*Players, "Ann", *newest));
        QCOMPARE(Texts(Record()), Expected(1, 22));

        const std::vector<HistoryRound> past = ReadHistory(*History, "Ann");
        QCOMPARE(int(past.size()), 3);
        QVERIFY(DeleteHistoryRound(*History, "Ann", past[1]));
        QVERIFY(!DeleteHistoryRound(*History, "Ann", past[1]));
        QStringList expected = Expected(1, 22);
        expected.removeAt(1);
        QCOMPARE(Texts(Record()), expected);

        ErasePlayer(*Players, *History, "Ann");
        QCOMPARE(ReadPlayerNames(*Players), QStringList{});
        QCOMPARE(ProfileFile(HistoryPath).ListSections(), QStringList{});
        AddPlayer(*Players, "Ann");
        QCOMPARE(Texts(Record()), QStringList{});
    }

    // A history edited by hand (or left by a roster restored without it) belongs to the
    // player of its name, who takes it when added; an unreadable history is never written
    // over, and New Round is refused rather than lose the round leaving its slot.
    void HandEditedHistory()
    {
        QVERIFY(WriteAll(HistoryPath, "; kept\r\n[Bob]\r\nround2date=2020-01-02\r\n"
                                      "Round2Score=90\r\nRound2Course=Old Links\r\n"));
        AddPlayer(*Players, "Bob");
        const std::vector<RecordRound> record = ReadRecord(*Players, *History, "Bob");
        QCOMPARE(Texts(record), QStringList{"2020-01-02 90"});
        QCOMPARE(record.front().Round.Course, std::string("Old Links"));
        for (int round = 1; round <= 21; ++round)
            AddRound(*Players, *History, "Bob", DateOf(round), 60 + round, "Lakeside");
        const QByteArray kept = ReadAll(HistoryPath);
        QVERIFY(kept.startsWith("; kept\r\n[Bob]\r\nround2date=2020-01-02\r\n"));
        QVERIFY(kept.contains(QByteArray("Round3Date=" + DateOf(1).toLatin1() + "\r\n")));
        QCOMPARE(ReadRecord(*Players, *History, "Bob").size(), std::size_t(22));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
