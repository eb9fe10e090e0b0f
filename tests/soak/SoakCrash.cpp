// Kills a writer process at random moments while it writes records into a large file, and
// checks what a kill can leave: the file must be the state before or after the write that
// was running, every write that returned must be in it, and no temporary file may outlive
// the next save.

#include "Soak.h"

#include "core/RoundTable.h"
#include "data/CourseStore.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Linksmere::Soak {
namespace {

enum class Kind
{
    NewPlayer,
    NewRound,
    DeleteRound,
    DeletePlayer,
    WriteCourse,
    DeleteCourse,
};

struct KindName
{
    Kind What;
    const char* Name;
};

constexpr KindName KindNames[] = {
    {Kind::NewPlayer, "new-player"},     {Kind::NewRound, "new-round"},
    {Kind::DeleteRound, "delete-round"}, {Kind::DeletePlayer, "delete-player"},
    {Kind::WriteCourse, "write-course"}, {Kind::DeleteCourse, "delete-course"},
};

// Leaves kind untouched when the text matches no name, so callers must check the result before
// using it.
bool ParseKind(const QString& text, Kind& kind)
{
    for (const KindName& k : KindNames) {
        if (text == QLatin1String(k.Name)) {
            kind = k.What;
            return true;
        }
    }
    return false;
}

// Selects between the two file formats: the generated content, the file name and the test for torn
// records depend on it.
bool OnCourses(Kind kind)
{
    return kind == Kind::WriteCourse || kind == Kind::DeleteCourse;
}

// The generated file: players with twenty rounds each, an empty newcomer section after every
// sixteenth for new rounds to go into; or plain courses.
struct Layout
{
    int Players = 0;
    int Newcomers = 0;
    int Courses = 0;

    explicit Layout(int megabytes)
    {
        // The size is computed in 64 bits, as 2048 megabytes would already overflow an int.
        const long long bytes = static_cast<long long>(megabytes) * 1024 * 1024;
        // The divisors approximate the bytes one record takes. At 4 MB this gives 2995 players, or
        // 113359 courses for the course kinds. The minimum of 64 also covers a size of zero or
        // less, so the counts used as divisors below are not zero.
        Players = static_cast<int>(std::max(64LL, bytes / 1400));
        // Must equal the number of k below Players with k % 16 == 8, where BaseFile puts the
        // newcomers. With 64 players it is 71 / 16 = 4, for k = 8, 24, 40 and 56.
        Newcomers = (Players + 7) / 16;
        Courses = static_cast<int>(std::max(64LL, bytes / 37));
    }
};

QString Numbered(const char* prefix, int n)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString PlayerName(int k)
{
    return Numbered("Player ", k);
}

QString NewcomerName(int k)
{
    return Numbered("Newcomer ", k);
}

QString CourseName(int k)
{
    return Numbered("Course ", k);
}

// Visits 0..n-1 in an order spread over the whole file.
int Spread(int i, int n)
{
    long long stride = 7919;
    while (n % stride == 0)
        stride -= 2;
    // The product is formed in 64 bits because it can pass the range of int when n is large.
    return static_cast<int>(static_cast<long long>(i % n) * stride % n);
}

// The round the generated file holds in slot `slot` of player k.
Core::StoredRound BaseRound(int k, int slot)
{
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1995 + (k + slot) % 30, 1 + slot % 12,
                  1 + k % 28);
    char course[32];
    std::snprintf(course, sizeof course, "Course %06d", (k * 13 + slot) % 997);
    return {slot, date, 65 + (k * 7 + slot) % 45, course};
}

