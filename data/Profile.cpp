#include "Profile.h"

#include "FileRead.h"
#include "OwnFiles.h"
#include "SafeSave.h"
#include "TextCodec.h"
#include "core/Numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace Linksmere::Data {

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

using Detail::FileStamp;

using Core::IsBlank;

// Blanks are spaces and tabs, around names and values alike.
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && IsBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// An ASCII capital as case folding gives it; any other unit as it is.
constexpr char16_t LowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// The name with its letter case folded. Most names are ASCII, whose folding only lowers the
// capitals; Qt's full folding costs far more. Written as plain passes over the units, which
// the compiler does many at a time: a name may be very long.
QString FoldCaseOnce(const QString& name)
{
    const auto* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    const auto capital = [](char16_t u) { return static_cast<char16_t>(u - u'A') < 26; };
    bool capitals = false;
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < size; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        char16_t all = 0;
        bool any = false;
        for (qsizetype i = from; i < to; ++i) {
            all |= units[i];
            any |= capital(units[i]);
        }
        if (all >= 0x80)
            return name.toCaseFolded();
        capitals = capitals || any;
    }
    if (!capitals)
        return name;
    QString folded(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char16_t>(units[i] + (capital(units[i]) ? 32 : 0));
    return folded;
}

// The very same string: one buffer, the same units of it.
bool SameString(const QString& a, const QString& b)
{
    return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}

// From this length on, the answers for the last name on a thread are remembered: the windows
// look the same long name up again and again, as the same string.
constexpr qsizetype RememberedFrom = 4096;

// What Compute gives for the name; for a long name, remembered for the last one on this
// thread.
template <auto Compute> auto Remembered(const QString& name)
{
    using Answer = decltype(Compute(name));
    if (name.size() < RememberedFrom)
        return Compute(name);
    thread_local QString lastName;
    thread_local Answer lastAnswer{};
    if (!SameString(name, lastName)) {
        lastAnswer = Compute(name);
        lastName = name;
    }
    return lastAnswer;
}

QString FoldCase(const QString& name)
{
    return Remembered<FoldCaseOnce>(name);
}

// The name as lookups compare it: trimmed of blanks and folded. A name that needs neither is
// the same string, not a copy (a name may be very long).
QString Fold(const QString& name)
{
    const QStringView trimmed = TrimBlanks(name);
    return FoldCase(trimmed.size() == name.size() ? name : trimmed.toString());
}

// FNV-1a over UTF-16 units, ASCII letters folded on the way.
class FoldingHash
{
public:
    void Add(char16_t unit) { Value = (Value ^ LowerAscii(unit)) * 1099511628211ull; }
    quint64 Value = 14695981039346656037ull;
};

// Units of a name's start and end that its hash covers: enough to tell names apart, and a
// hash of a very long name costs no more than a short one's. Names that differ only in their
// middle share a hash and are told apart by the full comparison that follows any hash match.
constexpr qsizetype HashedEnds = 64;

// The hash of a folded name given unit by unit (ASCII capitals are lowered on the way, so an
// ASCII name may also be given unfolded): its length, its start and its end.
template <typename UnitAt> quint64 BoundedHash(qsizetype size, UnitAt unitAt)
{
    FoldingHash h;
    for (int shift = 0; shift < 64; shift += 16)
        h.Add(static_cast<char16_t>((quint64(size) >> shift) & 0xFFFF));
    const qsizetype head = std::min(size, HashedEnds);
    for (qsizetype i = 0; i < head; ++i)
        h.Add(unitAt(i));
    for (qsizetype i = std::max(head, size - HashedEnds); i < size; ++i)
        h.Add(unitAt(i));
    return h.Value;
}

// The hash of a name already folded (Fold's, FoldedName's).
quint64 HashFolded(const QString& folded)
{
    return BoundedHash(folded.size(), [&folded](qsizetype i) { return folded[i].unicode(); });
}

// Whether every unit is ASCII, in passes the compiler does many units at a time; the answer
// for a long name is remembered as its folding is.
bool IsAsciiOnce(const QString& name)
{
    const auto* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < size; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        char16_t all = 0;
        for (qsizetype i = from; i < to; ++i)
            all |= units[i];
        if (all >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(const QString& name)
{
    return Remembered<IsAsciiOnce>(name);
}

// Two ASCII names the same but for letter case, compared without a folded copy of either.
bool SameAsciiName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    if (SameString(a, b))
        return true;
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < a.size(); from += Block) {
        const qsizetype to = std::min(a.size(), from + Block);
        char16_t differ = 0;
        for (qsizetype i = from; i < to; ++i)
            differ |= static_cast<char16_t>(LowerAscii(x[i]) ^ LowerAscii(y[i]));
        if (differ != 0)
            return false;
    }
    return true;
}

struct Span
{
    qsizetype Begin = 0;
    qsizetype End = 0;
};

// A NUL ends a name, key or value on its line, as the Windows profile functions read it.
Span CutAtNul(const char* data, Span s)
{
    if (const void* nul = std::memchr(data + s.Begin, '\0', static_cast<size_t>(s.End - s.Begin)))
        s.End = static_cast<const char*>(nul) - data;
    return s;
}

Span TrimSpan(const char* data, Span s)
{
    while (s.Begin < s.End && IsBlank(data[s.Begin]))
        ++s.Begin;
    while (s.End > s.Begin && IsBlank(data[s.End - 1]))
        --s.End;
    return s;
}

struct Line
{
    qsizetype Start = 0;
    qsizetype End = 0;  // before the line break
    qsizetype Next = 0; // start of the next line
};

