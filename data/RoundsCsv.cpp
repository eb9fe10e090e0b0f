#include "RoundsCsv.h"

#include "CourseStore.h"
#include "HistoryFile.h"
#include "NameOrder.h"
#include "PlayerFile.h"
#include "Profile.h"
#include "core/Numbers.h"
#include "core/Trend.h"

#include <QSet>
#include <QStringList>

namespace Linksmere::Data {

namespace {

QString Tenths(std::int64_t tenths)
{
    return QString::fromStdString(Core::FormatTenths(tenths));
}

void AppendLine(QString& text, const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    text += quoted.join(QLatin1Char(','));
    text += QStringLiteral("\r\n");
}

// Whether the text, after any apostrophes it begins with, begins with a character that makes
// a spreadsheet cell a formula.
bool FormulaAfterApostrophes(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    if (i == text.size())
        return false;
    switch (text[i].unicode()) {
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
                     const ProfileFile* history)
{
    // One version of each file for the whole table.
    const ProfileFile::Snapshot snapshot(players);
    const std::optional<ProfileFile::Snapshot> pastVersion =
        history ? std::make_optional<ProfileFile::Snapshot>(*history) : std::nullopt;
    QStringList names = ReadPlayerNames(players);
    SortNames(names);

    QString text;
    AppendLine(text, {QStringLiteral("Player"), QStringLiteral("Date"), QStringLiteral("Course"),
                      QStringLiteral("Score"), QStringLiteral("Rating"), QStringLiteral("Slope"),
                      QStringLiteral("Differential"), QStringLiteral("WHS Differential")});
    const Core::CourseLookup lookup = courses.Lookup();
    // A section listed twice (a hand-edited file) reads as its first one, so it goes out once;
    // the file's sections match by case-folded name.
    QSet<QString> done;
    for (const QString& name : std::as_const(names)) {
        const QString folded = name.toCaseFolded();
        if (done.contains(folded))
            continue;
        done.insert(folded);
        const std::vector<Core::StoredRound> slots = ReadRounds(players, name);
        const std::vector<Core::StoredRound> left =
            history ? RoundsThatLeft(slots, *history, name) : std::vector<Core::StoredRound>{};
        for (const Core::TrendRow& round : Core::HandicapTrend(slots, left, lookup)) {
            QStringList fields{GuardCsvText(name), GuardCsvText(QString::fromStdString(round.Date)),
                               GuardCsvText(QString::fromStdString(round.Course)),
                               QString::number(round.Score)};
            if (round.Figures)
                fields << Tenths(round.Figures->RatingTenths)
                       << QString::number(round.Figures->Slope);
            else
                fields << QString() << QString();
            if (round.HasDifferential)
                fields << Tenths(round.Differential) << Tenths(round.WhsDifferential);
            else
                fields << QString() << QString();
            AppendLine(text, fields);
        }
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace Linksmere::Data
