#include "FileRead.h"

#include "Seams.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <thread>
#include <unistd.h>
#include <vector>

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

namespace {

std::function<timespec()>& ClockHook()
{
    static std::function<timespec()> hook;
    return hook;
}

std::function<void(struct stat&)>& StatHook()
{
    static std::function<void(struct stat&)> hook;
    return hook;
}

} // namespace

void SetFreshnessSeams(std::function<timespec()> clock, std::function<void(struct stat&)> stat)
{
    ClockHook() = std::move(clock);
    StatHook() = std::move(stat);
}

namespace Detail {

timespec Now()
{
    if (ClockHook())
        return ClockHook()();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::chrono::nanoseconds SinceEpoch(const timespec& t)
{
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// A later write gets a later time once the file system's timestamp precision has passed
// since the last change. A file system that keeps whole seconds (FAT keeps two) is given two
// seconds; one that keeps finer times takes them from the kernel's clock tick, which a
// fiftieth of a second covers (a tick is 10 ms at the slowest, 100 Hz).
std::chrono::nanoseconds StampTellsFrom(const FileStamp& stamp)
{
    const bool coarse = stamp.Modified.tv_nsec == 0 && stamp.Changed.tv_nsec == 0;
    const std::chrono::nanoseconds precision =
        coarse ? std::chrono::nanoseconds(std::chrono::seconds(2))
               : std::chrono::nanoseconds(std::chrono::milliseconds(20));
    return std::max(SinceEpoch(stamp.Modified), SinceEpoch(stamp.Changed)) + precision;
}

namespace {

// Whether a read that started at readStart can tell this version from any later one by its
// stamp alone.
bool StampTells(const FileStamp& stamp, const timespec& readStart)
{
    return SinceEpoch(readStart) > StampTellsFrom(stamp);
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

// From this size on a file is read in parts on several threads: most of such a read's time
// goes to the system giving the program fresh memory page by page, which threads do side by
// side (an 80 MB roster: 50-70 ms on one thread, 20-25 ms on four).
constexpr qsizetype ReadInPartsFrom = qsizetype{8} << 20;
constexpr qsizetype SmallestPart = qsizetype{4} << 20;
constexpr unsigned MostParts = 8;

// One part of a read in parts: [Begin, End) of the file, and how much of it was read.
struct Part
{
    qsizetype Begin = 0;
    qsizetype End = 0;
    int Fault = 0; // what the testing seam made of this part's first read
    qsizetype Got = 0;
    int Error = 0;
};

// Gives the memory its pages before the file is read into it. A page first touched by the
// program itself is found under a lock of its own memory range; one first touched inside
// read() takes the lock of all the process's mappings, which the other threads starting up
// meanwhile (loading libraries, allocating) then wait for.
void TouchPages(char* begin, char* end)
{
    constexpr std::ptrdiff_t page = 4096;
    for (char* p = begin; p < end; p += page)
        *static_cast<volatile char*>(p) = 0;
}

void ReadPart(int fd, char* data, Part& part)
{
    if (part.Fault > 0) {
        part.Error = part.Fault;
        return;
    }
    TouchPages(data + part.Begin, data + part.End);
    qsizetype at = part.Begin;
    bool first = true;
    while (at < part.End) {
        const bool halve = first && (part.Fault == ShortRead || part.Fault == PartRead);
        const qsizetype want = halve ? (part.End - at) / 2 : part.End - at;
        const ssize_t n = ::pread(fd, data + at, static_cast<size_t>(want), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            part.Error = errno;
            break;
        }
        at += n;
        if (n == 0 || (first && part.Fault == ShortRead))
            break;
        first = false;
    }
    part.Got = at - part.Begin;
}

// ReadInto's work for a large file. The seam is asked once for each part, on this thread.
Outcome<qsizetype> ReadInParts(int fd, qsizetype size, QByteArray& bytes)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const auto count = static_cast<qsizetype>(
        std::min<qsizetype>({qsizetype(threads), qsizetype(MostParts), size / SmallestPart}));
    const qsizetype page = 4096;
    const qsizetype each = ((size + count - 1) / count + page - 1) / page * page;
    std::vector<Part> parts;
    for (qsizetype begin = 0; begin < size; begin += each)
        parts.push_back({begin, std::min(size, begin + each), ReadFault(ReadStep::Read), 0, 0});
    char* data = bytes.data();
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < parts.size(); ++i)
            helpers.emplace_back([fd, data, &part = parts[i]] { ReadPart(fd, data, part); });
        ReadPart(fd, data, parts.front());
    }
    for (const Part& part : parts) {
        if (part.Error != 0)
            return Failure{Reason(part.Error)};
    }
    qsizetype got = 0;
    for (const Part& part : parts) {
        got += part.Got;
        if (part.Got < part.End - part.Begin)
            return got; // shorter than it was: the caller reads it again
    }
    // A file that grew meanwhile shows as more than the size.
    for (;;) {
        const ssize_t n = ::pread(fd, data + size, 1, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure{Reason(errno)};
        return got + n;
    }
}

// Reads the content of a file of the given size into bytes and gives how much there was. A
// file that grows meanwhile shows as more than the size.
Outcome<qsizetype> ReadInto(int fd, qsizetype size, QByteArray& bytes)
{
    try {
        bytes.resize(size + 1);
    } catch (const std::bad_alloc&) {
        return Failure{Reason(ENOMEM)};
    }
    if (size >= ReadInPartsFrom) {
        Outcome<qsizetype> got = ReadInParts(fd, size, bytes);
        bytes.resize(got ? *got : 0);
        return got;
    }
    TouchPages(bytes.data(), bytes.data() + bytes.size());
    qsizetype got = 0;
    while (got < bytes.size()) {
        const int fault = ReadFault(ReadStep::Read);
        if (fault > 0)
            return Failure{Reason(fault)};
        const bool part = fault == ShortRead || fault == PartRead;
        const qsizetype want = part ? (bytes.size() - got) / 2 : bytes.size() - got;
        const ssize_t n = want == 0 ? 0 : ::read(fd, bytes.data() + got, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure{Reason(errno)};
        // The end of the file, or the end of what the testing seam lets through.
        if (n == 0 || fault == ShortRead)
            break;
        got += n;
    }
    bytes.resize(got);
    return got;
}

// One try: the file as read, or nothing when it changed meanwhile.
Outcome<std::optional<FileRead>> ReadOnce(const QByteArray& native, const KnownVersion* known)
{
    const timespec readStart = Now();
    const int fault = ReadFault(ReadStep::Open);
    // Non-blocking, so that a FIFO or device under the file's name cannot hang the program;
    // not through a link, since the path given is where the links were found to lead.
    const int fd = fault > 0 ? -1
                             : ::open(native.constData(),
                                      O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        const int error = fault > 0 ? fault : errno;
        if (error == ENOENT || error == ENOTDIR)
            return FileRead{};
        // A link put in its place since the links were followed: they are looked at again.
        if (error == ELOOP && fault == 0)
            return std::nullopt;
        return Failure{Reason(error)};
    }
    const Descriptor file(fd);
    struct stat before = {};
    if (StatOpen(fd, before) != 0)
        return Failure{Reason(errno)};
    if (!S_ISREG(before.st_mode))
        return Failure{QCoreApplication::translate("Data", "Not a regular file")};

    FileRead result;
    result.Stamp = FileStamp::Of(before);
    result.StampTells = Detail::StampTells(result.Stamp, readStart);
    if (known && known->StampTells && known->Stamp == result.Stamp) {
        result.What = FileRead::Result::Unchanged;
        result.StampTells = true;
        return result;
    }

    if (before.st_size > LargestFile)
        return Failure{Reason(EFBIG)};
    QByteArray bytes;
    const Outcome<qsizetype> got = ReadInto(fd, static_cast<qsizetype>(before.st_size), bytes);
    if (!got)
        return Failure{got.Reason()};

    struct stat after = {};
    if (StatOpen(fd, after) != 0)
        return Failure{Reason(errno)};
    // The same file, of the size read and with the times it had, still under its name:
    // otherwise it changed meanwhile.
    if (*got != before.st_size || !(FileStamp::Of(after) == result.Stamp))
        return std::nullopt;
    struct stat named = {};
    if (StatPath(native.constData(), named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt; // renamed away meanwhile
        return Failure{Reason(errno)};
    }
    if (named.st_dev != before.st_dev || named.st_ino != before.st_ino)
        return std::nullopt;

    if (known && known->Bytes && bytes == *known->Bytes) {
        result.What = FileRead::Result::Unchanged;
        return result;
    }
    result.What = FileRead::Result::Read;
    result.Bytes = std::move(bytes);
    return result;
}

} // namespace

int StatPath(const char* path, struct stat& st)
{
    const int result = ::stat(path, &st);
    if (result == 0 && StatHook())
        StatHook()(st);
    return result;
}

int StatLink(const char* path, struct stat& st)
{
    const int result = ::lstat(path, &st);
    if (result == 0 && StatHook())
        StatHook()(st);
    return result;
}

int StatOpen(int fd, struct stat& st)
{
    const int result = ::fstat(fd, &st);
    if (result == 0 && StatHook())
        StatHook()(st);
    return result;
}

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

Outcome<FileRead> ReadWhole(const QString& path, const KnownVersion* known)
{
    const QByteArray native = QFile::encodeName(path);
    if (known && known->StampTells) {
        // The common case needs no open: the stamp of a version it can tell is unchanged.
        struct stat st = {};
        if (StatPath(native.constData(), st) == 0 && S_ISREG(st.st_mode) &&
            known->Stamp == FileStamp::Of(st)) {
            FileRead r;
            r.What = FileRead::Result::Unchanged;
            r.Stamp = known->Stamp;
            r.StampTells = true;
            return r;
        }
    }
    for (int attempt = 0; attempt < ReadTries; ++attempt) {
        Outcome<std::optional<FileRead>> r = ReadOnce(native, known);
        if (!r)
            return Failure{r.Reason()};
        if (*r)
            return std::move(**r);
    }
    return Failure{QCoreApplication::translate("Data", "The file kept changing while it was read")};
}

} // namespace Detail
} // namespace Linksmere::Data
