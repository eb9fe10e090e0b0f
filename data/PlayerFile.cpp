/*
 * Maps players and their numbered rounds to the sections and keys of a profile file. Reads fetch
 * three texts a slot and turn them into a round; changes are lists of edits given to the file.
 * Adding or deleting a round decides inside Transact, from the file as it is then, and not from
 * what a caller read earlier.
 */
#include "PlayerFile.h"

#include "Profile.h"
#include "core/Numbers.h"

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
    // EnsureSection rather than a Put, since a new player has no key to write yet.
    players.Apply({ProfileEdit::EnsureSection(name)});
}

void ErasePlayer(ProfileFile& players, const QString& name)
{
    players.Apply({ProfileEdit::RemoveSection(name)});
}

namespace {

// A slot's round from its three texts in UTF-8 (date, score, course): none without a date.
std::optional<Core::StoredRound> RoundOf(int slot, std::string date, const std::string& score,
                                         std::string course)
{
    // The date alone decides whether a slot is taken: a score or course left without one is not
    // read as a round.
    if (date.empty())
        return std::nullopt;
    Core::StoredRound round;
    round.Slot = slot;
    round.Date = std::move(date);
    // As ProfileFile::NumberOf reads it.
    round.Score = Core::ParseInteger(score).value_or(0);
    round.Course = std::move(course);
    return round;
}

} // namespace

std::optional<Core::StoredRound> ReadRound(const ProfileFile& players, const QString& name,
                                           int slot)
{
    // RoundOf takes the texts by place, so the order date, score, course must match the calls that
    // use them.
    const ProfileFile::KeyList keys({DateKey(slot), ScoreKey(slot), CourseKey(slot)});
    std::vector<std::string> texts = players.ReadSectionUtf8(name, keys);
    return RoundOf(slot, std::move(texts[0]), texts[1], std::move(texts[2]));
}

std::vector<Core::StoredRound> ReadRounds(const ProfileFile& players, const QString& name)
{
    // Every slot's keys in one read: one look at the file and one lookup of the player, the
    // keys folded once for every player.
    static const ProfileFile::KeyList keys([] {
        QStringList all;
        for (int slot = 1; slot <= Core::SlotCount; ++slot)
            all << DateKey(slot) << ScoreKey(slot) << CourseKey(slot);
        return all;
    }());
    std::vector<std::string> texts = players.ReadSectionUtf8(name, keys);
    std::vector<Core::StoredRound> rounds;
    rounds.reserve(Core::SlotCount);
    for (int slot = 1; slot <= Core::SlotCount; ++slot) {
        // Three texts a slot, counted from 0: slot 1 has texts 0 to 2, and slot 3 has 6 (date), 7
        // (score) and 8 (course).
        const auto at = static_cast<std::size_t>(3 * (slot - 1));
        if (std::optional<Core::StoredRound> round =
                RoundOf(slot, std::move(texts[at]), texts[at + 1], std::move(texts[at + 2])))
            rounds.push_back(std::move(*round));
    }
    return rounds;
}

std::vector<ProfileEdit> RoundEditsFor(const QString& name, int slot, const QString& date,
                                       int score, const QString& course)
{
    // All three keys are put, so nothing of a round that held the slot before remains.
    return {ProfileEdit::Put(name, DateKey(slot), date),
            ProfileEdit::Put(name, ScoreKey(slot), QString::number(score)),
            ProfileEdit::Put(name, CourseKey(slot), course)};
}

std::vector<ProfileEdit> RoundRemovalsFor(const QString& name, int slot)
{
    return {ProfileEdit::RemoveKey(name, DateKey(slot)),
            ProfileEdit::RemoveKey(name, ScoreKey(slot)),
            ProfileEdit::RemoveKey(name, CourseKey(slot))};
}

int AddRound(ProfileFile& players, const QString& name, const QString& date, int score,
             const QString& course)
{
    int slot = 0;
    // The rounds are read from the file Transact hands over, so the choice of slot and the write
    // rest on the same content.
    players.Transact([&](const ProfileFile& current) {
        Core::RoundTable stored;
        // The function given to Build has no answer for any text, so the slot is chosen from the
        // stored rounds alone.
        stored.Build(ReadRounds(current, name), [](const std::string&) { return std::nullopt; });
        slot = stored.ChooseSlot();
        return RoundEditsFor(name, slot, date, score, course);
    });
    return slot;
}

bool DeleteShownRound(ProfileFile& players, const QString& name, const Core::StoredRound& shown)
{
    bool deleted = false;
    players.Transact([&](const ProfileFile& current) {
        // An emptied slot gives no round, and a changed date, score or course makes the comparison
        // fail; either way the slot is left alone.
        const std::optional<Core::StoredRound> stored = ReadRound(current, name, shown.Slot);
        deleted = stored && stored->Date == shown.Date && stored->Score == shown.Score &&
                  stored->Course == shown.Course;
        // An empty list of edits asks for no change, and the caller gets false.
        return deleted ? RoundRemovalsFor(name, shown.Slot) : std::vector<ProfileEdit>{};
    });
    return deleted;
}

} // namespace Linksmere::Data
