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
Child Spawn(const QStringList& arguments, const RunAs& as = {}, int goFd = -1);
// Reads the child's output up to and including the line, or to its end; true when seen.
bool ReadUntilLine(const Child& child, const std::string& line, std::string& seen);
// Everything the child writes until it exits, and its wait status.
std::string Finish(Child& child, int& status);

// Writes one line to standard output at once, so a killed writer has reported exactly the
// operations that returned.
void Report(const QByteArray& line);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray Fingerprint(const QByteArray& bytes);

// Hidden temporary files of a save of this file: ".<name>.XXXXXX" beside it.
QStringList TempFiles(const QString& path);

std::mt19937_64& Random();

int CrashCampaign(const Options& options);
int CrashWriter(const Options& options);
int RaceCampaign(const Options& options);
int RaceWriter(const Options& options);

} // namespace Linksmere::Soak
