/*
 * Reads CSV text into a plan, describes that plan in words, and later writes it. The header row
 * settles both the separator and the columns; each later row is then checked and ends up refused,
 * counted as a duplicate, or added. Planning takes both profile files as const, and only the apply
 * step changes them, through a single AddToRecords call. Player names are matched trimmed and
 * case-folded in planning and applying alike, so a change to the folding in one must be made in
 * the other.
 */
#include "RoundsImport.h"

#include "CourseStore.h"
#include "HistoryFile.h"
#include "Profile.h"
#include "RoundsCsv.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Linksmere::Data {
namespace {

struct Record
{
    // The line the record starts on; a quoted field can carry the record over several lines.
    int Line = 0;
    QStringList Fields;
};

// RFC 4180 records split at the separator; a record ends at CRLF, LF or CR outside quotes.
// Line numbers count the file's lines, so a refusal names the line a user sees.
std::vector<Record> SplitRecords(const QString& text, QChar separator)
{
    std::vector<Record> records;
    Record record;
    QString field;
    int line = 1;
    record.Line = line;
    bool quoted = false;
    // Set once the line has shown a separator, a quote or text. An empty field alone cannot tell a
    // blank line from one holding just a pair of quotes.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes stands for one quote character, so "a""b" reads as
                // a"b.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // In a quoted CRLF only the LF counts, so the pair moves the line number by one
                // while both characters stay in the field.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only while the field is empty; after other text it is kept as an
        // ordinary character.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record.Fields << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Blank lines yield no record but still advance the line number. A line ending in a
            // separator gets its last, empty field here.
            if (any || !field.isEmpty()) {
                record.Fields << field;
                records.push_back(std::move(record));
            }
            record = Record{};
            field.clear();
            any = false;
            record.Line = ++line;
        } else {
            field += c;
            any = true;
        }
    }
    // The last record need not end in a line break.
    if (any || !field.isEmpty()) {
        record.Fields << field;
        records.push_back(std::move(record));
    }
    return records;
}

// Where each needed column is in the header, or nothing when one is missing.
std::optional<std::array<qsizetype, 4>> ColumnsOf(const QStringList& header)
{
    // The order here fixes the indexes 0 to 3 by which PlanImport asks for a field.
    static const char* const Needed[] = {"player", "date", "course", "score"};
    std::array<qsizetype, 4> at{};
    for (std::size_t n = 0; n < 4; ++n) {
        at[n] = -1;
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].trimmed().compare(QLatin1String(Needed[n]), Qt::CaseInsensitive) == 0) {
                at[n] = i;
                break;
            }
        }
        if (at[n] < 0)
            return std::nullopt;
    }
    return at;
}

bool HoldsBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

