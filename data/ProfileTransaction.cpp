#include "Profile.h"

#include "FileRead.h"
#include "ProfileCache.h"
#include "ProfileEditor.h"
#include "SafeSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace Linksmere::Data {

using Detail::FileStamp;

namespace {

// The file layout has no way to hold these inside a name or value.
bool HoldsLineBreak(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\0'; });
}

// A file that another program keeps rewriting while a record is saved is given up on.
constexpr int SaveTries = 5;

// A file that another program keeps changing for this long is not written.
constexpr auto SettleDeadline = std::chrono::seconds(5);

} // namespace

void ProfileFile::Apply(const std::vector<ProfileEdit>& edits)
{
    Transact([&edits](const ProfileFile&) { return edits; });
}

struct ProfileFile::SettleWatch
{
    std::chrono::nanoseconds Began{0}; // the time waited for the lock before
    bool Seen = false;
    FileStamp Stamp;
    std::chrono::nanoseconds Since{0};
};

// Only a whole file is the base of a write. This program's own last write is; so is a file
// another copy put in place under the folder lock. Any other version may be a file another
// program is still writing in place (truncated, half written back), which no check of one
// read can tell: it is taken once its last change is a while old, or once it has stayed the
// same for as long while it was watched (its times may lie ahead of this clock).
bool ProfileFile::Settle(const Detail::DirectoryLock& lock, Detail::WaitClock& wait,
                         SettleWatch& watch) const
{
    const Cache& c = *State;
    if (!c.Exists || (c.Own && *c.Own == c.Stamp) || lock.Replaced(c.Stamp))
        return true;
    const std::chrono::nanoseconds settle = Detail::SettleTime();
    const std::chrono::nanoseconds lastChange =
        std::max(Detail::SinceEpoch(c.Stamp.Modified), Detail::SinceEpoch(c.Stamp.Changed));
    const std::chrono::nanoseconds age = Detail::SinceEpoch(Detail::Now()) - lastChange;
    if (!watch.Seen || !(watch.Stamp == c.Stamp)) {
        watch.Seen = true;
        watch.Stamp = c.Stamp;
        watch.Since = wait.Waited();
    }
    const std::chrono::nanoseconds watched = wait.Waited() - watch.Since;
    if (age >= settle || watched >= settle)
        return true;
    // The five seconds count from the first look at the file, not from the lock's wait.
    const std::chrono::nanoseconds changing = wait.Waited() - watch.Began;
    if (changing >= SettleDeadline)
        throw WriteError(UnableToWrite(
            GivenName, QCoreApplication::translate("Data", "another program is changing it")));
    wait.Sleep(std::min({settle - std::max(age, watched), SettleDeadline - changing}));
    return false;
}

void ProfileFile::Transact(const Decision& decide)
{
    if (!GivenName.contains(u'/'))
        QDir().mkpath(QFileInfo(ResolvedPath).absolutePath());
    const Outcome<QString> path = Detail::FollowLinks(ResolvedPath);
    if (!path)
        throw WriteError(UnableToWrite(GivenName, path.Reason()));
    Detail::WaitClock wait;
    Detail::DirectoryLock lock(*path, wait);
    if (const Outcome<>& held = lock.Held(); !held)
        throw WriteError(UnableToWrite(GivenName, held.Reason()));
    lock.RemoveStaleTemporaries();

    SettleWatch watch;
    watch.Began = wait.Waited();
    for (int attempt = 0; attempt < SaveTries;) {
        std::vector<ProfileEdit> edits;
        {
            // One check of the file for both: only content read whole, unchanged and settled
            // is the base of a write, and the decision is taken on that content.
            const Snapshot decided(*this);
            if (!State->LastRead)
                throw WriteError(UnableToWrite(GivenName, State->LastRead.Reason()));
            if (!Settle(lock, wait, watch))
                continue; // read again after the wait
            edits = decide(*this);
        }
        for (const ProfileEdit& e : edits) {
            if (HoldsLineBreak(e.Section) || HoldsLineBreak(e.Key) || HoldsLineBreak(e.Value))
                throw WriteError(UnableToWrite(
                    GivenName,
                    QCoreApplication::translate("Data", "a name or value holds a line break")));
        }

        // The version read stays as it is until the new one is in the file, so that a failed
        // write leaves the parsed state as the file is.
        ProfileEditor editor(*State);
        for (const ProfileEdit& e : edits)
            editor.Apply(e);
        if (!editor.Changed)
            return;
        // A file whose bytes are not its working text (a byte-order mark, UTF-16, the DOS
        // end-of-file mark) is put together as a copy and converted, then written.
        std::optional<Cache> converted;
        std::vector<QByteArrayView> parts;
        if (editor.WrittenAsWorking()) {
            parts = editor.Parts();
        } else {
            converted.emplace(*State);
            editor.Commit(*converted);
            parts.emplace_back(converted->FileBytes);
        }
        // A write that is part of another's record (the history's, in New Round) leaves the
        // folder's flush to the outer write: one flush makes both renames durable.
        const bool nested = lock.Nested();
        const Outcome<std::optional<Detail::Saved>> saved = Detail::SaveReplacing(
            *path, parts, State->Exists ? std::optional(State->Stamp) : std::nullopt, !nested);
        if (!saved)
            throw WriteError(UnableToWrite(GivenName, saved.Reason()));
        if (!*saved) {
            ++attempt;
            continue; // read it again and decide again
        }
        if (nested)
            lock.FlushFolderLater();
        else if ((*saved)->FolderFlushed)
            lock.FolderFlushed(); // its flush covers the renames nested under it
        const Detail::Saved& placed = **saved;
        if (converted)
            *State = std::move(*converted);
        else
            editor.Commit(*State);
        State->Exists = true;
        State->Stamp = placed.Stamp;
        State->Own = placed.Stamp;
        // Its own write is known to this object: no later read compares its content, unless
        // something may have touched the file right after it was put in place.
        State->StampTells = placed.StampTells;
        if (placed.StampTells)
            lock.NoteReplaced(placed.Stamp);
        return;
    }
    throw WriteError(UnableToWrite(
        GivenName,
        QCoreApplication::translate("Data", "the file kept changing while it was saved")));
}

} // namespace Linksmere::Data
