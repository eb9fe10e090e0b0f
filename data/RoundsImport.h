#pragma once

#include "Outcome.h"
#include "Progress.h"

#include "core/RoundTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Linksmere::Data {

class CourseList;
class ProfileFile;

// What an import of rounds from a CSV file would do, worked out before anything is written.
// The file has a header row naming at least Player, Date, Course and Score (in any order,
// letter case aside; other columns are ignored, so the rounds export reads back as it is),
// UTF-8 with or without a byte-order mark, commas or semicolons between fields, RFC 4180
// quoting; dates as yyyy-mm-dd, scores 1 to 300.
struct ImportPlan
{
    struct Row
    {
        int Line = 0;
        QString Player;
        Core::StoredRound Round; // Slot 0
    };
    struct Refusal
    {
        int Line = 0;
        QString Reason;
    };
    QStringList NewPlayers; // not in the roster yet, in the file's order
    std::vector<Row> Added; // rounds not yet in their player's record, in the file's order
    int Duplicates = 0;     // rows of rounds the record holds already (or the file twice)
    int UnknownCourses = 0; // added rounds whose course is not in the course list
    std::vector<Refusal> Refused;
};

// A Failure when the file as a whole cannot be imported.
Outcome<ImportPlan> PlanImport(const QByteArray& csv, const ProfileFile& players,
                               const ProfileFile& history, const CourseList& courses);

// The plan in words, for the box that asks whether to go on.
QString ImportSummary(const ImportPlan& plan);

// Writes the plan: each player's record then holds its new rounds, the most recent twenty of
// the record by date in the slots and the rest in the history, as if the rounds had been
// entered in date order through New Round. One locked change of each file (the history's
// first, its rounds leaving a slot naming it, as New Round's do), so a failure or a kill
// leaves each file as it was or as it is after. Rounds the record has gained meanwhile are
// skipped. Throws WriteError.
// Told with progress, it writes nothing once progress asks it to stop.
void ApplyImport(const ImportPlan& plan, ProfileFile& players, ProfileFile& history,
                 const ProgressReport& progress = {});

} // namespace Linksmere::Data
