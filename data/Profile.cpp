/*
 * Reads ini-style files through a cache that follows the file on disk. Nearly every read starts at
 * Current, which looks at the file, keeps or rebuilds the parsed text and hands it out; a Snapshot
 * holds it still over several reads. Section reads match a folded KeyList against the entries,
 * which stay parsed for later reads unless a pass is on. Changes are described as ProfileEdit
 * values and go through Apply. Since even const reads may replace the cache, references into it do
 * not outlast the next unpinned read.
 */
#include "Profile.h"

#include "FileRead.h"
#include "OwnFiles.h"
#include "ProfileCache.h"
#include "SafeSave.h"
#include "core/Numbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Linksmere::Data {

// The base class carries the message as UTF-8 for what(), while Text keeps it as a QString for
// display.
WriteError::WriteError(const QString& message)
    : std::runtime_error(message.toStdString()), Text(message)
{}

ProfileEdit ProfileEdit::Put(QString section, QString key, QString value)
{
    return {Kind::Put, std::move(section), std::move(key), std::move(value)};
}

ProfileEdit ProfileEdit::RemoveKey(QString section, QString key)
{
    return {Kind::RemoveKey, std::move(section), std::move(key), {}};
}

ProfileEdit ProfileEdit::RemoveSection(QString section)
{
    return {Kind::RemoveSection, std::move(section), {}, {}};
}

ProfileEdit ProfileEdit::EnsureSection(QString section)
{
    return {Kind::EnsureSection, std::move(section), {}, {}};
}

namespace {

// A name with a slash is a path, made absolute from the current directory. A bare name such as
// Players.ini lies in the user's configuration folder.
QString ResolveName(const QString& fileName)
{
    if (fileName.contains(u'/'))
        return QFileInfo(fileName).absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           fileName;
}

} // namespace

ProfileFile::ProfileFile(QString fileName)
    : GivenName(std::move(fileName)), ResolvedPath(ResolveName(GivenName)),
      State(std::make_unique<Cache>())
{
    // The destructor takes off this same path, so each live object accounts for one entry in the
    // list.
    Detail::AddOwnFile(ResolvedPath);
}

ProfileFile::~ProfileFile()
{
    Detail::RemoveOwnFile(ResolvedPath);
}

std::unique_ptr<ProfileFile> ProfileFile::Twin() const
{
    // Built from the name as given, so the twin resolves it again and registers its own path.
    auto twin = std::make_unique<ProfileFile>(GivenName);
    // Its text and parsed sections are shared until either object changes them.
    *twin->State = *State;
    return twin;
}

// Takes the twin's cache without reading the file. The twin is left with an empty cache and reads
// the file anew when next asked, if it is not pinned.
void ProfileFile::TakeOver(ProfileFile& twin)
{
    *State = std::move(*twin.State);
    *twin.State = Cache{};
}

// Returns the cache, brought up to date with the file first unless a Snapshot pins it. A failure
// is not thrown but kept in LastRead, where Readable finds it.
const ProfileFile::Cache& ProfileFile::Current() const
{
    if (Pins > 0)
        return *State;
    const Outcome<QString> path = Detail::FollowLinks(ResolvedPath);
    // Points at the bytes held now, so it serves only for the read below, before State is
    // replaced. Without a file held, none is passed.
    const Detail::KnownVersion known{State->Stamp, &State->FileBytes, State->StampTells};
    Outcome<Detail::FileRead> read =
        path ? Detail::ReadWhole(*path, State->Exists ? &known : nullptr) : Failure{path.Reason()};
    // Drops the old content as well, so that a file that can no longer be read does not go on
    // showing its former sections.
    if (!read) {
        *State = Cache{};
        State->LastRead = Failure{read.Reason()};
        return *State;
    }
    switch (read->What) {
    case Detail::FileRead::Result::Unchanged:
        // The parse stays as it is, but the stamp of this read is taken over, for the next look to
        // compare with.
        State->Stamp = read->Stamp;
        State->StampTells = read->StampTells;
        return *State;
    case Detail::FileRead::Result::Missing:
        // A missing file is no failure: it reads as empty. The cache is replaced only if it still
        // holds a file, some text or an earlier failure.
        if (State->Exists || !State->WorkingBytes.isEmpty() || !State->LastRead)
            *State = Cache{};
        return *State;
    case Detail::FileRead::Result::Read:
        break;
    }
    // Without a byte-order mark, the encoding first settled stays for this file's writes, so
    // that removing the last record of another encoding does not switch it.
    const bool plain =
        State->Exists && !State->EncodingPending &&
        (State->FileEncoding == Encoding::Utf8 || State->FileEncoding == Encoding::Windows1252);
    // Copied before State is emptied below, which would lose it.
    const Encoding kept = State->FileEncoding;
    // The old version goes before the new one is parsed, so the file is not held twice.
    *State = Cache{};
    State->Exists = true;
    State->Stamp = read->Stamp;
    State->StampTells = read->StampTells;
    WorkingText working = ToWorking(read->Bytes);
    // A file settled as Windows1252 whose new version leaves the question open keeps Windows1252
    // and is no longer pending. If nothing was settled before, the working encoding is used and
    // the question stays open.
    State->FileEncoding = working.EightBitPending && plain ? kept : working.FileEncoding;
    State->EncodingPending = working.EightBitPending && !plain;
    State->Tail = std::move(working.Tail);
    State->WorkingBytes = std::move(working.Text);
    State->FileBytes = std::move(read->Bytes);
    // Comes last, when the text and its encoding are in place.
    State->Parse();
    return *State;
}

