// The roster read for the player list: ahead of the window, on a thread of its own when the
// file is large, and the early read of the executable's Players.ini.
#include "data/Profile.h"
#include "data/Roster.h"
#include "data/Seams.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Linksmere::Data;
using Linksmere::Testing::WriteAll;

class TestRoster : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Dir;

    QString PlayersPath() const { return Dir->filePath(QStringLiteral("Players.ini")); }

private Q_SLOTS:
    // The names come in the user's locale's order, taken at its first use.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        // The files a test writes just before are whole at once.
        SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    }
    void cleanup()
    {
        SetWaitSeams(nullptr);
        Dir.reset();
    }

    // The program begins reading the Players.ini beside it before the main window exists; the
    // roster of another file must be that file's.
    void EarlyReadOfAnotherFileIsNotTaken()
    {
        QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/Players.ini")));
        ReadRosterEarly();
        QVERIFY(WriteAll(PlayersPath(), "[Pat Doe]\n[bob]\n[Alice]\n"));
        const Roster roster = TakeRosterRead(PlayersPath()).Take();
        QCOMPARE(roster.SortedNames, QStringList({QStringLiteral("Alice"), QStringLiteral("bob"),
                                                  QStringLiteral("Pat Doe")}));
    }

    // History.ini beside Players.ini comes with the roster, read ahead when large, as the
    // file it is; a missing one reads as empty.
    void HistoryComesWithTheRoster_data()
    {
        QTest::addColumn<int>("historyRounds");
        QTest::newRow("no history") << 0;
        QTest::newRow("small history") << 3;
        QTest::newRow("history read ahead") << 20000;
    }
    void HistoryComesWithTheRoster()
    {
        QFETCH(int, historyRounds);
        QVERIFY(WriteAll(PlayersPath(), "[Alice]\n"));
        if (historyRounds > 0) {
            QByteArray text = "[Alice]\n";
            for (int n = 1; n <= historyRounds; ++n)
                text += "Round" + QByteArray::number(n) + "Date=2020-01-01\nRound" +
                        QByteArray::number(n) + "Score=90\nRound" + QByteArray::number(n) +
                        "Course=Oak Park\n";
            QVERIFY(WriteAll(Dir->filePath(QStringLiteral("History.ini")), text));
        }
        const Roster roster = RosterRead(PlayersPath()).Take();
        QVERIFY(roster.History);
        QCOMPARE(roster.History->ReadEntries(QStringLiteral("Alice")).size(),
                 std::size_t(3 * historyRounds));
        QVERIFY(roster.History->Readable());
        // The object is bound to the file: its writes go there.
        roster.History->Apply(
            {ProfileEdit::Put(QStringLiteral("Bob"), QStringLiteral("K"), QStringLiteral("1"))});
        QCOMPARE(ProfileFile(Dir->filePath(QStringLiteral("History.ini")))
                     .GetText(QStringLiteral("Bob"), QStringLiteral("K"), QString()),
                 QStringLiteral("1"));
    }

    // A large roster changed just before it is read ahead: its thread reads it once its stamp
    // can tell that version from a later one (waiting for that moment when it is near, reading
    // it again when it is not), so the window's first reads need only a stat, and a version
    // written meanwhile is the one listed. Taken before that moment, the roster comes at once.
    // The clock stands still unless the test moves it past the moment.
    void RosterReadAhead_data()
    {
        QTest::addColumn<int>("stampAheadMs");
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("momentComes");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("stampTells");
        QTest::addColumn<int>("opens");

        QTest::newRow("changed moments ago") << 60 << false << true << "Player 0000" << true << 1;
        QTest::newRow("rewritten while the thread waits")
            << 60 << true << true << "A newcomer" << true << 1;
        QTest::newRow("stamp beyond a short wait")
            << 150 << false << true << "Player 0000" << true << 2;
        QTest::newRow("taken while the thread waits")
            << 60 << false << false << "Player 0000" << false << 1;
        QTest::newRow("taken long before the stamp tells")
            << 3600 * 1000 << false << false << "Player 0000" << false << 1;
    }
    void RosterReadAhead()
    {
        QFETCH(int, stampAheadMs);
        QFETCH(bool, rewrite);
        QFETCH(bool, momentComes);
        QFETCH(QString, firstName);
        QFETCH(bool, stampTells);
        QFETCH(int, opens);

        static std::atomic<qint64> clockMs;
        clockMs = QDateTime::currentMSecsSinceEpoch();
        const qint64 start = clockMs;
        SetFreshnessSeams(
            [] {
                const qint64 ms = clockMs;
                return timespec{time_t(ms / 1000), long(ms % 1000) * 1000000};
            },
            nullptr);
        std::atomic<int> waits = 0;
        SetReadAheadWait([&](std::chrono::system_clock::time_point moment,
                             const std::function<bool()>& wanted) {
            ++waits;
            const auto now = [] {
                return std::chrono::system_clock::time_point(std::chrono::milliseconds(clockMs));
            };
            while (!wanted() && now() < moment)
                std::this_thread::yield();
        });
        std::atomic<int> opened = 0;
        SetReadFaultHook([&](ReadStep step) {
            opened += step == ReadStep::Open;
            return 0;
        });
        const auto cleanup = qScopeGuard([] {
            SetReadFaultHook(nullptr);
            SetReadAheadWait(nullptr);
            SetFreshnessSeams(nullptr, nullptr);
        });
        // Until the thread waits: the test's steps then come at a known point of its read.
        const auto untilWaiting = [&](int count) {
            QDeadlineTimer deadline(10000);
            while (waits < count && !deadline.hasExpired())
                std::this_thread::yield();
            QVERIFY(waits >= count);
        };

        // Over the size that is read on a thread.
        QByteArray text;
        for (int p = 0; p < 1100; ++p)
            text += "[Player " + QByteArray::number(p).rightJustified(4, '0') +
                    "]\nNote=" + QByteArray(1000, 'x') + '\n';
        // A stamp ahead of the clock keeps the version from telling until then.
        const auto writeAhead = [&](const QByteArray& bytes) {
            QVERIFY(WriteAll(PlayersPath(), bytes));
            const qint64 ahead = start + stampAheadMs;
            const timespec times[2] = {{0, UTIME_OMIT}, {ahead / 1000, (ahead % 1000) * 1000000}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(PlayersPath()).constData(), times, 0),
                     0);
        };
        writeAhead(text);
        RosterRead read(PlayersPath());
        untilWaiting(1);
        if (rewrite)
            writeAhead("[A newcomer]\n" + text);
        if (momentComes) {
            // Past the moment the stamp tells from, and past the file's change time as well:
            // the system set that as the test wrote.
            clockMs = QDateTime::currentMSecsSinceEpoch() + stampAheadMs + 1000;
        }
        const Roster roster = read.Take();
        QCOMPARE(roster.SortedNames.value(0), firstName);
        QCOMPARE(roster.SortedNames.size(), rewrite ? 1101 : 1100);
        QCOMPARE(!roster.File->StampTellsFrom().has_value(), stampTells);
        // The roster is read twice only where the moment was too far off to wait for; one more
        // open is the look for a History.ini beside it.
        QCOMPARE(int(opened), opens + 1);
    }
};

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
