#include "SafeSave.h"

#include "Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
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

std::function<void(std::chrono::nanoseconds)>& SleepHook()
{
    static std::function<void(std::chrono::nanoseconds)> hook;
    return hook;
}

std::optional<std::chrono::nanoseconds>& SettleOverride()
{
    static std::optional<std::chrono::nanoseconds> settle;
    return settle;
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

// False with errno set when the bytes could not all be written. The parts go out in as few
// calls as the system takes: a record's write is the file read with the record's lines in
// their place, never gathered into one copy first.
bool WriteAll(int fd, const std::vector<QByteArrayView>& parts)
{
    std::size_t next = 0;
    qsizetype done = 0; // of parts[next]
    while (next < parts.size()) {
        iovec chunks[IOV_MAX];
        int count = 0;
        for (std::size_t i = next; i < parts.size() && count < IOV_MAX; ++i) {
            const qsizetype skip = i == next ? done : 0;
            if (parts[i].size() == skip)
                continue;
            chunks[count].iov_base = const_cast<char*>(parts[i].data() + skip);
            chunks[count].iov_len = static_cast<size_t>(parts[i].size() - skip);
            ++count;
        }
        if (count == 0)
            return true;
        ssize_t n = ::writev(fd, chunks, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nothing written and no reason given: trying again would not end.
            if (n == 0)
                errno = EIO;
            return false;
        }
        while (next < parts.size() && n >= parts[next].size() - done) {
            n -= parts[next].size() - done;
            done = 0;
            ++next;
        }
        done += n;
    }
    return true;
}

// The temporary files of a save are ".<name>.linksmere-XXXXXX" beside the file: a name no
// other program gives its files, so that the sweep after a crash removes nothing else.
QByteArray TemporaryPrefix(const QString& path)
{
    return '.' + Native(QFileInfo(path).fileName()) + ".linksmere-";
}

constexpr std::size_t TemporaryLetters = 6;
constexpr char NameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Creates a file of a fresh name, its last letters chosen at random, as mkostemp does but with
// the mode given, which the kernel narrows by the umask (or the folder's default ACL): reading
// the mask would change it for every thread for a moment. Each name is noted in the folder's
// lock before the file is made, so that no moment leaves a temporary file the sweep would not
// know; the name stays noted while the file exists.
int CreateTemporary(QByteArray& path, qsizetype nameStart, mode_t mode, Detail::DirectoryLock* lock)
{
    constexpr int Tries = 100;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        // From the system's source each time: processes forked from one parent would
        // otherwise all try the same names.
        quint64 random = QRandomGenerator::system()->generate64();
        for (qsizetype i = path.size() - qsizetype(TemporaryLetters); i < path.size(); ++i) {
            path[i] = NameLetters[random % (sizeof NameLetters - 1)];
            random /= sizeof NameLetters - 1;
        }
        const QByteArray name = path.mid(nameStart);
        const bool noted = lock && lock->NoteTemporary(name);
        const int fd = ::open(path.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0)
            return fd;
        const int error = errno;
        if (noted)
            lock->ForgetTemporary(name);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Whether a name listed in the lock file is one this program gives its temporary files: a
// lock file others can write to lists nothing else that a sweep would remove.
bool IsTemporaryName(const QByteArray& name)
{
    static const QByteArray marker = QByteArrayLiteral(".linksmere-");
    const qsizetype letters = qsizetype(TemporaryLetters);
    if (!name.startsWith('.') || name.contains('/') || name.contains('\0') ||
        name.size() <= marker.size() + letters + 1 || !name.chopped(letters).endsWith(marker))
        return false;
    return std::all_of(name.end() - letters, name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::function<void(bool)>& WaitIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

} // namespace

void SetSaveFaultHook(std::function<bool(SaveStep)> hook)
{
    FaultHook() = std::move(hook);
}

void SetWaitSeams(std::function<void(std::chrono::nanoseconds)> sleep,
                  std::optional<std::chrono::nanoseconds> settle)
{
    SleepHook() = std::move(sleep);
    SettleOverride() = settle;
}

namespace Detail {

void SetWaitIndicator(std::function<void(bool)> indicator)
{
    WaitIndicator() = std::move(indicator);
}

namespace {

using SaveOutcome = Outcome<std::optional<Saved>>;

SaveOutcome Failed(int error)
{
    return Failure{Reason(error)};
}

// Whether a link's owner and folder allow it to be followed.
Outcome<> LinkAllowed(const QString& link, const struct stat& linkInfo)
{
    if (linkInfo.st_uid == ::geteuid())
        return {};
    struct stat folder = {};
    if (::stat(Native(DirectoryOf(link)).constData(), &folder) != 0)
        return Failure{Reason(errno)};
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    return Failure{
        QStringLiteral("%1 is a symbolic link of another user in a folder others can write to")
            .arg(QDir::toNativeSeparators(link))};
}

// The ways a save's rename can be done, from the safest the file system offers.
enum class Swap
{
    Exchange,  // the two names swapped at once: what was at the file's name is kept
    NoReplace, // the file's name taken only while nothing is there
    Plain,
};

bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool SameVersion(const struct stat& st, const FileStamp& stamp)
{
    // A rename moves the change time; the content's marks are the rest.
    const FileStamp now = FileStamp::Of(st);
    return now.Dev == stamp.Dev && now.Ino == stamp.Ino && now.Size == stamp.Size &&
           now.Modified.tv_sec == stamp.Modified.tv_sec &&
           now.Modified.tv_nsec == stamp.Modified.tv_nsec;
}

constexpr auto LockDeadline = std::chrono::seconds(2);
constexpr std::size_t NotedFiles = 16;
// Beyond these, a temporary file left behind is left to the user: only a folder where saves
// are cut off over and over again, with every sweep failing, comes near it.
constexpr std::size_t NotedTemporaries = 64;
constexpr qsizetype NoteLimit = 64 * 1024;
// Older copies of the program read a line of this kind as no note at all.
constexpr QByteArrayView TemporaryTag = "temporary ";

QByteArray NoteLine(const FileStamp& s)
{
    return QByteArray::number(quint64(s.Dev)) + ' ' + QByteArray::number(quint64(s.Ino)) + ' ' +
           QByteArray::number(qint64(s.Size)) + ' ' +
           QByteArray::number(qint64(s.Modified.tv_sec)) + ' ' +
           QByteArray::number(qint64(s.Modified.tv_nsec)) + ' ' +
           QByteArray::number(qint64(s.Changed.tv_sec)) + ' ' +
           QByteArray::number(qint64(s.Changed.tv_nsec)) + '\n';
}

std::optional<FileStamp> ParseNote(const QByteArray& line)
{
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() != 7)
        return std::nullopt;
    bool ok[7] = {};
    FileStamp s;
    s.Dev = static_cast<dev_t>(f[0].toULongLong(&ok[0]));
    s.Ino = static_cast<ino_t>(f[1].toULongLong(&ok[1]));
    s.Size = static_cast<off_t>(f[2].toLongLong(&ok[2]));
    s.Modified.tv_sec = static_cast<time_t>(f[3].toLongLong(&ok[3]));
    s.Modified.tv_nsec = static_cast<long>(f[4].toLongLong(&ok[4]));
    s.Changed.tv_sec = static_cast<time_t>(f[5].toLongLong(&ok[5]));
    s.Changed.tv_nsec = static_cast<long>(f[6].toLongLong(&ok[6]));
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return std::nullopt;
    return s;
}

} // namespace

Outcome<QString> FollowLinks(const QString& path)
{
    struct stat st = {};
    if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    QString current = QFileInfo(path).absoluteFilePath();
    // As many links as the system itself follows before it calls it a loop.
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray native = Native(current);
        struct stat link = {};
        if (::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        if (Outcome<> allowed = LinkAllowed(current, link); !allowed)
            return Failure{allowed.Reason()};
        char target[PATH_MAX];
        const ssize_t n = ::readlink(native.constData(), target, sizeof target - 1);
        if (n < 0)
            return Failure{Reason(errno)};
        const QString to = QFile::decodeName(QByteArray(target, n));
        current = QFileInfo(to).isAbsolute() ? to : DirectoryOf(current) + u'/' + to;
        current = QFileInfo(current).absoluteFilePath();
    }
    return Failure{Reason(ELOOP)};
}

WaitClock::~WaitClock()
{
    if (Told && WaitIndicator())
        WaitIndicator()(false);
}

void WaitClock::Sleep(std::chrono::nanoseconds duration)
{
    if (!Told) {
        Told = true;
        if (WaitIndicator())
            WaitIndicator()(true);
    }
    if (SleepHook())
        SleepHook()(duration);
    else
        std::this_thread::sleep_for(duration);
    Total += duration;
}

std::chrono::nanoseconds SettleTime()
{
    return SettleOverride().value_or(std::chrono::seconds(1));
}

QString LockFileName()
{
    return QStringLiteral(".linksmere.lock");
}

namespace {

// The folder locks this thread holds: a record written to two files of one folder (a round
// moving to the history) takes the lock once, for both.
thread_local std::vector<DirectoryLock*> HeldHere;

} // namespace

DirectoryLock::DirectoryLock(const QString& filePath, WaitClock& wait)
{
    if (Fails(SaveStep::Lock))
        return;
    const QString directory = DirectoryOf(filePath);
    struct stat folder = {};
    if (::stat(Native(directory).constData(), &folder) != 0) {
        Taken = Failure{Reason(errno)};
        return;
    }
    Folder = {folder.st_dev, folder.st_ino};
    Directory = directory;
    for (DirectoryLock* held : HeldHere) {
        if (held->Folder == Folder) {
            Outer = held;
            Taken = Outcome<>();
            return;
        }
    }
    // Open to exactly those who may write in the folder.
    mode_t mode = S_IRUSR | S_IWUSR;
    if (folder.st_mode & S_IWGRP)
        mode |= S_IRGRP | S_IWGRP;
    if (folder.st_mode & S_IWOTH)
        mode |= S_IROTH | S_IWOTH;
    const QByteArray path = Native(directory + u'/' + LockFileName());
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, mode);
    if (Fd >= 0)
        ::fchmod(Fd, mode); // past the umask
    else if (errno == EEXIST)
        Fd = ::open(path.constData(), flags);
    if (Fd < 0) {
        Taken = Failure{Reason(errno)};
        return;
    }
    struct stat st = {};
    if (::fstat(Fd, &st) != 0) {
        Taken = Failure{Reason(errno)};
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        Taken = Failure{QStringLiteral("%1 is not a regular file").arg(LockFileName())};
        return;
    }
    // Anyone who may write in a folder without the sticky bit may remove any file in it: a
    // list they wrote gives them nothing. With the bit, only a list no one else can write is
    // followed, lest another user have this user's own program remove a file of this user's.
    SweepTrusted = !(folder.st_mode & S_ISVTX) ||
                   (st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH)));
    auto step = std::chrono::nanoseconds(std::chrono::milliseconds(1));
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            Taken = Failure{Reason(errno)};
            return;
        }
        // Another copy holding the lock for this long is stopped or stuck: the user is told
        // rather than left with a frozen window.
        if (wait.Waited() >= LockDeadline) {
            Taken = Failure{QCoreApplication::translate("Data", "another program is changing it")};
            return;
        }
        wait.Sleep(std::min(step, LockDeadline - wait.Waited()));
        step = std::min(step * 2, std::chrono::nanoseconds(std::chrono::milliseconds(20)));
    }
    Taken = Outcome<>();
    HeldHere.push_back(this);

    QByteArray note(NoteLimit, Qt::Uninitialized);
    const ssize_t n = ::pread(Fd, note.data(), static_cast<size_t>(note.size()), 0);
    note.truncate(n > 0 ? n : 0);
    for (const QByteArray& line : note.split('\n')) {
        if (line.startsWith(TemporaryTag)) {
            const QByteArray name = line.mid(TemporaryTag.size());
            if (IsTemporaryName(name) && Temporaries.size() < NotedTemporaries)
                Temporaries.push_back(name);
        } else if (const std::optional<FileStamp> stamp = ParseNote(line)) {
            Noted.push_back(*stamp);
        }
    }
}

