#include "FileRead.h"

#include "Profile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace Linksmere::Data {
namespace {

std::function<int(ReadStep)>& ReadHook()
{
    static std::function<int(ReadStep)> hook;
    return hook;
}

// 0, or what the testing seam makes this step do instead.
int ReadFault(ReadStep step)
{
    const auto& hook = ReadHook();
    return hook ? hook(step) : 0;
}

} // namespace

void SetReadFaultHook(std::function<int(ReadStep)> hook)
{
    ReadHook() = std::move(hook);
}

namespace Detail {
namespace {

// A file modified within this many seconds may still change without its stamp changing.
constexpr time_t FreshWindowSeconds = 2;

bool OlderThanWindow(const timespec& modified)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long double age = static_cast<long double>(now.tv_sec - modified.tv_sec) +
                            static_cast<long double>(now.tv_nsec - modified.tv_nsec) / 1e9L;
    return age > FreshWindowSeconds;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Far beyond any roster; a larger file (a sparse one, say) is not taken into memory.
constexpr off_t LargestFile = off_t{1} << 30;

// A file that changes under every try (another program rewriting it in place) is not read.
constexpr int ReadTries = 5;

class Descriptor
{
public:
    explicit Descriptor(int fd) : Fd(fd) {}
    ~Descriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

FileRead Failed(QString problem)
{
    FileRead r;
    r.What = FileRead::Result::Failed;
    r.Problem = std::move(problem);
    return r;
}

// One try: Result::Read with the content, or nothing when the file changed meanwhile.
std::optional<FileRead> ReadOnce(const QByteArray& native, const FileStamp* known,
                                 const QByteArray* knownBytes)
{
    int fault = ReadFault(ReadStep::Open);
    // Non-blocking, so that a FIFO or device under the file's name cannot hang the program.
    const int fd =
        fault > 0 ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = fault > 0 ? fault : errno;
        if (error == ENOENT || error == ENOTDIR)
            return FileRead{};
        return Failed(Reason(error));
    }
    const Descriptor file(fd);
    struct stat before = {};
    if (::fstat(fd, &before) != 0)
        return Failed(Reason(errno));
    if (!S_ISREG(before.st_mode))
        return Failed(QStringLiteral("Not a regular file"));

    FileRead result;
    result.Stamp = FileStamp::Of(before);
    if (known && *known == result.Stamp && OlderThanWindow(before.st_mtim)) {
        result.What = FileRead::Result::Unchanged;
        return result;
    }

    if (before.st_size > LargestFile)
        return Failed(Reason(EFBIG));
    QByteArray bytes;
    try {
        // One byte more than the size, so that a file that grows meanwhile shows it.
        bytes.resize(static_cast<qsizetype>(before.st_size) + 1);
    } catch (const std::bad_alloc&) {
        return Failed(Reason(ENOMEM));
    }
    qsizetype got = 0;
    while (got < bytes.size()) {
        fault = ReadFault(ReadStep::Read);
        if (fault > 0)
            return Failed(Reason(fault));
        const qsizetype want = fault == ShortRead ? (bytes.size() - got) / 2 : bytes.size() - got;
        const ssize_t n = want == 0 ? 0 : ::read(fd, bytes.data() + got, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failed(Reason(errno));
        if (n == 0 || fault == ShortRead)
            break;
        got += n;
    }

    struct stat after = {};
    struct stat named = {};
    if (::fstat(fd, &after) != 0)
        return Failed(Reason(errno));
    // The same file, of the size read, still under its name: otherwise it changed meanwhile.
    if (got != before.st_size || !(FileStamp::Of(after) == result.Stamp) ||
        ::stat(native.constData(), &named) != 0 || named.st_dev != before.st_dev ||
        named.st_ino != before.st_ino)
        return std::nullopt;

    bytes.resize(got);
    if (knownBytes && known && bytes == *knownBytes) {
        result.What = FileRead::Result::Unchanged;
        return result;
    }
    result.What = FileRead::Result::Read;
    result.Bytes = std::move(bytes);
    return result;
}

} // namespace

FileStamp FileStamp::Of(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileStamp::operator==(const FileStamp& o) const
{
    return Dev == o.Dev && Ino == o.Ino && Size == o.Size && SameTime(Modified, o.Modified) &&
           SameTime(Changed, o.Changed);
}

QString Reason(int error)
{
    if (error == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(error));
}

FileRead ReadWhole(const QString& path, const FileStamp* known, const QByteArray* knownBytes)
{
    const QByteArray native = QFile::encodeName(path);
    if (known) {
        // The common case needs no open: an unchanged stamp outside the freshness window.
        struct stat st = {};
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            *known == FileStamp::Of(st) && OlderThanWindow(st.st_mtim)) {
            FileRead r;
            r.What = FileRead::Result::Unchanged;
            r.Stamp = *known;
            return r;
        }
    }
    for (int attempt = 0; attempt < ReadTries; ++attempt) {
        if (std::optional<FileRead> r = ReadOnce(native, known, knownBytes))
            return std::move(*r);
    }
    return Failed(QStringLiteral("The file kept changing while it was read"));
}

} // namespace Detail
} // namespace Linksmere::Data
