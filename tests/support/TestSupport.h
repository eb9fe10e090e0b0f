#pragma once

// Helpers the tests of every folder share. Header only, on Qt Core alone, so that each test
// still links only its own folder's library.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string>

namespace Linksmere::Testing {

// A fixture file of the test's own folder (its fixtures/ directory).
inline QString FixturePath(const QString& name)
{
    return QStringLiteral(LINKSMERE_FIXTURES "/") + name;
}

// Copies a fixture file to the path, replacing what is there, and makes the copy writable
// (the checked-out file may not be).
inline bool CopyFixture(const QString& name, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(FixturePath(name), to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// What an outcome of the data layer tells: an empty text when it succeeded, otherwise why it
// failed, so that a row can expect either. A failure without a reason still reads as one.
template <typename Outcome> QString ReasonOf(const Outcome& outcome)
{
    if (outcome)
        return {};
    return outcome.Reason().isEmpty() ? QStringLiteral("(failed, no reason)") : outcome.Reason();
}

// The rows of a round table that hold a round, which come before the empty ones.
template <typename Table> int RoundCount(const Table& table)
{
    int count = 0;
    for (const auto& row : table.AllRows()) {
        if (!row.HasRound())
            break;
        ++count;
    }
    return count;
}

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The lines of one section of a profile file, header excluded, each trimmed.
inline QStringList SectionLines(const QByteArray& content, const QString& section)
{
    QStringList lines;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inside = trimmed == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (inside && !trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

} // namespace Linksmere::Testing
