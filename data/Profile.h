#pragma once

// The profile service: INI files that have no load or save step. Every read sees the file's
// current content and every write is in the file, crash-safely, when the call returns.
//
// Terms, used as defined here throughout the service and its parts:
//
// - A *version* is the file's content at one moment. Its *stamp* (Detail::FileStamp) is the
//   file's device, inode, size and modification and change times, in nanoseconds.
// - *The stamp tells* a version when no later version can have the same stamp: the file
//   system's timestamp precision had passed since the version's last change when it was read,
//   or the version is this program's own write, untouched since its rename. An equal stamp that
//   does not tell is confirmed by comparing the content.
// - A *checked read* is how a read finds its version: a look at the file, and while the stamp
//   tells the version held, nothing more; otherwise the file is read whole with read() into
//   memory (never mapped), its identity, size and times compared before and after, and parsed
//   unless its bytes are those held. A file that exists but cannot be read whole gives defaults
//   and Readable() fails.
// - A *snapshot* pins one checked read for the reads of one operation (a player's rounds, the
//   course list): while it lives, reads answer from that version without a look at the file.
// - A version is *settled* when it may be the base of a write: this program's own last write,
//   a file another copy of Linksmere put in place under the folder lock, or one whose last
//   change is a second old (or that stayed the same for a second while it was watched).
// - A *transaction* is one read-decide-write under the folder lock: a checked read of a settled
//   version, the decision taken on it, and one replacement of the file; a file changed before
//   the replacement is read and decided again.
// - A *replacement* writes the new content to a temporary file beside the file, flushes it,
//   renames it over the file only while the file is still the version read, then flushes the
//   folder. The file's permission bits are kept; a symbolic link is followed and the link kept.
//
// The read path: GetText, ReadSection, ReadEntries, ReadSections and ListSections each make a
// checked read (none while a snapshot lives) and answer from the parsed version held, by a
// lookup of the first section and the first key of a name.
//
// The write path: Apply and Transact are transactions. The folder lock is waited for at most two
// seconds, leftover temporary files of this file are swept, the checked read must succeed and
// the version settle within five seconds; the edits are refused when a name or value holds a
// line break, applied to pieces of the version read, and written in one replacement. Only then
// does the object hold the new version. Any failure throws WriteError and leaves the file, and
// the version held, as they were.
//
// The parts, and the guarantee each keeps:
//
// - Profile.cpp, the service below: the checked read, snapshots and twins, and the reads. No
//   read answers from a version the file no longer holds, and none passes off a failed or short
//   read as the file.
// - ProfileText: blanks, folding, hashing and line breaks. Names match without regard to case,
//   blanks around names and values are ignored, and LF, CRLF and CR all end a line.
// - ProfileCache: the parsed version held, its sections and entries by offset into the working
//   text, kept true through every change.
// - ProfileEditor: the edits made into the new version. Lines no edit touches go back byte for
//   byte; a new key follows its section's last key and a new section goes at the end, in the
//   file's line breaks and encoding.
// - ProfileTransaction.cpp: the transaction. No write without the folder lock, on a version
//   other than a settled one read whole, or over a change another writer made meanwhile.
// - Beneath them: FileRead (the whole read and its checks), SafeSave (the folder lock, links, the
//   replacement), TextCodec (encodings), OwnFiles (the files no export may overwrite).

#include "Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Linksmere::Data {

namespace Detail {
class DirectoryLock;
struct ProfileCache;
class WaitClock;
} // namespace Detail

// A failed write to a profile file. The message is UnableToWrite's (Outcome.h) with the file
// name as the profile object was given it, and the reason when there is one.
class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString& message);
    const QString& Message() const { return Text; }

private:
    QString Text;
};

// One change of a record; a list of them is written in one replacement of the file.
struct ProfileEdit
{
    enum class Kind
    {
        Put,           // set Key to Value, creating section and key as needed
        RemoveKey,     // remove Key from the section; the header stays
        RemoveSection, // remove every section of that name with its lines
        EnsureSection, // create the section, empty, when it does not exist
    };
    Kind What = Kind::Put;
    QString Section;
    QString Key;
    QString Value;

    static ProfileEdit Put(QString section, QString key, QString value);
    static ProfileEdit RemoveKey(QString section, QString key);
    static ProfileEdit RemoveSection(QString section);
    static ProfileEdit EnsureSection(QString section);
};

// Told true when a write has to wait (for another copy's lock, or for a file another program
// is still changing) and false when the wait is over, so that the user sees the program is
// busy. The program sets it once; nullptr removes it.
void SetWaitIndicator(std::function<void(bool waiting)> indicator);

// A profile (INI) file bound to one file name. Section and key names match without regard to
// case; blanks around names and values are ignored; lines the program does not understand are
// kept as they are.
class ProfileFile
{
public:
    // A full path, or a bare file name resolved to the user's configuration directory.
    explicit ProfileFile(QString fileName);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    // Another object for the same file that holds the version this one holds, without reading
    // it again: for work on another thread, which never shares an object with this one's.
    // Made and ended on this object's thread.
    std::unique_ptr<ProfileFile> Twin() const;
    // Takes over the version a twin holds after its work (its own writes), so that this
    // object need not read the file again. Only once the twin's thread is done with it.
    void TakeOver(ProfileFile& twin);

