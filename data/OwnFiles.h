#pragma once

#include <QString>

#include <sys/stat.h>

namespace Linksmere::Data::Detail {

// The data and settings files this program has open (every live profile object's), which no
// export may write over.
void AddOwnFile(const QString& path);
void RemoveOwnFile(const QString& path);
// Whether the file of this status is one of them, by identity: any name or link leading to
// it counts.
bool IsOwnFile(const struct stat& st);

} // namespace Linksmere::Data::Detail