// Lines end at LF, CRLF or a lone CR. Both are looked for in a window that grows from the
// start, so that a file of one kind of break is not searched to its end for the other.
Line LineAt(const char* data, qsizetype size, qsizetype start)
{
    for (qsizetype window = 256;; window *= 2) {
        const qsizetype limit = std::min(size, start + window);
        const auto* lf = static_cast<const char*>(
            std::memchr(data + start, '\n', static_cast<size_t>(limit - start)));
        const qsizetype before = lf ? lf - data : limit;
        if (const auto* cr = static_cast<const char*>(
                std::memchr(data + start, '\r', static_cast<size_t>(before - start)))) {
            const qsizetype end = cr - data;
            return {start, end, end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1};
        }
        if (lf)
            return {start, before, before + 1};
        if (limit == size)
            return {start, size, size};
    }
}

// The name of a section header line, or nothing when the line is not a header. A header
// ends at the last ']' on its line.
std::optional<Span> HeaderName(const char* data, const Line& line)
{
    qsizetype p = line.Start;
    while (p < line.End && IsBlank(data[p]))
        ++p;
    if (p >= line.End || data[p] != '[')
        return std::nullopt;
    const void* close = ::memrchr(data + p + 1, ']', static_cast<size_t>(line.End - p - 1));
    if (!close)
        return std::nullopt;
    return TrimSpan(data, CutAtNul(data, Span{p + 1, static_cast<const char*>(close) - data}));
}

// The line break a new line gets: the style of the file's first break, LF in a new file.
QByteArray LineBreakOf(const QByteArray& text)
{
    const qsizetype lf = text.indexOf('\n');
    const qsizetype cr = text.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return (cr + 1 < text.size() && text[cr + 1] == '\n') ? QByteArrayLiteral("\r\n")
                                                              : QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

bool EndsWithBreak(const QByteArray& text)
{
    return text.isEmpty() || text.back() == '\n' || text.back() == '\r';
}

// The file layout has no way to hold these inside a name or value.
bool HoldsLineBreak(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\0'; });
}

QString ResolveName(const QString& fileName)
{
    if (fileName.contains(u'/'))
        return QFileInfo(fileName).absoluteFilePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           fileName;
}

// A file that another program keeps rewriting while a record is saved is given up on.
constexpr int SaveTries = 5;

} // namespace

// The parsed copy of the file: the working text and where each section starts in it. Every
// change of the text goes through Splice, which keeps these offsets true.
struct ProfileFile::Cache
{
    // Offsets of an entry's line, relative to its section's start so that a change in
    // another section leaves them as they are.
    struct Entry
    {
        quint64 KeyHash = 0; // HashFolded of the folded key
        Span Key;
        Line Where;
        Span Value;
    };
    // A key as lookups compare it: folded, and its hash.
    struct FoldedKey
    {
        explicit FoldedKey(const QString& key) : Text(Fold(key)), Hash(HashFolded(Text)) {}
        QString Text;
        quint64 Hash;
    };
    struct Section
    {
        QString Name;
        mutable QString Folded; // computed when first compared
        qsizetype Start = 0;    // the header line
        const QString& FoldedName() const
        {
            if (Folded.isNull())
                Folded = FoldCase(Name);
            return Folded;
        }
        mutable signed char AsciiName = -1; // computed when first asked
        bool Ascii() const
        {
            if (AsciiName < 0)
                AsciiName = IsAscii(Name) ? 1 : 0;
            return AsciiName == 1;
        }
        // The hash HashFolded gives the folded name; an ASCII name's without folding it.
        quint64 Hash() const { return HashFolded(Ascii() ? Name : FoldedName()); }
        // Parsed on first use, dropped when the section's text changes; shared between
        // copies of the cache, so that a write does not copy them all.
        mutable std::shared_ptr<const std::vector<Entry>> Entries;
    };
    // A replacement of [Begin, End) of the text.
    struct Change
    {
        qsizetype Begin = 0;
        qsizetype End = 0;
        QByteArray With;
    };

    bool Exists = false;
    FileStamp Stamp;
    bool StampTells = false;
    // The stamp of this program's own last write of this version: whole, needing no wait.
    std::optional<FileStamp> Own;
    QByteArray FileBytes;
    Encoding FileEncoding = Encoding::Utf8;
    // Without a byte-order mark the encoding is settled only when text is written.
    bool EncodingPending = false;
    QByteArray Tail;
    QByteArray WorkingBytes;
    std::vector<Section> Sections;
    // Hash of the folded name to the first section of that name, for the sections before
    // Indexed: a lookup extends it only as far as it must, so that finding the first player
    // of a large file does not hash every other name.
    mutable QHash<quint64, int> FirstByName;
    mutable std::size_t Indexed = 0;
    QString ReadProblem;