DirectoryLock* DirectoryLock::HeldFor(dev_t device, ino_t folder)
{
    for (DirectoryLock* held : HeldHere) {
        if (held->Folder == std::pair(device, folder))
            return held->Outer ? held->Outer : held;
    }
    return nullptr;
}

void DirectoryLock::FlushFolderLater()
{
    if (Outer)
        Outer->FlushFolderLater();
    else
        FolderToFlush = true;
}

void DirectoryLock::FolderFlushed()
{
    if (!Outer)
        FolderToFlush = false;
}

namespace {

void FlushDirectory(const QByteArray& directory)
{
    const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

DirectoryLock::~DirectoryLock()
{
    if (FolderToFlush)
        FlushDirectory(Native(Directory));
    std::erase(HeldHere, this);
    if (Fd >= 0)
        ::close(Fd); // closing releases the lock
}

bool DirectoryLock::Replaced(const FileStamp& stamp) const
{
    if (Outer)
        return Outer->Replaced(stamp);
    return Taken && std::find(Noted.cbegin(), Noted.cend(), stamp) != Noted.cend();
}

void DirectoryLock::NoteReplaced(const FileStamp& stamp)
{
    if (Outer) {
        Outer->NoteReplaced(stamp);
        return;
    }
    if (!Taken)
        return;
    std::erase_if(Noted,
                  [&](const FileStamp& s) { return s.Dev == stamp.Dev && s.Ino == stamp.Ino; });
    Noted.insert(Noted.begin(), stamp);
    if (Noted.size() > NotedFiles)
        Noted.resize(NotedFiles);
    WriteNote();
}

bool DirectoryLock::NoteTemporary(const QByteArray& name)
{
    if (Outer)
        return Outer->NoteTemporary(name);
    if (!Taken || !IsTemporaryName(name) || Temporaries.size() >= NotedTemporaries)
        return false;
    Temporaries.push_back(name);
    WriteNote();
    return true;
}

void DirectoryLock::ForgetTemporary(const QByteArray& name)
{
    if (Outer) {
        Outer->ForgetTemporary(name);
        return;
    }
    if (std::erase(Temporaries, name) != 0)
        WriteNote();
}

void DirectoryLock::WriteNote()
{
    QByteArray text;
    for (const FileStamp& s : Noted)
        text += NoteLine(s);
    for (const QByteArray& name : Temporaries)
        text += TemporaryTag.toByteArray() + name + '\n';
    // A note that cannot be written costs the other copies a wait, or leaves a temporary file
    // of a save cut off to the user: nothing that loses a record.
    if (::pwrite(Fd, text.constData(), static_cast<size_t>(text.size()), 0) == text.size())
        [[maybe_unused]]
        const int ignored = ::ftruncate(Fd, text.size());
}

void DirectoryLock::RemoveStaleTemporaries()
{
    if (Outer) {
        Outer->RemoveStaleTemporaries();
        return;
    }
    if (!Taken || !SweepTrusted || Temporaries.empty())
        return;
    const int dirFd = ::open(Native(Directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    std::vector<QByteArray> kept;
    for (const QByteArray& name : Temporaries) {
        const int fd = ::openat(dirFd, name.constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            if (errno != ENOENT)
                kept.push_back(name); // there, but not to be looked at now
            continue;
        }
        struct stat st = {};
        // A writer holds its temporary file locked until the rename: a free one is left
        // over. Only this user's own: a name someone else listed never removes another's.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                (::unlinkat(dirFd, name.constData(), 0) != 0 && errno != ENOENT))
                kept.push_back(name);
        }
        ::close(fd);
    }
    ::close(dirFd);
    if (kept != Temporaries) {
        Temporaries = std::move(kept);
        WriteNote();
    }
}

SaveOutcome SaveReplacing(const QString& path, const QByteArray& bytes,
                          const std::optional<FileStamp>& expected, bool flushFolder)
{
    return SaveReplacing(path, std::vector<QByteArrayView>{bytes}, expected, flushFolder);
}

SaveOutcome SaveReplacing(const QString& path, const std::vector<QByteArrayView>& parts,
                          const std::optional<FileStamp>& expected, bool flushFolder)
{
    return SaveReplacing(
        path, [&parts](const ContentWriter& write) { return write(parts); }, expected, flushFolder);
}

SaveOutcome SaveReplacing(const QString& path, const Content& content,
                          const std::optional<FileStamp>& expected, bool flushFolder)
{
    const QByteArray target = Native(path);
    const QByteArray directory = Native(DirectoryOf(path));

    struct stat dirInfo = {};
    if (::stat(directory.constData(), &dirInfo) != 0)
        return Failed(errno);
    if (!S_ISDIR(dirInfo.st_mode))
        return Failed(ENOTDIR);
    if (!HasWriteBit(dirInfo.st_mode))
        return Failed(EACCES);

    struct stat fileInfo = {};
    const bool exists = StatPath(target.constData(), fileInfo) == 0;
    if (!exists && errno != ENOENT)
        return Failed(errno);
    if (exists && !S_ISREG(fileInfo.st_mode))
        return Failure{QCoreApplication::translate("Data", "Not a regular file")};
    // The file must still be the version read (or still be absent), here and at the rename.
    const auto asRead = [&](bool present, const struct stat& st) {
        return present == expected.has_value() && (!present || FileStamp::Of(st) == *expected);
    };
    if (!asRead(exists, fileInfo))
        return std::nullopt;
    if (exists) {
        if (!HasWriteBit(fileInfo.st_mode))
            return Failed(EACCES);
        // The system's own answer to whether the file may be written: a read-only mount, an
        // immutable file and a missing permission each say so in their own words.
        const int probe =
            ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
        if (probe < 0)
            return errno == ELOOP ? SaveOutcome(std::nullopt) : Failed(errno);
        ::close(probe);
    }

    if (Fails(SaveStep::CreateTemp))
        return Failed(0);
    DirectoryLock* const lock = DirectoryLock::HeldFor(dirInfo.st_dev, dirInfo.st_ino);
    QByteArray temp = directory + '/' + TemporaryPrefix(path) + QByteArray(TemporaryLetters, 'X');
    const qsizetype nameStart = directory.size() + 1;
    // A new file gets the mode any new file of this user gets. A replacement stays private
    // until it takes the old file's mode after the writes: others who cannot read the file
    // must not read its content while it is being saved.
    const int fd =
        CreateTemporary(temp, nameStart, exists ? mode_t(S_IRUSR | S_IWUSR) : mode_t(0666), lock);
    if (fd < 0)
        return Failed(errno);
    // Held until the rename, so that a later save can tell a live temporary from a leftover.
    [[maybe_unused]] const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    // Once nothing is left under the temporary name.
    const auto forget = [&] {
        if (lock)
            lock->ForgetTemporary(temp.mid(nameStart));
    };

    auto discard = [&] {
        ::close(fd);
        ::unlink(temp.constData());
        forget();
    };
    auto abandon = [&](int error) {
        discard();
        return Failed(error);
    };
    // Another program's file took the name meanwhile: nothing replaced, decided again.
    auto abandonChanged = [&] {
        discard();
        return SaveOutcome(std::nullopt);
    };
    if (exists) {
        // A file shared between users keeps its group, and its owner where that is allowed.
        const uid_t owner = ::geteuid() == 0 ? fileInfo.st_uid : static_cast<uid_t>(-1);
        [[maybe_unused]] const int ignored = ::fchown(fd, owner, fileInfo.st_gid);
    }
    struct stat created = {};
    if (::fstat(fd, &created) != 0)
        return abandon(errno);
    mode_t mode = created.st_mode & 07777;
    if (exists) {
        mode = fileInfo.st_mode & 07777;
        // The group the new file got instead (the folder's, or this user's) never gains the
        // access the file's own group had; nor does a new owner gain the set-user-ID bit.
        if (created.st_gid != fileInfo.st_gid)
            mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
        if (created.st_uid != fileInfo.st_uid)
            mode &= ~static_cast<mode_t>(S_ISUID);
    }
    if (Fails(SaveStep::WriteTemp))
        return abandon(0);
    int writeError = 0;
    const bool whole = content([&](const std::vector<QByteArrayView>& parts) {
        if (writeError != 0)
            return false;
        if (WriteAll(fd, parts))
            return true;
        writeError = errno != 0 ? errno : EIO;
        return false;
    });
    if (writeError != 0 || !whole)
        return abandon(writeError);
    // After the writes, which clear the set-id bits of a file written without the right to
    // keep them.
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (Fails(SaveStep::FlushTemp))
        return abandon(0);
    if (::fsync(fd) != 0)
        return abandon(errno);
    // The new file's identity and content marks, taken before anyone else can reach it.
    struct stat made = {};
    if (StatOpen(fd, made) != 0)
        return abandon(errno);

    // Another program may have replaced or rewritten the file since it was read.
    struct stat now = {};
    if (!asRead(StatPath(target.constData(), now) == 0, now)) {
        return abandonChanged();
    }
    if (Fails(SaveStep::Rename))
        return abandon(0);
    Swap how = expected ? Swap::Exchange : Swap::NoReplace;
    const unsigned flags = how == Swap::Exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), flags) != 0) {
        const int error = errno;
        if (!Unsupported(error)) {
            // Gone, or there now, since the last look.
            if (error == ENOENT || error == EEXIST)
                return abandonChanged();
            return abandon(error);
        }
        how = Swap::Plain;
        if (::rename(temp.constData(), target.constData()) != 0)
            return abandon(errno);
    }
    if (how == Swap::Exchange) {
        // The old version now has the temporary name. Another program's file that took the
        // name in the last moment goes back under it, and the record is decided again.
        struct stat old = {};
        if (StatLink(temp.constData(), old) == 0 && !SameVersion(old, *expected)) {
            if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(),
                            RENAME_EXCHANGE) != 0)
                ::rename(temp.constData(), target.constData());
            return abandonChanged();
        }
        ::unlink(temp.constData());
    }
    forget();

    // The new content is in place; a directory that cannot be flushed does not undo that.
    const bool flushed = !Fails(SaveStep::FlushDirectory) && flushFolder;
    if (flushed)
        FlushDirectory(directory);
    Saved saved{FileStamp::Of(made), false, flushed};
    // The rename gave the file a change time after its content's. When the content's marks
    // are still the ones written and the change time is later, no one wrote to the file
    // since (a write sets both times alike), and its stamp tells it from anything later.
    struct stat placed = {};
    if (StatOpen(fd, placed) == 0 && SameVersion(placed, saved.Stamp)) {
        saved.Stamp = FileStamp::Of(placed);
        saved.StampTells = SinceEpoch(placed.st_ctim) > SinceEpoch(placed.st_mtim);
    }
    ::close(fd);
    return saved;
}

} // namespace Detail
} // namespace Linksmere::Data
