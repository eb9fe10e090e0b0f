#include "SafeSave.h"

#include "Seams.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Linksmere::Data {
namespace {

std::function<bool(SaveStep)>& FaultHook()
{
    static std::function<bool(SaveStep)> hook;
    return hook;
}

// True when the testing seam makes this step fail.
bool Fails(SaveStep step)
{
    const auto& hook = FaultHook();
    return hook && hook(step);
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString DirectoryOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Write bits are honoured even for root, as the user's way of protecting a file.
bool HasWriteBit(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The temporary files of a save are ".<name>.XXXXXX" beside the file.
QByteArray TemporaryPrefix(const QString& path)
{
    return '.' + Native(QFileInfo(path).fileName()) + '.';
}

bool IsTemporaryName(const char* name, const QByteArray& prefix)
{
    const std::size_t length = std::strlen(name);
    if (length != static_cast<std::size_t>(prefix.size()) + 6 ||
        std::memcmp(name, prefix.constData(), static_cast<std::size_t>(prefix.size())) != 0)
        return false;
    for (std::size_t i = static_cast<std::size_t>(prefix.size()); i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

void SetSaveFaultHook(std::function<bool(SaveStep)> hook)
{
    FaultHook() = std::move(hook);
}

namespace Detail {
namespace {

SaveOutcome Failure(int error)
{
    return {SaveOutcome::Result::Failed, Reason(error), {}};
}

} // namespace

std::optional<QString> FollowLinks(const QString& path, int& error)
{
    error = 0;
    struct stat st = {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    QString current = QFileInfo(path).absoluteFilePath();
    // As many links as the system itself follows before it calls it a loop.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QByteArray native = Native(current);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(native.constData(), target, sizeof target - 1);
        if (n < 0)
            return current;
        const QString link = QFile::decodeName(QByteArray(target, n));
        current = QFileInfo(link).isAbsolute() ? link : info.absolutePath() + u'/' + link;
        current = QFileInfo(current).absoluteFilePath();
    }
    error = ELOOP;
    return std::nullopt;
}

DirectoryLock::DirectoryLock(const QString& filePath)
{
    if (Fails(SaveStep::Lock))
        return;
    Fd = ::open(Native(DirectoryOf(filePath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        Error = errno;
        return;
    }
    while (::flock(Fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            Error = errno;
            return;
        }
    }
    Locked = true;
}

DirectoryLock::~DirectoryLock()
{
    if (Fd >= 0)
        ::close(Fd); // closing releases the lock
}

void RemoveStaleTemporaries(const QString& path)
{
    const QByteArray directory = Native(DirectoryOf(path));
    const QByteArray prefix = TemporaryPrefix(path);
    DIR* dir = ::opendir(directory.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st = {};
        // A writer holds its temporary file locked until the rename: a free one is left over.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

SaveOutcome SaveReplacing(const QString& path, const QByteArray& bytes,
                          const std::optional<FileStamp>& expected)
{
    const QByteArray target = Native(path);
    const QByteArray directory = Native(DirectoryOf(path));

    struct stat dirInfo = {};
    if (::stat(directory.constData(), &dirInfo) != 0)
        return Failure(errno);
    if (!S_ISDIR(dirInfo.st_mode))
        return Failure(ENOTDIR);
    if (!HasWriteBit(dirInfo.st_mode) || ::access(directory.constData(), W_OK) != 0)
        return Failure(EACCES);

    struct stat fileInfo = {};
    const bool exists = StatPath(target.constData(), fileInfo) == 0;
    if (!exists && errno != ENOENT)
        return Failure(errno);
    if (exists && !S_ISREG(fileInfo.st_mode))
        return {SaveOutcome::Result::Failed, QStringLiteral("Not a regular file"), {}};
    if (exists && (!HasWriteBit(fileInfo.st_mode) || ::access(target.constData(), W_OK) != 0))
        return Failure(EACCES);
    // The file must still be the version read (or still be absent), here and at the rename.
    const auto asRead = [&](bool present, const struct stat& st) {
        return present == expected.has_value() && (!present || FileStamp::Of(st) == *expected);
    };
    if (!asRead(exists, fileInfo))
        return {SaveOutcome::Result::Changed, {}, {}};
    const mode_t mode = exists ? (fileInfo.st_mode & 07777) : (0666 & ~CurrentUmask());

    if (Fails(SaveStep::CreateTemp))
        return Failure(0);
    QByteArray temp = directory + '/' + TemporaryPrefix(path) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(errno);
    // Held until the rename, so that a later save can tell a live temporary from a leftover.
    [[maybe_unused]] const int locked = ::flock(fd, LOCK_EX | LOCK_NB);

    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return Failure(error);
    };
    if (exists) {
        // A file shared between users keeps its group, and its owner where that is allowed.
        const uid_t owner = ::geteuid() == 0 ? fileInfo.st_uid : static_cast<uid_t>(-1);
        [[maybe_unused]] const int ignored = ::fchown(fd, owner, fileInfo.st_gid);
    }
    // After the owner, since a change of owner may clear the set-id bits.
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (Fails(SaveStep::WriteTemp))
        return abandon(0);
    if (!WriteAll(fd, bytes))
        return abandon(errno);
    if (Fails(SaveStep::FlushTemp))
        return abandon(0);
    if (::fsync(fd) != 0)
        return abandon(errno);

    // Another program may have replaced or rewritten the file since it was read.
    struct stat now = {};
    if (!asRead(StatPath(target.constData(), now) == 0, now)) {
        SaveOutcome changed = abandon(0);
        changed.What = SaveOutcome::Result::Changed;
        return changed;
    }
    if (Fails(SaveStep::Rename))
        return abandon(0);
    if (::rename(temp.constData(), target.constData()) != 0)
        return abandon(errno);

    SaveOutcome saved{SaveOutcome::Result::Saved, {}, {}};
    struct stat written = {};
    if (StatOpen(fd, written) == 0)
        saved.Stamp = FileStamp::Of(written);
    ::close(fd);
    // The new content is in place; a directory that cannot be flushed does not undo that.
    if (!Fails(SaveStep::FlushDirectory)) {
        const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return saved;
}

} // namespace Detail
} // namespace Linksmere::Data