    void Parse();
    void ReserveFor(qsizetype parsed, qsizetype size);
    void DropNameIndex()
    {
        FirstByName.clear();
        Indexed = 0;
    }
    // A name as a lookup compares it: folded, or an ASCII name as given (blanks trimmed),
    // which is compared letter case aside without a folded copy of a long name.
    struct Wanted
    {
        QString Text;
        bool AsciiUnfolded = false;
    };
    static Wanted WantedFor(const QString& name);
    static Wanted Folded(QString folded) { return {std::move(folded), false}; }
    static bool Matches(const Section& section, const Wanted& wanted);
    // The first section of the name, or -1.
    int Find(const Wanted& wanted) const;
    qsizetype EndOf(std::size_t s) const
    {
        return s + 1 < Sections.size() ? Sections[s + 1].Start : WorkingBytes.size();
    }
    qsizetype BodyOf(std::size_t s) const
    {
        return LineAt(WorkingBytes.constData(), WorkingBytes.size(), Sections[s].Start).Next;
    }
    const std::vector<Entry>& EntriesOf(std::size_t s) const;
    bool KeyIs(std::size_t s, const Entry& e, const FoldedKey& key) const
    {
        if (e.KeyHash != key.Hash)
            return false;
        const qsizetype base = Sections[s].Start;
        const Span span{base + e.Key.Begin, base + e.Key.End};
        if (const std::optional<bool> same = AsciiKeyIs(span, key.Text))
            return *same;
        return FoldCase(Decode(span)) == key.Text;
    }
    // An ASCII key (all the program writes) compared byte by byte as folded, without
    // decoding it; nothing for any other key, which takes the full comparison.
    std::optional<bool> AsciiKeyIs(Span span, const QString& folded) const
    {
        if (FileEncoding == Encoding::Utf16LeBom || FileEncoding == Encoding::Utf16BeBom)
            return std::nullopt;
        const char* data = WorkingBytes.constData();
        if (!std::all_of(data + span.Begin, data + span.End,
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return std::nullopt;
        if (folded.size() != span.End - span.Begin)
            return false;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            if (folded.at(i).unicode() != LowerAscii(static_cast<char16_t>(data[span.Begin + i])))
                return false;
        }
        return true;
    }
    // The first entry of the key in the section, or nothing.
    const Entry* FindEntry(std::size_t s, const FoldedKey& key) const
    {
        for (const Entry& e : EntriesOf(s)) {
            if (KeyIs(s, e, key))
                return &e;
        }
        return nullptr;
    }
    // The text of the key in section s (-1: none), or defaultText where it has none.
    QString TextOf(int s, const FoldedKey& key, const QString& defaultText) const
    {
        if (s < 0)
            return defaultText;
        const auto index = static_cast<std::size_t>(s);
        const Entry* e = FindEntry(index, key);
        if (!e)
            return defaultText;
        const qsizetype base = Sections[index].Start;
        return Decode(Span{base + e->Value.Begin, base + e->Value.End});
    }
    quint64 HashOfKey(Span key) const;
    QString Decode(Span s) const
    {
        return DecodeWorking(WorkingBytes.constData() + s.Begin, s.End - s.Begin, FileEncoding);
    }

    void Splice(std::vector<Change> changes);
};

namespace {

// Sections counted before the rest of a large file's count is estimated from them.
constexpr std::size_t EstimateAfter = 64;
constexpr qsizetype EstimateFrom = qsizetype{1} << 20;

} // namespace

// A large file's sections are much of a size (a roster's players, say): the count so far,
// scaled to the whole file, saves the list its regrowth, each of which moves every section
// into fresh memory. At most one section for every 64 bytes is set aside, so that a file of
// a few small sections at its start and one long one after sets aside about its own size at
// most; memory set aside and never used is never touched.
void ProfileFile::Cache::ReserveFor(qsizetype parsed, qsizetype size)
{
    const double scale = double(size) / double(parsed) * 1.125;
    const auto estimate = static_cast<qsizetype>(double(Sections.size()) * scale);
    Sections.reserve(static_cast<std::size_t>(std::min(estimate, size / 64)));
}

void ProfileFile::Cache::Parse()
{
    Sections.clear();
    DropNameIndex();
    const char* data = WorkingBytes.constData();
    const qsizetype size = WorkingBytes.size();
    // From one '[' to the next: only a '[' with nothing but blanks before it on its line
    // opens a header, and every other line is skipped unread.
    qsizetype pos = 0;
    while (pos < size) {
        const void* bracket = std::memchr(data + pos, '[', static_cast<size_t>(size - pos));
        if (!bracket)
            break;
        const qsizetype at = static_cast<const char*>(bracket) - data;
        qsizetype start = at;
        while (start > 0 && IsBlank(data[start - 1]))
            --start;
        const bool lineStart = start == 0 || data[start - 1] == '\n' || data[start - 1] == '\r';
        const Line line = LineAt(data, size, lineStart ? start : at);
        if (lineStart) {
            if (const std::optional<Span> name = HeaderName(data, line)) {
                Section s;
                s.Name = Decode(*name);
                s.Start = line.Start;
                Sections.push_back(std::move(s));
                if (Sections.size() == EstimateAfter && size >= EstimateFrom)
                    ReserveFor(line.Next, size);
            }
        }
        pos = line.Next;
    }
}

ProfileFile::Cache::Wanted ProfileFile::Cache::WantedFor(const QString& name)
{
    const QStringView trimmed = TrimBlanks(name);
    QString text = trimmed.size() == name.size() ? name : trimmed.toString();
    if (IsAscii(text))
        return {std::move(text), true};
    return {FoldCase(text), false};
}

bool ProfileFile::Cache::Matches(const Section& section, const Wanted& wanted)
{
    if (!wanted.AsciiUnfolded)
        return section.FoldedName() == wanted.Text;
    if (section.Ascii())
        return SameAsciiName(section.Name, wanted.Text);
    // A name of other letters may still fold to ASCII (the Kelvin sign to k).
    return section.FoldedName() == FoldCase(wanted.Text);
}

int ProfileFile::Cache::Find(const Wanted& wanted) const
{
    // Folding lowers ASCII letters, which HashFolded lowers anyway: one hash for both forms.
    const quint64 hash = HashFolded(wanted.Text);
    auto match = [&](int s) {
        if (Matches(Sections[static_cast<std::size_t>(s)], wanted))
            return s;
        // Two names with one hash: the slow way, which finds the right one all the same.
        for (std::size_t i = 0; i < Sections.size(); ++i) {
            if (Matches(Sections[i], wanted))
                return static_cast<int>(i);
        }
        return -1;
    };
    if (const auto it = FirstByName.constFind(hash); it != FirstByName.constEnd())
        return match(it.value());
    while (Indexed < Sections.size()) {
        const auto s = static_cast<int>(Indexed++);
        const quint64 own = Sections[static_cast<std::size_t>(s)].Hash();
        if (FirstByName.contains(own))
            continue;
        FirstByName.insert(own, s);
        if (own == hash)
            return match(s);
    }
    return -1;
}

quint64 ProfileFile::Cache::HashOfKey(Span key) const
{
    // ASCII keys (all the program writes) are hashed from the bytes, as HashFolded would.
    const char* data = WorkingBytes.constData();
    const bool ascii = std::all_of(data + key.Begin, data + key.End,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii || FileEncoding == Encoding::Utf16LeBom || FileEncoding == Encoding::Utf16BeBom)
        return HashFolded(FoldCase(Decode(key)));
    return BoundedHash(key.End - key.Begin, [data, key](qsizetype i) {
        return static_cast<char16_t>(data[key.Begin + i]);
    });
}

const std::vector<ProfileFile::Cache::Entry>& ProfileFile::Cache::EntriesOf(std::size_t s) const
{
    const Section& sec = Sections[s];
    if (sec.Entries)
        return *sec.Entries;
    std::vector<Entry> entries;
    const char* data = WorkingBytes.constData();
    const qsizetype end = EndOf(s);
    const qsizetype base = sec.Start;
    qsizetype pos = BodyOf(s);
    while (pos < end) {
        const Line line = LineAt(data, end, pos);
        qsizetype p = line.Start;
        while (p < line.End && IsBlank(data[p]))
            ++p;
        if (p < line.End && data[p] != ';') {
            const void* eq = std::memchr(data + p, '=', static_cast<size_t>(line.End - p));
            if (eq) {
                const qsizetype at = static_cast<const char*>(eq) - data;
                const Span value = TrimSpan(data, CutAtNul(data, Span{at + 1, line.End}));
                const Span key = TrimSpan(data, CutAtNul(data, Span{p, at}));
                Entry e;
                e.KeyHash = HashOfKey(key);
                e.Key = Span{key.Begin - base, key.End - base};
                e.Where = Line{line.Start - base, line.End - base, line.Next - base};
                e.Value = Span{value.Begin - base, value.End - base};
                entries.push_back(std::move(e));
            }
        }
        pos = line.Next;
    }
    sec.Entries = std::make_shared<const std::vector<Entry>>(std::move(entries));
    return *sec.Entries;
}

// Replaces the ranges (in order, not overlapping) in one pass over the text. A section whose
// header a range removes goes; a section starting at or after a range's end moves with the
// text; a section whose text a range touches parses its entries again.
void ProfileFile::Cache::Splice(std::vector<Change> changes)
{
    if (changes.empty())
        return;
    const qsizetype oldSize = WorkingBytes.size();
    if (changes.size() == 1) {
        const Change& c = changes.front();
        WorkingBytes.replace(c.Begin, c.End - c.Begin, c.With);
    } else {
        QByteArray text;
        qsizetype grown = 0;
        for (const Change& c : changes)
            grown += c.With.size() - (c.End - c.Begin);
        text.reserve(oldSize + grown);
        qsizetype from = 0;
        for (const Change& c : changes) {
            text.append(WorkingBytes.constData() + from, c.Begin - from);
            text.append(c.With);
            from = c.End;
        }
        text.append(WorkingBytes.constData() + from, oldSize - from);
        WorkingBytes = std::move(text);
    }

    std::vector<Section> kept;
    kept.reserve(Sections.size());
    bool dropped = false;
    std::size_t next = 0;
    qsizetype shift = 0;
    for (std::size_t s = 0; s < Sections.size(); ++s) {
        Section& sec = Sections[s];
        const qsizetype end = s + 1 < Sections.size() ? Sections[s + 1].Start : oldSize;
        while (next < changes.size() && changes[next].End <= sec.Start) {
            shift += changes[next].With.size() - (changes[next].End - changes[next].Begin);
            ++next;
        }
        if (next < changes.size() && changes[next].Begin <= sec.Start &&
            changes[next].End > sec.Start) {
            dropped = true;
            continue;
        }
        if (next < changes.size() && changes[next].Begin <= end)
            sec.Entries.reset();
        sec.Start += shift;
        kept.push_back(std::move(sec));
    }
    Sections = std::move(kept);
    if (dropped)
        DropNameIndex();
}

ProfileFile::ProfileFile(QString fileName)
    : GivenName(std::move(fileName)), ResolvedPath(ResolveName(GivenName)),
      State(std::make_unique<Cache>())
{
    Detail::AddOwnFile(ResolvedPath);
}

ProfileFile::~ProfileFile()
{
    Detail::RemoveOwnFile(ResolvedPath);
}

std::unique_ptr<ProfileFile> ProfileFile::Twin() const
{
    auto twin = std::make_unique<ProfileFile>(GivenName);
    // Its text and parsed sections are shared until either object changes them.
    *twin->State = *State;
    return twin;
}

void ProfileFile::TakeOver(ProfileFile& twin)
{
    *State = std::move(*twin.State);
    *twin.State = Cache{};
}

const ProfileFile::Cache& ProfileFile::Current() const
{
    if (Pins > 0)
        return *State;
    QString linkProblem;
    const std::optional<QString> path = Detail::FollowLinks(ResolvedPath, linkProblem);
    Detail::FileRead read;
    if (!path) {
        read.What = Detail::FileRead::Result::Failed;
        read.Problem = linkProblem;
    } else {
        const Detail::KnownVersion known{State->Stamp, &State->FileBytes, State->StampTells};
        read = Detail::ReadWhole(*path, State->Exists ? &known : nullptr);
    }
    switch (read.What) {
    case Detail::FileRead::Result::Unchanged:
        State->Stamp = read.Stamp;
        State->StampTells = read.StampTells;
        return *State;
    case Detail::FileRead::Result::Missing:
        if (State->Exists || !State->WorkingBytes.isEmpty() || !State->ReadProblem.isEmpty())
            *State = Cache{};
        return *State;
    case Detail::FileRead::Result::Failed:
        *State = Cache{};
        State->ReadProblem = read.Problem;
        return *State;
    case Detail::FileRead::Result::Read:
        break;
    }
    // Without a byte-order mark, the encoding first settled stays for this file's writes, so
    // that removing the last record of another encoding does not switch it.
    const bool plain =
        State->Exists && !State->EncodingPending &&
        (State->FileEncoding == Encoding::Utf8 || State->FileEncoding == Encoding::Windows1252);
    const Encoding kept = State->FileEncoding;
    // The old version goes before the new one is parsed, so the file is not held twice.
    *State = Cache{};
    State->Exists = true;
    State->Stamp = read.Stamp;
    State->StampTells = read.StampTells;
    WorkingText working = ToWorking(read.Bytes);
    State->FileEncoding = working.EightBitPending && plain ? kept : working.FileEncoding;
    State->EncodingPending = working.EightBitPending && !plain;
    State->Tail = std::move(working.Tail);
    State->WorkingBytes = std::move(working.Text);
    State->FileBytes = std::move(read.Bytes);
    State->Parse();
    return *State;
}

ProfileFile::Snapshot::Snapshot(const ProfileFile& file) : File(file)
{
    File.Current();
    ++File.Pins;
}

ProfileFile::Snapshot::~Snapshot()
{
    --File.Pins;
}

QString ProfileFile::ReadProblem() const
{
    const Cache& parsed = Current();
    if (parsed.ReadProblem.isEmpty())
        return {};
    return QCoreApplication::translate("Data", "Unable to read %1: %2")
        .arg(GivenName, parsed.ReadProblem);
}

namespace {

std::chrono::system_clock::time_point ClockTime(std::chrono::nanoseconds sinceEpoch)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

} // namespace

std::optional<std::chrono::system_clock::time_point> ProfileFile::StampTellsFrom() const
{
    if (!State->Exists || State->StampTells)
        return std::nullopt;
    return ClockTime(Detail::StampTellsFrom(State->Stamp));
}

std::optional<std::chrono::system_clock::time_point>
ProfileFile::StampTellsFrom(const QString& fileName)
{
    struct stat st = {};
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

bool ProfileFile::SectionExists(const QString& section) const
{
    return Current().Find(Cache::WantedFor(section)) >= 0;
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
    return ReadSection(section, KeyList(keys), defaultText);
}

struct ProfileFile::KeyList::Folded
{
    std::vector<Cache::FoldedKey> Keys;
};

ProfileFile::KeyList::KeyList(const QStringList& keys)
{
    auto folded = std::make_unique<Folded>();
    folded->Keys.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString& key : keys)
        folded->Keys.emplace_back(key);
    Keys = std::move(folded);
}

ProfileFile::KeyList::~KeyList() = default;

QStringList ProfileFile::ReadSection(const QString& section, const KeyList& keys,
                                     const QString& defaultText) const
{
    const Cache& parsed = Current();
    const int found = parsed.Find(Cache::WantedFor(section));
    // What an earlier read parsed stays for the reads after the pass.
    const bool letGo =
        Passes > 0 && found >= 0 && !parsed.Sections[static_cast<std::size_t>(found)].Entries;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(keys.Keys->Keys.size()));
    for (const Cache::FoldedKey& key : keys.Keys->Keys)
        texts.append(parsed.TextOf(found, key, defaultText));
    if (letGo)
        parsed.Sections[static_cast<std::size_t>(found)].Entries.reset();
    return texts;
}

