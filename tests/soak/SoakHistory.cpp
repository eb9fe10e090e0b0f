// Kills a writer at random moments while it moves rounds into the history (New Round on a
// player whose twenty slots are full) or deletes players with a history, and checks the whole
// record a kill leaves: no round lost, none shown twice, every write that returned in it.

#include "Soak.h"

#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/RoundsImport.h"
#include "data/Seams.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <sys/wait.h>
#include <thread>

namespace Linksmere::Soak {
namespace {

constexpr int Players = 400; // a roster of some size, so that a save takes a while
constexpr int Moves = 60;    // New Rounds of the moving player in one sequence
constexpr int Imports = 12;  // imports of one sequence
constexpr int Imported = 30; // rounds of the moving player in each

QString Name(int k)
{
    return QStringLiteral("Player %1").arg(k, 6, 10, QLatin1Char('0'));
}

QString Text(const Core::StoredRound& r)
{
    return QString::fromStdString(r.Date) + u' ' + QString::number(r.Score) + u' ' +
           QString::fromStdString(r.Course);
}

// The n-th new round of the moving player: a date after every round before it.
Core::StoredRound NewRound(int n)
{
    char date[24];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2030 + n / 300, 1 + (n / 25) % 12,
                  1 + n % 25);
    return {0, date, 60 + n % 50, "Course " + std::to_string(n % 7)};
}

// Players with twenty rounds each, all older than any new round, and a history for each.
void LayDown(const QString& players, const QString& history)
{
    QByteArray roster;
    QByteArray past;
    for (int k = 0; k < Players; ++k) {
        roster += '[' + Name(k).toUtf8() + "]\n";
        past += '[' + Name(k).toUtf8() + "]\n";
        for (int slot = 1; slot <= Core::SlotCount; ++slot) {
            const QByteArray n = QByteArray::number(slot);
            roster += "Round" + n + "Date=2001-01-" + QByteArray::number(10 + slot) + "\nRound" +
                      n + "Score=" + QByteArray::number(70 + slot) + "\nRound" + n + "Course=Old " +
                      QByteArray::number(slot) + '\n';
            past += "Round" + n + "Date=1999-01-" + QByteArray::number(10 + slot) + "\nRound" + n +
                    "Score=" + QByteArray::number(80 + slot) + "\nRound" + n + "Course=Older " +
                    QByteArray::number(slot) + '\n';
        }
    }
    WriteBytes(players, roster);
    WriteBytes(history, past);
}

QStringList RecordOf(const QString& players, const QString& history, const QString& name)
{
    const ProfileFile p(players);
    const ProfileFile h(history);
    QStringList texts;
    for (const Data::RecordRound& r : Data::ReadRecord(p, h, name))
        texts << Text(r.Round);
    return texts;
}

// The k-th import's rounds: the moving player's rounds Moves + k x Imported on, newest first
// in the file, as a file may be.
QByteArray ImportFile(int k)
{
    QByteArray csv("Player,Date,Course,Score\r\n");
    for (int n = Imported - 1; n >= 0; --n) {
        const Core::StoredRound r = NewRound(Moves + k * Imported + n);
        csv += Name(0).toUtf8() + ',' + QByteArray::fromStdString(r.Date) + ',' +
               QByteArray::fromStdString(r.Course) + ',' + QByteArray::number(r.Score) + "\r\n";
    }
    return csv;
}

} // namespace

int HistoryWriter(const Options& options)
{
    const QString kind = options.Text(QStringLiteral("kind"));
    const int start = options.Number(QStringLiteral("start"), 0);
    const int end = options.Number(QStringLiteral("end"), start);
    TakeFilesAsSettled();
    ProfileFile players(options.Text(QStringLiteral("players")));
    ProfileFile history(options.Text(QStringLiteral("history")));
    players.ListSections();
    ReportSavesThenReady();
    for (int i = start; i < end; ++i) {
        try {
            if (kind == u"move-round") {
                const Core::StoredRound r = NewRound(i);
                Data::AddRound(players, history, Name(0), QString::fromStdString(r.Date), r.Score,
                               QString::fromStdString(r.Course));
            } else if (kind == u"import") {
                static const Data::CourseList courses;
                Data::ApplyImport(*Data::PlanImport(ImportFile(i), players, history, courses),
                                  players, history);
            } else {
                Data::ErasePlayer(players, history, Name(i));
            }
        } catch (const Data::WriteError& e) {
            std::fprintf(stderr, "soak: %s\n", e.what());
            return 4;
        }
        Report("ack");
    }
    return 0;
}

