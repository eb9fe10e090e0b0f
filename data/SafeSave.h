#pragma once

#include "FileRead.h"
#include "Profile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Linksmere::Data::Detail {

// Follows symbolic links to the file that is really read and replaced; the links stay.
// Empty, with the reason in error, when the links go round in a loop.
std::optional<QString> FollowLinks(const QString& path, int& error);

// Holds an exclusive lock on the file's directory for a read-change-replace cycle, so that
// two running copies cannot overwrite each other's record. Advisory: only this program
// takes it. A lock that cannot be taken is reported, and no write goes ahead without it.
class DirectoryLock
{
public:
    explicit DirectoryLock(const QString& filePath);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool Held() const { return Locked; }
    // The system's reason when the lock is not held, or 0.
    int Error = 0;

private:
    int Fd = -1;
    bool Locked = false;
};

// Removes temporary files of this file's naming that a save left behind when it was cut off
// (no live writer holds them). Called with the directory lock held.
void RemoveStaleTemporaries(const QString& path);

struct SaveOutcome
{
    enum class Result
    {
        Saved,
        Changed, // the file is no longer the one read: nothing was replaced
        Failed,  // nothing was replaced; Problem says why when the system told
    };
    Result What = Result::Failed;
    QString Problem;
    FileStamp Stamp; // the new file's, when saved
};

// Replaces the file's content crash-safely: a temporary file in the same directory is
// written, flushed and renamed over the file, then the directory is flushed. The file's
// permission bits and group (and its owner, where that is permitted) are kept. Just before
// the rename the file must still be the one read, with the stamp given (or still absent
// when none is given).
SaveOutcome SaveReplacing(const QString& path, const QByteArray& bytes,
                          const std::optional<FileStamp>& expected);

} // namespace Linksmere::Data::Detail
