#pragma once

#include "Profile.h"

#include <QByteArray>
#include <QString>

namespace Linksmere::Data::Detail {

// Follows symbolic links to the file that is really read and replaced; the links stay.
QString FollowLinks(const QString& path);

// Holds an exclusive lock on the file's directory for a read-change-replace cycle, so that
// two running copies cannot overwrite each other's record. Advisory: only this program
// takes it.
class DirectoryLock
{
public:
    explicit DirectoryLock(const QString& filePath);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int Fd = -1;
};

// Replaces the file's content crash-safely: a temporary file in the same directory is
// written, flushed and renamed over the file, then the directory is flushed. The file's
// permission bits are kept. Returns false, with the file untouched, when any step before
// the rename fails.
bool SaveReplacing(const QString& path, const QByteArray& bytes);

} // namespace Linksmere::Data::Detail