int HistoryCampaign(const Options& options)
{
    const QString kind = options.Text(QStringLiteral("kind"));
    if (kind != u"move-round" && kind != u"delete-player" && kind != u"import")
        return 2;
    const int trials = options.Number(QStringLiteral("trials"), 40);
    const QString dir = options.Text(QStringLiteral("dir")) + QStringLiteral("/history-") + kind;
    QDir().mkpath(dir);
    const QString players = dir + QStringLiteral("/Players.ini");
    const QString history = dir + QStringLiteral("/History.ini");
    const int sequence = kind == u"move-round" ? Moves : kind == u"import" ? Imports : Players;

    // The moving player's record before any new round: its history, then its slots.
    QStringList base;
    for (int slot = 1; slot <= Core::SlotCount; ++slot)
        base << QStringLiteral("1999-01-%1 %2 Older %3").arg(10 + slot).arg(80 + slot).arg(slot);
    for (int slot = 1; slot <= Core::SlotCount; ++slot)
        base << QStringLiteral("2001-01-%1 %2 Old %3").arg(10 + slot).arg(70 + slot).arg(slot);
    // The record after so many writes of the sequence.
    const bool importing = kind == u"import";
    const auto expected = [&](int done) {
        QStringList texts = base;
        const int rounds = importing ? done * Imported : done;
        for (int n = 0; n < rounds; ++n)
            texts << Text(NewRound((importing ? Moves : 0) + n));
        return texts;
    };

    int done = 0;
    int midSave = 0, lost = 0, doubled = 0, notAState = 0, failed = 0, missingAck = 0;
    LayDown(players, history);
    std::uniform_int_distribution<int> pause(0, 40000);
    std::uniform_int_distribution<int> inSave(0, 3000);
    for (int trial = 0; trial < trials; ++trial) {
        if (done >= sequence - 1) {
            LayDown(players, history);
            done = 0;
        }
        Child child = Spawn({QStringLiteral("history-writer"), QStringLiteral("--kind"), kind,
                             QStringLiteral("--players"), players, QStringLiteral("--history"),
                             history, QStringLiteral("--start"), QString::number(done),
                             QStringLiteral("--end"), QString::number(sequence)});
        std::string seen;
        if (!ReadUntilLine(child, "ready", seen)) {
            std::fprintf(stderr, "soak: the writer did not start\n");
            return 2;
        }
        if (trial % 2 == 1 && ReadUntilLine(child, "saving", seen))
            std::this_thread::sleep_for(std::chrono::microseconds(inSave(Random())));
        else
            std::this_thread::sleep_for(std::chrono::microseconds(pause(Random())));
        ::kill(child.Pid, SIGKILL);
        int status = 0;
        seen += Finish(child, status);
        if ((WIFEXITED(status) && WEXITSTATUS(status) != 0) ||
            (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL))
            ++failed;
        midSave += TempFiles(players).size() + TempFiles(history).size() > 0 ? 1 : 0;
        int acknowledged = 0;
        for (std::size_t at = seen.find("ack\n"); at != std::string::npos;
             at = seen.find("ack\n", at + 1))
            ++acknowledged;

        if (kind == u"move-round" || importing) {
            const QStringList record = RecordOf(players, history, Name(0));
            std::map<QString, int> count;
            for (const QString& t : record)
                ++count[t];
            for (const auto& [text, n] : count)
                doubled += n > 1 ? 1 : 0;
            const QStringList before = expected(done + acknowledged);
            const QStringList after = expected(done + acknowledged + 1);
            for (const QString& t : before)
                lost += count.count(t) ? 0 : 1;
            if (record == after) {
                ++acknowledged; // the write in flight got in before the kill
            } else if (record != before) {
                // An import cut between its two files has added the rounds that go straight
                // to the history, and nothing else: more than before, within after.
                const bool between =
                    importing && std::all_of(record.cbegin(), record.cend(),
                                             [&](const QString& t) { return after.contains(t); });
                if (!between)
                    ++notAState;
            }
        } else {
            // Each deleted player is gone from both files; the one in flight may have lost
            // its history only (history first), never its slots without its history.
            const ProfileFile p(players);
            const ProfileFile h(history);
            const QStringList inRoster = p.ListSections();
            const QStringList inHistory = h.ListSections();
            for (int k = 0; k < done + acknowledged; ++k)
                missingAck += inRoster.contains(Name(k)) || inHistory.contains(Name(k)) ? 1 : 0;
            const int flight = done + acknowledged;
            if (flight < Players) {
                const bool inSlots = inRoster.contains(Name(flight));
                if (!inSlots && inHistory.contains(Name(flight)))
                    ++notAState;
                if (!inSlots)
                    ++acknowledged;
            }
            for (int k = flight + 1; k < Players; ++k)
                lost += inRoster.contains(Name(k)) && inHistory.contains(Name(k)) ? 0 : 1;
        }
        done += acknowledged;
    }
    // One more locked write finds every temporary file the kills left, in either file, and
    // removes it.
    ProfileFile(players).Apply({});
    const int leftover = static_cast<int>(TempFiles(players).size() + TempFiles(history).size());
    std::printf("history %-13s trials %4d  kills mid-save %4d  lost %d  shown twice %d  "
                "not a state %d  acknowledged missing %d  leftover temps %d  failed saves %d\n",
                qPrintable(kind), trials, midSave, lost, doubled, notAState, missingAck, leftover,
                failed);
    return lost + doubled + notAState + missingAck + leftover + failed == 0 ? 0 : 1;
}

} // namespace Linksmere::Soak
