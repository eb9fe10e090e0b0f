#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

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

// Writes the next part of an export's content: false once it could not be written.
using ExportWriter = std::function<bool(QByteArrayView part)>;
// Gives the writer an export's content part by part as it is made; false stops the export.
using ExportContent = std::function<bool(const ExportWriter& write)>;
// The same with the content made while it is written, so that a large export is never held
// whole. False when the content stopped: nothing is written and no temporary file is left.
// Should another program replace the file meanwhile, the content is made again.
Outcome<bool> SaveExport(const QString& path, const ExportContent& content);

} // namespace Linksmere::Data
