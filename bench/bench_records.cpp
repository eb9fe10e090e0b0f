// Speed of the data files at roster sizes far beyond a club's: a player switch, listing the
// players and writing one round, against a reader that parses the whole file on every read
// and against the bare cost of replacing the file once.
#include "core/Handicap.h"
#include "core/RoundTable.h"
#include "data/CourseStore.h"
#include "data/ExportFile.h"
#include "data/HistoryFile.h"
#include "data/NameOrder.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "data/RoundsImport.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Linksmere;

namespace {

constexpr int CourseCount = 500;

QString CourseName(int i)
{
    return QStringLiteral("Course number %1 Golf Club").arg(i);
}

QString PlayerName(int i)
{
    return QStringLiteral("Player %1 Surname").arg(i, 5, 10, QLatin1Char('0'));
}

void AgeFile(const QString& path)
{
    // Files written in an earlier session: older than the freshness window.
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
}

struct Roster
{
    QTemporaryDir Dir;
    QString Players;
    QString Courses;
    int Count = 0;

    explicit Roster(int players) : Count(players)
    {
        Players = Dir.filePath(QStringLiteral("Players.ini"));
        Courses = Dir.filePath(QStringLiteral("Courses.ini"));
        QByteArray courses;
        for (int c = 0; c < CourseCount; ++c)
            courses += '[' + CourseName(c).toUtf8() +
                       "]\nSlope=" + QByteArray::number(100 + c % 50) +
                       "\nRating=" + QByteArray::number(680 + c % 60) + '\n';
        QByteArray text;
        text.reserve(players * 1400);
        for (int p = 0; p < players; ++p) {
            text += '[' + PlayerName(p).toUtf8() + "]\n";
            for (int s = 1; s <= Core::SlotCount; ++s) {
                const QByteArray n = QByteArray::number(s);
                text += "Round" + n + "Date=20" + QByteArray::number(10 + s % 10) + "-0" +
                        QByteArray::number(1 + s % 9) + "-1" + QByteArray::number(s % 10) + '\n';
                text += "Round" + n + "Score=" + QByteArray::number(75 + (p + s) % 30) + '\n';
                text +=
                    "Round" + n + "Course=" + CourseName((p * 7 + s) % CourseCount).toUtf8() + '\n';
            }
        }
        Write(Courses, courses);
        Write(Players, text);
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        AgeFile(path);
    }
};

// The whole file read and parsed again for every single value.
class NaiveProfile
{
public:
    explicit NaiveProfile(QString path) : Path(std::move(path)) {}

    QString GetText(const QString& section, const QString& key, const QString& def) const
    {
        QFile f(Path);
        if (!f.open(QIODevice::ReadOnly))
            return def;
        const QByteArray all = f.readAll();
        QMap<QString, QMap<QString, QString>> parsed;
        QString current;
        bool inSection = false;
        for (const QByteArray& raw : all.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'[')) {
                current = line.mid(1, line.lastIndexOf(u']') - 1).trimmed().toCaseFolded();
                inSection = true;
                parsed[current];
            } else if (inSection && !line.startsWith(u';')) {
                const qsizetype eq = line.indexOf(u'=');
                if (eq >= 0) {
                    auto& entries = parsed[current];
                    const QString k = line.left(eq).trimmed().toCaseFolded();
                    if (!entries.contains(k))
                        entries.insert(k, line.mid(eq + 1).trimmed());
                }
            }
        }
        const auto s = parsed.constFind(section.toCaseFolded());
        if (s == parsed.constEnd())
            return def;
        return s->value(key.toCaseFolded(), def);
    }

private:
    QString Path;
};

Roster& RosterOf(int players)
{
    static std::map<int, std::unique_ptr<Roster>> rosters;
    auto& r = rosters[players];
    if (!r)
        r = std::make_unique<Roster>(players);
    return *r;
}

void Switch(const Data::ProfileFile& players, const Data::CourseList& courses, const QString& name,
            Core::HandicapIndex& index)
{
    Core::RoundTable table;
    table.Build(Data::ReadRounds(players, name), courses.Lookup());
    benchmark::DoNotOptimize(index.ComputeHandicap(table));
}

// What the main window holds while it runs: the players' file, and the course list loaded.
struct OpenFiles
{
    explicit OpenFiles(const Roster& roster) : Players(roster.Players), CourseFile(roster.Courses)
    {
        Data::LoadCourseList(CourseFile, Courses);
    }
    Data::ProfileFile Players;
    Data::ProfileFile CourseFile;
    Data::CourseList Courses;
    Core::HandicapIndex Index;
};