// Builds the starting file in memory, the same bytes for the same kind and layout. The reference
// run and the trials both start from it, which is what makes their fingerprints comparable.
QByteArray BaseFile(Kind kind, const Layout& layout)
{
    QByteArray out;
    char line[160];
    // The argument is the length snprintf returned, and snprintf has filled the shared line buffer
    // by the time the lambda copies from it.
    auto add = [&](int length) { out.append(line, length); };
    if (OnCourses(kind)) {
        out.reserve(static_cast<qsizetype>(layout.Courses) * 40);
        for (int k = 0; k < layout.Courses; ++k) {
            add(std::snprintf(line, sizeof line, "[Course %06d]\nSlope=%d\nRating=%d\n", k,
                              55 + k % 100, 600 + k % 250));
        }
        return out;
    }
    out.reserve(static_cast<qsizetype>(layout.Players) * 1450);
    out += "; written by the reliability campaign\n";
    int newcomer = 0;
    for (int k = 0; k < layout.Players; ++k) {
        // A newcomer section is a bare header, so its slots are all free for the new-round
        // operations.
        if (k % 16 == 8)
            add(std::snprintf(line, sizeof line, "[Newcomer %06d]\n", newcomer++));
        add(std::snprintf(line, sizeof line, "[Player %06d]\n", k));
        for (int slot = 1; slot <= Core::SlotCount; ++slot) {
            const Core::StoredRound r = BaseRound(k, slot);
            add(std::snprintf(line, sizeof line,
                              "Round%dDate=%s\nRound%dScore=%d\nRound%dCourse=%s\n", slot,
                              r.Date.c_str(), slot, r.Score, slot, r.Course.c_str()));
        }
    }
    return out;
}

struct RoundOp
{
    QString Player;
    int Slot = 0;
    QString Date;
    int Score = 0;
    QString Course;
};

// Goes round the newcomers and moves one slot up after each full round, matching the order in
// which empty slots fill. With 4 newcomers, i = 5 is Newcomer 000001, slot 2, on 2010-01-06 with
// score 65. The slot is the one RunOp expects AddRound to return, so operations have to run in
// sequence from the base file.
RoundOp NewRoundOp(const Layout& layout, int i)
{
    return {NewcomerName(i % layout.Newcomers), i / layout.Newcomers % Core::SlotCount + 1,
            QDate(2010, 1, 1).addDays(i).toString(Qt::ISODate), 60 + i % 50,
            Numbered("Soak Course ", i % 97)};
}

// Takes slot 1 from players all over the file before any slot 2. Date, score and course stay
// unset; DeletedRound supplies them.
RoundOp DeleteRoundOp(const Layout& layout, int i)
{
    RoundOp op;
    op.Player = PlayerName(Spread(i, layout.Players));
    op.Slot = i / layout.Players % Core::SlotCount + 1;
    return op;
}

// Uses the same player and slot formulas as DeleteRoundOp. The two must change together, or the
// round named for deletion would not be the one in that slot.
Core::StoredRound DeletedRound(const Layout& layout, int i)
{
    return BaseRound(Spread(i, layout.Players), i / layout.Players % Core::SlotCount + 1);
}

// Even operations add a course and odd ones overwrite one from the generated file, so both an
// insertion and a replacement are covered. With 113359 courses, i = 4 writes "Soak Course 000002"
// and i = 3 writes "Course 007919".
QString WrittenCourse(const Layout& layout, int i)
{
    return i % 2 == 0 ? Numbered("Soak Course ", i / 2) : CourseName(Spread(i / 2, layout.Courses));
}

int WrittenSlope(int i)
{
    return 50 + i % 105;
}

int WrittenRating(int i)
{
    return 550 + i % 300;
}

// Operation i of the kind, as the main window and the course dialogs run it. False when the
// operation found its record other than the sequence left it.
bool RunOp(Kind kind, ProfileFile& file, const Layout& layout, int i)
{
    switch (kind) {
    case Kind::NewPlayer:
        Data::AddPlayer(file, Numbered("Soak Player ", i));
        return true;
    case Kind::NewRound: {
        const RoundOp op = NewRoundOp(layout, i);
        // A different slot means that an earlier round is missing or an extra one is present.
        return Data::AddRound(file, op.Player, op.Date, op.Score, op.Course) == op.Slot;
    }
    case Kind::DeleteRound:
        // The deletion is asked for by the round's content rather than its slot, and its result
        // tells whether that round was found.
        return Data::DeleteShownRound(file, DeleteRoundOp(layout, i).Player,
                                      DeletedRound(layout, i));
    case Kind::DeletePlayer:
        Data::ErasePlayer(file, PlayerName(Spread(i, layout.Players)));
        return true;
    case Kind::WriteCourse:
        Data::WriteCourse(file, WrittenCourse(layout, i), WrittenSlope(i), WrittenRating(i));
        return true;
    case Kind::DeleteCourse:
        Data::EraseCourse(file, CourseName(Spread(i, layout.Courses)));
        return true;
    }
    return false;
}

