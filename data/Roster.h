#pragma once

#include "Profile.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>

namespace Linksmere::Data {

// Players.ini and Courses.ini live in the directory of the running executable. Tests point
// the main window elsewhere by setting a directory before it is created; an empty text
// restores the executable's directory.
QString DataDirectory();
void SetDataDirectory(const QString& directory);

// Players.ini as read for the player list, with its names in the list's order.
struct Roster
{
    std::unique_ptr<ProfileFile> File;
    QStringList SortedNames;
    // History.ini beside it, read as well when large: the first player shown reads it.
    std::unique_ptr<ProfileFile> History;
};

// Players.ini read, and its names sorted, on a thread of its own when the file is large (and
// a large History.ini beside it on another), and otherwise when the roster is taken. A version read
// too soon after the file's last change cannot yet be told from a later one by its stamp, so the
// next read would read the whole file again: the thread waits for the moment its stamp can, before
// reading when that moment is near and otherwise to read it again then, unless the roster is taken
// first.
class RosterRead
{
public:
    RosterRead() = default;
    explicit RosterRead(const QString& path);
    ~RosterRead();
    RosterRead(RosterRead&& other) noexcept = default;
    RosterRead& operator=(RosterRead&& other) noexcept;

    bool Valid() const { return Result.valid(); }
    // The roster; a thread still waiting for the file's stamp stops waiting.
    Roster Take();

private:
    struct Waiting;
    void StopWaiting();

    std::shared_ptr<Waiting> Wait;
    std::future<Roster> Result;
    std::future<std::unique_ptr<ProfileFile>> HistoryResult;
};

// Starts reading the executable's Players.ini on a thread of its own before the application
// connects to the display; the main window takes that read when it is of the file it shows.
void ReadRosterEarly();

// The names of Players.ini in the player list's order.
QStringList SortedPlayerNames(const ProfileFile& players);

// The read of the file at path: the one ReadRosterEarly began when it is of that file, else a
// new one.
RosterRead TakeRosterRead(const QString& path);

} // namespace Linksmere::Data