// As at a start-up long after the roster's last change: the version held is one its stamp
// tells, so that the next checked read (an export's) needs no second read of the file. A file
// the benchmark has only just written and aged would otherwise be read again, or not, by the
// luck of the clock.
void StampTold(const Data::ProfileFile& players)
{
    if (const auto from = players.StampTellsFrom()) {
        std::this_thread::sleep_until(*from + std::chrono::milliseconds(1));
        benchmark::DoNotOptimize(players.Readable());
    }
}

// The i-th round of a stream of writes spread over the roster.
void WriteSomeRound(Data::ProfileFile& players, const Roster& roster, int i)
{
    Testing::WriteRound(players, PlayerName((i * 31) % roster.Count), 1 + i % Core::SlotCount,
                        QStringLiteral("2026-12-%1").arg(10 + i % 20), 70 + i % 40,
                        CourseName(i % CourseCount));
}

void BM_PlayerSwitch(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    OpenFiles open(roster);
    open.Players.ListSections(); // parsed once, as the window does at start-up
    int i = 0;
    for (auto _ : state) {
        Switch(open.Players, open.Courses, PlayerName(i), open.Index);
        i = (i + 7919) % roster.Count;
    }
}
BENCHMARK(BM_PlayerSwitch)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NaivePlayerSwitch(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const NaiveProfile players(roster.Players);
    const Data::ProfileFile courseFile(roster.Courses);
    Data::CourseList courses;
    Data::LoadCourseList(courseFile, courses);
    Core::HandicapIndex index;
    int i = 0;
    for (auto _ : state) {
        const QString name = PlayerName(i);
        std::vector<Core::StoredRound> rounds;
        for (int slot = 1; slot <= Core::SlotCount; ++slot) {
            const QString date = players.GetText(name, QStringLiteral("Round%1Date").arg(slot), {});
            if (date.isEmpty())
                continue;
            const QString score =
                players.GetText(name, QStringLiteral("Round%1Score").arg(slot), {});
            const QString course =
                players.GetText(name, QStringLiteral("Round%1Course").arg(slot), {});
            rounds.push_back({slot, date.toStdString(), score.toInt(), course.toStdString()});
        }
        Core::RoundTable table;
        table.Build(rounds, courses.Lookup());
        benchmark::DoNotOptimize(index.ComputeHandicap(table));
        i = (i + 7919) % roster.Count;
    }
}
BENCHMARK(BM_NaivePlayerSwitch)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(3);

void BM_ListPlayers(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const Data::ProfileFile players(roster.Players);
    for (auto _ : state)
        benchmark::DoNotOptimize(Data::ReadPlayerNames(players));
}
BENCHMARK(BM_ListPlayers)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same roster with the lone CR line breaks of old Mac editors, read by a fresh object:
// a file without a single LF costs no more than one with them.
void BM_ListPlayersLoneCr(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    QFile in(roster.Players);
    in.open(QIODevice::ReadOnly);
    QByteArray text = in.readAll();
    text.replace('\n', '\r');
    const QString path = roster.Dir.filePath(QStringLiteral("LoneCr.ini"));
    Roster::Write(path, text);
    for (auto _ : state) {
        const Data::ProfileFile players(path);
        benchmark::DoNotOptimize(Data::ReadPlayerNames(players));
    }
}
BENCHMARK(BM_ListPlayersLoneCr)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteRound(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    Data::ProfileFile players(roster.Players);
    int i = 0;
    for (auto _ : state)
        WriteSomeRound(players, roster, i++);
    AgeFile(roster.Players);
}
BENCHMARK(BM_WriteRound)->Arg(10000)->Unit(benchmark::kMillisecond);

// Files copied just before the start (as after a restore, or after a write).
void Freshen(const QString& path)
{
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), now, 0);
}