// True when operation i's record is in the file as the operation left it.
bool InFile(Kind kind, const ProfileFile& file, const Layout& layout, int i)
{
    switch (kind) {
    case Kind::NewPlayer:
        return Linksmere::Testing::SectionExists(file, Numbered("Soak Player ", i));
    case Kind::NewRound: {
        const RoundOp op = NewRoundOp(layout, i);
        // The round must be in the expected slot and agree in date, score and course.
        const std::optional<Core::StoredRound> round = Data::ReadRound(file, op.Player, op.Slot);
        return round && QString::fromStdString(round->Date) == op.Date &&
               round->Score == op.Score && QString::fromStdString(round->Course) == op.Course;
    }
    case Kind::DeleteRound: {
        const RoundOp op = DeleteRoundOp(layout, i);
        return !Data::ReadRound(file, op.Player, op.Slot);
    }
    case Kind::DeletePlayer:
        return !Linksmere::Testing::SectionExists(file, PlayerName(Spread(i, layout.Players)));
    case Kind::WriteCourse: {
        const QString name = WrittenCourse(layout, i);
        // Written figures are at least 50 and 550, so the fallback of -1 for a missing key cannot
        // pass for one of them.
        return file.GetNumber(name, QStringLiteral("Slope"), -1) == WrittenSlope(i) &&
               file.GetNumber(name, QStringLiteral("Rating"), -1) == WrittenRating(i);
    }
    case Kind::DeleteCourse:
        return !Linksmere::Testing::SectionExists(file, CourseName(Spread(i, layout.Courses)));
    }
    return false;
}

// Records only partly in the file: a round's date without its score or course (or the
// reverse), a course with one of its two figures.
int TornRecords(Kind kind, const ProfileFile& file)
{
    int torn = 0;
    const QStringList sections = file.ListSections();
    for (const QString& name : sections) {
        if (OnCourses(kind)) {
            const bool slope = !file.GetText(name, QStringLiteral("Slope"), {}).isEmpty();
            const bool rating = !file.GetText(name, QStringLiteral("Rating"), {}).isEmpty();
            // A course section with neither figure counts as torn too, since the writes here give
            // both.
            torn += slope != rating || !slope;
            continue;
        }
        for (int slot = 1; slot <= Core::SlotCount; ++slot) {
            const bool date =
                !file.GetText(name, QStringLiteral("Round%1Date").arg(slot), {}).isEmpty();
            const bool score =
                !file.GetText(name, QStringLiteral("Round%1Score").arg(slot), {}).isEmpty();
            const bool course =
                !file.GetText(name, QStringLiteral("Round%1Course").arg(slot), {}).isEmpty();
            // A slot with all three values missing is simply free and does not count; one or two
            // missing make it torn.
            torn += date != score || date != course;
        }
    }
    return torn;
}

// A copy of the file dated in the past, so that reading all of its records does not re-read
// a just-written file on every lookup.
QString Snapshot(const QString& directory, const QByteArray& bytes)
{
    const QString path = directory + QStringLiteral("/snapshot.ini");
    WriteBytes(path, bytes);
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0);
    return path;
}

// Returns how many were found. Removing them lets the next trial start with none, so that a
// temporary file seen after its kill belongs to that trial.
int RemoveTemps(const QString& path)
{
    const QStringList temps = TempFiles(path);
    for (const QString& t : temps)
        QFile::remove(t);
    return static_cast<int>(temps.size());
}

