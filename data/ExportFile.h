#pragma once

#include <QByteArray>
#include <QString>

namespace Linksmere::Data {

// Why an export (a CSV table, a PDF page) may not go to the path, or empty: the path must
// lead to a regular file or to none, and never to one of this program's own data or settings
// files, whatever name or link leads there. Asked before the export is made; SaveExport asks
// again.
QString ExportRefusal(const QString& path);

// Writes an export through the data files' own crash-safe replace: a temporary file beside
// it, flushed and renamed over it, keeping its permissions and group. Empty when written;
// otherwise the reason (ExportRefusal's, or the system's).
QString SaveExport(const QString& path, const QByteArray& bytes);

} // namespace Linksmere::Data