// The data part of start-up: the file to the sorted player names, the course list, and the
// first player's table and index, through objects that have read nothing yet.
void BM_StartupData(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Freshen(roster.Players);
        Freshen(roster.Courses);
        state.ResumeTiming();
        const Data::ProfileFile players(roster.Players);
        const Data::ProfileFile courseFile(roster.Courses);
        QStringList names = Data::ReadPlayerNames(players);
        Data::SortNames(names);
        Data::CourseList courses;
        Data::LoadCourseList(courseFile, courses);
        Core::HandicapIndex index;
        Switch(players, courses, names.front(), index);
    }
    AgeFile(roster.Players);
    AgeFile(roster.Courses);
}
BENCHMARK(BM_StartupData)->Arg(10)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The section headers of a file's bytes: a '[' at a line's start.
int CountHeaders(const char* data, qsizetype size)
{
    int headers = 0;
    const char* end = data + size;
    for (const char* p = data;
         (p = static_cast<const char*>(std::memchr(p, '[', static_cast<size_t>(end - p)))); ++p)
        headers += p == data || p[-1] == '\n';
    return headers;
}

// The floor for reading the names: the file's bytes read at once and scanned for headers.
void BM_ReadAndScan(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const QByteArray path = QFile::encodeName(roster.Players);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st = {};
        ::fstat(fd, &st);
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        benchmark::DoNotOptimize(::read(fd, bytes.data(), static_cast<size_t>(bytes.size())));
        ::close(fd);
        benchmark::DoNotOptimize(CountHeaders(bytes.constData(), bytes.size()));
    }
}
BENCHMARK(BM_ReadAndScan)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same into memory the process has not used before, as at start-up: the system hands out
// each page afresh (the loop above reuses the memory of its last turn).
void BM_ReadFreshAndScan(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const QByteArray path = QFile::encodeName(roster.Players);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st = {};
        ::fstat(fd, &st);
        const auto size = static_cast<size_t>(st.st_size);
        void* memory =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        auto* data = static_cast<char*>(memory);
        benchmark::DoNotOptimize(::read(fd, data, size));
        ::close(fd);
        benchmark::DoNotOptimize(CountHeaders(data, static_cast<qsizetype>(size)));
        ::munmap(memory, size);
    }
}
BENCHMARK(BM_ReadFreshAndScan)->Arg(10000)->Unit(benchmark::kMillisecond);

// A player switch within moments of a write of the file (the write itself not timed).
void BM_SwitchAfterWrite(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    OpenFiles open(roster);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteSomeRound(open.Players, roster, i);
        state.ResumeTiming();
        Switch(open.Players, open.Courses, PlayerName(i), open.Index);
        i = (i + 7919) % roster.Count;
    }
    AgeFile(roster.Players);
}
BENCHMARK(BM_SwitchAfterWrite)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same switch on an old file right after a write of another file of the same size: such a
// write leaves the processor's caches cold, whichever file it was, so this is the switch that a
// write of the file read itself must stay close to.
void BM_SwitchAfterOtherWrite(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const QString otherPath = roster.Dir.filePath(QStringLiteral("Other.ini"));
    if (!QFile::exists(otherPath))
        QFile::copy(roster.Players, otherPath);
    Data::ProfileFile other(otherPath);
    AgeFile(roster.Players);
    OpenFiles open(roster);
    open.Players.ListSections();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteSomeRound(other, roster, i);
        state.ResumeTiming();
        Switch(open.Players, open.Courses, PlayerName(i), open.Index);
        i = (i + 7919) % roster.Count;
    }
}
BENCHMARK(BM_SwitchAfterOtherWrite)->Arg(10000)->Unit(benchmark::kMicrosecond);

// New Round from OK to the rebuilt table: the slot chosen and written, the table rebuilt.
void BM_NewRoundCycle(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    OpenFiles open(roster);
    int i = 0;
    for (auto _ : state) {
        const QString name = PlayerName((i * 31) % roster.Count);
        Data::AddRound(open.Players, name, QStringLiteral("2026-12-%1").arg(10 + i % 20),
                       70 + i % 40, CourseName(i % CourseCount));
        Switch(open.Players, open.Courses, name, open.Index);
        ++i;
    }
    AgeFile(roster.Players);
}
BENCHMARK(BM_NewRoundCycle)->Arg(10000)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double SecondsSince(std::chrono::steady_clock::time_point began)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The floor for any crash-safe write: the bytes once to a temporary file, flushed, renamed
// over the target.
void ReplaceOnce(const QByteArray& bytes, const QByteArray& target)
{
    const QByteArray temp = target + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())));
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.constData(), target.constData());
}