struct Figures
{
    int Trials = 0;
    // Kills that left a temporary file behind, which is the evidence that a save was under way. It
    // is informative and does not affect the verdict.
    int MidSaveKills = 0;
    // Files whose fingerprint matches none of the states allowed after the kill.
    int TornFiles = 0;
    int TornRecords = 0;
    // Acknowledged operations whose record was not in the file after the kill.
    int Lost = 0;
    int Leftover = 0;
    // Also counts writers that ended by themselves with an error and operations that found their
    // record changed.
    int FailedSaves = 0;
};

} // namespace

// Runs operations start up to, but not including, end on the file and reports "ack" after each one
// returns. The driver must pass the number of operations already in the file as start, or the
// records will not be as expected. An exception from a save is not caught here; it aborts the
// process, which the driver counts as a failed save.
int CrashWriter(const Options& options)
{
    Kind kind{};
    if (!ParseKind(options.Text(QStringLiteral("kind")), kind))
        return 2;
    const Layout layout(options.Number(QStringLiteral("megabytes"), 4));
    const int start = options.Number(QStringLiteral("start"), 0);
    const int end = options.Number(QStringLiteral("end"), start);
    TakeFilesAsSettled();
    ProfileFile file(options.Text(QStringLiteral("file")));
    // The file is read once before "ready", so the driver's delay does not begin while the writer
    // is still starting up.
    file.ListSections();
    ReportSavesThenReady();
    for (int i = start; i < end; ++i) {
        // Status 4 tells the driver that the sequence no longer fits the file.
        if (!RunOp(kind, file, layout, i))
            return 4;
        Report("ack");
    }
    return 0;
}

