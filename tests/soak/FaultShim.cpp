// Preloaded (LD_PRELOAD) into a writer process of the campaign, this library makes one file
// behave as the system rarely does, and leaves every other file alone:
//
//   LINKSMERE_SOAK_FAULT_PATH, LINKSMERE_SOAK_FAULT_OFFSET: the file at that path has a bad
//     spot at that byte offset, as a failing disk has. A read that reaches it returns the bytes
//     before it and the next one fails with EIO; pages of a mapping from it on fault (SIGBUS),
//     as the pages of a mapped file the disk cannot read do. Each fault is noted in the file
//     LINKSMERE_SOAK_FAULT_LOG names.
//   LINKSMERE_SOAK_CAPTURE: the content of each file flushed in that file's folder is kept, and
//     when a rename puts one of them at that file's name, LinksmereSoakTakePlaced gives it: the
//     very bytes a save put in place, before another program could touch them.

#undef _FORTIFY_SOURCE // the plain functions below, not the checking inline wrappers

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

template <typename Function> Function Real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The offset of the bad spot when fd is open on the faulted file and the spot lies inside it,
// or -1.
off_t BadSpot(int fd)
{
    const char* path = std::getenv("LINKSMERE_SOAK_FAULT_PATH");
    const char* offset = std::getenv("LINKSMERE_SOAK_FAULT_OFFSET");
    struct stat open = {};
    struct stat named = {};
    if (!path || !offset || ::fstat(fd, &open) != 0 || !S_ISREG(open.st_mode) ||
        ::stat(path, &named) != 0 || !SameFile(open, named))
        return -1;
    const auto bad = static_cast<off_t>(std::strtoll(offset, nullptr, 10));
    return bad < open.st_size ? bad : -1;
}

void Note(const char* what, long long at, long long count)
{
    const char* log = std::getenv("LINKSMERE_SOAK_FAULT_LOG");
    if (!log)
        return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%s %lld %lld\n", what, at, count);
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<size_t>(length));
    ::close(fd);
}

// How many of count bytes at pos a read of fd may give: all of them before the bad spot, up to
// it across it, -1 (EIO) from it on.
long long Allowed(int fd, off_t pos, size_t count)
{
    const auto wanted = static_cast<long long>(count);
    const off_t bad = count == 0 || pos < 0 ? -1 : BadSpot(fd);
    if (bad < 0 || pos + wanted <= bad)
        return wanted;
    if (pos >= bad) {
        Note("eio", pos, wanted);
        return -1;
    }
    Note("short", pos, bad - pos);
    return bad - pos;
}

long long AllowedHere(int fd, size_t count)
{
    const int saved = errno;
    const off_t pos = ::lseek(fd, 0, SEEK_CUR);
    errno = saved;
    return Allowed(fd, pos, count);
}

// The leading part of a vector of buffers that holds allowed bytes.
std::vector<iovec> Cut(const iovec* vector, int count, long long allowed)
{
    std::vector<iovec> cut;
    for (int i = 0; i < count && allowed > 0; ++i) {
        iovec part = vector[i];
        part.iov_len = std::min<size_t>(part.iov_len, static_cast<size_t>(allowed));
        allowed -= static_cast<long long>(part.iov_len);
        cut.push_back(part);
    }
    return cut;
}

long long Total(const iovec* vector, int count)
{
    long long total = 0;
    for (int i = 0; i < count; ++i)
        total += static_cast<long long>(vector[i].iov_len);
    return total;
}

// The captured saves.
struct Kept
{
    dev_t Dev = 0;
    ino_t Ino = 0;
    std::string Bytes;
};

std::mutex CaptureLock;
std::vector<Kept> Flushed; // the last few files flushed in the folder
bool PlacedAny = false;    // a rename put a file at the captured name since the last take
struct stat Placed = {};   // the file it put there
std::string Given;         // the bytes handed out last

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void KeepIfSaved(int fd)
{
    const char* target = std::getenv("LINKSMERE_SOAK_CAPTURE");
    struct stat file = {};
    if (!target || ::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))
        return;
    char link[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link - 1);
    struct stat folder = {};
    struct stat targetFolder = {};
    if (length <= 0 ||
        ::stat(DirectoryOf(std::string(link, static_cast<size_t>(length))).c_str(), &folder) != 0 ||
        ::stat(DirectoryOf(target).c_str(), &targetFolder) != 0 || !SameFile(folder, targetFolder))
        return;
    Kept kept{file.st_dev, file.st_ino, std::string(static_cast<size_t>(file.st_size), '\0')};
    std::size_t done = 0;
    while (done < kept.Bytes.size()) {
        const ssize_t n = ::pread(fd, kept.Bytes.data() + done, kept.Bytes.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    kept.Bytes.resize(done);
    const std::lock_guard<std::mutex> hold(CaptureLock);
    if (Flushed.size() >= 4)
        Flushed.erase(Flushed.begin());
    Flushed.push_back(std::move(kept));
}

// After a rename to name (relative to dirFd): which file is now at the captured file's name.
// Only that is looked up here, so that the save goes on as it would without the shim.
void NotePlaced(int dirFd, const char* name)
{
    const char* target = std::getenv("LINKSMERE_SOAK_CAPTURE");
    struct stat now = {};
    struct stat named = {};
    if (!target || ::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::lstat(target, &named) != 0 || !SameFile(now, named))
        return;
    const std::lock_guard<std::mutex> hold(CaptureLock);
    PlacedAny = true;
    Placed = now;
}

} // namespace