// New Round for one player whose rounds fill the twenty slots, so that every round moves the
// oldest one to the history of a thousand rounds already, against the same New Round of
// another player that keeps nothing. The two take turns, so that both meet the same state of
// the machine (on this one a whole run's writes may all be a third slower than the last's);
// the case's time is the history's, and "ratio" the medians' ratio.
void BM_NewRoundHistory(benchmark::State& state)
{
    Roster& roster = RosterOf(10000);
    const QString history = roster.Dir.filePath(QStringLiteral("History.ini"));
    const QString kept = PlayerName(4321);
    const QString plain = PlayerName(1234);
    {
        QByteArray text = '[' + kept.toUtf8() + "]\n";
        for (int n = 1; n <= 1000; ++n)
            text += "Round" + QByteArray::number(n) + "Date=2001-01-01\nRound" +
                    QByteArray::number(n) + "Score=90\nRound" + QByteArray::number(n) +
                    "Course=" + CourseName(n % CourseCount).toUtf8() + '\n';
        Roster::Write(history, text);
    }
    OpenFiles open(roster);
    Data::ProfileFile historyFile(history);
    std::vector<double> with;
    std::vector<double> without;
    int i = 0;
    for (auto _ : state) {
        const QString date = QStringLiteral("2027-01-%1").arg(10 + i % 20);
        const auto timed = [&](bool withHistory) {
            const auto began = std::chrono::steady_clock::now();
            if (withHistory)
                Data::AddRound(open.Players, historyFile, kept, date, 70 + i % 40,
                               CourseName(i % CourseCount));
            else
                Data::AddRound(open.Players, plain, date, 70 + i % 40, CourseName(i % CourseCount));
            Switch(open.Players, open.Courses, withHistory ? kept : plain, open.Index);
            (withHistory ? with : without).push_back(SecondsSince(began));
        };
        timed(i % 2 == 0);
        timed(i % 2 != 0);
        state.SetIterationTime(with.back());
        ++i;
    }
    if (!with.empty()) {
        state.counters["without_ms"] = Median(without) * 1e3;
        state.counters["ratio"] = Median(with) / Median(without);
    }
    QFile::remove(history);
    AgeFile(roster.Players);
}
BENCHMARK(BM_NewRoundHistory)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);

// Import Rounds from CSV of 10,000 rows (100 new players of 100 rounds each) into the 10,000
// player roster: the plan, then the one change of each file.
void BM_ImportRounds(benchmark::State& state)
{
    Roster& roster = RosterOf(10000);
    QByteArray csv("Player,Date,Course,Score\r\n");
    for (int p = 0; p < 100; ++p)
        for (int r = 0; r < 100; ++r)
            csv += "Imported " + QByteArray::number(p) + ",20" + QByteArray::number(10 + r / 12) +
                   "-" + QByteArray::number(10 + r % 12 / 4) + "-1" + QByteArray::number(r % 4) +
                   ',' + CourseName(r % CourseCount).toUtf8() + ',' +
                   QByteArray::number(70 + r % 30) + "\r\n";
    const QString history = roster.Dir.filePath(QStringLiteral("History.ini"));
    QFile in(roster.Players);
    in.open(QIODevice::ReadOnly);
    const QByteArray players = in.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        Roster::Write(roster.Players, players);
        QFile::remove(history);
        Data::ProfileFile playersFile(roster.Players);
        Data::ProfileFile historyFile(history);
        Data::ProfileFile courseFile(roster.Courses);
        Data::CourseList courses;
        Data::LoadCourseList(courseFile, courses);
        playersFile.ListSections();
        state.ResumeTiming();
        const Data::ImportPlan plan = *Data::PlanImport(csv, playersFile, historyFile, courses);
        Data::ApplyImport(plan, playersFile, historyFile);
    }
    Roster::Write(roster.Players, players);
    QFile::remove(history);
}
BENCHMARK(BM_ImportRounds)->Unit(benchmark::kMillisecond);

// The four record commands as the main window runs them, each one replacement of the file
// (New Round with the history beside it, as the window writes it). What a command changes is
// put back between the timed turns, untimed, so that the file keeps its size. Each command
// takes turns with its floor, a file of the same size replaced once, so that both meet the
// same state of the machine (the floor's own case runs minutes later, when whole runs of
// writes may be a third faster or slower); the case's time is the command's, and "ratio" the
// medians' ratio.
enum class Command
{
    NewRound,
    DeleteRound,
    NewPlayer,
    DeletePlayer,
};