// First runs the sequence undisturbed to record a fingerprint after each operation and the usual
// save time. Each trial then starts a writer, kills it, looks the file up among those fingerprints
// and makes one more save. Returns 0 when no check failed, 1 when one did and 2 when the campaign
// could not run.
int CrashCampaign(const Options& options)
{
    Kind kind{};
    const QString kindText = options.Text(QStringLiteral("kind"));
    if (!ParseKind(kindText, kind)) {
        std::fprintf(stderr, "soak: unknown kind %s\n", qPrintable(kindText));
        return 2;
    }
    const int trials = options.Number(QStringLiteral("trials"), 20);
    const int megabytes = options.Number(QStringLiteral("megabytes"), 4);
    const Layout layout(megabytes);
    const QString root = options.Text(QStringLiteral("dir"));
    const QString directory = root + u'/' + kindText;
    // Clears what an earlier run of this kind left, including a kept torn file that would block
    // the rename further down.
    QDir(directory).removeRecursively();
    QDir().mkpath(directory + QStringLiteral("/reference"));
    const QString fileName =
        OnCourses(kind) ? QStringLiteral("Courses.ini") : QStringLiteral("Players.ini");
    const QString path = directory + u'/' + fileName;
    const QByteArray base = BaseFile(kind, layout);
    TakeFilesAsSettled(); // for the reference run and the save after each kill

    // The states the writes pass through, from a run that is not interrupted. A kill must
    // leave one of them.
    constexpr int Sequence = 40;
    // states[s] is the file after s operations, so it gets 41 entries: the base file and one for
    // each of the 40 operations.
    std::vector<QByteArray> states;
    std::vector<qint64> saveMs;
    std::vector<qint64> windowUs; // from the temporary file's creation to the write's return
    {
        const QString reference = directory + QStringLiteral("/reference/") + fileName;
        WriteBytes(reference, base);
        states.push_back(Fingerprint(base));
        ProfileFile file(reference);
        QElapsedTimer timer;
        qint64 savingAt = 0;
        // The hook notes the time, relative to the timer started for the operation, at which the
        // temporary file is created. It refers to locals of this block and is therefore removed
        // before the block ends.
        Data::SetSaveFaultHook([&](Data::SaveStep step) {
            if (step == Data::SaveStep::CreateTemp)
                savingAt = timer.nsecsElapsed();
            return false;
        });
        for (int i = 0; i < Sequence; ++i) {
            timer.start();
            if (!RunOp(kind, file, layout, i)) {
                std::fprintf(stderr, "soak: %s: operation %d found its record changed\n",
                             qPrintable(kindText), i);
                return 2;
            }
            // Both times are taken before the file is read back and hashed, so that work is not
            // counted as part of the save.
            saveMs.push_back(timer.elapsed());
            windowUs.push_back((timer.nsecsElapsed() - savingAt) / 1000);
            states.push_back(Fingerprint(ReadBytes(reference)));
        }
        Data::SetSaveFaultHook(nullptr);
        QDir(directory + QStringLiteral("/reference")).removeRecursively();
    }
    std::sort(saveMs.begin(), saveMs.end());
    std::sort(windowUs.begin(), windowUs.end());
    // The median keeps a few slow saves from stretching the delays. At least 1 ms is assumed, so
    // the range of pauses does not shrink to zero on a fast disk.
    const qint64 typicalMs = std::max<qint64>(1, saveMs[saveMs.size() / 2]);

    // Every other kill comes at any moment of a few writes; the others inside a save, after
    // its temporary file is created.
    Figures figures;
    // The range is in microseconds and spans three typical saves: a median of 20 ms gives pauses
    // from 0 to 60000.
    std::uniform_int_distribution<qint64> pause(0, typicalMs * 3000);
    std::uniform_int_distribution<qint64> inSave(
        0, std::max<qint64>(1, windowUs[windowUs.size() / 2]));
    WriteBytes(path, base);
    int done = 0; // operations in the file
    bool keptTorn = false;
    for (int trial = 0; trial < trials; ++trial) {
        // The writer stops at operation 38 at the latest, because the save after the kill needs
        // one more recorded state. Starting with 38 done, the writer may reach 39 and the further
        // save 40, the last entry of states. From 39 on the writer would have nothing to do, so
        // the file starts over.
        if (done >= Sequence - 1) {
            WriteBytes(path, base);
            done = 0;
        }
        ++figures.Trials;
        Child child =
            Spawn({QStringLiteral("crash-writer"), QStringLiteral("--kind"), kindText,
                   QStringLiteral("--megabytes"), QString::number(megabytes),
                   QStringLiteral("--file"), path, QStringLiteral("--start"), QString::number(done),
                   QStringLiteral("--end"), QString::number(Sequence - 1)});
        std::string seen;
        if (!ReadUntilLine(child, "ready", seen)) {
            std::fprintf(stderr, "soak: the writer did not start\n");
            return 2;
        }
        const bool targeted = trial % 2 == 1;
        // If the writer finishes before a save is announced, there is no wait and the kill finds a
        // process that has already ended.
        if (targeted && ReadUntilLine(child, "saving", seen))
            std::this_thread::sleep_for(std::chrono::microseconds(inSave(Random())));
        else if (!targeted)
            std::this_thread::sleep_for(std::chrono::microseconds(pause(Random())));
        ::kill(child.Pid, SIGKILL);
        // The writer has not been waited for yet, so its process ID cannot have been given to
        // another process when the kill is sent.
        int status = 0;
        // Acknowledgements can still be in the pipe when the writer dies. Without this they would
        // go uncounted, and a lost write among them would pass unnoticed.
        seen += Finish(child, status);
        int acknowledged = 0;
        for (std::size_t at = seen.find("ack\n"); at != std::string::npos;
             at = seen.find("ack\n", at + 1))
            ++acknowledged;
        // Only the kill may end the writer, or the end of its operations.
        if ((WIFEXITED(status) && WEXITSTATUS(status) != 0) ||
            (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)) {
            std::fprintf(stderr, "soak: the writer failed (status %d): %s\n", status, seen.c_str());
            ++figures.FailedSaves;
        }
        // Checked before the further save below, which is expected to clear such files away.
        figures.MidSaveKills += !TempFiles(path).isEmpty();

        const QByteArray bytes = ReadBytes(path);
        const QByteArray print = Fingerprint(bytes);
        // The operation running at the kill may have reached the file without being acknowledged,
        // hence one state more. With 5 done and 3 acknowledged, states 9 down to 5 are compared.
        // The search goes down to done so that a whole but outdated file is told apart from a torn
        // one; its missing writes are counted as lost.
        const int last = std::min(done + acknowledged + 1, Sequence);
        int state = -1;
        for (int s = last; s >= done; --s) {
            if (states[static_cast<std::size_t>(s)] == print) {
                state = s;
                break;
            }
        }
        const QString snapshotPath = Snapshot(directory, bytes);
        {
            const ProfileFile snapshot(snapshotPath);
            // Looks up each acknowledged operation by itself, whichever state was matched.
            for (int i = done; i < done + acknowledged; ++i)
                figures.Lost += !InFile(kind, snapshot, layout, i);
            if (state < 0) {
                ++figures.TornFiles;
                figures.TornRecords += TornRecords(kind, snapshot);
            }
        }
        if (state < 0) {
            // The first torn file is kept for inspection and later ones are just counted. The
            // trial then goes on from the base file, as operations cannot continue from an unknown
            // state.
            if (!keptTorn) {
                QFile::rename(snapshotPath, directory + QStringLiteral("/torn-") + fileName);
                std::fprintf(stderr,
                             "soak: %s: after a kill the file is no state of the writes "
                             "(operations %d..%d); kept as %s/torn-%s\n",
                             qPrintable(kindText), done, done + acknowledged, qPrintable(directory),
                             qPrintable(fileName));
                keptTorn = true;
            }
            WriteBytes(path, base);
            state = 0;
        }
        // The matched state is the number of operations really in the file, including one that
        // finished without an acknowledgement, so the next operation follows on from it.
        done = state;

        // One further save of the file, after which no temporary file may remain.
        try {
            // Opens the file afresh, as a program started after the crash would, and runs the next
            // operation of the sequence.
            ProfileFile file(path);
            if (!RunOp(kind, file, layout, done)) {
                std::fprintf(stderr,
                             "soak: %s: after a kill operation %d found its record "
                             "changed\n",
                             qPrintable(kindText), done);
                ++figures.FailedSaves;
            }
            ++done;
        } catch (const Data::WriteError& e) {
            std::fprintf(stderr, "soak: save after a kill failed: %s\n", e.what());
            ++figures.FailedSaves;
            // After a failed save the file's place in the sequence is not known, so the next trial
            // begins from the base file.
            WriteBytes(path, base);
            done = 0;
        }
        figures.Leftover += RemoveTemps(path);
    }
    {
        const QString snapshotPath = Snapshot(directory, ReadBytes(path));
        // Trials that matched a state skipped this check, since equal fingerprints show just that
        // the file agrees with the reference run. Looking through the final file's records also
        // catches a sequence that writes incomplete records without any kill.
        figures.TornRecords += TornRecords(kind, ProfileFile(snapshotPath));
        QFile::remove(snapshotPath);
    }

    std::printf("crash %-13s trials %4d  kills mid-save %4d  torn files %d  torn records %d  "
                "lost %d  leftover temps %d  failed saves %d  (%.1f MB, %lld ms a save)\n",
                qPrintable(kindText), figures.Trials, figures.MidSaveKills, figures.TornFiles,
                figures.TornRecords, figures.Lost, figures.Leftover, figures.FailedSaves,
                static_cast<double>(base.size()) / (1024.0 * 1024.0),
                static_cast<long long>(typicalMs));
    std::fflush(stdout);
    const bool clean = figures.TornFiles == 0 && figures.TornRecords == 0 && figures.Lost == 0 &&
                       figures.Leftover == 0 && figures.FailedSaves == 0;
    // After a failure the directory stays, with the last file and any torn copy in it.
    if (clean)
        QDir(directory).removeRecursively();
    return clean ? 0 : 1;
}

} // namespace Linksmere::Soak
