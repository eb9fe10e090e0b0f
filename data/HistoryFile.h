#pragma once

#include "Progress.h"
#include "core/RoundTable.h"

#include <QString>

#include <vector>

namespace Linksmere::Data {

class ProfileFile;

// The layout of History.ini beside Players.ini: one section per player, holding every round
// that left one of the twenty slots because a new round took the slot, numbered in the order
// they left: Round<n>Date, Round<n>Score, Round<n>Course. While its move is under way (or
// when it was cut off) an entry also names the slot it left, Round<n>Slot.
struct HistoryRound
{
    int Number = 0;
    Core::StoredRound Round; // its Slot is 0
    int LeftSlot = 0;        // the slot named while the move was under way, or 0
};
// Every entry of the player with a date, by number.
std::vector<HistoryRound> ReadHistory(const ProfileFile& history, const QString& name);

// The rounds of the history that did leave their slots (an entry whose round is still in the
// slot it names is that slot's round), by number; their Slot is 0.
std::vector<Core::StoredRound> RoundsThatLeft(const std::vector<Core::StoredRound>& slots,
                                              const ProfileFile& history, const QString& name);

// One round of a player's whole record: from a slot, or from the history.
struct RecordRound
{
    Core::StoredRound Round; // Slot 0 for a round of the history
    int HistoryNumber = 0;   // 0 for a round in its slot
};
// The player's whole record, oldest first (by date; on one date the history's rounds first,
// in the order they left, then the slots'). An entry whose move did not finish (its round
// still in the slot it names) is the slot's round, shown once.
std::vector<RecordRound> ReadRecord(const ProfileFile& players, const ProfileFile& history,
                                    const QString& name);

// New Round with the history: as AddRound, and the round the new one replaces goes to the
// history first, under the same folder lock. Returns the slot written.
int AddRound(ProfileFile& players, ProfileFile& history, const QString& name, const QString& date,
             int score, const QString& course);
// New rounds for several players' records at once (an import): each record then holds them,
// its most recent twenty rounds by date in the slots and the rest in the history, as if the
// rounds had been entered in date order through New Round. A round the record holds already
// (same date, course and score) is skipped. One change of each file under the folder lock,
// the history's first, its rounds leaving a slot naming it, as New Round's do.
struct RecordAddition
{
    QString Name;
    std::vector<Core::StoredRound> Rounds; // their Slot is not used
};
// Told with progress (a record at a time), it writes nothing once progress asks it to stop.
void AddToRecords(ProfileFile& players, ProfileFile& history,
                  const std::vector<RecordAddition>& additions,
                  const ProgressReport& progress = {});

// Delete Player with the history: the player's history goes first, then the slots.
void ErasePlayer(ProfileFile& players, ProfileFile& history, const QString& name);
// Removes a round of the history for good, only while the entry still holds the round shown.
bool DeleteHistoryRound(ProfileFile& history, const QString& name, const HistoryRound& shown);

} // namespace Linksmere::Data
