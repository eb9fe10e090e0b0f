// libFuzzer target over the profile service: the input is a few bytes choosing up to three
// edits, then the bytes of a file. The file is read through ProfileFile, each edit is applied
// through ProfileFile::Apply, and a small line model of the file checks that every line the
// edit does not touch comes back byte for byte and that the edited value reads back. The same
// edits in one Apply must give the same bytes as applied one by one.
//
// Input: byte 0 (mod 3) + 1 edits; then per edit three bytes (kind, target, value); the rest is
// the file.

#include "data/CourseStore.h"
#include "data/HistoryFile.h"
#include "data/Profile.h"
#include "data/RoundsImport.h"
#include "data/Seams.h"
#include "support/ProfileTesting.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Linksmere::Data::ProfileEdit;
using Linksmere::Data::ProfileFile;
using Linksmere::Data::WriteError;

// The input's file and the edits applied before the one being checked, for the report.
std::string& History()
{
    static std::string history;
    return history;
}

[[noreturn]] void Finding(const std::string& what)
{
    std::fprintf(stderr, "\nprofile fuzz finding: %s\n%s", what.c_str(), History().c_str());
    std::fflush(stderr);
    std::abort();
}

std::string Printable(const QByteArray& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        }
    }
    return out;
}

// A name as the model sees it: its text when every unit is ASCII, and whether a non-ASCII
// name could still fold to an ASCII one (Kelvin sign, long s, capital sharp s).
struct Name
{
    std::string Text;
    bool Ascii = true;
    bool Uncertain = false;

    std::string Folded() const
    {
        std::string f = Text;
        for (char& c : f) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return f;
    }
};

std::string Fold(const std::string& text)
{
    return Name{text, true, false}.Folded();
}