std::vector<std::pair<QString, QString>> ProfileFile::ReadEntries(const QString& section) const
{
    const Cache& parsed = Current();
    std::vector<std::pair<QString, QString>> entries;
    const int found = parsed.Find(Cache::WantedFor(section));
    if (found < 0)
        return entries;
    const auto s = static_cast<std::size_t>(found);
    const qsizetype base = parsed.Sections[s].Start;
    for (const Cache::Entry& e : parsed.EntriesOf(s))
        entries.emplace_back(parsed.Decode(Span{base + e.Key.Begin, base + e.Key.End}),
                             parsed.Decode(Span{base + e.Value.Begin, base + e.Value.End}));
    return entries;
}

std::vector<ProfileFile::SectionTexts> ProfileFile::ReadSections(const QStringList& keys,
                                                                 const QString& defaultText) const
{
    const Cache& parsed = Current();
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
    return NumberOf(GetText(section, key, QString()), defaultValue);
}

int ProfileFile::NumberOf(const QString& text, int defaultValue)
{
    return Core::ParseInteger(text.toStdString()).value_or(defaultValue);
}

bool ProfileFile::SameName(const QString& a, const QString& b)
{
    return Fold(a) == Fold(b);
}

void ProfileFile::PutText(const QString& section, const QString& key, const QString& value)
{
    Apply({ProfileEdit::Put(section, key, value)});
}

