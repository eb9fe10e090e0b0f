#include "SafeSave.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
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

} // namespace

void SetSaveFaultHook(std::function<bool(SaveStep)> hook)
{
    FaultHook() = std::move(hook);
}

namespace Detail {

QString FollowLinks(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    QString current = QFileInfo(path).absoluteFilePath();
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
    return current;
}

DirectoryLock::DirectoryLock(const QString& filePath)
{
    Fd = ::open(Native(DirectoryOf(filePath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        while (::flock(Fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

DirectoryLock::~DirectoryLock()
{
    if (Fd >= 0)
        ::close(Fd); // closing releases the lock
}

bool SaveReplacing(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = Native(path);
    const QByteArray directory = Native(DirectoryOf(path));

    struct stat dirInfo
    {
    };
    if (::stat(directory.constData(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode) ||
        !HasWriteBit(dirInfo.st_mode) || ::access(directory.constData(), W_OK) != 0)
        return false;

    struct stat fileInfo
    {
    };
    const bool exists = ::stat(target.constData(), &fileInfo) == 0;
    if (exists && (!S_ISREG(fileInfo.st_mode) || !HasWriteBit(fileInfo.st_mode) ||
                   ::access(target.constData(), W_OK) != 0))
        return false;
    const mode_t mode = exists ? (fileInfo.st_mode & 07777) : (0666 & ~CurrentUmask());

    if (Fails(SaveStep::CreateTemp))
        return false;
    QByteArray temp = directory + '/' + '.' + Native(QFileInfo(path).fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;

    auto abandon = [&] {
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    };
    if (::fchmod(fd, mode) != 0)
        return abandon();
    if (exists && ::geteuid() == 0) {
        // Root keeps the file's owner, so the user can still write it afterwards.
        [[maybe_unused]] const int ignored = ::fchown(fd, fileInfo.st_uid, fileInfo.st_gid);
    }
    if (Fails(SaveStep::WriteTemp) || !WriteAll(fd, bytes))
        return abandon();
    if (Fails(SaveStep::FlushTemp) || ::fsync(fd) != 0)
        return abandon();
    if (::close(fd) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    if (Fails(SaveStep::Rename) || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // The new content is in place; a directory that cannot be flushed does not undo that.
    if (!Fails(SaveStep::FlushDirectory)) {
        const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

} // namespace Detail
} // namespace Linksmere::Data
