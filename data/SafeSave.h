#pragma once

#include "FileRead.h"
#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Linksmere::Data::Detail {

// Follows symbolic links to the file that is really read and replaced; the links stay. A link
// is followed only when it belongs to this user or lies in a folder that no one but its owner
// can write to, so that another user of a shared folder cannot point a data file at this
// user's own files. A Failure when a link is refused or the links go round in a loop.
Outcome<QString> FollowLinks(const QString& path);

// The waits of a write (for the folder lock, for a file another program is changing): each
// goes through the testing seam's sleep when set, and the time waited is what the sleeps add
// up to, so that a deadline holds whatever the seam does.
class WaitClock
{
public:
    WaitClock() = default;
    ~WaitClock();
    WaitClock(const WaitClock&) = delete;
    WaitClock& operator=(const WaitClock&) = delete;

    // Sleeps, telling the wait indicator once that a wait has begun.
    void Sleep(std::chrono::nanoseconds duration);
    std::chrono::nanoseconds Waited() const { return Total; }

private:
    std::chrono::nanoseconds Total{0};
    bool Told = false;
};

// Told true when a write begins to wait and false when it is done (see SetWaitIndicator).
void SetWaitIndicator(std::function<void(bool)> indicator);

// How long a file another program changed must have been left alone before a write takes it
// as its base (the testing seam's when set).
std::chrono::nanoseconds SettleTime();

// Holds the folder's lock for a read-change-replace cycle, so that two running copies cannot
// overwrite each other's record. The lock is a file of this program's own in the folder,
// which only those who may write in the folder can open: a user who can only read the folder
// cannot take it and so cannot hold up a save. Advisory: only this program takes it. A lock
// another process holds is waited for at most two seconds; one that cannot be taken is
// reported, and no write goes ahead without it.
//
// A thread that holds a folder's lock takes it again at once (a record written to two files of
// the folder), and keeps it until its outermost holder lets go.
//
// The lock file also notes the files that copies of this program put in place under it: such
// a file was whole the moment it appeared, so a copy that finds it needs not wait for it to
// settle. And it notes the name of each temporary file a save under it makes, before the file
// is made and until it is gone: a save cut off leaves its temporary file listed, and the next
// holder removes just the listed ones. A file of the user's that only looks like one of them
// is never touched. In a folder where others may write but not remove this user's files (the
// sticky bit), a list others may write names nothing to remove.
class DirectoryLock
{
public:
    DirectoryLock(const QString& filePath, WaitClock& wait);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Whether the lock is held, or why not.
    const Outcome<>& Held() const { return Taken; }

    // Whether this thread held the folder's lock already: a write under it is part of the
    // outer one's record, whose own save flushes the folder.
    bool Nested() const { return Outer != nullptr; }
    // A save under a nested lock left the folder to flush: the outermost holder flushes it
    // when it lets go, whatever became of its own save.
    void FlushFolderLater();
    // The outermost holder's own save flushed the folder after every rename under the lock:
    // nothing is left to flush.
    void FolderFlushed();

    // Whether a copy of this program put the file of this stamp in place.
    bool Replaced(const FileStamp& stamp) const;
    // Notes a file this program has just put in place.
    void NoteReplaced(const FileStamp& stamp);

    // The temporary file of this name in the folder is about to be made, or is gone again.
    // False when it could not be noted: a save cut off then would leave it behind for good.
    bool NoteTemporary(const QByteArray& name);
    void ForgetTemporary(const QByteArray& name);
    // Removes the temporary files that saves cut off left behind (listed, and free of a live
    // writer's hold).
    void RemoveStaleTemporaries();

    // The outermost lock of the folder this thread holds, if any.
    static DirectoryLock* HeldFor(dev_t device, ino_t folder);

private:
    void WriteNote();

    int Fd = -1;
    Outcome<> Taken = Failure{};
    std::vector<FileStamp> Noted;
    std::vector<QByteArray> Temporaries;
    // Whether the listed names are this user's own, or the list's writers could remove the
    // files themselves anyway.
    bool SweepTrusted = false;
    std::pair<dev_t, ino_t> Folder{};
    QString Directory;
    bool FolderToFlush = false;
    // The lock of the same folder this thread already holds, which this one stands for.
    DirectoryLock* Outer = nullptr;
};

// The name of the folder's lock file.
QString LockFileName();

// The new file a save put in place.
struct Saved
{
    FileStamp Stamp;
    // Nothing can have changed the new file unseen since it was put in place: its stamp alone
    // tells it from any later version.
    bool StampTells = false;
    // The folder was flushed after the rename.
    bool FolderFlushed = false;
};

// Replaces the file's content crash-safely: a temporary file in the same directory is
// written, flushed and renamed over the file, then the directory is flushed. The file's
// permission bits (set-id bits too) and group (and its owner, where that is permitted) are
// kept; when the group cannot be kept, the group has no access to the new file. A file that
// did not exist gets what the user's mask (or the folder's default ACL) gives a new file.
// Just before the rename the file must still be the one read, with the stamp given (or still
// absent when none is given); where the file system can swap two names at once, a file put in
// its place in the last moment is swapped back rather than lost. Nothing, and nothing replaced,
// when the file is no longer the one read; a Failure, nothing replaced, with the system's reason
// when it told one. Under the folder's lock, the temporary file is noted in it (see
// DirectoryLock); without it, a save cut off leaves its temporary file to the user.
Outcome<std::optional<Saved>> SaveReplacing(const QString& path, const QByteArray& bytes,
                                            const std::optional<FileStamp>& expected,
                                            bool flushFolder = true);
// The same with the content given in parts, written one after another.
Outcome<std::optional<Saved>> SaveReplacing(const QString& path,
                                            const std::vector<QByteArrayView>& parts,
                                            const std::optional<FileStamp>& expected,
                                            bool flushFolder = true);

// Writes parts of the new content after those before: false, errno set, once they could not
// all be written.
using ContentWriter = std::function<bool(const std::vector<QByteArrayView>& parts)>;
// Gives the writer the new content part by part as it is made, so that it is never held whole;
// false stops the save.
using Content = std::function<bool(const ContentWriter& write)>;
// The same with the content made while it is written to the temporary file. Content that stops,
// or a part that could not be written, leaves no temporary file and replaces nothing: a Failure,
// with the system's reason when a write failed.
Outcome<std::optional<Saved>> SaveReplacing(const QString& path, const Content& content,
                                            const std::optional<FileStamp>& expected,
                                            bool flushFolder = true);

} // namespace Linksmere::Data::Detail
