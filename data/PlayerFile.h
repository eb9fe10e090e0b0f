#pragma once

#include "core/RoundTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Linksmere::Data {

class ProfileFile;
struct ProfileEdit;

// The layout of Players.ini: one section per player, slot n's round under the keys
// Round<n>Date, Round<n>Score and Round<n>Course.
QStringList ReadPlayerNames(const ProfileFile& players);
// Creates the player's empty section; an existing section and its rounds stay untouched.
void AddPlayer(ProfileFile& players, const QString& name);
void ErasePlayer(ProfileFile& players, const QString& name);

// The round in slot n (1..20), or nothing when the slot is free (no date, or an empty one).
std::optional<Core::StoredRound> ReadRound(const ProfileFile& players, const QString& name,
                                           int slot);
// Every stored round of the player, in slot order.
std::vector<Core::StoredRound> ReadRounds(const ProfileFile& players, const QString& name);
// The edits that write a slot's three keys, and those that remove them.
std::vector<ProfileEdit> RoundEditsFor(const QString& name, int slot, const QString& date,
                                       int score, const QString& course);
std::vector<ProfileEdit> RoundRemovalsFor(const QString& name, int slot);

// New Round: chooses the slot from the rounds stored at the moment of writing, under the
// lock of the write itself, so that a round another copy of the program has just stored is
// never overwritten. Returns the slot written.
int AddRound(ProfileFile& players, const QString& name, const QString& date, int score,
             const QString& course);
// Delete Round: removes the slot's keys only while the slot still holds the round shown,
// checked under the lock of the write. False when the slot holds something else by now.
bool DeleteShownRound(ProfileFile& players, const QString& name, const Core::StoredRound& shown);

} // namespace Linksmere::Data
