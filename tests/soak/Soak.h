#pragma once

// The reliability campaign's writer programs: one executable that is both the driver and,
// started again by itself, the writer processes it kills or races.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Linksmere::Data {
class ProfileFile;
}

namespace Linksmere::Soak {

using Data::ProfileFile;

// Options given as "--name value" pairs.
class Options
{
public:
    Options(const QStringList& arguments, int from);
    QString Text(const QString& name, const QString& fallback = {}) const;
    int Number(const QString& name, int fallback) const;
    bool Has(const QString& name) const;

private:
    QStringList Names;
    QStringList Values;
};

// Who the writer processes run as: a concurrent test needs a user whom directory
// permissions bind, which root is not. That user runs a copy of this program placed in a
// directory it can reach, since the build tree's may not be.
struct RunAs
{
    bool Switch = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::string Program; // empty: this program itself
};
RunAs Unprivileged(const QString& directory);

// A writer process started from this executable, its standard output on a pipe.
struct Child
{
    pid_t Pid = -1;
    int Out = -1;
};
// environment: "NAME=value" entries added to (or replacing) this process's own.
Child Spawn(const QStringList& arguments, const RunAs& as = {}, int goFd = -1,
            const QStringList& environment = {});
// Reads the child's output up to and including the line, or to its end; true when seen.
bool ReadUntilLine(const Child& child, const std::string& line, std::string& seen);
// Everything the child writes until it exits, and its wait status. A child still running
// after timeoutMs (when not negative) is killed; timedOut tells so.
std::string Finish(Child& child, int& status, int timeoutMs = -1, bool* timedOut = nullptr);

// Writes one line to standard output at once, so a killed writer has reported exactly the
// operations that returned.
void Report(const QByteArray& line);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray Fingerprint(const QByteArray& bytes);
// Nanoseconds on the system's monotonic clock, which every process reads alike.
qint64 MonotonicNs();

// A roster of players with up to eleven rounds each, of about the size asked for. Players
// lists every section in file order; Roomy the players that have no rounds.
struct Roster
{
    QByteArray Bytes;
    QStringList Players;
    QStringList Roomy;
};
Roster MakeRoster(qsizetype bytes);
// The section headers of a file, in order, read by the file format's plain rule.
QStringList SectionNames(const QByteArray& bytes);
// The shared library of the fault shims (ReadFaultShim.cpp), beside this program.
QString ShimPath();

// Hidden temporary files of a save of this file: ".<name>.XXXXXX" or
// ".<name>.linksmere-XXXXXX" beside it.
QStringList TempFiles(const QString& path);

std::mt19937_64& Random();

// The crash and race parts lay down each trial's file themselves, as another program would,
// and then test crashes and copies of the program racing each other, not a file still being
// written: their writers take such a file as settled at once rather than wait a second on
// every trial (the in-place part tests the wait).
void TakeFilesAsSettled();
// Tells the driver "saving" when a save begins, so that some kills land inside the save
// itself, then "ready".
void ReportSavesThenReady();

int CrashCampaign(const Options& options);
int CrashWriter(const Options& options);
int RaceCampaign(const Options& options);
int RaceWriter(const Options& options);
int ReadFaultCampaign(const Options& options);
int ReadFaultWriter(const Options& options);
int InPlaceCampaign(const Options& options);
int InPlaceWriter(const Options& options);
int HistoryCampaign(const Options& options);
int HistoryWriter(const Options& options);
int InPlaceEditor(const Options& options);

} // namespace Linksmere::Soak
