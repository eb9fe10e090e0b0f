// Releases several writer processes at the same moment on one file, many times, and counts
// the records that a writer was told were stored (or deleted) but that the file does not
// show so. With the directory lock failing a write may be refused with the error, never lost
// in silence.

#include "Soak.h"

#include "core/RoundTable.h"
#include "data/CourseStore.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"
#include "data/Seams.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Linksmere::Soak {
namespace {

const QString RacePlayer = QStringLiteral("Race");

QString RoundCourse(int writer, int n)
{
    return QStringLiteral("W%1R%2").arg(writer).arg(n);
}

QString RaceCourse(int writer, int n)
{
    return QStringLiteral("W%1C%2").arg(writer).arg(n);
}

QString AddedDate(int writer, int n)
{
    return QDate(2020, 1, 1).addDays(writer * 40 + n).toString(Qt::ISODate);
}

// A file of some size around the raced record, so that each write takes a while. The raced
// player has twenty rounds for the delete race, none for the others.
QByteArray BaseFile(const QString& kind)
{
    QByteArray out;
    char line[128];
    const bool courses = kind == u"write-course";
    for (int k = 0; k < 150; ++k) {
        if (courses) {
            out.append(line,
                       std::snprintf(line, sizeof line, "[Course %03d]\nSlope=%d\nRating=%d\n", k,
                                     100 + k % 50, 700 + k));
            continue;
        }
        if (k == 75) {
            out += "[Race]\n";
            for (int slot = 1; kind == u"delete-round" && slot <= Core::SlotCount; ++slot) {
                out.append(line, std::snprintf(line, sizeof line,
                                               "Round%dDate=2003-%02d-%02d\nRound%dScore=%d\n"
                                               "Round%dCourse=Old %d\n",
                                               slot, 1 + slot % 12, 1 + slot, slot, 70 + slot, slot,
                                               slot));
            }
        }
        out.append(line, std::snprintf(line, sizeof line, "[Player %03d]\n", k));
        for (int slot = 1; slot <= Core::SlotCount; ++slot) {
            out.append(line, std::snprintf(line, sizeof line,
                                           "Round%dDate=2005-01-%02d\nRound%dScore=%d\n"
                                           "Round%dCourse=Course %03d\n",
                                           slot, 1 + slot, slot, 80 + slot, slot, k));
        }
    }
    return out;
}

// The delete race: even writers add rounds, odd ones delete the oldest rounds they were shown
// before the start, the very slots the adders' rounds go into.
bool Adds(const QString& kind, int writer)
{
    return kind == u"new-round" || (kind == u"delete-round" && writer % 2 == 0);
}

std::vector<Core::StoredRound> OldestFirst(const ProfileFile& players)
{
    std::vector<Core::StoredRound> rounds = Data::ReadRounds(players, RacePlayer);
    std::stable_sort(
        rounds.begin(), rounds.end(),
        [](const Core::StoredRound& a, const Core::StoredRound& b) { return a.Date < b.Date; });
    return rounds;
}

QByteArray RoundText(const Core::StoredRound& r)
{
    return QByteArray::fromStdString(r.Date + '|' + std::to_string(r.Score) + '|' + r.Course);
}

} // namespace

int RaceWriter(const Options& options)
{
    const QString kind = options.Text(QStringLiteral("kind"));
    const int writer = options.Number(QStringLiteral("writer"), 0);
    const int writers = options.Number(QStringLiteral("writers"), 2);
    const int each = options.Number(QStringLiteral("each"), 1);
    TakeFilesAsSettled();
    if (options.Text(QStringLiteral("lock")) == u"seam") {
        // The directory lock fails for about half of the writes, at random.
        Random().seed(static_cast<std::uint64_t>(::getpid()));
        Data::SetSaveFaultHook([](Data::SaveStep step) {
            return step == Data::SaveStep::Lock && Random()() % 2 == 0;
        });
    }
    ProfileFile file(options.Text(QStringLiteral("file")));
    const std::vector<Core::StoredRound> shown = OldestFirst(file);
    Report("ready");
    // Released when the driver closes the other end.
    char byte = 0;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    const QByteArray id = QByteArray::number(writer) + ' ';
    for (int n = 0; n < each; ++n) {
        try {
            if (kind == u"write-course") {
                Data::WriteCourse(file, RaceCourse(writer, n), 100 + writer, 700 + n);
                Report("ack " + id + QByteArray::number(n));
            } else if (Adds(kind, writer)) {
                Data::AddRound(file, RacePlayer, AddedDate(writer, n), 70 + n,
                               RoundCourse(writer, n));
                Report("ack " + id + QByteArray::number(n));
            } else {
                const int deleters = writers / 2;
                const auto target = static_cast<std::size_t>(writer / 2 + n * deleters);
                if (target < shown.size() &&
                    Data::DeleteShownRound(file, RacePlayer, shown[target]))
                    Report("deleted " + id + RoundText(shown[target]));
            }
        } catch (const Data::WriteError& e) {
            Report("refused " + id + QByteArray::number(n) + ' ' + e.what());
        }
    }
    return 0;
}

