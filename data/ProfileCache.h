#pragma once

// Inside the profile service (Profile*.cpp) only: the version held, parsed. A profile object
// keeps one; its checked read replaces it when the file holds another version, and a
// transaction puts the new version in its place once the file holds it.

#include "FileRead.h"
#include "ProfileText.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Linksmere::Data::Detail {

// The parsed copy of the file: the working text and where each section starts in it. Every
// change of the text goes through Splice, which keeps these offsets true.
struct ProfileCache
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
    // How the checked read of this version went: a file that exists but could not be read
    // whole is held as an empty version, with the reason.
    Outcome<> LastRead;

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
    // The key and value of a line's entry, spans of the working text; nothing for a line that
    // holds none (blank, a comment, no '=').
    struct EntryText
    {
        Span Key;
        Span Value;
    };
    std::optional<EntryText> EntryTextOf(const Line& line) const;
    // The entry of a line of a section starting at base, or nothing.
    std::optional<Entry> EntryOf(const Line& line, qsizetype base) const;
    // Gives visit(key, value, line) for each entry of section s in file order, as EntriesOf
    // lists them (spans and line of the working text), without keeping them, until visit gives
    // false.
    template <typename Visit> void ForEachEntry(std::size_t s, Visit visit) const
    {
        const char* data = WorkingBytes.constData();
        const qsizetype end = EndOf(s);
        qsizetype pos = BodyOf(s);
        while (pos < end) {
            const Line line = LineAt(data, end, pos);
            if (const std::optional<EntryText> e = EntryTextOf(line)) {
                if (!visit(e->Key, e->Value, line))
                    return;
            }
            pos = line.Next;
        }
    }
    bool KeyIs(std::size_t s, const Entry& e, const FoldedKey& key) const
    {
        if (e.KeyHash != key.Hash)
            return false;
        const qsizetype base = Sections[s].Start;
        return KeyTextIs(Span{base + e.Key.Begin, base + e.Key.End}, key);
    }
    // Whether the key of the working text's span is the key, its hash aside.
    bool KeyTextIs(Span span, const FoldedKey& key) const
    {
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
    // Decode's text in UTF-8: an ASCII span (all the program writes) as its own bytes.
    std::string Utf8(Span s) const
    {
        const char* data = WorkingBytes.constData();
        if (FileEncoding != Encoding::Utf16LeBom && FileEncoding != Encoding::Utf16BeBom &&
            std::all_of(data + s.Begin, data + s.End,
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return std::string(data + s.Begin, static_cast<std::size_t>(s.End - s.Begin));
        return Decode(s).toStdString();
    }

    void Splice(std::vector<Change> changes);
    // Splice for the text of one section (an edit's piece) whose changes insert or remove
    // whole lines of its body: the parsed entries are kept, moved and added to, instead of
    // being parsed again at the next look (a long record gains keys one edit at a time). Any
    // other change, or one that would join a CR to an LF, parses them again as Splice does.
    void SpliceLines(std::vector<Change> changes);

private:
    bool KeepsLines(const std::vector<Change>& changes) const;
};

} // namespace Linksmere::Data::Detail