ProfileFile::Snapshot::Snapshot(const ProfileFile& file) : File(file)
{
    // Must come before the pin: once Pins is above 0, Current returns the cache without looking at
    // the file.
    File.Current();
    ++File.Pins;
}

ProfileFile::Snapshot::~Snapshot()
{
    // Snapshots may nest, so the file is looked at again only after the last of them has gone.
    --File.Pins;
}

Outcome<> ProfileFile::Readable() const
{
    const Cache& parsed = Current();
    // A missing file passes as readable, since LastRead then holds no failure.
    if (!parsed.LastRead)
        return Failure{UnableToRead(GivenName, parsed.LastRead.Reason())};
    return {};
}

namespace {

std::chrono::system_clock::time_point ClockTime(std::chrono::nanoseconds sinceEpoch)
{
    // Nanoseconds are cut to the clock's own unit, which may be coarser.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

} // namespace

std::optional<std::chrono::system_clock::time_point> ProfileFile::StampTellsFrom() const
{
    // Answers from the cache alone, without a look at the file: nothing when no file is held or
    // its stamp tells already.
    if (!State->Exists || State->StampTells)
        return std::nullopt;
    return ClockTime(Detail::StampTellsFrom(State->Stamp));
}

std::chrono::system_clock::time_point ProfileFile::Now()
{
    return ClockTime(Detail::SinceEpoch(Detail::Now()));
}

std::optional<std::chrono::system_clock::time_point>
ProfileFile::StampTellsFrom(const QString& fileName)
{
    struct stat st = {};
    // Works without a ProfileFile object, from the file's status. A missing file, a folder or a
    // device gives nothing.
    if (Detail::StatPath(QFile::encodeName(ResolveName(fileName)).constData(), st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return ClockTime(Detail::StampTellsFrom(Detail::FileStamp::Of(st)));
}

QStringList ProfileFile::ListSections() const
{
    const Cache& parsed = Current();
    QStringList names;
    names.reserve(static_cast<qsizetype>(parsed.Sections.size()));
    for (const Cache::Section& s : parsed.Sections)
        names.append(s.Name);
    return names;
}

QString ProfileFile::GetText(const QString& section, const QString& key,
                             const QString& defaultText) const
{
    const Cache& parsed = Current();
    return parsed.TextOf(parsed.Find(Cache::WantedFor(section)), Cache::FoldedKey(key),
                         defaultText);
}

QStringList ProfileFile::ReadSection(const QString& section, const QStringList& keys,
                                     const QString& defaultText) const
{
    // Folds the keys for this call only; a caller reading many sections with the same keys does
    // better to keep a KeyList.
    return ReadSection(section, KeyList(keys), defaultText);
}

struct ProfileFile::KeyList::Folded
{
    // In the order asked for: a key's place here is its place in the texts returned.
    std::vector<Cache::FoldedKey> Keys;
    // Each key's hash and place, in hash order, for the first key of each text: an entry finds
    // its key by halving.
    std::vector<std::pair<quint64, std::size_t>> ByHash;
    // For the first key of each text, the later keys of that text (a list naming a key twice).
    std::vector<std::vector<std::size_t>> Twins;
    // Marks the later keys of a repeated text. They are not in ByHash or Distinct and get their
    // value along with the first one.
    std::vector<char> IsTwin;
    // How many different texts there are; a search can stop once that many are found.
    std::size_t Distinct = 0;

    // Gives found(k, value) the value (a span of the working text) of the first entry of each
    // key k that section s holds, in one look along its entries: each is matched to its key
    // once, however many keys are asked for. Without a parse of the section kept (a pass lets
    // it go), the entries are gone through as they are found, and the key after the last one
    // found is tried first: the program writes a record's keys in their order.
    template <typename Found>
    void Match(const Cache& parsed, std::size_t s, bool keep, Found found) const
    {
        // Marks the keys already found, so that a later entry of the same key does not replace the
        // first one's value.
        std::vector<char> done(Keys.size(), 0);
        std::size_t left = Distinct;
        std::size_t next = 0;
        const auto take = [&](std::size_t k, Detail::Span value) {
            done[k] = 1;
            --left;
            next = k + 1;
            found(k, value);
            for (const std::size_t twin : Twins[k])
                found(twin, value);
        };
        // Keys of other texts never match the same entry: at most one is taken.
        const auto byHash = [&](quint64 hash, Detail::Span key, Detail::Span value) {
            // Different keys may share a hash, so each key of this hash is tried and the text
            // decides.
            const auto from =
                std::lower_bound(ByHash.cbegin(), ByHash.cend(), hash,
                                 [](const auto& k, quint64 h) { return k.first < h; });
            for (auto it = from; it != ByHash.cend() && it->first == hash; ++it) {
                if (!done[it->second] && parsed.KeyTextIs(key, Keys[it->second])) {
                    take(it->second, value);
                    return;
                }
            }
        };
        if (keep || parsed.Sections[s].Entries) {
            // Kept entries count their positions from the section's start: in a section starting
            // at 100, a key at 4 to 9 lies at 104 to 109 of the working text.
            const qsizetype base = parsed.Sections[s].Start;
            for (const Cache::Entry& e : parsed.EntriesOf(s)) {
                if (left == 0)
                    return;
                byHash(e.KeyHash, Detail::Span{base + e.Key.Begin, base + e.Key.End},
                       Detail::Span{base + e.Value.Begin, base + e.Value.End});
            }
            return;
        }
        parsed.ForEachEntry(s, [&](Detail::Span key, Detail::Span value, const Detail::Line&) {
            // A right guess needs no hash. Twins must be left out: for the keys A, B, A, C,
            // Distinct is 3 and the guess after B is the second A. Taking a repeated A entry there
            // would bring left to 0 and end the search before C.
            if (next < Keys.size() && !IsTwin[next] && !done[next] &&
                parsed.KeyTextIs(key, Keys[next]))
                take(next, value);
            else
                byHash(parsed.HashOfKey(key), key, value);
            // False ends the walk through the section as soon as every key has its value.
            return left > 0;
        });
    }
};

ProfileFile::KeyList::KeyList(const QStringList& keys)
{
    auto folded = std::make_unique<Folded>();
    const auto count = static_cast<std::size_t>(keys.size());
    folded->Keys.reserve(count);
    folded->Twins.resize(count);
    folded->IsTwin.resize(count, 0);
    for (const QString& key : keys) {
        const Cache::FoldedKey& added = folded->Keys.emplace_back(key);
        const std::size_t k = folded->Keys.size() - 1;
        // Searches only the keys before the one just added, so ending at that one means a new
        // text. For the keys A, B, A, the third finds place 0: Twins[0] gets 2, IsTwin[2] is set
        // and Distinct stays 2.
        const auto first =
            std::find_if(folded->Keys.cbegin(), folded->Keys.cend() - 1,
                         [&](const Cache::FoldedKey& f) { return f.Text == added.Text; });
        if (first != folded->Keys.cend() - 1) {
            folded->Twins[static_cast<std::size_t>(first - folded->Keys.cbegin())].push_back(k);
            folded->IsTwin[k] = 1;
            continue;
        }
        folded->ByHash.emplace_back(added.Hash, k);
        ++folded->Distinct;
    }
    // Match finds a hash by halving, which needs this order.
    std::sort(folded->ByHash.begin(), folded->ByHash.end());
    Keys = std::move(folded);
}

ProfileFile::KeyList::~KeyList() = default;

namespace {

// While a pass is on, what a read parses of a section is let go of after the read; what an
// earlier read parsed stays for the reads after the pass.
class ParsedForOneRead
{
public:
    // Remembers the section only if a pass is on, the section was found and it has no parsed
    // entries yet. A found of -1 is ruled out before it is used as an index.
    ParsedForOneRead(const Detail::ProfileCache& parsed, int found, bool pass)
        : Section(pass && found >= 0 && !parsed.Sections[static_cast<std::size_t>(found)].Entries
                      ? &parsed.Sections[static_cast<std::size_t>(found)]
                      : nullptr)
    {}
    ~ParsedForOneRead()
    {
        if (Section)
            Section->Entries.reset();
    }
    ParsedForOneRead(const ParsedForOneRead&) = delete;
    ParsedForOneRead& operator=(const ParsedForOneRead&) = delete;

private:
    const Detail::ProfileCache::Section* Section;
};

} // namespace

QStringList ProfileFile::ReadSection(const QString& section, const KeyList& keys,
                                     const QString& defaultText) const
{
    const Cache& parsed = Current();
    const int found = parsed.Find(Cache::WantedFor(section));
    // Made before the entries are read, because it must see whether they were parsed already; it
    // lives until the texts have been copied out.
    const ParsedForOneRead once(parsed, found, Passes > 0);
    // Every text starts as the default and only found keys replace it, so a key present with an
    // empty value gives an empty text, not the default.
    QStringList texts(static_cast<qsizetype>(keys.Keys->Keys.size()), defaultText);
    if (found < 0)
        return texts;
    keys.Keys->Match(parsed, static_cast<std::size_t>(found), Passes == 0,
                     [&](std::size_t k, Detail::Span value) {
                         texts[static_cast<qsizetype>(k)] = parsed.Decode(value);
                     });
    return texts;
}

std::vector<std::string> ProfileFile::ReadSectionUtf8(const QString& section,
                                                      const KeyList& keys) const
{
    const Cache& parsed = Current();
    const int found = parsed.Find(Cache::WantedFor(section));
    const ParsedForOneRead once(parsed, found, Passes > 0);
    // There is no default here: a missing section, a missing key and an empty value all read as an
    // empty text.
    std::vector<std::string> texts(keys.Keys->Keys.size());
    if (found < 0)
        return texts;
    keys.Keys->Match(parsed, static_cast<std::size_t>(found), Passes == 0,
                     [&](std::size_t k, Detail::Span value) { texts[k] = parsed.Utf8(value); });
    return texts;
}

bool ProfileFile::HasSection(const QString& section) const
{
    return Current().Find(Cache::WantedFor(section)) >= 0;
}

std::vector<std::pair<QString, QString>> ProfileFile::ReadEntries(const QString& section) const
{
    const Cache& parsed = Current();
    std::vector<std::pair<QString, QString>> entries;
    const int found = parsed.Find(Cache::WantedFor(section));
    // EntriesOf parses the section even during a pass, so this guard is what lets the entries go
    // afterwards.
    const ParsedForOneRead once(parsed, found, Passes > 0);
    if (found < 0)
        return entries;
    const auto s = static_cast<std::size_t>(found);
    const qsizetype base = parsed.Sections[s].Start;
    for (const Cache::Entry& e : parsed.EntriesOf(s))
        entries.emplace_back(parsed.Decode(Detail::Span{base + e.Key.Begin, base + e.Key.End}),
                             parsed.Decode(Detail::Span{base + e.Value.Begin, base + e.Value.End}));
    return entries;
}

std::vector<ProfileFile::SectionTexts> ProfileFile::ReadSections(const QStringList& keys,
                                                                 const QString& defaultText) const
{
    const Cache& parsed = Current();
    // Folded once here rather than again for every section.
    std::vector<Cache::FoldedKey> folded;
    folded.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys)
        folded.emplace_back(key);
    std::vector<SectionTexts> records;
    records.reserve(parsed.Sections.size());
    for (const Cache::Section& section : parsed.Sections) {
        SectionTexts record{section.Name, {}};
        record.Texts.reserve(keys.size());
        // A later section of the same name reads as the first one, as GetText reads it.
        const int first = parsed.Find(Cache::WantedFor(section.Name));
        for (const Cache::FoldedKey& key : folded)
            record.Texts.append(parsed.TextOf(first, key, defaultText));
        records.push_back(std::move(record));
    }
    return records;
}

int ProfileFile::GetNumber(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key is read as an empty text, which is no number, so it ends in the default just
    // as unreadable text does.
    return NumberOf(GetText(section, key, QString()), defaultValue);
}

int ProfileFile::NumberOf(const QString& text, int defaultValue)
{
    return Core::ParseInteger(text.toStdString()).value_or(defaultValue);
}

bool ProfileFile::SameName(const QString& a, const QString& b)
{
    return Detail::Fold(a) == Detail::Fold(b);
}

void ProfileFile::RemoveKey(const QString& section, const QString& key)
{
    // A single edit sent through Apply; several changes that belong together should go in one
    // Apply call instead.
    Apply({ProfileEdit::RemoveKey(section, key)});
}

void ProfileFile::RemoveSection(const QString& section)
{
    Apply({ProfileEdit::RemoveSection(section)});
}

void SetWaitIndicator(std::function<void(bool)> indicator)
{
    Detail::SetWaitIndicator(std::move(indicator));
}

} // namespace Linksmere::Data
