#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>

namespace Linksmere::Data {

// Whether an export (a CSV table, a PDF page) may go to the path: it must lead to a regular
// file or to none, and never to one of this program's own data or settings files, whatever
// name or link leads there; a Failure says why not. Asked before the export is made;
// SaveExport asks again.
Outcome<> ExportAllowed(const QString& path);

// Writes an export through the data files' own crash-safe replace: a temporary file beside
// it, flushed and renamed over it, keeping its permissions and group. A Failure gives
// ExportAllowed's reason, or the system's.
Outcome<> SaveExport(const QString& path, const QByteArray& bytes);

} // namespace Linksmere::Data