std::string TrimBlanks(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// The file as lines of code units: bytes, or UTF-16 units after a UTF-16 byte-order mark.
class Model
{
public:
    struct Line
    {
        qsizetype Begin = 0;
        qsizetype End = 0;  // content ends, line break begins
        qsizetype Next = 0; // after the line break
    };
    struct Entry
    {
        int Row = 0;
        Name Key;
        Name Value;
        qsizetype Equals = 0;
    };
    struct Section
    {
        int Header = 0;
        int End = 0; // the next header line, or the line count
        Name Title;
        std::vector<Entry> Entries;
    };

    QByteArray Bytes;
    int Width = 1;
    bool Big = false;
    qsizetype Start = 0;
    // The text ends before what the file keeps outside it: the odd last byte of a UTF-16
    // file, or the end-of-file mark 0x1A of old DOS editors; a write keeps it at the end.
    qsizetype TextEnd = 0;
    std::vector<Line> Lines;
    std::vector<Section> Sections;
    bool Uncertain = false;

    explicit Model(QByteArray bytes) : Bytes(std::move(bytes))
    {
        const auto at = [&](qsizetype i) { return static_cast<unsigned char>(Bytes[i]); };
        if (Bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
            Start = 3;
        } else if (Bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
            Width = 2;
            Start = 2;
        } else if (Bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
            Width = 2;
            Big = true;
            Start = 2;
        }
        TextEnd = Width == 2 ? Start + (Bytes.size() - Start) / 2 * 2
                  : Bytes.size() > Start && Bytes.back() == '\x1a' ? Bytes.size() - 1
                                                                   : Bytes.size();
        SplitLines();
        Parse();
    }

    QByteArray Tail() const { return Bytes.mid(TextEnd); }

    unsigned Unit(qsizetype i) const
    {
        const auto b = [&](qsizetype k) {
            return static_cast<unsigned>(static_cast<unsigned char>(Bytes[k]));
        };
        if (Width == 1)
            return b(i);
        return Big ? (b(i) << 8 | b(i + 1)) : (b(i) | b(i + 1) << 8);
    }

    QByteArray LineBytes(int i) const
    {
        const Line& l = Lines[static_cast<std::size_t>(i)];
        return Bytes.mid(l.Begin, l.Next - l.Begin);
    }
    QByteArray Content(int i) const
    {
        const Line& l = Lines[static_cast<std::size_t>(i)];
        return Bytes.mid(l.Begin, l.End - l.Begin);
    }
    bool Terminated(int i) const
    {
        const Line& l = Lines[static_cast<std::size_t>(i)];
        return l.Next > l.End;
    }
    int Count() const { return static_cast<int>(Lines.size()); }

    const Section* First(const std::string& folded) const
    {
        for (const Section& s : Sections) {
            if (s.Title.Ascii && s.Title.Folded() == folded)
                return &s;
        }
        return nullptr;
    }
    const Entry* FirstEntry(const Section& s, const std::string& folded) const
    {
        for (const Entry& e : s.Entries) {
            if (e.Key.Ascii && e.Key.Folded() == folded)
                return &e;
        }
        return nullptr;
    }

    // The line parsed on its own: a header's name, or an entry's key and value.
    std::optional<Name> HeaderOf(int i) const
    {
        const Line& l = Lines[static_cast<std::size_t>(i)];
        const qsizetype end = l.End;
        qsizetype p = SkipBlanks(l.Begin, end);
        if (p >= end || Unit(p) != '[')
            return std::nullopt;
        for (qsizetype q = end - Width; q > p; q -= Width) {
            if (Unit(q) == ']')
                return MakeName(p + Width, q);
        }
        return std::nullopt;
    }
    std::optional<Entry> EntryOf(int i) const
    {
        const Line& l = Lines[static_cast<std::size_t>(i)];
        const qsizetype end = l.End;
        const qsizetype p = SkipBlanks(l.Begin, end);
        if (p >= end || Unit(p) == ';')
            return std::nullopt;
        for (qsizetype q = p; q < end; q += Width) {
            if (Unit(q) == '=')
                return Entry{i, MakeName(p, q), MakeName(q + Width, end), q};
        }
        return std::nullopt;
    }

private:
    qsizetype SkipBlanks(qsizetype p, qsizetype end) const
    {
        while (p < end && (Unit(p) == ' ' || Unit(p) == '\t'))
            p += Width;
        return p;
    }

    // A NUL ends a name, key or value; blanks around it do not count.
    Name MakeName(qsizetype begin, qsizetype end) const
    {
        for (qsizetype p = begin; p < end; p += Width) {
            if (Unit(p) == 0) {
                end = p;
                break;
            }
        }
        while (begin < end && (Unit(begin) == ' ' || Unit(begin) == '\t'))
            begin += Width;
        while (end > begin && (Unit(end - Width) == ' ' || Unit(end - Width) == '\t'))
            end -= Width;
        Name n;
        for (qsizetype p = begin; p < end; p += Width) {
            const unsigned u = Unit(p);
            if (u >= 0x80)
                n.Ascii = false;
            else
                n.Text += static_cast<char>(u);
            if (Width == 2 && (u == 0x212A || u == 0x017F || u == 0x1E9E))
                n.Uncertain = true;
        }
        if (Width == 1) {
            const QByteArray raw = Bytes.mid(begin, end - begin);
            n.Uncertain = raw.contains("\xE2\x84\xAA") || raw.contains("\xC5\xBF") ||
                          raw.contains("\xE1\xBA\x9E");
        }
        if (n.Ascii)
            n.Uncertain = false;
        return n;
    }

    void SplitLines()
    {
        qsizetype pos = Start;
        while (pos < TextEnd) {
            Line l{pos, TextEnd, TextEnd};
            for (qsizetype q = pos; q < TextEnd; q += Width) {
                const unsigned u = Unit(q);
                if (u == '\n' || u == '\r') {
                    l.End = q;
                    l.Next = q + Width;
                    if (u == '\r' && l.Next < TextEnd && Unit(l.Next) == '\n')
                        l.Next += Width;
                    break;
                }
            }
            Lines.push_back(l);
            pos = l.Next;
        }
    }

    void Parse()
    {
        for (int i = 0; i < Count(); ++i) {
            if (const std::optional<Name> title = HeaderOf(i)) {
                if (!Sections.empty())
                    Sections.back().End = i;
                Sections.push_back({i, Count(), *title, {}});
                Uncertain = Uncertain || title->Uncertain;
                continue;
            }
            if (Sections.empty())
                continue;
            if (std::optional<Entry> e = EntryOf(i)) {
                Uncertain = Uncertain || e->Key.Uncertain;
                Sections.back().Entries.push_back(std::move(*e));
            }
        }
    }
};

struct Edit
{
    ProfileEdit::Kind What = ProfileEdit::Kind::Put;
    std::string Section;
    std::string Key;
    std::string Value;

    ProfileEdit ToProfile() const
    {
        const QString s = QString::fromLatin1(Section);
        const QString k = QString::fromLatin1(Key);
        switch (What) {
        case ProfileEdit::Kind::Put:
            return ProfileEdit::Put(s, k, QString::fromLatin1(Value));
        case ProfileEdit::Kind::RemoveKey:
            return ProfileEdit::RemoveKey(s, k);
        case ProfileEdit::Kind::RemoveSection:
            return ProfileEdit::RemoveSection(s);
        case ProfileEdit::Kind::EnsureSection:
            return ProfileEdit::EnsureSection(s);
        }
        return ProfileEdit::EnsureSection(s);
    }
    std::string Describe() const
    {
        static const char* const kinds[] = {"Put", "RemoveKey", "RemoveSection", "EnsureSection"};
        const auto quoted = [](const std::string& t) {
            return "\"" + Printable(QByteArray::fromStdString(t)) + "\"";
        };
        return std::string(kinds[static_cast<int>(What)]) + "(" + quoted(Section) + ", " +
               quoted(Key) + ", " + quoted(Value) + ")";
    }
};

std::string SwapCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Names and values the file layout can hold: no line break, and no brackets in a value, which
// could make a key line look like a header.
Edit ChooseEdit(const Model& m, std::uint8_t kind, std::uint8_t target, std::uint8_t value)
{
    static const char* const newSections[] = {"Pat", "New Player", "Zed", "x", "", "Soak"};
    static const char* const newKeys[] = {"Round1Date", "Slope", "k", "Key With Spaces", "a.b"};
    static const char* const values[] = {"1",     "Pine Hollow", "",           "  padded  ",
                                         "a=b;c", "0x7FFFFFFF",  "2000-01-01", "\t"};
    Edit e;
    e.What = static_cast<ProfileEdit::Kind>(kind % 4);

    std::vector<const Model::Section*> named;
    for (const Model::Section& s : m.Sections) {
        if (s.Title.Ascii)
            named.push_back(&s);
    }
    const Model::Section* section = nullptr;
    if ((target & 0x80) || named.empty()) {
        e.Section = newSections[(target & 0x7f) % 6];
    } else {
        e.Section = named[(target & 0x3f) % named.size()]->Title.Text;
        if (target & 0x40)
            e.Section = SwapCase(e.Section);
    }
    section = m.First(Fold(e.Section));
    if (value & 0x08)
        e.Section = " " + e.Section + "\t";

    std::vector<const Model::Entry*> keys;
    if (section) {
        for (const Model::Entry& entry : section->Entries) {
            if (entry.Key.Ascii)
                keys.push_back(&entry);
        }
    }
    const int keyChoice = (value >> 4) & 7;
    if ((value & 0x80) || keys.empty()) {
        e.Key = newKeys[keyChoice % 5];
    } else {
        e.Key = keys[static_cast<std::size_t>(keyChoice) % keys.size()]->Key.Text;
        if (target & 0x40)
            e.Key = SwapCase(e.Key);
    }
    e.Value = values[value & 7];
    if (e.What != ProfileEdit::Kind::Put)
        e.Value.clear();
    if (e.What == ProfileEdit::Kind::RemoveSection || e.What == ProfileEdit::Kind::EnsureSection)
        e.Key.clear();
    return e;
}

void Expect(bool ok, const std::string& what, const Edit& edit, const Model& before,
            const Model& after)
{
    if (ok)
        return;
    Finding(what + "\n  edit: " + edit.Describe() + "\n  before: " + Printable(before.Bytes) +
            "\n  after:  " + Printable(after.Bytes));
}

// The length of the line break at `at` in the model's units, 0 when there is none.
qsizetype BreakAt(const Model& m, qsizetype at)
{
    if (at + m.Width > m.Bytes.size())
        return 0;
    const unsigned u = m.Unit(at);
    if (u == '\n')
        return m.Width;
    if (u != '\r')
        return 0;
    return at + 2 * m.Width <= m.Bytes.size() && m.Unit(at + m.Width) == '\n' ? 2 * m.Width
                                                                              : m.Width;
}

// Where the first NUL unit in [begin, end) is, or end.
qsizetype NulAt(const Model& m, qsizetype begin, qsizetype end)
{
    for (qsizetype p = begin; p + m.Width <= end; p += m.Width) {
        if (m.Unit(p) == 0)
            return p;
    }
    return end;
}

// The text of whole units [begin, end) when all are ASCII and none is a line break.
std::optional<std::string> AsciiText(const Model& m, qsizetype begin, qsizetype end)
{
    if ((end - begin) % m.Width != 0)
        return std::nullopt;
    std::string text;
    for (qsizetype p = begin; p < end; p += m.Width) {
        const unsigned u = m.Unit(p);
        if (u >= 0x80 || u == '\n' || u == '\r')
            return std::nullopt;
        text += static_cast<char>(u);
    }
    return text;
}

// One line of text starting at `at` and ending by `limit`: its content must be ASCII; its
// break is required unless `lastMayEnd` and the line ends at the limit. Moves `at` past it.
std::optional<std::string> TakeLine(const Model& m, qsizetype& at, qsizetype limit, bool lastMayEnd)
{
    qsizetype end = at;
    while (end < limit && BreakAt(m, end) == 0)
        end += m.Width;
    std::optional<std::string> text = AsciiText(m, at, std::min(end, limit));
    const qsizetype brk = end < limit ? BreakAt(m, end) : 0;
    if (!text || (brk == 0 && !(lastMayEnd && end >= limit)))
        return std::nullopt;
    at = end + brk;
    return text;
}

bool IsEntryText(const std::optional<std::string>& line, const std::string& key,
                 const std::string& value)
{
    if (!line)
        return false;
    const std::size_t eq = line->find('=');
    const std::string k = TrimBlanks(line->substr(0, eq));
    return eq != std::string::npos && !k.empty() && k[0] != '[' && k[0] != ';' && k == key &&
           TrimBlanks(line->substr(eq + 1)) == TrimBlanks(value);
}

bool IsHeaderText(const std::optional<std::string>& line, const std::string& name)
{
    if (!line)
        return false;
    const std::string t = TrimBlanks(*line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
           TrimBlanks(t.substr(1, t.size() - 2)) == TrimBlanks(name);
}

// before with the lines in `removed` taken out, byte for byte.
QByteArray Without(const Model& before, const std::vector<bool>& removed)
{
    QByteArray out = before.Bytes.left(before.Start);
    for (int i = 0; i < before.Count(); ++i) {
        if (!removed[static_cast<std::size_t>(i)])
            out += before.LineBytes(i);
    }
    return out + before.Tail();
}

// The byte-level rule for one edit: every line it does not touch comes back byte for byte.
void CheckLines(const Edit& edit, const Model& before, const Model& after)
{
    if (before.Uncertain)
        return;
    const std::string section = Fold(TrimBlanks(edit.Section));
    const std::string key = Fold(TrimBlanks(edit.Key));
    const Model::Section* s = before.First(section);
    const QByteArray& was = before.Bytes;
    const QByteArray& now = after.Bytes;

    Expect(before.Width == after.Width && before.Big == after.Big &&
               was.left(before.Start) == now.left(after.Start),
           "the encoding mark changed", edit, before, after);

    // Lines put in at byte `pos` of the old file, which stays whole around them.
    auto inserted = [&](qsizetype pos, const std::vector<std::string>& lines, bool header,
                        const char* what) {
        const bool atEnd = pos == before.TextEnd;
        const bool unterminated =
            atEnd && before.Count() > 0 && !before.Terminated(before.Count() - 1);
        bool ok =
            now.size() > was.size() && now.startsWith(was.left(pos)) && now.endsWith(was.mid(pos));
        qsizetype at = pos;
        const qsizetype end = now.size() - (was.size() - pos);
        if (ok && atEnd) {
            const qsizetype brk = BreakAt(after, at);
            ok = brk > 0 || !unterminated;
            at += brk;
        }
        for (std::size_t i = 0; ok && i < lines.size(); ++i) {
            const std::optional<std::string> line =
                TakeLine(after, at, end, atEnd && i + 1 == lines.size());
            ok = header && i == 0 ? IsHeaderText(line, lines[i])
                                  : IsEntryText(line, TrimBlanks(edit.Key), edit.Value);
        }
        Expect(ok && at == end, what, edit, before, after);
    };

    switch (edit.What) {
    case ProfileEdit::Kind::EnsureSection:
        if (s)
            Expect(now == was, "an existing section was changed", edit, before, after);
        else
            inserted(before.TextEnd, {TrimBlanks(edit.Section)}, true,
                     "a new section is not the old file followed by its header");
        return;
    case ProfileEdit::Kind::Put: {
        if (!s) {
            inserted(before.TextEnd, {TrimBlanks(edit.Section), edit.Key}, true,
                     "a new section is not the old file followed by its lines");
            return;
        }
        const Model::Entry* e = before.FirstEntry(*s, key);
        if (e) {
            // Only the value changes: the line up to its '=', what follows a NUL after it
            // (no part of the value) and every other line stay.
            const Model::Line& line = before.Lines[static_cast<std::size_t>(e->Row)];
            const qsizetype valueAt = e->Equals + before.Width;
            const qsizetype nul = NulAt(before, valueAt, line.End);
            const QByteArray prefix = was.left(valueAt);
            const QByteArray suffix = was.mid(nul);
            bool ok = now.size() >= prefix.size() + suffix.size() && now.startsWith(prefix) &&
                      now.endsWith(suffix);
            if (ok) {
                const qsizetype end = now.size() - suffix.size();
                const std::optional<std::string> value =
                    AsciiText(after, prefix.size(), NulAt(after, prefix.size(), end));
                ok = NulAt(after, prefix.size(), end) == end && value &&
                     TrimBlanks(*value) == TrimBlanks(edit.Value);
            }
            Expect(ok, "changing a value touched other lines or the key", edit, before, after);
            return;
        }
        // A new key follows the last key of its section.
        const int at = s->Entries.empty() ? s->Header + 1 : s->Entries.back().Row + 1;
        const qsizetype pos =
            at < before.Count() ? before.Lines[static_cast<std::size_t>(at)].Begin : before.TextEnd;
        inserted(pos, {edit.Key}, false, "a new key is not one line after the section's last key");
        return;
    }
    case ProfileEdit::Kind::RemoveKey: {
        std::vector<bool> removed(static_cast<std::size_t>(before.Count()), false);
        if (s) {
            for (const Model::Entry& e : s->Entries) {
                if (e.Key.Ascii && e.Key.Folded() == key)
                    removed[static_cast<std::size_t>(e.Row)] = true;
            }
        }
        Expect(now == Without(before, removed), "removing a key changed more than its lines", edit,
               before, after);
        return;
    }
    case ProfileEdit::Kind::RemoveSection: {
        std::vector<bool> removed(static_cast<std::size_t>(before.Count()), false);
        for (const Model::Section& t : before.Sections) {
            if (!t.Title.Ascii || t.Title.Folded() != section)
                continue;
            for (int i = t.Header; i < t.End; ++i)
                removed[static_cast<std::size_t>(i)] = true;
        }
        Expect(now == Without(before, removed), "removing a section changed more than its lines",
               edit, before, after);
        return;
    }
    }
}

// The same lines, whichever line break each one has.
bool SameLines(const Model& a, const Model& b)
{
    if (a.Bytes.left(a.Start) != b.Bytes.left(b.Start) || a.Tail() != b.Tail() ||
        a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Content(i) != b.Content(i) || a.Terminated(i) != b.Terminated(i))
            return false;
    }
    return true;
}

struct Pair
{
    QString Section;
    QString Key;
};

// Up to 64 lookups of the first section of each name, for values that must not change.
std::vector<Pair> Lookups(const Model& m)
{
    std::vector<Pair> pairs;
    for (const Model::Section& s : m.Sections) {
        if (!s.Title.Ascii || m.First(s.Title.Folded()) != &s)
            continue;
        for (const Model::Entry& e : s.Entries) {
            if (e.Key.Ascii && pairs.size() < 64)
                pairs.push_back(
                    {QString::fromLatin1(s.Title.Text), QString::fromLatin1(e.Key.Text)});
        }
    }
    return pairs;
}

const QString Absent = QStringLiteral("\x01absent");

QStringList Values(const ProfileFile& file, const std::vector<Pair>& pairs)
{
    QStringList values;
    for (const Pair& p : pairs)
        values.append(file.GetText(p.Section, p.Key, Absent));
    return values;
}

// Names match after blanks (space and tab, nothing else) and without regard to case.
QString FoldName(const QString& name)
{
    qsizetype b = 0;
    qsizetype e = name.size();
    while (b < e && (name[b] == u' ' || name[b] == u'\t'))
        ++b;
    while (e > b && (name[e - 1] == u' ' || name[e - 1] == u'\t'))
        --e;
    return name.sliced(b, e - b).toCaseFolded();
}

// What the service reads after the edit: the edited record as written, every other value and
// section as before, and the same through the writing object as through a fresh one.
void CheckReads(const Edit& edit, const Model& before, const Model& after,
                const std::vector<Pair>& pairs, const QStringList& valuesBefore,
                const QStringList& sectionsBefore, const ProfileFile& writer, const QString& path)
{
    const ProfileFile fresh(path);
    const QString section = QString::fromLatin1(edit.Section);
    const QString key = QString::fromLatin1(edit.Key);
    const QString folded = FoldName(section);
    for (const ProfileFile* f : {&fresh, &writer}) {
        const char* who = f == &writer ? " (writing object)" : "";
        switch (edit.What) {
        case ProfileEdit::Kind::Put:
            Expect(f->GetText(section, key, Absent) == QString::fromLatin1(TrimBlanks(edit.Value)),
                   std::string("the written value does not read back") + who, edit, before, after);
            break;
        case ProfileEdit::Kind::RemoveKey:
            Expect(f->GetText(section, key, Absent) == Absent,
                   std::string("a removed key still reads") + who, edit, before, after);
            break;
        case ProfileEdit::Kind::RemoveSection:
            Expect(!Linksmere::Testing::SectionExists(*f, section),
                   std::string("a removed section still exists") + who, edit, before, after);
            break;
        case ProfileEdit::Kind::EnsureSection:
            Expect(Linksmere::Testing::SectionExists(*f, section),
                   std::string("the section does not exist") + who, edit, before, after);
            break;
        }
    }

    const QStringList valuesAfter = Values(fresh, pairs);
    Expect(valuesAfter == Values(writer, pairs),
           "the writing object and a fresh one read different values", edit, before, after);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (FoldName(pairs[i].Section) == folded)
            continue;
        const auto at = static_cast<qsizetype>(i);
        Expect(valuesAfter.at(at) == valuesBefore.at(at),
               "a value the edit did not touch reads differently: [" +
                   pairs[i].Section.toStdString() + "] " + pairs[i].Key.toStdString(),
               edit, before, after);
    }

    const QStringList sectionsAfter = fresh.ListSections();
    Expect(sectionsAfter == writer.ListSections(),
           "the writing object and a fresh one list different sections", edit, before, after);
    QStringList expected;
    bool existed = false;
    for (const QString& name : sectionsBefore) {
        const bool same = FoldName(name) == folded;
        existed = existed || same;
        if (!(same && edit.What == ProfileEdit::Kind::RemoveSection))
            expected.append(name);
    }
    const bool adds =
        edit.What == ProfileEdit::Kind::Put || edit.What == ProfileEdit::Kind::EnsureSection;
    if (adds && !existed)
        expected.append(QString::fromLatin1(TrimBlanks(edit.Section)));
    if (!before.Uncertain)
        Expect(sectionsAfter == expected, "the section list changed beyond the edit", edit, before,
               after);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Finding("cannot write the fuzz file " + path.toStdString());
}