void ProfileFile::PutNumber(const QString& section, const QString& key, int value)
{
    PutText(section, key, QString::number(value));
}

void ProfileFile::RemoveKey(const QString& section, const QString& key)
{
    Apply({ProfileEdit::RemoveKey(section, key)});
}

void ProfileFile::RemoveSection(const QString& section)
{
    Apply({ProfileEdit::RemoveSection(section)});
}

// Applies edits to pieces of the parsed file and puts the new text together once: a section an
// edit touches is worked on as a copy of its own lines, each new section as a text of its own,
// and the rest goes from the version read straight into the new text. So a write costs one
// pass over the file however many edits it holds (an import holds thousands), and the file is
// held at most twice while it is written.
class ProfileEditor
{
public:
    using Cache = ProfileFile::Cache;
    using Change = Cache::Change;

    explicit ProfileEditor(const Cache& base)
        : Base(base), FileEncoding(base.EncodingPending ? ClassifyEightBit(base.WorkingBytes)
                                                        : base.FileEncoding),
          Break(LineBreakOf(base.WorkingBytes))
    {}

    void Apply(const ProfileEdit& edit)
    {
        const QString folded = Fold(edit.Section);
        switch (edit.What) {
        case ProfileEdit::Kind::Put:
            if (Cache* piece = Find(folded))
                Put(*piece, edit.Key, edit.Value);
            else
                AppendSection(edit.Section, folded, Line(edit.Key, edit.Value) + Break);
            break;
        case ProfileEdit::Kind::RemoveKey:
            if (Cache* piece = Find(folded))
                RemoveKey(*piece, edit.Key);
            break;
        case ProfileEdit::Kind::RemoveSection:
            RemoveSection(edit.Section, folded);
            break;
        case ProfileEdit::Kind::EnsureSection:
            if (BaseSection(folded) < 0 && !AddedByName.contains(folded))
                AppendSection(edit.Section, folded, {});
            break;
        }
    }

