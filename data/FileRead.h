#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace Linksmere::Data::Detail {

// What identifies one version of a file: its identity, size and both times in nanoseconds.
struct FileStamp
{
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    static FileStamp Of(const struct stat& st);
    bool operator==(const FileStamp& o) const;
};

// The moment (since the epoch, as the file's times) from which a read can tell this version
// from any later one by its stamp alone.
std::chrono::nanoseconds StampTellsFrom(const FileStamp& stamp);

// stat(), lstat() and fstat(), through the testing seam when it is set.
int StatPath(const char* path, struct stat& st);
int StatLink(const char* path, struct stat& st);
int StatOpen(int fd, struct stat& st);

// The system's reason for a failure ("No space left on device"); empty for 0.
QString Reason(int error);

// What a reader knows of the version it holds.
struct KnownVersion
{
    FileStamp Stamp;
    const QByteArray* Bytes = nullptr;
    // The stamp alone tells this version from any later one: it was this program's own
    // write, or it was read long enough after the file's last change.
    bool StampTells = false;
};

// A file read whole; a file that exists but could not be read whole is a Failure instead.
struct FileRead
{
    enum class Result
    {
        Missing,   // there is no file: reads give defaults and a write creates it
        Unchanged, // the content known from the last read is still the file's
        Read,      // Bytes holds the whole, unchanged content
    };
    Result What = Result::Missing;
    FileStamp Stamp;
    QByteArray Bytes;
    bool StampTells = false; // as KnownVersion's, for the version now current
};

// Reads the file whole into memory with read(): a copy, never a mapping, so that a file
// truncated or failing while it is read gives a failed or repeated read rather than zeros or
// a shorter text. Only a regular file is opened (not through a link: the path is the one the
// links lead to), never blocking on anything else. The file's identity, size and times are
// compared before and after the read, and the read is tried again a few times when the file
// changed meanwhile. A known version whose stamp tells is confirmed by one stat; otherwise an
// equal stamp is confirmed by comparing the content.
Outcome<FileRead> ReadWhole(const QString& path, const KnownVersion* known);

// The clock a read's start and a write's settling are measured by (the testing seam's when
// set): the file system's clock, as the files' times.
timespec Now();
std::chrono::nanoseconds SinceEpoch(const timespec& t);

} // namespace Linksmere::Data::Detail