// The command's seconds; what it changed is put back afterwards.
double RunCommand(Command command, Data::ProfileFile& players, Data::ProfileFile& history,
                  const Roster& roster, int i)
{
    const QString name = PlayerName((i * 7919) % roster.Count);
    const auto began = std::chrono::steady_clock::now();
    switch (command) {
    case Command::NewRound:
        Data::AddRound(players, history, name, QStringLiteral("2027-02-%1").arg(10 + i % 18),
                       70 + i % 40, CourseName(i % CourseCount));
        return SecondsSince(began);
    case Command::DeleteRound: {
        const std::optional<Core::StoredRound> shown = Data::ReadRound(players, name, 1);
        Data::DeleteShownRound(players, name, *shown);
        const double took = SecondsSince(began);
        Testing::WriteRound(players, name, 1, QString::fromStdString(shown->Date), shown->Score,
                            QString::fromStdString(shown->Course));
        return took;
    }
    case Command::NewPlayer: {
        const QString fresh = name + QStringLiteral(" Junior");
        Data::AddPlayer(players, fresh);
        const double took = SecondsSince(began);
        Data::ErasePlayer(players, fresh);
        return took;
    }
    case Command::DeletePlayer: {
        const std::vector<Core::StoredRound> rounds = Data::ReadRounds(players, name);
        Data::ErasePlayer(players, history, name);
        const double took = SecondsSince(began);
        for (const Core::StoredRound& r : rounds)
            Testing::WriteRound(players, name, r.Slot, QString::fromStdString(r.Date), r.Score,
                                QString::fromStdString(r.Course));
        return took;
    }
    }
    return 0;
}

