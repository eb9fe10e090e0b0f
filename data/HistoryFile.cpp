#include "HistoryFile.h"

#include "PlayerFile.h"
#include "Profile.h"

#include <algorithm>
#include <utility>

namespace Linksmere::Data {
namespace {

QString Key(int number, const char* what)
{
    return QStringLiteral("Round%1%2").arg(number).arg(QLatin1String(what));
}

enum class Field
{
    Date,
    Score,
    Course,
    Slot,
    Other,
};

Field FieldOf(QStringView rest)
{
    static constexpr std::pair<QLatin1StringView, Field> Known[] = {
        {QLatin1StringView("date"), Field::Date},
        {QLatin1StringView("score"), Field::Score},
        {QLatin1StringView("course"), Field::Course},
        {QLatin1StringView("slot"), Field::Slot}};
    const bool ascii =
        std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Any other key is told by its lower case, as it always was.
    const QString lowered = ascii ? QString() : rest.toString().toLower();
    for (const auto& [name, field] : Known) {
        if (ascii ? rest.compare(name, Qt::CaseInsensitive) == 0 : lowered == name)
            return field;
    }
    return Field::Other;
}

// Round<n><Field>, letter case aside: n and the field; 0 when the key is none of them.
int NumberOf(QStringView key, Field& field)
{
    if (!key.startsWith(QLatin1StringView("Round"), Qt::CaseInsensitive))
        return 0;
    qsizetype end = 5;
    while (end < key.size() && key[end].isDigit() && key[end].unicode() < 0x80)
        ++end;
    if (end == 5 || end - 5 > 9)
        return 0;
    field = FieldOf(key.sliced(end));
    return key.sliced(5, end - 5).toInt();
}

// A player's history as read in one pass over its entries.
struct ParsedHistory
{
    std::vector<HistoryRound> Rounds; // every entry with a date, by number
    int NextNumber = 1;               // the number a new entry gets
};

ParsedHistory ParseHistory(const ProfileFile& history, const QString& name)
{
    std::vector<std::pair<QString, QString>> entries = history.ReadEntries(name);
    struct Numbered
    {
        int Number;
        Field What;
        std::size_t Entry;
    };
    ParsedHistory parsed;
    std::vector<Numbered> numbered;
    numbered.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Field field = Field::Other;
        const int number = NumberOf(entries[i].first, field);
        if (number <= 0)
            continue;
        parsed.NextNumber = std::max(parsed.NextNumber, number + 1);
        if (field != Field::Other)
            numbered.push_back({number, field, i});
    }
    // In file order within a number: the first of a duplicated key counts, as every read of a
    // key takes it.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const Numbered& a, const Numbered& b) { return a.Number < b.Number; });
    for (auto group = numbered.cbegin(); group != numbered.cend();) {
        const int number = group->Number;
        const QString* texts[4] = {};
        for (; group != numbered.cend() && group->Number == number; ++group) {
            const QString*& text = texts[static_cast<int>(group->What)];
            if (!text)
                text = &entries[group->Entry].second;
        }
        const auto text = [&texts](Field f) {
            const QString* t = texts[static_cast<int>(f)];
            return t ? *t : QString();
        };
        const QString date = text(Field::Date);
        if (date.isEmpty())
            continue;
        HistoryRound r;
        r.Number = number;
        r.Round.Date = date.toStdString();
        r.Round.Score = ProfileFile::NumberOf(text(Field::Score), 0);
        r.Round.Course = text(Field::Course).toStdString();
        r.LeftSlot = ProfileFile::NumberOf(text(Field::Slot), 0);
        parsed.Rounds.push_back(std::move(r));
    }
    return parsed;
}

bool SameRound(const Core::StoredRound& a, const Core::StoredRound& b)
{
    return a.Date == b.Date && a.Score == b.Score && a.Course == b.Course;
}

std::vector<ProfileEdit> RemoveEntry(const QString& name, int number)
{
    return {ProfileEdit::RemoveKey(name, Key(number, "Date")),
            ProfileEdit::RemoveKey(name, Key(number, "Score")),
            ProfileEdit::RemoveKey(name, Key(number, "Course")),
            ProfileEdit::RemoveKey(name, Key(number, "Slot"))};
}

// Settles the entries of moves that did not finish: one whose round is still in the slot it
// names never left it and goes; any other did leave, and keeps only its round.
std::vector<ProfileEdit> SettleMoves(const std::vector<HistoryRound>& entries,
                                     const std::vector<Core::StoredRound>& slots,
                                     const QString& name)
{
    std::vector<ProfileEdit> edits;
    for (const HistoryRound& e : entries) {
        if (e.LeftSlot == 0)
            continue;
        const auto inSlot = std::find_if(slots.cbegin(), slots.cend(), [&](const auto& r) {
            return r.Slot == e.LeftSlot && SameRound(r, e.Round);
        });
        if (inSlot != slots.cend()) {
            const std::vector<ProfileEdit> gone = RemoveEntry(name, e.Number);
            edits.insert(edits.end(), gone.begin(), gone.end());
        } else {
            edits.push_back(ProfileEdit::RemoveKey(name, Key(e.Number, "Slot")));
        }
    }
    return edits;
}

} // namespace

