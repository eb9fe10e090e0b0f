// Reads of Players.ini that fail with EIO from a random offset on (the fault shim, preloaded
// into the writer): the writer opens the roster as the main window does, lists it and tries a
// New Round. A failed read must say so rather than show a shorter roster, and no write may go
// ahead on it; with the offset beyond the file's end nothing fails and the write must be done.

#include "Soak.h"

#include "data/NameOrder.h"
#include "data/PlayerFile.h"
#include "data/Profile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/wait.h>

namespace Linksmere::Soak {
namespace {

// The roster's size: the small one is read into memory whole by any reader, the large one is
// where a reader might take another way.
qsizetype RosterBytes(const QString& size, int megabytes)
{
    return size == u"small" ? qsizetype{160} << 10 : qsizetype{megabytes} << 20;
}

struct Outcome
{
    int Listed = -1;
    QByteArray Problem;
    bool Wrote = false;
    QByteArray Refusal;
};

Outcome ParseOutcome(const std::string& output)
{
    Outcome o;
    for (const QByteArray& line : QByteArray::fromStdString(output).split('\n')) {
        if (line.startsWith("listed "))
            o.Listed = line.mid(7).toInt();
        else if (line.startsWith("problem"))
            o.Problem = line.mid(8);
        else if (line.startsWith("wrote "))
            o.Wrote = true;
        else if (line.startsWith("refused "))
            o.Refusal = line.mid(8);
    }
    return o;
}

} // namespace

int ReadFaultWriter(const Options& options)
{
    const int n = options.Number(QStringLiteral("n"), 0);
    ProfileFile file(options.Text(QStringLiteral("file")));
    // The player list and the error box the main window shows at start-up.
    QStringList names = Data::ReadPlayerNames(file);
    Data::SortNames(names);
    Report("listed " + QByteArray::number(names.size()));
    const Data::Outcome<> read = file.Readable();
    Report("problem " + (read ? QByteArray() : read.Reason().toUtf8()));
    const QString player = options.Text(QStringLiteral("player"));
    Data::ReadRounds(file, player);
    try {
        const int slot =
            Data::AddRound(file, player, QDate(2030, 1, 1).addDays(n).toString(Qt::ISODate),
                           70 + n % 30, QStringLiteral("Fault %1").arg(n));
        Report("wrote " + QByteArray::number(slot));
    } catch (const Data::WriteError& e) {
        Report(QByteArray("refused ") + e.what());
    }
    return 0;
}

int ReadFaultCampaign(const Options& options)
{
    const QString size = options.Text(QStringLiteral("size"), QStringLiteral("small"));
    if (size != u"small" && size != u"large") {
        std::fprintf(stderr, "soak: unknown roster size %s\n", qPrintable(size));
        return 2;
    }
    const int trials = options.Number(QStringLiteral("trials"), 40);
    const Roster roster =
        MakeRoster(RosterBytes(size, options.Number(QStringLiteral("megabytes"), 4)));
    const QString directory =
        options.Text(QStringLiteral("dir")) + QStringLiteral("/readfault-") + size;
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    const QString path = directory + QStringLiteral("/Players.ini");
    const QString log = directory + QStringLiteral("/faults.log");
    const QString shim = ShimPath();
    WriteBytes(path, roster.Bytes);
    const auto holds = static_cast<int>(roster.Players.size());

    int faulted = 0;
    int clean = 0;
    int shortRosters = 0;
    int unreported = 0;
    int writesAfterFailure = 0;
    int filesChanged = 0;
    int cleanFailed = 0;
    int missed = 0;
    int failedWriters = 0;
    QByteArray firstProblem;
    QByteArray firstRefusal;
    for (int trial = 0; trial < trials; ++trial) {
        const QByteArray before = ReadBytes(path);
        const auto bytes = static_cast<long long>(before.size());
        // Every fourth trial reads past the end, where nothing fails; the others fail from the
        // first byte, the last one, or anywhere.
        const bool beyond = trial % 4 == 0;
        long long offset = std::uniform_int_distribution<long long>(0, bytes - 1)(Random());
        if (beyond)
            offset = bytes + std::uniform_int_distribution<long long>(0, 4096)(Random());
        else if (trial == 1)
            offset = 0;
        else if (trial == 2)
            offset = bytes - 1;
        QFile::remove(log);

        const QString player = roster.Roomy.at(trial % roster.Roomy.size());
        Child child = Spawn(
            {QStringLiteral("readfault-writer"), QStringLiteral("--file"), path,
             QStringLiteral("--player"), player, QStringLiteral("--n"), QString::number(trial)},
            {}, -1,
            {QStringLiteral("LD_PRELOAD=") + shim,
             QStringLiteral("LINKSMERE_SOAK_FAULT_PATH=") + path,
             QStringLiteral("LINKSMERE_SOAK_FAULT_OFFSET=") + QString::number(offset),
             QStringLiteral("LINKSMERE_SOAK_FAULT_LOG=") + log});
        int status = 0;
        bool timedOut = false;
        const std::string output = Finish(child, status, 60000, &timedOut);
        if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (failedWriters++ == 0)
                std::fprintf(stderr, "soak: a read-fault writer failed (status %d%s): %s\n", status,
                             timedOut ? ", stuck" : "", output.c_str());
            WriteBytes(path, before);
            continue;
        }
        const Outcome o = ParseOutcome(output);
        const bool fault = !ReadBytes(log).isEmpty();
        const bool changed = Fingerprint(ReadBytes(path)) != Fingerprint(before);
        faulted += fault;
        clean += !fault;
        missed += !beyond && !fault;
        shortRosters += o.Listed < holds && o.Problem.isEmpty();
        if (fault) {
            unreported += o.Problem.isEmpty();
            writesAfterFailure += o.Wrote;
            filesChanged += changed;
            if (firstProblem.isEmpty())
                firstProblem = o.Problem;
            if (firstRefusal.isEmpty())
                firstRefusal = o.Refusal;
            // What a faulted read did to the file is undone, so that each trial starts whole.
            if (changed)
                WriteBytes(path, before);
        } else {
            cleanFailed += o.Listed != holds || !o.Problem.isEmpty() || !o.Wrote;
            if (!o.Wrote && firstRefusal.isEmpty())
                firstRefusal = o.Refusal;
        }
    }

    std::printf("readfault %-5s trials %4d (faulted %d, clean %d)  short rosters shown %d  "
                "unreported faults %d  writes after a failed read %d  files changed %d  "
                "clean trials failed %d  faults missed %d%s  (%.2f MB, %d players)\n",
                qPrintable(size), trials, faulted, clean, shortRosters, unreported,
                writesAfterFailure, filesChanged, cleanFailed, missed,
                failedWriters ? qPrintable(QStringLiteral("  failed writers %1").arg(failedWriters))
                              : "",
                static_cast<double>(roster.Bytes.size()) / (1024.0 * 1024.0), holds);
    if (!firstProblem.isEmpty())
        std::printf("      first read problem: %s\n", firstProblem.constData());
    if (!firstRefusal.isEmpty())
        std::printf("      first refusal: %s\n", firstRefusal.constData());
    std::fflush(stdout);
    const bool passed = shortRosters == 0 && unreported == 0 && writesAfterFailure == 0 &&
                        filesChanged == 0 && cleanFailed == 0 && missed == 0 && failedWriters == 0;
    if (passed)
        QDir(directory).removeRecursively();
    return passed ? 0 : 1;
}

} // namespace Linksmere::Soak
