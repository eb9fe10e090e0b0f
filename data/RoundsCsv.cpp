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
void AppendText(QByteArray& out, std::string_view text)
{
    const bool guard = FormulaAfterApostrophes(text);
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (guard)
            out += '\'';
        out.append(text.data(), static_cast<qsizetype>(text.size()));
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

void AppendTenths(QByteArray& out, std::int64_t tenths)
{
    const std::string text = Core::FormatTenths(tenths);
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// Rows of a roster's table come to about this many bytes; the buffer is set aside once.
constexpr qsizetype RowBytes = 96;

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

QByteArray RoundsCsv(const ProfileFile& players, const CourseList& courses,
                     const ProfileFile* history, const ProgressReport& progress)
{
    // One version of each file for the whole table.
    const ProfileFile::Snapshot snapshot(players);
    const ProfileFile::OnePass pass(players);
    const std::optional<ProfileFile::Snapshot> pastVersion =
        history ? std::make_optional<ProfileFile::Snapshot>(*history) : std::nullopt;
    QStringList names = ReadPlayerNames(players);
    SortNames(names);

    QByteArray out;
    out.reserve(names.size() * Core::SlotCount * RowBytes);
    out += "\xEF\xBB\xBFPlayer,Date,Course,Score,Rating,Slope,Differential,WHS Differential,"
           "WHS Index After\r\n";
    const Core::CourseLookup lookup = courses.Lookup();
    // A section listed twice (a hand-edited file) reads as its first one, so it goes out once;
    // the file's sections match by case-folded name.
    QSet<QString> done;
    for (qsizetype n = 0; n < names.size(); ++n) {
        if (progress && n % ReportEvery == 0 && !progress(n, names.size()))
            return {};
        const QString& name = names[n];
        const QString folded = name.toCaseFolded();
        if (done.contains(folded))
            continue;
        done.insert(folded);
        const std::vector<Core::StoredRound> slots = ReadRounds(players, name);
        const std::vector<Core::StoredRound> left =
            history ? RoundsThatLeft(slots, *history, name) : std::vector<Core::StoredRound>{};
        std::vector<Core::TrendRow> rows = Core::TrendRounds(slots, left, lookup);
        if (rows.empty())
            continue;
        Core::SetRecordIndex(rows);
        QByteArray player;
        AppendText(player, name.toStdString());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Core::TrendRow& round = rows[r];
            out += player;
            out += ',';
            AppendText(out, round.Date);
            out += ',';
            AppendText(out, round.Course);
            out += ',';
            out += QByteArray::number(round.Score);
            out += ',';
            if (round.Figures) {
                AppendTenths(out, round.Figures->RatingTenths);
                out += ',';
                out += QByteArray::number(round.Figures->Slope);
            } else {
                out += ',';
            }
            out += ',';
            if (round.HasDifferential) {
                AppendTenths(out, round.Differential);
                out += ',';
                AppendTenths(out, round.WhsDifferential);
            } else {
                out += ',';
            }
            out += ',';
            if (round.RecordIndex)
                AppendTenths(out, round.RecordIndex->IndexTenths);
            out += "\r\n";
        }
    }
    if (progress && !progress(names.size(), names.size()))
        return {};
    return out;
}

} // namespace Linksmere::Data
