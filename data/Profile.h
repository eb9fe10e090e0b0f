#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Linksmere::Data {

namespace Detail {
class DirectoryLock;
class WaitClock;
} // namespace Detail

// A failed write to a profile file. The message is "Unable to write to %s" with the file
// name as the profile object was given it, then the reason when there is one.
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

// A profile (INI) file bound to one file name. There is no load or save step: every read
// sees the file's current content and every write is in the file when the call returns.
// Section and key names match without regard to case; blanks around names and values are
// ignored; lines the program does not understand are kept as they are.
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

    // The name as given at creation: used in error messages.
    const QString& FileName() const { return GivenName; }
    // The path the file is read from and written to.
    const QString& Path() const { return ResolvedPath; }

    // Reads give defaults when the file exists but cannot be read whole; this says so
    // ("Unable to read <file>: <reason>") after such a read, and is empty otherwise.
    QString ReadProblem() const;

    // While the version held was read too soon after the file's last change for its stamp to
    // tell it from a later one, the moment from which it can; until then the next read reads
    // the file again (or compares it). Empty once the stamp tells, or when nothing is held.
    std::optional<std::chrono::system_clock::time_point> StampTellsFrom() const;
    // The same moment for the file as it is now, before any read of it; empty when there is
    // no regular file to look at.
    static std::optional<std::chrono::system_clock::time_point>
    StampTellsFrom(const QString& fileName);

    // Every section header in file order, duplicates included.
    QStringList ListSections() const;
    bool SectionExists(const QString& section) const;
    QString GetText(const QString& section, const QString& key, const QString& defaultText) const;
    // The value read by the integer rule; the default when absent, empty or not an integer.
    int GetNumber(const QString& section, const QString& key, int defaultValue) const;
    // A text read as GetNumber reads a value's: the default when it is not an integer.
    static int NumberOf(const QString& text, int defaultValue);
    // Whether a file takes the two names for one section (or key): blanks around them and
    // letter case ignored.
    static bool SameName(const QString& a, const QString& b);

    // The texts that GetText gives for each of the keys of one section, from one look at the
    // file and one lookup of the section (a record's keys; a name may be very long).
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

    // The keys of a section (the first of its name) with their values, in file order,
    // duplicates included: for records whose keys are not known in advance.
    std::vector<std::pair<QString, QString>> ReadEntries(const QString& section) const;

    // Every section in file order, duplicates included, with the texts that GetText gives
    // for its name and each of the keys (defaultText where the key is absent): one look at
    // the file and one folding of each key for a whole list of records.
    struct SectionTexts
    {
        QString Name;
        QStringList Texts; // one for each key, in the keys' order
    };
    std::vector<SectionTexts> ReadSections(const QStringList& keys,
                                           const QString& defaultText) const;

    void PutText(const QString& section, const QString& key, const QString& value);
    void PutNumber(const QString& section, const QString& key, int value);
    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

    // Applies all edits to the file's current content and writes it in one replacement; on
    // failure the file is left exactly as it was. Throws WriteError.
    void Apply(const std::vector<ProfileEdit>& edits);

    // One locked read-decide-write: under the lock that guards the write, decide is given
    // this object, whose reads then all see the content being replaced, and returns the
    // edits to write. When the file changes before the replacement, decide runs again on
    // the new content. Throws WriteError; the file is then left as it was.
    using Decision = std::function<std::vector<ProfileEdit>(const ProfileFile&)>;
    void Transact(const Decision& decide);

    // One checked version of the file for the reads of one operation (a player's rounds, the
    // course list): while a snapshot lives, every read through the object sees the version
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
    friend class ProfileEditor;
    struct Cache;
    // What a write has seen of a version it waits on to settle.
    struct SettleWatch;
    // True when the version held may be the base of a write; otherwise waits and gives false,
    // or throws WriteError when the file has kept changing too long.
    bool Settle(const Detail::DirectoryLock& lock, Detail::WaitClock& wait,
                SettleWatch& watch) const;
    const Cache& Current() const;
    QString UnableToWrite(const QString& reason) const;

    QString GivenName;
    QString ResolvedPath;
    mutable std::unique_ptr<Cache> State;
    // While a snapshot lives (a transaction deciding is one), reads do not look at the file.
    mutable int Pins = 0;
    mutable int Passes = 0;
};

} // namespace Linksmere::Data