std::vector<HistoryRound> ReadHistory(const ProfileFile& history, const QString& name)
{
    return ParseHistory(history, name).Rounds;
}

namespace {

std::vector<HistoryRound> EntriesThatLeft(const std::vector<Core::StoredRound>& slots,
                                          const std::vector<HistoryRound>& entries)
{
    std::vector<HistoryRound> left;
    for (const HistoryRound& e : entries) {
        const bool stillInSlot =
            e.LeftSlot != 0 && std::any_of(slots.cbegin(), slots.cend(), [&](const auto& r) {
                return r.Slot == e.LeftSlot && SameRound(r, e.Round);
            });
        if (!stillInSlot)
            left.push_back(e);
    }
    return left;
}

} // namespace

std::vector<Core::StoredRound> RoundsThatLeft(const std::vector<Core::StoredRound>& slots,
                                              const ProfileFile& history, const QString& name)
{
    std::vector<Core::StoredRound> rounds;
    for (const HistoryRound& e : EntriesThatLeft(slots, ReadHistory(history, name)))
        rounds.push_back(e.Round);
    return rounds;
}

std::vector<RecordRound> ReadRecord(const ProfileFile& players, const ProfileFile& history,
                                    const QString& name)
{
    const ProfileFile::Snapshot playersVersion(players);
    const ProfileFile::Snapshot historyVersion(history);
    const std::vector<Core::StoredRound> slots = ReadRounds(players, name);
    std::vector<RecordRound> record;
    for (const HistoryRound& e : EntriesThatLeft(slots, ReadHistory(history, name)))
        record.push_back({e.Round, e.Number});
    for (const Core::StoredRound& r : slots)
        record.push_back({r, 0});
    std::stable_sort(record.begin(), record.end(), [](const RecordRound& a, const RecordRound& b) {
        return a.Round.Date < b.Round.Date;
    });
    return record;
}

namespace {

std::vector<ProfileEdit> EntryEdits(const QString& name, int number, const Core::StoredRound& r,
                                    int leftSlot)
{
    std::vector<ProfileEdit> edits{
        ProfileEdit::Put(name, Key(number, "Date"), QString::fromStdString(r.Date)),
        ProfileEdit::Put(name, Key(number, "Score"), QString::number(r.Score)),
        ProfileEdit::Put(name, Key(number, "Course"), QString::fromStdString(r.Course))};
    if (leftSlot != 0)
        edits.push_back(ProfileEdit::Put(name, Key(number, "Slot"), QString::number(leftSlot)));
    return edits;
}

} // namespace

int AddRound(ProfileFile& players, ProfileFile& history, const QString& name, const QString& date,
             int score, const QString& course)
{
    int slot = 0;
    // The order that a kill at any moment can cut: the round leaving its slot is written to
    // the history first, naming that slot, and only then does the new round take the slot.
    // Cut between the two, the entry names a slot that still holds its round: readers show
    // the round once, from its slot, and the next move removes the entry. Cut after both,
    // the entry's round is no longer in its slot: it shows from the history, and the next
    // move clears the slot it names. No round is lost and none shows twice.
    players.Transact([&](const ProfileFile& current) {
        const std::vector<Core::StoredRound> slots = ReadRounds(current, name);
        Core::RoundTable stored;
        stored.Build(slots, [](const std::string&) { return std::nullopt; });
        slot = stored.ChooseSlot();
        const auto leaving = std::find_if(slots.cbegin(), slots.cend(),
                                          [&](const auto& r) { return r.Slot == slot; });
        // Under the same folder lock, which this thread holds already.
        history.Transact([&](const ProfileFile& past) {
            const ParsedHistory parsed = ParseHistory(past, name);
            std::vector<ProfileEdit> edits = SettleMoves(parsed.Rounds, slots, name);
            if (leaving != slots.cend()) {
                const std::vector<ProfileEdit> entry =
                    EntryEdits(name, parsed.NextNumber, *leaving, slot);
                edits.insert(edits.end(), entry.begin(), entry.end());
            }
            return edits;
        });
        return RoundEditsFor(name, slot, date, score, course);
    });
    return slot;
}

