#include "PlayerFile.h"

#include "Profile.h"

namespace Linksmere::Data {
namespace {

QString DateKey(int slot)
{
    return QStringLiteral("Round%1Date").arg(slot);
}

QString ScoreKey(int slot)
{
    return QStringLiteral("Round%1Score").arg(slot);
}

QString CourseKey(int slot)
{
    return QStringLiteral("Round%1Course").arg(slot);
}

} // namespace

QStringList ReadPlayerNames(const ProfileFile& players)
{
    return players.ListSections();
}

void AddPlayer(ProfileFile& players, const QString& name)
{
    players.Apply({ProfileEdit::EnsureSection(name)});
}

void ErasePlayer(ProfileFile& players, const QString& name)
{
    players.Apply({ProfileEdit::RemoveSection(name)});
}

std::optional<Core::StoredRound> ReadRound(const ProfileFile& players, const QString& name,
                                           int slot)
{
    const QString date = players.GetText(name, DateKey(slot), QString());
    if (date.isEmpty())
        return std::nullopt;
    Core::StoredRound round;
    round.Slot = slot;
    round.Date = date.toStdString();
    round.Score = players.GetNumber(name, ScoreKey(slot), 0);
    round.Course = players.GetText(name, CourseKey(slot), QString()).toStdString();
    return round;
}

std::vector<Core::StoredRound> ReadRounds(const ProfileFile& players, const QString& name)
{
    const ProfileFile::Snapshot snapshot(players);
    std::vector<Core::StoredRound> rounds;
    for (int slot = 1; slot <= Core::SlotCount; ++slot) {
        if (std::optional<Core::StoredRound> round = ReadRound(players, name, slot))
            rounds.push_back(std::move(*round));
    }
    return rounds;
}

namespace {

std::vector<ProfileEdit> RoundEdits(const QString& name, int slot, const QString& date, int score,
                                    const QString& course)
{
    return {ProfileEdit::Put(name, DateKey(slot), date),
            ProfileEdit::Put(name, ScoreKey(slot), QString::number(score)),
            ProfileEdit::Put(name, CourseKey(slot), course)};
}

std::vector<ProfileEdit> RoundRemovals(const QString& name, int slot)
{
    return {ProfileEdit::RemoveKey(name, DateKey(slot)),
            ProfileEdit::RemoveKey(name, ScoreKey(slot)),
            ProfileEdit::RemoveKey(name, CourseKey(slot))};
}

} // namespace

void WriteRound(ProfileFile& players, const QString& name, int slot, const QString& date, int score,
                const QString& course)
{
    players.Apply(RoundEdits(name, slot, date, score, course));
}

void DeleteRound(ProfileFile& players, const QString& name, int slot)
{
    players.Apply(RoundRemovals(name, slot));
}

int AddRound(ProfileFile& players, const QString& name, const QString& date, int score,
             const QString& course)
{
    int slot = 0;
    players.Transact([&](const ProfileFile& current) {
        Core::RoundTable stored;
        stored.Build(ReadRounds(current, name), [](const std::string&) { return std::nullopt; });
        slot = stored.ChooseSlot();
        return RoundEdits(name, slot, date, score, course);
    });
    return slot;
}

bool DeleteShownRound(ProfileFile& players, const QString& name, const Core::StoredRound& shown)
{
    bool deleted = false;
    players.Transact([&](const ProfileFile& current) {
        const std::optional<Core::StoredRound> stored = ReadRound(current, name, shown.Slot);
        deleted = stored && stored->Date == shown.Date && stored->Score == shown.Score &&
                  stored->Course == shown.Course;
        return deleted ? RoundRemovals(name, shown.Slot) : std::vector<ProfileEdit>{};
    });
    return deleted;
}

} // namespace Linksmere::Data
