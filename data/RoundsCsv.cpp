#include "RoundsCsv.h"

#include "CourseStore.h"
#include "HistoryFile.h"
#include "NameOrder.h"
#include "PlayerFile.h"
#include "Profile.h"
#include "core/Numbers.h"
#include "core/Trend.h"
#include "core/WhsRecord.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

namespace Linksmere::Data {

namespace {

constexpr char16_t Unit(QChar c)
{
    return c.unicode();
}
constexpr char16_t Unit(char c)
{
    return static_cast<unsigned char>(c);
}

// Whether the text, after any apostrophes it begins with, begins with a character that makes
// a spreadsheet cell a formula. Each of them is ASCII, so a UTF-8 text is looked at as bytes.
template <typename Text> bool FormulaAfterApostrophes(const Text& text)
{
    qsizetype i = 0;
    const auto size = static_cast<qsizetype>(text.size());
    while (i < size && Unit(text[i]) == u'\'')
        ++i;
    if (i == size)
        return false;
    switch (Unit(text[i])) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// A text field of the table in UTF-8, guarded and quoted as GuardCsvText and CsvField do.
void AppendText(std::string& out, std::string_view text)
{
    const bool guard = FormulaAfterApostrophes(text);
    // Looked for in one go along the text: most fields need no quotes.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        if (guard)
            out += '\'';
        out += text;
        return;
    }
    out += '"';
    if (guard)
        out += '\'';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// The decimal digits, as QByteArray::number gives them.
void AppendNumber(std::string& out, int number)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, end.ptr);
}

// The table goes out in parts of about this size: a write costs little beside making them, and
// the part is small beside the roster.
constexpr std::size_t ChunkBytes = std::size_t{4} << 20;
// Room for the rows of the player that takes a part past its size, whose name may be long.
constexpr std::size_t ChunkRoom = std::size_t{64} << 10;

// Players between two reports of progress.
constexpr qsizetype ReportEvery = 256;

} // namespace

QString GuardCsvText(const QString& text)
{
    return FormulaAfterApostrophes(text) ? QLatin1Char('\'') + text : text;
}

QString UnguardCsvText(const QString& text)
{
    // What the guard wrote has at least one apostrophe before the formula character.
    if (text.startsWith(QLatin1Char('\'')) && FormulaAfterApostrophes(text))
        return text.mid(1);
    return text;
}

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool WriteRoundsCsv(const ProfileFile& players, const CourseList& courses,
                    const ProfileFile* history, const ProgressReport& progress,
                    const ExportWriter& write)
{
    // One version of each file for the whole table, each section's parse let go of once read.
    const ProfileFile::Snapshot snapshot(players);
    const ProfileFile::OnePass pass(players);
    std::optional<ProfileFile::Snapshot> pastVersion;
    std::optional<ProfileFile::OnePass> pastPass;
    if (history) {
        pastVersion.emplace(*history);
        pastPass.emplace(*history);
    }
    QStringList names = ReadPlayerNames(players);
    SortNames(names);

    // Plain bytes: the rows are many small appends, each of which a QByteArray does slower.
    std::string part;
    part.reserve(ChunkBytes + ChunkRoom);
    part += "\xEF\xBB\xBFPlayer,Date,Course,Score,Rating,Slope,Differential,WHS Differential,"
            "WHS Index After\r\n";
    const Core::CourseLookup lookup = courses.Lookup();
    // A section listed twice (a hand-edited file) reads as its first one, so it goes out once;
    // the file's sections match by case-folded name.
    QSet<QString> done;
    for (qsizetype n = 0; n < names.size(); ++n) {
        if (progress && n % ReportEvery == 0 && !progress(n, names.size()))
            return false;
        const QString& name = names[n];
        const QString folded = name.toCaseFolded();
        if (done.contains(folded))
            continue;
        done.insert(folded);
        std::vector<Core::StoredRound> slots = ReadRounds(players, name);
        std::vector<Core::StoredRound> left =
            history ? RoundsThatLeft(slots, *history, name) : std::vector<Core::StoredRound>{};
        std::vector<Core::TrendRow> rows =
            Core::TrendRounds(std::move(slots), std::move(left), lookup);
        if (rows.empty())
            continue;
        Core::SetRecordIndex(rows);
        std::string player;
        AppendText(player, name.toStdString());
        for (const Core::TrendRow& round : rows) {
            part += player;
            part += ',';
            AppendText(part, round.Date);
            part += ',';
            AppendText(part, round.Course);
            part += ',';
            AppendNumber(part, round.Score);
            part += ',';
            if (round.Figures) {
                Core::AppendTenths(part, round.Figures->RatingTenths);
                part += ',';
                AppendNumber(part, round.Figures->Slope);
            } else {
                part += ',';
            }
            part += ',';
            if (round.HasDifferential) {
                Core::AppendTenths(part, round.Differential);
                part += ',';
                Core::AppendTenths(part, round.WhsDifferential);
            } else {
                part += ',';
            }
            part += ',';
            if (round.RecordIndex)
                Core::AppendTenths(part, round.RecordIndex->IndexTenths);
            part += "\r\n";
        }
        if (part.size() >= ChunkBytes) {
            if (!write(QByteArrayView(part.data(), static_cast<qsizetype>(part.size()))))
                return false;
            part.clear();
        }
    }
    if (!part.empty() && !write(QByteArrayView(part.data(), static_cast<qsizetype>(part.size()))))
        return false;
    return !progress || progress(names.size(), names.size());
}

QByteArray RoundsCsv(const ProfileFile& players, const CourseList& courses,
                     const ProfileFile* history, const ProgressReport& progress)
{
    QByteArray out;
    const bool made =
        WriteRoundsCsv(players, courses, history, progress, [&out](QByteArrayView part) {
            out.append(part);
            return true;
        });
    return made ? out : QByteArray();
}

RoundsExport ExportRoundsCsv(const QString& path, const ProfileFile& players,
                             const CourseList& courses, const ProfileFile* history,
                             const ProgressReport& progress)
{
    RoundsExport exported;
    // The version checked is the version exported: a roster that could not be read would
    // export as no rounds at all.
    const ProfileFile::Snapshot version(players);
    exported.Read = players.Readable();
    if (!exported.Read)
        return exported;
    exported.Saved = SaveExport(path, [&](const ExportWriter& write) {
        return WriteRoundsCsv(players, courses, history, progress, write);
    });
    return exported;
}

} // namespace Linksmere::Data
