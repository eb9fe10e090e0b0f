// Releases several writer processes at the same moment on one file, many times, and counts
// the records that a writer was told were stored but that are not in the file. With the
// directory lock failing a write may be refused with the error, never lost in silence.

#include "Soak.h"

#include "core/RoundTable.h"
#include "data/CourseStore.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"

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

// The New Round sequence as the main window runs it: the slot is chosen from the file as it
// is, then the round's three keys are written.
void NewRound(ProfileFile& players, int writer, int n)
{
    Core::RoundTable stored;
    stored.Build(Data::ReadRounds(players, RacePlayer),
                 [](const std::string&) { return std::nullopt; });
    Data::WriteRound(players, RacePlayer, stored.ChooseSlot(),
                     QDate(2001, 1, 1).addDays(writer * 40 + n).toString(Qt::ISODate), 70 + n,
                     RoundCourse(writer, n));
}

// A file of some size around the raced record, so that each write takes a while.
QByteArray BaseFile(bool rounds)
{
    QByteArray out;
    char line[128];
    for (int k = 0; k < 150; ++k) {
        if (rounds && k == 75)
            out += "[Race]\n";
        if (rounds) {
            out.append(line, std::snprintf(line, sizeof line, "[Player %03d]\n", k));
            for (int slot = 1; slot <= Core::SlotCount; ++slot) {
                out.append(line, std::snprintf(line, sizeof line,
                                               "Round%dDate=2005-01-%02d\nRound%dScore=%d\n"
                                               "Round%dCourse=Course %03d\n",
                                               slot, 1 + slot, slot, 80 + slot, slot, k));
            }
        } else {
            out.append(line,
                       std::snprintf(line, sizeof line, "[Course %03d]\nSlope=%d\nRating=%d\n", k,
                                     100 + k % 50, 700 + k));
        }
    }
    return out;
}

} // namespace

int RaceWriter(const Options& options)
{
    const bool rounds = options.Text(QStringLiteral("kind")) == u"new-round";
    const int writer = options.Number(QStringLiteral("writer"), 0);
    const int each = options.Number(QStringLiteral("each"), 1);
    ProfileFile file(options.Text(QStringLiteral("file")));
    file.ListSections();
    Report("ready");
    // Released when the driver closes the other end.
    char byte = 0;
    while (::read(3, &byte, 1) < 0 && errno == EINTR) {
    }
    for (int n = 0; n < each; ++n) {
        try {
            if (rounds)
                NewRound(file, writer, n);
            else
                Data::WriteCourse(file, RaceCourse(writer, n), 100 + writer, 700 + n);
            Report(QByteArrayLiteral("ack ") + QByteArray::number(writer) + ' ' +
                   QByteArray::number(n));
        } catch (const Data::WriteError& e) {
            Report(QByteArrayLiteral("refused ") + QByteArray::number(writer) + ' ' +
                   QByteArray::number(n) + ' ' + e.what());
        }
    }
    return 0;
}

int RaceCampaign(const Options& options)
{
    const QString kindText = options.Text(QStringLiteral("kind"), QStringLiteral("new-round"));
    const bool rounds = kindText == u"new-round";
    if (!rounds && kindText != u"write-course") {
        std::fprintf(stderr, "soak: unknown race kind %s\n", qPrintable(kindText));
        return 2;
    }
    const bool lockFails = options.Text(QStringLiteral("lock")) == u"fails";
    const int writers = std::max(2, options.Number(QStringLiteral("writers"), 4));
    int each = std::max(1, options.Number(QStringLiteral("each"), 5));
    if (rounds)
        each = std::min(each, Core::SlotCount / writers); // no slot is reused within a trial
    const int trials = options.Number(QStringLiteral("trials"), 20);

    // The writers run as a user bound by the directory's permissions. A directory that user
    // cannot read cannot be opened for its lock: that is how the lock is made to fail.
    const RunAs as = Unprivileged();
    const QString directory =
        options.Text(QStringLiteral("dir")) + u'/' + kindText +
        (lockFails ? QStringLiteral("-lock-fails") : QStringLiteral("-lock-works"));
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QByteArray native = QFile::encodeName(directory);
    const mode_t mode = as.Switch ? (lockFails ? 0333 : 0777) : (lockFails ? 0300 : 0700);
    const QString path =
        directory + (rounds ? QStringLiteral("/Players.ini") : QStringLiteral("/Courses.ini"));
    const QByteArray base = BaseFile(rounds);

    long long acknowledged = 0;
    long long refused = 0;
    long long lost = 0;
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
            children.push_back(
                Spawn({QStringLiteral("race-writer"), QStringLiteral("--kind"), kindText,
                       QStringLiteral("--file"), path, QStringLiteral("--writer"),
                       QString::number(w), QStringLiteral("--each"), QString::number(each)},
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
        for (std::size_t c = 0; c < children.size(); ++c) {
            int status = 0;
            outputs[c] += Finish(children[c], status);
            for (const QByteArray& line : QByteArray::fromStdString(outputs[c]).split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() < 3)
                    continue;
                if (words[0] == "ack") {
                    acked.insert({words[1].toInt(), words[2].toInt()});
                } else if (words[0] == "refused") {
                    ++refused;
                    if (firstRefusal.isEmpty())
                        firstRefusal = line;
                }
            }
        }
        acknowledged += static_cast<long long>(acked.size());

        ::chmod(native.constData(), 0700);
        const ProfileFile file(path);
        std::set<QString> stored;
        if (rounds) {
            for (const Core::StoredRound& round : Data::ReadRounds(file, RacePlayer))
                stored.insert(QString::fromStdString(round.Course));
        }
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

    std::printf("race  %-13s lock %-5s  writers %d x %d, trials %4d  acknowledged %lld  "
                "refused %lld  lost %lld\n",
                qPrintable(kindText), lockFails ? "fails" : "works", writers, each, trials,
                acknowledged, refused, lost);
    if (!firstRefusal.isEmpty())
        std::printf("      first refusal: %s\n", firstRefusal.constData());
    std::fflush(stdout);
    // With a working lock nothing is refused; with a failing one refusing is the safe answer.
    const bool clean = lost == 0 && (lockFails || refused == 0);
    if (clean)
        QDir(directory).removeRecursively();
    return clean ? 0 : 1;
}

} // namespace Linksmere::Soak