// PROFILE_FUZZ_DIR names a directory for the fuzzed files (the soak script removes it
// afterwards, since a finding ends the process without clean-up); otherwise a temporary one.
const QString& WorkDirectory()
{
    static const QString path = [] {
        const QString given = qEnvironmentVariable("PROFILE_FUZZ_DIR");
        if (!given.isEmpty()) {
            const QString own =
                given + QStringLiteral("/%1").arg(QCoreApplication::applicationPid());
            if (!QDir().mkpath(own))
                Finding("cannot create " + own.toStdString());
            return own;
        }
        static QTemporaryDir dir;
        if (!dir.isValid())
            Finding("no temporary directory");
        return dir.path();
    }();
    return path;
}

} // namespace

// Each input's file is written just before it is edited, as by another program: it is taken
// as settled at once, so that an input does not wait a second for it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Linksmere::Data::SetWaitSeams(nullptr, std::chrono::nanoseconds(0));
    return 0;
}

// The same bytes as a CSV file to import into empty files: every round it adds is one a
// record can hold, all of them are in the records afterwards, and the same file again adds
// nothing.
void CheckImport(const QByteArray& csv)
{
    const QString players = WorkDirectory() + QStringLiteral("/Players.ini");
    const QString history = WorkDirectory() + QStringLiteral("/History.ini");
    QFile::remove(players);
    QFile::remove(history);
    ProfileFile playersFile(players);
    ProfileFile historyFile(history);
    static const Linksmere::Data::CourseList courses;
    // A file the import refuses as a whole adds nothing, as an empty plan does.
    const Linksmere::Data::Outcome<Linksmere::Data::ImportPlan> planned =
        Linksmere::Data::PlanImport(csv, playersFile, historyFile, courses);
    const Linksmere::Data::ImportPlan plan = planned ? *planned : Linksmere::Data::ImportPlan{};
    for (const auto& row : plan.Added) {
        if (row.Round.Score < 1 || row.Round.Score > 300 || row.Round.Date.size() != 10 ||
            row.Player.isEmpty())
            Finding("an import took a row no record can hold\n  file: " + Printable(csv));
    }
    try {
        Linksmere::Data::ApplyImport(plan, playersFile, historyFile);
    } catch (const WriteError& e) {
        Finding(std::string("an import was refused: ") + QString(e.Message()).toStdString() +
                "\n  file: " + Printable(csv));
    }
    std::size_t held = 0;
    for (const QString& name : playersFile.ListSections())
        held += Linksmere::Data::ReadRecord(playersFile, historyFile, name).size();
    if (held != plan.Added.size())
        Finding("an import's rounds are not all in the records (" + std::to_string(held) + " of " +
                std::to_string(plan.Added.size()) + ")\n  file: " + Printable(csv));
    const Linksmere::Data::Outcome<Linksmere::Data::ImportPlan> again =
        Linksmere::Data::PlanImport(csv, playersFile, historyFile, courses);
    if (again && !again->Added.empty())
        Finding("the same import again adds rounds\n  file: " + Printable(csv));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int count = data[0] % 3 + 1;
    const std::size_t header = 1 + 3 * static_cast<std::size_t>(count);
    if (size < header)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + header),
                           static_cast<qsizetype>(size - header));

    const QString one = WorkDirectory() + QStringLiteral("/one.ini");
    const QString all = WorkDirectory() + QStringLiteral("/all.ini");
    WriteAll(one, bytes);
    WriteAll(all, bytes);

    History() = "  input file: " + Printable(bytes) + "\n";
    std::vector<Edit> edits;
    {
        ProfileFile writer(one);
        for (int n = 0; n < count; ++n) {
            const Model before(ReadAll(one));
            const std::vector<Pair> pairs = Lookups(before);
            QStringList valuesBefore;
            QStringList sectionsBefore;
            {
                const ProfileFile fresh(one);
                valuesBefore = Values(fresh, pairs);
                sectionsBefore = fresh.ListSections();
            }
            const std::uint8_t* c = data + 1 + 3 * n;
            const Edit edit = ChooseEdit(before, c[0], c[1], c[2]);
            edits.push_back(edit);
            History() += "  edit " + std::to_string(n + 1) +
                         " of one ProfileFile: " + edit.Describe() + "\n";
            try {
                writer.Apply({edit.ToProfile()});
            } catch (const WriteError& e) {
                Finding(std::string("a write was refused: ") +
                        QString(e.Message()).replace(one, QStringLiteral("<file>")).toStdString() +
                        "\n  edit: " + edit.Describe() + "\n  file: " + Printable(before.Bytes));
            }
            const Model after(ReadAll(one));
            CheckLines(edit, before, after);
            CheckReads(edit, before, after, pairs, valuesBefore, sectionsBefore, writer, one);
        }
    }

    // The same edits as one record write.
    std::vector<ProfileEdit> record;
    for (const Edit& e : edits)
        record.push_back(e.ToProfile());
    try {
        ProfileFile writer(all);
        writer.Apply(record);
    } catch (const WriteError& e) {
        Finding(std::string("a record write was refused: ") +
                QString(e.Message()).replace(all, QStringLiteral("<file>")).toStdString());
    }
    const QByteArray separately = ReadAll(one);
    const QByteArray together = ReadAll(all);
    // The line break a new line gets may differ: one by one, a file that lost its last break
    // is a file without a style of its own.
    if (!SameLines(Model(separately), Model(together))) {
        std::string list;
        for (const Edit& e : edits)
            list += "\n  " + e.Describe();
        Finding("edits in one Apply differ from the same edits one by one:" + list +
                "\n  file:     " + Printable(bytes) + "\n  one by one: " + Printable(separately) +
                "\n  together:   " + Printable(together));
    }
    CheckImport(bytes);
    return 0;
}
