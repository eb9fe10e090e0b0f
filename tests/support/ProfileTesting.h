#pragma once

// Shortcuts to the data files that only tests take, for the tests and benchmarks that link the
// data library. The program writes a round only through the commands that decide under the
// folder lock (AddRound, DeleteShownRound); these write what they are told, unlocked.

#include "data/PlayerFile.h"
#include "data/Profile.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace Linksmere::Testing {

inline void PutText(Data::ProfileFile& file, const QString& section, const QString& key,
                    const QString& value)
{
    file.Apply({Data::ProfileEdit::Put(section, key, value)});
}

// For a file object made for the one write.
inline void PutText(Data::ProfileFile&& file, const QString& section, const QString& key,
                    const QString& value)
{
    PutText(file, section, key, value);
}

inline void PutNumber(Data::ProfileFile& file, const QString& section, const QString& key,
                      int value)
{
    PutText(file, section, key, QString::number(value));
}

inline bool SectionExists(const Data::ProfileFile& file, const QString& section)
{
    return file.HasSection(section);
}

// A slot's three keys, whatever the slot holds.
inline void WriteRound(Data::ProfileFile& players, const QString& name, int slot,
                       const QString& date, int score, const QString& course)
{
    players.Apply(Data::RoundEditsFor(name, slot, date, score, course));
}

inline void DeleteRound(Data::ProfileFile& players, const QString& name, int slot)
{
    players.Apply(Data::RoundRemovalsFor(name, slot));
}

} // namespace Linksmere::Testing