    // A checked read that tells whether the file could be read whole: a Failure ("Unable to
    // read <file>: <reason>") when it exists but cannot be, and the reads then give defaults.
    Outcome<> Readable() const;

    // While the stamp of the version held does not tell it, the moment from which it will;
    // until then the next checked read reads the file again (or compares it). Empty once the
    // stamp tells, or when nothing is held.
    std::optional<std::chrono::system_clock::time_point> StampTellsFrom() const;
    // The same moment for the file as it is now, before any read of it; empty when there is
    // no regular file to look at.
    static std::optional<std::chrono::system_clock::time_point>
    StampTellsFrom(const QString& fileName);
    // The clock these moments are told by (the system's, or the testing seam's).
    static std::chrono::system_clock::time_point Now();

    // Every section header in file order, duplicates included.
    QStringList ListSections() const;
    // Whether the file holds a section of the name (as SameName takes names).
    bool HasSection(const QString& section) const;
    QString GetText(const QString& section, const QString& key, const QString& defaultText) const;
    // The value read by the integer rule; the default when absent, empty or not an integer.
    int GetNumber(const QString& section, const QString& key, int defaultValue) const;
    // A text read as GetNumber reads a value's: the default when it is not an integer.
    static int NumberOf(const QString& text, int defaultValue);
    // Whether a file takes the two names for one section (or key): blanks around them and
    // letter case ignored.
    static bool SameName(const QString& a, const QString& b);

    // The texts that GetText gives for each of the keys of one section, from one checked read
    // and one lookup of the section (a record's keys; a name may be very long).
    QStringList ReadSection(const QString& section, const QStringList& keys,
                            const QString& defaultText) const;

    // Keys folded once, for reading the same keys of many sections (a record's, for each
    // player in turn).
    class KeyList
    {
    public:
        explicit KeyList(const QStringList& keys);
        ~KeyList();
        KeyList(const KeyList&) = delete;
        KeyList& operator=(const KeyList&) = delete;

    private:
        friend class ProfileFile;
        struct Folded;
        std::unique_ptr<const Folded> Keys;
    };
    QStringList ReadSection(const QString& section, const KeyList& keys,
                            const QString& defaultText) const;
    // The same texts in UTF-8, empty where a key is absent: for a record the core reads.
    std::vector<std::string> ReadSectionUtf8(const QString& section, const KeyList& keys) const;

    // The keys of a section (the first of its name) with their values, in file order,
    // duplicates included: for records whose keys are not known in advance.
    std::vector<std::pair<QString, QString>> ReadEntries(const QString& section) const;

    // Every section in file order, duplicates included, with the texts that GetText gives
    // for its name and each of the keys (defaultText where the key is absent): one checked
    // read and one folding of each key for a whole list of records.
    struct SectionTexts
    {
        QString Name;
        QStringList Texts; // one for each key, in the keys' order
    };
    std::vector<SectionTexts> ReadSections(const QStringList& keys,
                                           const QString& defaultText) const;

    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

    // A transaction that applies all edits to the file's current content: on failure the file
    // is left exactly as it was. Throws WriteError.
    void Apply(const std::vector<ProfileEdit>& edits);

    // A transaction whose decision is decide's: it is given this object, whose reads then all
    // answer from the settled version about to be replaced, and returns the edits to write.
    // When the file changes before the replacement, decide runs again on the new version.
    // Throws WriteError; the file is then left as it was.
    using Decision = std::function<std::vector<ProfileEdit>(const ProfileFile&)>;
    void Transact(const Decision& decide);

    // A snapshot: one checked read for the reads of one operation (a player's rounds, the
    // course list). While it lives, every read through the object answers from the version
    // checked when it began, without looking at the file again.
    class Snapshot
    {
    public:
        explicit Snapshot(const ProfileFile& file);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        const ProfileFile& File;
    };

    // One pass over many sections, each read once (an export of the whole roster): while it
    // lives, what a record read parses of a section is let go of after the read instead of
    // being kept for the next, so that the pass holds no more than one section's at a time.
    class OnePass
    {
    public:
        explicit OnePass(const ProfileFile& file) : File(file) { ++File.Passes; }
        ~OnePass() { --File.Passes; }
        OnePass(const OnePass&) = delete;
        OnePass& operator=(const OnePass&) = delete;

    private:
        const ProfileFile& File;
    };

private:
    using Cache = Detail::ProfileCache;
    // What a write has seen of a version it waits on to settle.
    struct SettleWatch;
    // True when the version held is settled; otherwise waits and gives false, or throws
    // WriteError when the file has kept changing too long.
    bool Settle(const Detail::DirectoryLock& lock, Detail::WaitClock& wait,
                SettleWatch& watch) const;
    // The checked read: the version held, made the file's current one.
    const Cache& Current() const;

    QString GivenName;
    QString ResolvedPath;
    mutable std::unique_ptr<Cache> State;
    // While a snapshot lives (a transaction deciding holds one), reads do not look at the file.
    mutable int Pins = 0;
    mutable int Passes = 0;
};

} // namespace Linksmere::Data