    bool Changed = false;

    // The new text as the version read's unchanged stretches and the edited pieces between
    // them, in file order: written from where they are, without a copy of the whole.
    std::vector<QByteArrayView> Parts() const
    {
        std::vector<QByteArrayView> parts;
        parts.reserve(2 * Touched.size() + Added.size() + 2);
        const QByteArrayView base(Base.WorkingBytes);
        qsizetype from = 0;
        for (const auto& [s, piece] : Touched) {
            parts.push_back(base.sliced(from, Base.Sections[s].Start - from));
            if (!piece.Removed)
                parts.emplace_back(piece.Text.WorkingBytes);
            from = Base.EndOf(s);
        }
        parts.push_back(base.sliced(from));
        if (BreakAfterBase)
            parts.emplace_back(Break);
        for (const Piece& piece : Added) {
            if (!piece.Removed)
                parts.emplace_back(piece.Text.WorkingBytes);
        }
        return parts;
    }

    // Makes the version read into the new one in place: each unchanged stretch of its text
    // moves by what the pieces before it grew or shrank (those moving left in file order,
    // then those moving right in reverse, so that none overwrites one still to move), and the
    // pieces are copied into the gaps. The text's memory is reused, not taken afresh: a large
    // file's fresh pages cost more than the move. Everything that can fail is done before the
    // text changes. The target is the version read, or a copy of it.
    void Commit(Cache& target) const
    {
        struct Stretch
        {
            qsizetype From = 0;
            qsizetype Length = 0;
            qsizetype Shift = 0;
        };
        std::vector<Stretch> stretches;
        stretches.reserve(Touched.size() + 1);
        qsizetype from = 0;
        qsizetype shift = 0;
        bool removed = false;
        for (const auto& [s, piece] : Touched) {
            const qsizetype start = Base.Sections[s].Start;
            stretches.push_back({from, start - from, shift});
            from = Base.EndOf(s);
            shift += (piece.Removed ? 0 : piece.Text.WorkingBytes.size()) - (from - start);
            removed = removed || piece.Removed;
        }
        const qsizetype oldSize = Base.WorkingBytes.size();
        stretches.push_back({from, oldSize - from, shift});
        qsizetype newSize = oldSize + shift + (BreakAfterBase ? Break.size() : 0);
        for (const Piece& piece : Added)
            newSize += piece.Removed ? 0 : piece.Text.WorkingBytes.size();

        target.Sections.reserve(target.Sections.size() + Added.size());
        QByteArray& text = target.WorkingBytes;
        target.FileBytes = QByteArray(); // so that the text is held once and changes in place
        if (newSize > oldSize)
            text.resize(newSize);
        char* data = text.data();

        for (const Stretch& t : stretches) {
            if (t.Shift < 0)
                std::memmove(data + t.From + t.Shift, data + t.From, static_cast<size_t>(t.Length));
        }
        for (auto t = stretches.rbegin(); t != stretches.rend(); ++t) {
            if (t->Shift > 0)
                std::memmove(data + t->From + t->Shift, data + t->From,
                             static_cast<size_t>(t->Length));
        }
        // The sections in their new places: those of removed pieces gone, those of the other
        // pieces as edited, every other one moved as its stretch moved.
        std::vector<Cache::Section>& sections = target.Sections;
        const std::size_t count = sections.size();
        std::size_t kept = 0;
        std::size_t stretch = 0;
        auto touched = Touched.cbegin();
        for (std::size_t s = 0; s < count; ++s) {
            if (touched != Touched.cend() && touched->first == s) {
                const Stretch& before = stretches[stretch++];
                const Piece& piece = touched->second;
                ++touched;
                if (piece.Removed)
                    continue;
                const qsizetype at = before.From + before.Length + before.Shift;
                std::memcpy(data + at, piece.Text.WorkingBytes.constData(),
                            static_cast<size_t>(piece.Text.WorkingBytes.size()));
                sections[kept] = piece.Text.Sections.front();
                sections[kept++].Start = at;
                continue;
            }
            sections[s].Start += stretches[stretch].Shift;
            if (kept != s)
                sections[kept] = std::move(sections[s]);
            ++kept;
        }
        sections.resize(kept);
        const Stretch& last = stretches.back();
        qsizetype at = last.From + last.Length + last.Shift;
        const auto place = [&](const QByteArray& bytes) {
            std::memcpy(data + at, bytes.constData(), static_cast<size_t>(bytes.size()));
            at += bytes.size();
        };
        if (BreakAfterBase)
            place(Break);
        for (const Piece& piece : Added) {
            if (piece.Removed)
                continue;
            sections.push_back(piece.Text.Sections.front());
            sections.back().Start = at;
            place(piece.Text.WorkingBytes);
        }
        if (newSize < oldSize)
            text.resize(newSize);

        target.FileEncoding = FileEncoding;
        target.EncodingPending = false;
        // Sections keep their numbers in the name index unless one of them went.
        if (removed)
            target.DropNameIndex();
        target.FileBytes = FromWorking(text, FileEncoding, target.Tail);
    }