extern "C" {

// What renames put at the captured file's name since the last call: 1 and its bytes (valid
// until the next call) when the last was a file this process flushed, 0 when it was another,
// -1 when nothing was put there.
int LinksmereSoakTakePlaced(const char** bytes, std::size_t* size)
{
    const std::lock_guard<std::mutex> hold(CaptureLock);
    int state = PlacedAny ? 0 : -1;
    Given.clear();
    for (const Kept& k : Flushed) {
        if (PlacedAny && k.Dev == Placed.st_dev && k.Ino == Placed.st_ino) {
            Given = k.Bytes;
            state = 1;
        }
    }
    PlacedAny = false;
    *bytes = Given.data();
    *size = Given.size();
    return state;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    const long long allowed = AllowedHere(fd, count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, static_cast<size_t>(allowed));
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferSize)
{
    if (count > bufferSize)
        std::abort();
    return read(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t pos)
{
    static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    const long long allowed = Allowed(fd, pos, count);
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, static_cast<size_t>(allowed), pos);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t pos)
{
    return pread(fd, buffer, count, pos);
}

ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t pos, size_t bufferSize)
{
    if (count > bufferSize)
        std::abort();
    return pread(fd, buffer, count, pos);
}

ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t pos, size_t bufferSize)
{
    return __pread_chk(fd, buffer, count, pos, bufferSize);
}

ssize_t readv(int fd, const iovec* vector, int count)
{
    static const auto real = Real<ssize_t (*)(int, const iovec*, int)>("readv");
    const long long total = Total(vector, count);
    const long long allowed = AllowedHere(fd, static_cast<size_t>(total));
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    if (allowed == total)
        return real(fd, vector, count);
    const std::vector<iovec> cut = Cut(vector, count, allowed);
    return real(fd, cut.data(), static_cast<int>(cut.size()));
}

ssize_t preadv(int fd, const iovec* vector, int count, off_t pos)
{
    static const auto real = Real<ssize_t (*)(int, const iovec*, int, off_t)>("preadv");
    const long long total = Total(vector, count);
    const long long allowed = Allowed(fd, pos, static_cast<size_t>(total));
    if (allowed < 0) {
        errno = EIO;
        return -1;
    }
    if (allowed == total)
        return real(fd, vector, count, pos);
    const std::vector<iovec> cut = Cut(vector, count, allowed);
    return real(fd, cut.data(), static_cast<int>(cut.size()), pos);
}

ssize_t preadv64(int fd, const iovec* vector, int count, off_t pos)
{
    return preadv(fd, vector, count, pos);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    static const auto real = Real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
    void* mapped = real(address, length, protection, flags, fd, offset);
    const off_t bad = mapped == MAP_FAILED || fd < 0 ? -1 : BadSpot(fd);
    if (bad < 0)
        return mapped;
    const off_t page = ::sysconf(_SC_PAGESIZE);
    const off_t from = std::max(offset, bad / page * page);
    const off_t end = offset + static_cast<off_t>(length);
    if (from >= end)
        return mapped;
    // Pages past the end of an empty file fault as pages the disk cannot read do.
    const int empty = ::memfd_create("linksmere-soak-bad-pages", MFD_CLOEXEC);
    if (empty < 0)
        return mapped;
    if (real(static_cast<char*>(mapped) + (from - offset), static_cast<size_t>(end - from),
             protection, MAP_SHARED | MAP_FIXED, empty, 0) != MAP_FAILED)
        Note("mapped", from, end - from);
    ::close(empty);
    return mapped;
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return mmap(address, length, protection, flags, fd, offset);
}

int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    KeepIfSaved(fd);
    return real(fd);
}

int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    KeepIfSaved(fd);
    return real(fd);
}

int rename(const char* from, const char* to) noexcept
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    const int result = real(from, to);
    if (result == 0)
        NotePlaced(AT_FDCWD, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    const int result = real(fromDir, from, toDir, to);
    if (result == 0)
        NotePlaced(toDir, to);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static const auto real =
        Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0)
        NotePlaced(toDir, to);
    return result;
}

} // extern "C"
