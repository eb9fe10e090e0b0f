#pragma once

#include <QByteArray>
#include <QString>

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

// The system's reason for a failure ("No space left on device"); empty for 0.
QString Reason(int error);

struct FileRead
{
    enum class Result
    {
        Missing,   // there is no file: reads give defaults and a write creates it
        Unchanged, // the content known from the last read is still the file's
        Read,      // Bytes holds the whole, unchanged content
        Failed,    // the file exists but could not be read whole; Problem says why
    };
    Result What = Result::Missing;
    FileStamp Stamp;
    QByteArray Bytes;
    QString Problem;
};

// Reads the file whole. Only a regular file is opened, never blocking on anything else. The
// file's identity and size are compared before and after the read, and the read is tried
// again a few times when the file changed meanwhile. With a known stamp and content, an
// unchanged file is reported without being read where its times can tell.
FileRead ReadWhole(const QString& path, const FileStamp* known, const QByteArray* knownBytes);

} // namespace Linksmere::Data::Detail