int RaceCampaign(const Options& options)
{
    const QString kindText = options.Text(QStringLiteral("kind"), QStringLiteral("new-round"));
    const bool rounds = kindText != u"write-course";
    if (kindText != u"new-round" && kindText != u"delete-round" && kindText != u"write-course") {
        std::fprintf(stderr, "soak: unknown race kind %s\n", qPrintable(kindText));
        return 2;
    }
    // works; unreadable: a directory the writers may write in but not list, where the lock, a
    // file in it, is theirs all the same; seam: the lock fails for about half of the writes
    // through the save's testing seam.
    const QString lock = options.Text(QStringLiteral("lock"), QStringLiteral("works"));
    if (lock != u"works" && lock != u"unreadable" && lock != u"seam") {
        std::fprintf(stderr, "soak: unknown lock mode %s\n", qPrintable(lock));
        return 2;
    }
    const bool unreadable = lock == u"unreadable";
    const int writers = std::max(2, options.Number(QStringLiteral("writers"), 4));
    int each = std::max(1, options.Number(QStringLiteral("each"), 5));
    // No added round may push out another within a trial: only the oldest rounds make way.
    if (kindText == u"new-round")
        each = std::min(each, Core::SlotCount / writers);
    if (kindText == u"delete-round")
        each = std::min(each, Core::SlotCount / 2 / ((writers + 1) / 2));
    const int trials = options.Number(QStringLiteral("trials"), 20);

    // The writers run as a user bound by the directory's permissions.
    const QString root = options.Text(QStringLiteral("dir"));
    const RunAs as = Unprivileged(root);
    const QString directory = root + u'/' + kindText + QStringLiteral("-lock-") + lock;
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QByteArray native = QFile::encodeName(directory);
    const mode_t mode = as.Switch ? (unreadable ? 0333 : 0777) : (unreadable ? 0300 : 0700);
    const QString path =
        directory + (rounds ? QStringLiteral("/Players.ini") : QStringLiteral("/Courses.ini"));
    const QByteArray base = BaseFile(kindText);

    long long acknowledged = 0;
    long long refused = 0;
    long long lost = 0;
    int failedWriters = 0;
    QByteArray firstRefusal;
    for (int trial = 0; trial < trials; ++trial) {
        ::chmod(native.constData(), 0700);
        WriteBytes(path, base);
        ::chmod(native.constData(), mode);

        int go[2];
        if (::pipe2(go, O_CLOEXEC) != 0)
            return 2;
        std::vector<Child> children;
        for (int w = 0; w < writers; ++w) {
            children.push_back(Spawn(
                {QStringLiteral("race-writer"), QStringLiteral("--kind"), kindText,
                 QStringLiteral("--file"), path, QStringLiteral("--writer"), QString::number(w),
                 QStringLiteral("--writers"), QString::number(writers), QStringLiteral("--lock"),
                 lock, QStringLiteral("--each"), QString::number(each)},
                as, go[0]));
        }
        ::close(go[0]);
        std::vector<std::string> outputs(children.size());
        for (std::size_t c = 0; c < children.size(); ++c) {
            if (!ReadUntilLine(children[c], "ready", outputs[c])) {
                std::fprintf(stderr, "soak: a race writer did not start\n");
                return 2;
            }
        }
        ::close(go[1]); // all writers go at once

        std::set<std::pair<int, int>> acked;
        std::set<QByteArray> deleted;
        for (std::size_t c = 0; c < children.size(); ++c) {
            int status = 0;
            outputs[c] += Finish(children[c], status);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                if (failedWriters++ == 0)
                    std::fprintf(stderr, "soak: a race writer failed (status %d): %s\n", status,
                                 outputs[c].c_str());
            }
            for (const QByteArray& line : QByteArray::fromStdString(outputs[c]).split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() < 3)
                    continue;
                if (words[0] == "ack") {
                    acked.insert({words[1].toInt(), words[2].toInt()});
                } else if (words[0] == "deleted") {
                    deleted.insert(line.mid(words[0].size() + words[1].size() + 2));
                } else if (words[0] == "refused") {
                    ++refused;
                    if (firstRefusal.isEmpty())
                        firstRefusal =
                            line.mid(words[0].size() + words[1].size() + words[2].size() + 3);
                }
            }
        }
        acknowledged += static_cast<long long>(acked.size() + deleted.size());

        ::chmod(native.constData(), 0700);
        const ProfileFile file(path);
        std::set<QString> stored;
        std::set<QByteArray> storedRounds;
        if (rounds) {
            for (const Core::StoredRound& round : Data::ReadRounds(file, RacePlayer)) {
                stored.insert(QString::fromStdString(round.Course));
                storedRounds.insert(RoundText(round));
            }
        }
        // A delete that said it was done while the round is still there is lost as well.
        for (const QByteArray& round : deleted)
            lost += storedRounds.count(round) != 0;
        for (const auto& [writer, n] : acked) {
            const bool present =
                rounds ? stored.count(RoundCourse(writer, n)) != 0
                       : file.GetNumber(RaceCourse(writer, n), QStringLiteral("Slope"), -1) ==
                                 100 + writer &&
                             file.GetNumber(RaceCourse(writer, n), QStringLiteral("Rating"), -1) ==
                                 700 + n;
            lost += !present;
        }
    }

    std::printf(
        "race  %-13s lock %-10s  writers %d x %d, trials %4d  acknowledged %lld  "
        "refused %lld  lost %lld%s\n",
        qPrintable(kindText), qPrintable(lock), writers, each, trials, acknowledged, refused, lost,
        failedWriters ? qPrintable(QStringLiteral("  failed writers %1").arg(failedWriters)) : "");
    if (!firstRefusal.isEmpty())
        std::printf("      first refusal: %s\n", firstRefusal.constData());
    std::fflush(stdout);
    // With a working lock nothing is refused; with a failing one refusing is the safe answer.
    const bool clean = lost == 0 && failedWriters == 0 && (lock == u"seam" || refused == 0);
    if (clean)
        QDir(directory).removeRecursively();
    return clean ? 0 : 1;
}

} // namespace Linksmere::Soak