Outcome<ImportPlan> PlanImport(const QByteArray& csv, const ProfileFile& players,
                               const ProfileFile& history, const CourseList& courses)
{
    ImportPlan plan;
    QByteArray bytes = csv;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    // The separator is the one whose header row names the columns.
    std::vector<Record> records;
    std::optional<std::array<qsizetype, 4>> columns;
    // Comma goes first. Split at commas, the header Player;Date;Course;Score is one field that
    // matches no name, so the text is split again at semicolons. When neither fits, columns stays
    // empty.
    for (const QChar separator : {QChar(u','), QChar(u';')}) {
        records = SplitRecords(text, separator);
        if (!records.empty() && (columns = ColumnsOf(records.front().Fields)))
            break;
    }
    if (!columns)
        return Failure{QCoreApplication::translate(
            "Data",
            "The file has no header row naming the columns Player, Date, Course and Score.")};

    const ProfileFile::Snapshot playersVersion(players);
    const ProfileFile::Snapshot historyVersion(history);
    const QStringList roster = players.ListSections();
    QSet<QString> known; // folded names of the roster
    for (const QString& name : roster)
        known.insert(name.trimmed().toCaseFolded());
    // Holds the stored rounds and those accepted from this file so far, so one lookup finds
    // repeats of either kind.
    QHash<QString, QSet<QString>> record; // folded name: its rounds as texts
    QHash<QString, QString> spelling;     // folded name: the name as first written
    const auto roundText = [](const Core::StoredRound& r) -> QString {
        return QString::fromStdString(r.Date) + u'\n' + QString::number(r.Score) + u'\n' +
               QString::fromStdString(r.Course);
    };

    for (std::size_t n = 1; n < records.size(); ++n) {
        const Record& row = records[n];
        // A row shorter than the header gives an empty text for the absent column, which is then
        // refused as a missing field.
        const auto field = [&](std::size_t which) {
            const qsizetype at = (*columns)[which];
            return at < row.Fields.size() ? UnguardCsvText(row.Fields[at].trimmed()) : QString();
        };
        const QString player = field(0);
        const QString date = field(1);
        const QString course = field(2);
        const QString score = field(3);
        const auto refuse = [&](const QString& reason) {
            plan.Refused.push_back({row.Line, reason});
        };
        if (player.isEmpty() || date.isEmpty() || course.isEmpty() || score.isEmpty()) {
            refuse(QCoreApplication::translate("Data", "a field is missing"));
            continue;
        }
        // The pattern settles the form and QDate the calendar: 2024-2-3 fails the first,
        // 2024-02-30 passes it and fails the second.
        static const QRegularExpression Iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (!Iso.match(date).hasMatch() || !QDate::fromString(date, Qt::ISODate).isValid()) {
            refuse(
                QCoreApplication::translate("Data", "the date %1 is no date of the form yyyy-mm-dd")
                    .arg(date));
            continue;
        }
        bool isNumber = false;
        // The flag is also false when the number overflows an int. Duplicates are compared by this
        // value, so 082 and 82 are the same score.
        const int value = score.toInt(&isNumber);
        if (!isNumber || value < 1 || value > 300) {
            refuse(QCoreApplication::translate("Data", "the score %1 is not a number from 1 to 300")
                       .arg(score));
            continue;
        }
        if (HoldsBreak(player) || HoldsBreak(course)) {
            refuse(QCoreApplication::translate("Data", "a name holds a line break"));
            continue;
        }

        const QString folded = player.trimmed().toCaseFolded();
        // Runs at a player's first row that passed the checks, so the stored record is read once
        // per player, and a name found only in refused rows is never created.
        if (!spelling.contains(folded)) {
            spelling.insert(folded, player);
            QSet<QString>& rounds = record[folded];
            if (known.contains(folded)) {
                for (const RecordRound& r : ReadRecord(players, history, player))
                    rounds.insert(roundText(r.Round));
            } else {
                plan.NewPlayers << player;
            }
        }
        const Core::StoredRound round{0, date.toStdString(), value, course.toStdString()};
        QSet<QString>& rounds = record[folded];
        // Date, score and course must all match exactly; a course spelled in another letter case
        // makes a different round.
        if (rounds.contains(roundText(round))) {
            ++plan.Duplicates;
            continue;
        }
        rounds.insert(roundText(round));
        // An unknown course is only counted; its round is still added.
        if (courses.FindCourse(course) < 0)
            ++plan.UnknownCourses;
        // Each row carries the player's first spelling: after Ann Lee, a row for ANN LEE is added
        // under Ann Lee.
        plan.Added.push_back({row.Line, spelling.value(folded), round});
    }
    return plan;
}

QString ImportSummary(const ImportPlan& plan)
{
    QStringList lines;
    lines
        << QCoreApplication::translate("Data", "Players to create: %1").arg(plan.NewPlayers.size());
    QString added = QCoreApplication::translate("Data", "Rounds to add: %1").arg(plan.Added.size());
    if (plan.UnknownCourses > 0)
        added += QCoreApplication::translate("Data", " (%1 on a course not in the course list)")
                     .arg(plan.UnknownCourses);
    lines << added;
    lines << QCoreApplication::translate("Data", "Rounds already in the record, to skip: %1")
                 .arg(plan.Duplicates);
    lines << QCoreApplication::translate("Data", "Rows that cannot be imported: %1")
                 .arg(plan.Refused.size());
    constexpr std::size_t Listed = 20;
    // With 25 refusals, 20 are listed and the closing line says 5 more. The reason can quote text
    // from the file, so it is filled in last, where a percent sign in it is not taken for a
    // placeholder.
    for (std::size_t i = 0; i < plan.Refused.size() && i < Listed; ++i)
        lines << QCoreApplication::translate("Data", "    line %1: %2")
                     .arg(plan.Refused[i].Line)
                     .arg(plan.Refused[i].Reason);
    if (plan.Refused.size() > Listed)
        lines << QCoreApplication::translate("Data", "    and %1 more")
                     .arg(plan.Refused.size() - Listed);
    return lines.join(u'\n');
}

void ApplyImport(const ImportPlan& plan, ProfileFile& players, ProfileFile& history,
                 const ProgressReport& progress)
{
    std::vector<RecordAddition> additions;
    // Maps a folded name to an index into additions, which stays valid when the vector grows and
    // moves its elements.
    QHash<QString, std::size_t> byName;
    for (const QString& name : plan.NewPlayers) {
        byName.insert(name.trimmed().toCaseFolded(), additions.size());
        additions.push_back({name, {}});
    }
    // Players already in the roster get their entry at their first row, after all the new ones;
    // rounds keep the file's order within a player.
    for (const ImportPlan::Row& row : plan.Added) {
        const QString folded = row.Player.trimmed().toCaseFolded();
        if (!byName.contains(folded)) {
            byName.insert(folded, additions.size());
            additions.push_back({row.Player, {}});
        }
        additions[byName.value(folded)].Rounds.push_back(row.Round);
    }
    if (!additions.empty())
        AddToRecords(players, history, additions, progress);
}

} // namespace Linksmere::Data