    // Whether the file's bytes are its working text as it is, which Commit can then change in
    // place after the parts were written.
    bool WrittenAsWorking() const
    {
        return (FileEncoding == Encoding::Utf8 || FileEncoding == Encoding::Windows1252) &&
               Base.Tail.isEmpty();
    }

private:
    // A section's text as edited, with that one section at its start.
    struct Piece
    {
        Cache Text;
        bool Removed = false;
    };

    QByteArray Encode(QStringView text) const { return EncodeWorking(text, FileEncoding); }
    QByteArray Line(const QString& key, const QString& value) const
    {
        return Encode(TrimBlanks(key)) + '=' + Encode(value);
    }

    // The first section of the name in the version read, unless the edits removed it.
    int BaseSection(const QString& folded) const
    {
        const int found = Base.Find(Cache::Folded(folded));
        if (found < 0)
            return -1;
        const auto it = Touched.find(static_cast<std::size_t>(found));
        return it != Touched.end() && it->second.Removed ? -1 : found;
    }

    // The piece that holds the section of the name now, or nothing when there is none.
    Cache* Find(const QString& folded)
    {
        if (const int found = BaseSection(folded); found >= 0)
            return &Touch(static_cast<std::size_t>(found));
        if (const auto it = AddedByName.constFind(folded); it != AddedByName.constEnd())
            return &Added[it.value()].Text;
        return nullptr;
    }

    Cache& Touch(std::size_t s)
    {
        const auto [it, fresh] = Touched.try_emplace(s);
        Cache& piece = it->second.Text;
        if (fresh) {
            const qsizetype start = Base.Sections[s].Start;
            piece.FileEncoding = FileEncoding;
            piece.WorkingBytes = Base.WorkingBytes.sliced(start, Base.EndOf(s) - start);
            // Entries lie relative to their section's start: the parsed ones hold as they are.
            piece.Sections.push_back(Base.Sections[s]);
            piece.Sections.front().Start = 0;
        }
        return piece;
    }

    void Splice(Cache& piece, std::vector<Change> changes)
    {
        piece.Splice(std::move(changes));
        Changed = true;
    }

    // Text is about to follow the file's last line: that line gets its line break first. A
    // section that is not the last, and every new one, ends with its break already.
    void EndLastLine()
    {
        if (!Added.empty())
            return;
        if (Base.Sections.empty()) {
            BreakAfterBase = !EndsWithBreak(Base.WorkingBytes);
            Changed = Changed || BreakAfterBase;
            return;
        }
        const std::size_t last = Base.Sections.size() - 1;
        const auto it = Touched.find(last);
        if (it == Touched.end() ? EndsWithBreak(Base.WorkingBytes) : it->second.Removed)
            return;
        Cache& piece = Touch(last);
        const qsizetype end = piece.WorkingBytes.size();
        if (!EndsWithBreak(piece.WorkingBytes))
            Splice(piece, {Change{end, end, Break}});
    }

    void Put(Cache& piece, const QString& key, const QString& value)
    {
        if (const Cache::Entry* e = piece.FindEntry(0, Cache::FoldedKey(key))) {
            const QByteArray valueBytes = Encode(value);
            const qsizetype begin = e->Value.Begin;
            const qsizetype end = e->Value.End;
            if (QByteArrayView(piece.WorkingBytes).sliced(begin, end - begin) != valueBytes)
                Splice(piece, {Change{begin, end, valueBytes}});
            return;
        }
        const std::vector<Cache::Entry>& entries = piece.EntriesOf(0);
        // A new key follows the last key of its section.
        qsizetype at = entries.empty() ? piece.BodyOf(0) : entries.back().Where.Next;
        if (at == piece.WorkingBytes.size() && !EndsWithBreak(piece.WorkingBytes)) {
            Splice(piece, {Change{at, at, Break}});
            at = piece.WorkingBytes.size();
        }
        Splice(piece, {Change{at, at, Line(key, value) + BreakBefore(piece.WorkingBytes, at)}});
    }

    // The line break of the line before a position: a new line there ends the same way, so
    // that in a file of mixed breaks its CR cannot join the next line's LF into one break.
    QByteArray BreakBefore(const QByteArray& text, qsizetype at) const
    {
        if (at > 0 && text[at - 1] == '\n')
            return at > 1 && text[at - 2] == '\r' ? QByteArrayLiteral("\r\n")
                                                  : QByteArrayLiteral("\n");
        if (at > 0 && text[at - 1] == '\r')
            return QByteArrayLiteral("\r");
        return Break;
    }

