/*
 * Keeps a list of the paths in use, shared by all threads under a lock, and tells whether a given
 * file is one of them.
 */
#include "OwnFiles.h"

#include <QFile>
#include <QStringList>

#include <mutex>

namespace Linksmere::Data::Detail {
namespace {

struct Registry
{
    std::mutex Lock;
    QStringList Paths; // one entry for each live object, so a name may stand more than once
};

Registry& Files()
{
    static Registry registry;
    return registry;
}

} // namespace

void AddOwnFile(const QString& path)
{
    Registry& r = Files();
    const std::lock_guard guard(r.Lock);
    r.Paths.append(path);
}

void RemoveOwnFile(const QString& path)
{
    Registry& r = Files();
    const std::lock_guard guard(r.Lock);
    // Takes off one entry only, so a path that another live object also added stays listed.
    r.Paths.removeOne(path);
}

bool IsOwnFile(const struct stat& st)
{
    QStringList paths;
    {
        Registry& r = Files();
        const std::lock_guard guard(r.Lock);
        // Copied so that the lock is not held during the stat calls below.
        paths = r.Paths;
    }
    paths.removeDuplicates();
    for (const QString& path : std::as_const(paths)) {
        struct stat own = {};
        // Device and inode together identify a file; a path that cannot be looked up matches
        // nothing.
        if (::stat(QFile::encodeName(path).constData(), &own) == 0 && own.st_dev == st.st_dev &&
            own.st_ino == st.st_ino)
            return true;
    }
    return false;
}

} // namespace Linksmere::Data::Detail
