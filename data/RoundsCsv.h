#pragma once

#include <QByteArray>
#include <QString>

#include "ExportFile.h"
#include "Progress.h"

namespace Linksmere::Data {

class CourseList;
class ProfileFile;

// Every player's stored rounds in one table for spreadsheet programs: RFC 4180 (commas, CRLF,
// fields quoted where they hold a comma, quote or line break) with the header row
// Player, Date, Course, Score, Rating, Slope, Differential, WHS Differential, WHS Index After,
// in UTF-8 with a byte-order mark. WHS Index After is the record's WHS index in effect after
// the round's day (Core::WhsRecordIndex of the player's whole record), empty while the record
// has fewer than three differentials. Players come in name order, each player's rounds oldest
// first; numbers use a full stop whatever the locale, so that the comma stays the separator. A
// round whose course is missing has no rating, slope or differentials; slope 0 gives no
// differentials. The text columns (Player, Date, Course) go through GuardCsvText before quoting;
// the number columns are written as they are, so a negative differential stays a number. With the
// history, each player's whole record: the rounds that left the slots too.
// Told with progress as it goes, it gives an empty array once progress asks it to stop.
QByteArray RoundsCsv(const ProfileFile& players, const CourseList& courses,
                     const ProfileFile* history = nullptr, const ProgressReport& progress = {});
// The same table handed to write in parts of a few megabytes as it is made, so that it is never
// held whole. False once write refused a part or progress asked it to stop (its report of
// done == total comes after the last part).
bool WriteRoundsCsv(const ProfileFile& players, const CourseList& courses,
                    const ProfileFile* history, const ProgressReport& progress,
                    const ExportWriter& write);

// What Export Rounds as CSV came to.
struct RoundsExport
{
    // The roster could be read whole; when not, nothing was written.
    Outcome<> Read;
    // Written; false when progress stopped it.
    Outcome<bool> Saved = false;
};
// Export Rounds as CSV: the table of one version of each file written to the export file at
// path through SaveExport as it is made.
RoundsExport ExportRoundsCsv(const QString& path, const ProfileFile& players,
                             const CourseList& courses, const ProfileFile* history = nullptr,
                             const ProgressReport& progress = {});

// Quotes a field when RFC 4180 asks for it.
QString CsvField(const QString& text);

// A text that a spreadsheet program would run as a formula (one beginning with =, +, -, @, a
// tab or a carriage return) gets a leading apostrophe, which makes the cell show as text.
// So that reading the file back can undo it exactly, a text whose leading apostrophes come
// before such a character gets one more too: "'=x" is written "''=x"; "'Tis" stays "'Tis".
QString GuardCsvText(const QString& text);

// The inverse for reading an exported file: UnguardCsvText(GuardCsvText(t)) == t for every t.
QString UnguardCsvText(const QString& text);

} // namespace Linksmere::Data