void AddToRecords(ProfileFile& players, ProfileFile& history,
                  const std::vector<RecordAddition>& additions, const ProgressReport& progress)
{
    const auto total = static_cast<qint64>(additions.size());
    players.Transact([&](const ProfileFile& current) {
        std::vector<ProfileEdit> playerEdits;
        // Under the same folder lock, which this thread holds already.
        history.Transact([&](const ProfileFile& past) {
            playerEdits.clear();
            std::vector<ProfileEdit> historyEdits;
            for (std::size_t at = 0; at < additions.size(); ++at) {
                // Stopped before the writes, neither file changes: no edits for either.
                if (progress && !progress(static_cast<qint64>(at), total)) {
                    playerEdits.clear();
                    return std::vector<ProfileEdit>{};
                }
                const RecordAddition& addition = additions[at];
                const QString& name = addition.Name;
                const std::vector<Core::StoredRound> slots = ReadRounds(current, name);
                const ParsedHistory parsed = ParseHistory(past, name);
                const std::vector<ProfileEdit> settled = SettleMoves(parsed.Rounds, slots, name);
                historyEdits.insert(historyEdits.end(), settled.begin(), settled.end());

                // The rounds of the record, and the new ones it does not hold yet.
                std::vector<Core::StoredRound> known = slots;
                for (const HistoryRound& e : EntriesThatLeft(slots, parsed.Rounds))
                    known.push_back(e.Round);
                std::vector<Core::StoredRound> fresh;
                for (Core::StoredRound r : addition.Rounds) {
                    const auto same = [&r](const Core::StoredRound& k) { return SameRound(k, r); };
                    if (std::any_of(known.cbegin(), known.cend(), same))
                        continue;
                    r.Slot = 0;
                    known.push_back(r);
                    fresh.push_back(std::move(r));
                }
                playerEdits.push_back(ProfileEdit::EnsureSection(name));
                if (fresh.empty())
                    continue;

                // The slots keep the newest twenty of the slots' and the new rounds; on one
                // date a round entered before goes before one entered after.
                std::vector<Core::StoredRound> pool = slots;
                pool.insert(pool.end(), fresh.begin(), fresh.end());
                std::stable_sort(pool.begin(), pool.end(),
                                 [](const auto& a, const auto& b) { return a.Date < b.Date; });
                const std::size_t kept =
                    std::min(pool.size(), static_cast<std::size_t>(Core::SlotCount));
                std::vector<Core::StoredRound> leaving(pool.begin(),
                                                       pool.end() - static_cast<long>(kept));
                std::vector<Core::StoredRound> staying(pool.end() - static_cast<long>(kept),
                                                       pool.end());

                std::vector<bool> used(Core::SlotCount + 1, false);
                for (const Core::StoredRound& r : staying)
                    used[static_cast<std::size_t>(r.Slot)] = r.Slot != 0;
                int number = parsed.NextNumber;
                for (const Core::StoredRound& r : leaving) {
                    const std::vector<ProfileEdit> entry = EntryEdits(name, number++, r, r.Slot);
                    historyEdits.insert(historyEdits.end(), entry.begin(), entry.end());
                }
                int free = 1;
                for (const Core::StoredRound& r : staying) {
                    if (r.Slot != 0)
                        continue;
                    while (used[static_cast<std::size_t>(free)])
                        ++free;
                    used[static_cast<std::size_t>(free)] = true;
                    const std::vector<ProfileEdit> round =
                        RoundEditsFor(name, free, QString::fromStdString(r.Date), r.Score,
                                      QString::fromStdString(r.Course));
                    playerEdits.insert(playerEdits.end(), round.begin(), round.end());
                }
            }
            if (progress && !progress(total, total)) {
                playerEdits.clear();
                return std::vector<ProfileEdit>{};
            }
            return historyEdits;
        });
        return playerEdits;
    });
}

void ErasePlayer(ProfileFile& players, ProfileFile& history, const QString& name)
{
    history.Apply({ProfileEdit::RemoveSection(name)});
    ErasePlayer(players, name);
}

bool DeleteHistoryRound(ProfileFile& history, const QString& name, const HistoryRound& shown)
{
    bool removed = false;
    history.Transact([&](const ProfileFile& current) {
        removed = false;
        for (const HistoryRound& e : ReadHistory(current, name)) {
            if (e.Number == shown.Number && SameRound(e.Round, shown.Round)) {
                removed = true;
                return RemoveEntry(name, e.Number);
            }
        }
        return std::vector<ProfileEdit>{};
    });
    return removed;
}

} // namespace Linksmere::Data