void BM_RecordCommand(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const auto command = static_cast<Command>(state.range(1));
    const QString history = roster.Dir.filePath(QStringLiteral("History.ini"));
    QFile::remove(history);
    OpenFiles open(roster);
    Data::ProfileFile historyFile(history);
    open.Players.ListSections();
    QFile in(roster.Players);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QByteArray copy = QFile::encodeName(roster.Dir.filePath(QStringLiteral("Copy.ini")));
    std::vector<double> commands;
    std::vector<double> floors;
    int i = 0;
    for (auto _ : state) {
        const auto floorTurn = [&] {
            const auto began = std::chrono::steady_clock::now();
            ReplaceOnce(bytes, copy);
            floors.push_back(SecondsSince(began));
        };
        if (i % 2 == 0)
            floorTurn();
        commands.push_back(RunCommand(command, open.Players, historyFile, roster, i));
        if (i % 2 != 0)
            floorTurn();
        state.SetIterationTime(commands.back());
        ++i;
    }
    if (!commands.empty()) {
        state.counters["floor_ms"] = Median(floors) * 1e3;
        state.counters["ratio"] = Median(commands) / Median(floors);
    }
    QFile::remove(history);
    AgeFile(roster.Players);
}
BENCHMARK(BM_RecordCommand)
    ->ArgNames({"players", "command"})
    ->ArgsProduct({{10000, 50000, 100000}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// The process's resident memory, and its high-water mark since the last reset, in bytes.
qint64 StatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .front()
                       .toLongLong() *
                   1024;
    }
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Memory over a session of writes: the roster read as at start-up, then each command twice.
// Reports what the writes held above the start-up's memory, in sizes of the file.
void BM_WriteMemory(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const QString history = roster.Dir.filePath(QStringLiteral("History.ini"));
    double above = 0;
    const double fileSize = static_cast<double>(QFileInfo(roster.Players).size());
    for (auto _ : state) {
        QFile::remove(history);
        OpenFiles open(roster);
        Data::ProfileFile historyFile(history);
        open.Players.ListSections();
        const qint64 started = StatusBytes("VmRSS:");
        ResetPeak();
        int i = 0;
        for (int turn = 0; turn < 2; ++turn)
            for (int c = 0; c <= static_cast<int>(Command::DeletePlayer); ++c)
                RunCommand(static_cast<Command>(c), open.Players, historyFile, roster, i++);
        above = std::max(above, static_cast<double>(StatusBytes("VmHWM:") - started) / fileSize);
    }
    QFile::remove(history);
    AgeFile(roster.Players);
    state.counters["peak_files"] = above;
}
BENCHMARK(BM_WriteMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Memory of an export as the window runs it (a twin of the roster read as at start-up, the
// table made and written part by part), above the start-up's memory, in sizes of the roster's
// file.
void BM_ExportMemory(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const QString path = roster.Dir.filePath(QStringLiteral("Rounds.csv"));
    const double fileSize = static_cast<double>(QFileInfo(roster.Players).size());
    double above = 0;
    for (auto _ : state) {
        OpenFiles open(roster);
        open.Players.ListSections();
        StampTold(open.Players);
        const qint64 started = StatusBytes("VmRSS:");
        ResetPeak();
        {
            const std::unique_ptr<Data::ProfileFile> players = open.Players.Twin();
            benchmark::DoNotOptimize(Data::ExportRoundsCsv(path, *players, open.Courses));
        }
        above = std::max(above, static_cast<double>(StatusBytes("VmHWM:") - started) / fileSize);
    }
    QFile::remove(path);
    state.counters["peak_files"] = above;
}
BENCHMARK(BM_ExportMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The course list loaded from a file of many courses.
void BM_CourseList(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Courses.ini"));
    QByteArray text;
    for (int c = 0; c < state.range(0); ++c)
        text += '[' + CourseName(c).toUtf8() + "]\nSlope=" + QByteArray::number(100 + c % 50) +
                "\nRating=" + QByteArray::number(680 + c % 60) + '\n';
    Roster::Write(path, text);
    const Data::ProfileFile courseFile(path);
    for (auto _ : state) {
        Data::CourseList courses;
        Data::LoadCourseList(courseFile, courses);
        benchmark::DoNotOptimize(courses.Count());
    }
}
BENCHMARK(BM_CourseList)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A hand-edited file with many duplicates of one key, or of one section: removing them all is
// one pass over the file, whatever their number.
void BM_RemoveDuplicates(benchmark::State& state)
{
    const bool sections = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Players.ini"));
    QByteArray text = sections ? QByteArray() : QByteArray("[Twin]\n");
    for (int i = 0; i < state.range(0); ++i)
        text += sections ? QByteArray("[Twin]\nRound1Date=2001-01-01\n") : QByteArray("Twin=1\n");
    text += "[Keep]\nK=1\n";
    const std::vector<Data::ProfileEdit> edit = {
        sections ? Data::ProfileEdit::RemoveSection(QStringLiteral("Twin"))
                 : Data::ProfileEdit::RemoveKey(QStringLiteral("Twin"), QStringLiteral("Twin"))};
    for (auto _ : state) {
        state.PauseTiming();
        Roster::Write(path, text);
        Data::ProfileFile ini(path);
        state.ResumeTiming();
        ini.Apply(edit);
    }
}
BENCHMARK(BM_RemoveDuplicates)
    ->ArgNames({"duplicates", "sections"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The floor for any crash-safe write, the file's bytes replaced once, as a case of its own.
void BM_ReplaceFileOnce(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    QFile in(roster.Players);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    const QByteArray target = QFile::encodeName(roster.Dir.filePath(QStringLiteral("Copy.ini")));
    for (auto _ : state)
        ReplaceOnce(bytes, target);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReplaceFileOnce)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// Export Rounds as CSV: every player's rounds with both differentials and both indexes after
// each round, from one snapshot of the file.
void BM_ExportRounds(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    const Data::ProfileFile players(roster.Players);
    const Data::ProfileFile courseFile(roster.Courses);
    Data::CourseList courses;
    Data::LoadCourseList(courseFile, courses);
    for (auto _ : state)
        benchmark::DoNotOptimize(Data::RoundsCsv(players, courses));
}
BENCHMARK(BM_ExportRounds)->Arg(10000)->Unit(benchmark::kMillisecond);

// Export Rounds as CSV as the window runs it, to the file: the table made from an object
// that holds the version the window read (its twin) and written through the crash-safe
// replace as it is made.
void BM_ExportToFile(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    OpenFiles open(roster);
    open.Players.ListSections();
    StampTold(open.Players);
    const QString path = roster.Dir.filePath(QStringLiteral("Rounds.csv"));
    for (auto _ : state) {
        const std::unique_ptr<Data::ProfileFile> players = open.Players.Twin();
        benchmark::DoNotOptimize(Data::ExportRoundsCsv(path, *players, open.Courses));
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_ExportToFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor for an export: the file read once and gone through once, line by line, each
// player's rounds ordered by date with their course's figures and differential, appended to
// one buffer set aside once, then written to a temporary file, flushed and renamed.
void BM_PlainExport(benchmark::State& state)
{
    Roster& roster = RosterOf(static_cast<int>(state.range(0)));
    OpenFiles open(roster);
    QHash<QByteArray, std::pair<int, int>> figures; // rating tenths, slope
    for (int i = 0; i < open.Courses.Count(); ++i) {
        const Data::CourseEntry& c = open.Courses.At(i);
        figures.insert(c.Name.toUtf8(), {c.RatingTenths(), c.Slope()});
    }
    const QByteArray path = QFile::encodeName(roster.Players);
    const QByteArray target = QFile::encodeName(roster.Dir.filePath(QStringLiteral("Plain.csv")));
    const QByteArray temp = target + ".tmp";
    struct Round
    {
        QByteArrayView Date, Score, Course;
    };
    for (auto _ : state) {
        const int in = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st = {};
        ::fstat(in, &st);
        QByteArray text(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        benchmark::DoNotOptimize(::read(in, text.data(), static_cast<size_t>(text.size())));
        ::close(in);

        QByteArray out;
        out.reserve(text.size() * 5 / 4);
        out += "Player,Date,Course,Score,Rating,Slope,Differential\r\n";
        QByteArrayView player;
        std::array<Round, Core::SlotCount> rounds{};
        const auto flush = [&] {
            std::array<const Round*, Core::SlotCount> order{};
            int n = 0;
            for (const Round& r : rounds)
                if (!r.Date.isEmpty())
                    order[static_cast<std::size_t>(n++)] = &r;
            std::sort(order.begin(), order.begin() + n,
                      [](const Round* a, const Round* b) { return a->Date < b->Date; });
            char line[64];
            for (int i = 0; i < n; ++i) {
                const Round& r = *order[static_cast<std::size_t>(i)];
                const auto f = figures.constFind(r.Course.toByteArray());
                out += player;
                out += ',';
                out += r.Date;
                out += ',';
                out += r.Course;
                out += ',';
                out += r.Score;
                if (f == figures.constEnd()) {
                    out += ",,,\r\n";
                    continue;
                }
                const int score = QByteArray(r.Score.data(), r.Score.size()).toInt();
                const long diff = std::lround((score * 10 - f->first) * 113.0 / f->second);
                out.append(line, std::snprintf(line, sizeof line, ",%d.%d,%d,%ld.%ld\r\n",
                                               f->first / 10, f->first % 10, f->second, diff / 10,
                                               std::labs(diff % 10)));
            }
            rounds = {};
        };
        qsizetype pos = 0;
        while (pos < text.size()) {
            qsizetype end = text.indexOf('\n', pos);
            if (end < 0)
                end = text.size();
            const QByteArrayView line(text.constData() + pos, end - pos);
            pos = end + 1;
            if (line.startsWith('[')) {
                flush();
                player = line.sliced(1, line.size() - 2);
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (eq < 6 || !line.startsWith("Round"))
                continue;
            const QByteArrayView key = line.first(eq);
            qsizetype digits = 5;
            while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9')
                ++digits;
            const int slot = QByteArray(key.data() + 5, digits - 5).toInt();
            if (slot < 1 || slot > Core::SlotCount)
                continue;
            Round& r = rounds[static_cast<std::size_t>(slot - 1)];
            const QByteArrayView what = key.sliced(digits);
            const QByteArrayView value = line.sliced(eq + 1);
            if (what == "Date")
                r.Date = value;
            else if (what == "Score")
                r.Score = value;
            else if (what == "Course")
                r.Course = value;
        }
        flush();

        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, out.constData(), static_cast<size_t>(out.size())));
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.constData(), target.constData());
    }
    QFile::remove(QFile::decodeName(target));
}
BENCHMARK(BM_PlainExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Collects each benchmark's time so the targets can be checked as ratios of one run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> Times;  // real time per iteration, nanoseconds
    std::map<std::string, double> Peaks;  // the peak_files counter, where one is reported
    std::map<std::string, double> Ratios; // the ratio counter, where one is reported

    // With repetitions, a case's median stands for it (the mean, deviation and variation
    // that follow it are no times of the case).
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (StandsForCase(r))
                Times[Name(r)] = r.GetAdjustedRealTime() *
                                 benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                 benchmark::GetTimeUnitMultiplier(r.time_unit);
        for (const Run& r : runs)
            if (const auto c = r.counters.find("peak_files");
                c != r.counters.end() && StandsForCase(r))
                Peaks[Name(r)] = c->second;
        for (const Run& r : runs)
            if (const auto c = r.counters.find("ratio"); c != r.counters.end() && StandsForCase(r))
                Ratios[Name(r)] = c->second;
        ConsoleReporter::ReportRuns(runs);
    }

private:
    static bool StandsForCase(const Run& r)
    {
        return r.run_type != Run::RT_Aggregate || r.aggregate_name == "median";
    }
    // Without the minimum time a case asks for, which the checks do not name.
    static std::string Name(const Run& r)
    {
        std::string name = r.run_name.str();
        if (const auto at = name.find("/min_time:"); at != std::string::npos)
            name.erase(at);
        return name;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The files the benchmarks write are whole at once: a write does not wait the second it
    // gives a file another program has just changed, which is no work of its own.
    Data::SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto t = [&](const char* name) {
        const auto it = reporter.Times.find(name);
        return it == reporter.Times.end() ? 0.0 : it->second;
    };
    const double fast = t("BM_PlayerSwitch/10000");
    const double small = t("BM_PlayerSwitch/10");
    const double naive = t("BM_NaivePlayerSwitch/10000/iterations:3");
    const double write = t("BM_WriteRound/10000");
    const double floor = t("BM_ReplaceFileOnce/10000");
    const double afterWrite = t("BM_SwitchAfterWrite/10000");
    const double afterOtherWrite = t("BM_SwitchAfterOtherWrite/10000");
    const double cycle = t("BM_NewRoundCycle/10000");
    const double startup = t("BM_StartupData/10000");
    const double scan = t("BM_ReadAndScan/10000");
    const double freshScan = t("BM_ReadFreshAndScan/10000");

    int failed = 0;
    auto check = [&](const std::string& what, double ratio, bool met) {
        std::printf("%-64s %10.2f  %s\n", what.c_str(), ratio, met ? "met" : "NOT MET");
        failed += met ? 0 : 1;
    };
    std::printf("\nTargets\n");
    const char* commands[] = {"New Round", "Delete Round", "New Player", "Delete Player"};
    for (const int players : {10000, 50000, 100000}) {
        for (int c = 0; c < 4; ++c) {
            const auto ratio =
                reporter.Ratios.find("BM_RecordCommand/players:" + std::to_string(players) +
                                     "/command:" + std::to_string(c));
            if (ratio != reporter.Ratios.end())
                check(std::string(commands[c]) + ", " + std::to_string(players / 1000) +
                          "k / replace the file once (<= 1.3)",
                      ratio->second, ratio->second <= 1.3);
        }
    }
    if (const auto memory = reporter.Peaks.find("BM_WriteMemory/100000/iterations:1");
        memory != reporter.Peaks.end())
        check("peak over start-up after writes, 100k, in file sizes (< 2)", memory->second,
              memory->second < 2);
    for (const int players : {10000, 100000}) {
        const std::string n = std::to_string(players);
        const double exported = t(("BM_ExportToFile/" + n).c_str());
        const double plain = t(("BM_PlainExport/" + n).c_str());
        if (exported > 0 && plain > 0)
            check("Export Rounds as CSV, " + std::to_string(players / 1000) +
                      "k / a plain one-pass export (<= 1.5)",
                  exported / plain, exported / plain <= 1.5);
    }
    if (const auto memory = reporter.Peaks.find("BM_ExportMemory/100000/iterations:1");
        memory != reporter.Peaks.end())
        check("export's peak over start-up, 100k, in file sizes (< 1)", memory->second,
              memory->second < 1);
    if (const auto history = reporter.Ratios.find("BM_NewRoundHistory");
        history != reporter.Ratios.end())
        check("New Round, 1,000 rounds of history / keeping none (<= 1.2)", history->second,
              history->second <= 1.2);
    if (fast <= 0 || small <= 0 || naive <= 0 || write <= 0 || floor <= 0 || afterWrite <= 0 ||
        afterOtherWrite <= 0 || cycle <= 0 || startup <= 0 || scan <= 0 || freshScan <= 0)
        return failed == 0 ? 0 : 1; // a filtered run: only the ratios it has
    check("naive switch / player switch at 10,000 players (>= 100)", naive / fast,
          naive / fast >= 100);
    check("player switch 10,000 / 10 players (<= 3)", fast / small, fast / small <= 3);
    check("write one round / replace the file once (<= 3)", write / floor, write / floor <= 3);
    check("switch after a write / after another file's write (<= 2)", afterWrite / afterOtherWrite,
          afterWrite / afterOtherWrite <= 2);
    check("New Round cycle / replace the file once (<= 1.5)", cycle / floor, cycle / floor <= 1.5);
    // At start-up the file goes into memory the process has not used before; the reference
    // that reuses its memory is shown beside it.
    check("start-up data / read into fresh memory and scan, 10,000 (<= 5)", startup / freshScan,
          startup / freshScan <= 5);
    std::printf("%-64s %10.2f\n", "start-up data / read and scan, memory reused", startup / scan);
    // With warm caches the switch does less than half the work a write's cold caches cost it.
    std::printf("%-64s %10.2f\n", "switch after a write / on an old file, caches warm",
                afterWrite / fast);
    return failed == 0 ? 0 : 1;
}