    void RemoveKey(Cache& piece, const QString& key)
    {
        const Cache::FoldedKey foldedKey(key);
        // Every entry of the key in the section goes, so no older duplicate shows up.
        std::vector<Change> removals;
        for (const Cache::Entry& e : piece.EntriesOf(0)) {
            if (piece.KeyIs(0, e, foldedKey))
                removals.push_back(Change{e.Where.Start, e.Where.Next, {}});
        }
        if (!removals.empty())
            Splice(piece, std::move(removals));
    }

    void RemoveSection(const QString& section, const QString& folded)
    {
        // Every section of the name goes, so the name is really gone from the file.
        const Cache::Wanted wanted = Cache::WantedFor(section);
        for (std::size_t s = 0; s < Base.Sections.size(); ++s) {
            if (!Cache::Matches(Base.Sections[s], wanted))
                continue;
            Piece& piece = Touched[s];
            if (!piece.Removed) {
                piece = Piece{{}, true};
                Changed = true;
            }
        }
        for (Piece& piece : Added) {
            if (!piece.Removed && piece.Text.Sections.front().FoldedName() == folded) {
                piece = Piece{{}, true};
                Changed = true;
            }
        }
        AddedByName.remove(folded);
    }

    void AppendSection(const QString& section, const QString& folded, const QByteArray& firstLine)
    {
        EndLastLine();
        const QString name = TrimBlanks(section).toString();
        Piece piece;
        piece.Text.FileEncoding = FileEncoding;
        piece.Text.WorkingBytes = '[' + Encode(name) + ']' + Break + firstLine;
        Cache::Section s;
        s.Name = name;
        piece.Text.Sections.push_back(std::move(s));
        AddedByName.insert(folded, Added.size());
        Added.push_back(std::move(piece));
        Changed = true;
    }

    const Cache& Base;
    Encoding FileEncoding;
    QByteArray Break;
    // By the number of the section in the version read, in file order.
    std::map<std::size_t, Piece> Touched;
    std::vector<Piece> Added;
    // Folded name to the first new section of it that is still there.
    QHash<QString, std::size_t> AddedByName;
    // A file of no sections whose last line has no break gets one before a new section.
    bool BreakAfterBase = false;
};

QString ProfileFile::UnableToWrite(const QString& reason) const
{
    QString message = QCoreApplication::translate("Data", "Unable to write to %1").arg(GivenName);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    return message;
}

void ProfileFile::Apply(const std::vector<ProfileEdit>& edits)
{
    Transact([&edits](const ProfileFile&) { return edits; });
}

void SetWaitIndicator(std::function<void(bool)> indicator)
{
    Detail::SetWaitIndicator(std::move(indicator));
}

namespace {

// A file that another program keeps changing for this long is not written.
constexpr auto SettleDeadline = std::chrono::seconds(5);

} // namespace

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
        throw WriteError(
            UnableToWrite(QCoreApplication::translate("Data", "another program is changing it")));
    wait.Sleep(std::min({settle - std::max(age, watched), SettleDeadline - changing}));
    return false;
}

void ProfileFile::Transact(const Decision& decide)
{
    if (!GivenName.contains(u'/'))
        QDir().mkpath(QFileInfo(ResolvedPath).absolutePath());
    QString linkProblem;
    const std::optional<QString> path = Detail::FollowLinks(ResolvedPath, linkProblem);
    if (!path)
        throw WriteError(UnableToWrite(linkProblem));
    Detail::WaitClock wait;
    Detail::DirectoryLock lock(*path, wait);
    if (!lock.Held())
        throw WriteError(UnableToWrite(lock.Problem));
    Detail::RemoveStaleTemporaries(*path);

    SettleWatch watch;
    watch.Began = wait.Waited();
    for (int attempt = 0; attempt < SaveTries;) {
        std::vector<ProfileEdit> edits;
        {
            // One check of the file for both: only content read whole, unchanged and settled
            // is the base of a write, and the decision is taken on that content.
            const Snapshot decided(*this);
            if (!State->ReadProblem.isEmpty())
                throw WriteError(UnableToWrite(State->ReadProblem));
            if (!Settle(lock, wait, watch))
                continue; // read again after the wait
            edits = decide(*this);
        }
        for (const ProfileEdit& e : edits) {
            if (HoldsLineBreak(e.Section) || HoldsLineBreak(e.Key) || HoldsLineBreak(e.Value))
                throw WriteError(UnableToWrite(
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
        const Detail::SaveOutcome saved = Detail::SaveReplacing(
            *path, parts, State->Exists ? std::optional(State->Stamp) : std::nullopt, !nested);
        if (nested && saved.What == Detail::SaveOutcome::Result::Saved)
            lock.FlushFolderLater();
        switch (saved.What) {
        case Detail::SaveOutcome::Result::Saved:
            if (converted)
                *State = std::move(*converted);
            else
                editor.Commit(*State);
            State->Exists = true;
            State->Stamp = saved.Stamp;
            State->Own = saved.Stamp;
            // Its own write is known to this object: no later read compares its content,
            // unless something may have touched the file right after it was put in place.
            State->StampTells = saved.StampTells;
            if (saved.StampTells)
                lock.NoteReplaced(saved.Stamp);
            return;
        case Detail::SaveOutcome::Result::Failed:
            throw WriteError(UnableToWrite(saved.Problem));
        case Detail::SaveOutcome::Result::Changed:
            ++attempt;
            break; // read it again and decide again
        }
    }
    throw WriteError(UnableToWrite(
        QCoreApplication::translate("Data", "the file kept changing while it was saved")));
}

} // namespace Linksmere::Data
