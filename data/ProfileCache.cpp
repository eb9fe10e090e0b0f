#include "ProfileCache.h"

#include <cstring>

namespace Linksmere::Data::Detail {

using Core::IsBlank;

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
void ProfileCache::ReserveFor(qsizetype parsed, qsizetype size)
{
    const double scale = double(size) / double(parsed) * 1.125;
    const auto estimate = static_cast<qsizetype>(double(Sections.size()) * scale);
    Sections.reserve(static_cast<std::size_t>(std::min(estimate, size / 64)));
}

void ProfileCache::Parse()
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

ProfileCache::Wanted ProfileCache::WantedFor(const QString& name)
{
    const QStringView trimmed = TrimBlanks(name);
    QString text = trimmed.size() == name.size() ? name : trimmed.toString();
    if (IsAscii(text))
        return {std::move(text), true};
    return {FoldCase(text), false};
}

bool ProfileCache::Matches(const Section& section, const Wanted& wanted)
{
    if (!wanted.AsciiUnfolded)
        return section.FoldedName() == wanted.Text;
    if (section.Ascii())
        return SameAsciiName(section.Name, wanted.Text);
    // A name of other letters may still fold to ASCII (the Kelvin sign to k).
    return section.FoldedName() == FoldCase(wanted.Text);
}

int ProfileCache::Find(const Wanted& wanted) const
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

quint64 ProfileCache::HashOfKey(Span key) const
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

const std::vector<ProfileCache::Entry>& ProfileCache::EntriesOf(std::size_t s) const
{
    const Section& sec = Sections[s];
    if (sec.Entries)
        return *sec.Entries;
    std::vector<Entry> entries;
    const char* data = WorkingBytes.constData();
    const qsizetype end = EndOf(s);
    qsizetype pos = BodyOf(s);
    while (pos < end) {
        const Line line = LineAt(data, end, pos);
        if (std::optional<Entry> e = EntryOf(line, sec.Start))
            entries.push_back(*e);
        pos = line.Next;
    }
    sec.Entries = std::make_shared<const std::vector<Entry>>(std::move(entries));
    return *sec.Entries;
}

std::optional<ProfileCache::EntryText> ProfileCache::EntryTextOf(const Line& line) const
{
    const char* data = WorkingBytes.constData();
    qsizetype p = line.Start;
    while (p < line.End && IsBlank(data[p]))
        ++p;
    if (p >= line.End || data[p] == ';')
        return std::nullopt;
    const void* eq = std::memchr(data + p, '=', static_cast<size_t>(line.End - p));
    if (!eq)
        return std::nullopt;
    const qsizetype at = static_cast<const char*>(eq) - data;
    return EntryText{TrimSpan(data, CutAtNul(data, Span{p, at})),
                     TrimSpan(data, CutAtNul(data, Span{at + 1, line.End}))};
}

std::optional<ProfileCache::Entry> ProfileCache::EntryOf(const Line& line, qsizetype base) const
{
    const std::optional<EntryText> text = EntryTextOf(line);
    if (!text)
        return std::nullopt;
    Entry e;
    e.KeyHash = HashOfKey(text->Key);
    e.Key = Span{text->Key.Begin - base, text->Key.End - base};
    e.Where = Line{line.Start - base, line.End - base, line.Next - base};
    e.Value = Span{text->Value.Begin - base, text->Value.End - base};
    return e;
}

bool ProfileCache::KeepsLines(const std::vector<Change>& changes) const
{
    if (Sections.size() != 1 || Sections.front().Start != 0 || !Sections.front().Entries)
        return false;
    const char* data = WorkingBytes.constData();
    const qsizetype size = WorkingBytes.size();
    const qsizetype body = BodyOf(0);
    // At a line's start, and not between the CR and LF of one break.
    const auto lineStart = [&](qsizetype at) {
        if (at == body)
            return true;
        if (at < body || at > size || (data[at - 1] != '\n' && data[at - 1] != '\r'))
            return false;
        return !(data[at - 1] == '\r' && at < size && data[at] == '\n');
    };
    const auto joins = [](char before, char after) { return before == '\r' && after == '\n'; };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        if (!lineStart(c.Begin) || !lineStart(c.End))
            return false;
        // Two changes meeting would need their joint looked at too.
        if (i + 1 < changes.size() && changes[i + 1].Begin <= c.End)
            return false;
        const char before = c.Begin > 0 ? data[c.Begin - 1] : '\0';
        const char after = c.End < size ? data[c.End] : '\0';
        if (c.Begin == c.End) {
            if (c.With.isEmpty() || (c.With.back() != '\n' && c.With.back() != '\r') ||
                joins(before, c.With.front()) || joins(c.With.back(), after))
                return false;
        } else if (!c.With.isEmpty() || joins(before, after)) {
            return false;
        }
    }
    return true;
}

void ProfileCache::SpliceLines(std::vector<Change> changes)
{
    if (!KeepsLines(changes)) {
        Splice(std::move(changes));
        return;
    }
    const std::shared_ptr<const std::vector<Entry>> old = Sections.front().Entries;
    struct Place
    {
        qsizetype Begin, End, Inserted;
    };
    std::vector<Place> places;
    places.reserve(changes.size());
    for (const Change& c : changes)
        places.push_back({c.Begin, c.End, c.With.size()});
    Splice(std::move(changes));

    // Offsets in the old text move by what the changes before them added or removed; the
    // inserted lines are parsed where they now are.
    std::vector<Entry> entries;
    entries.reserve(old->size() + places.size());
    const char* data = WorkingBytes.constData();
    qsizetype shift = 0;
    std::size_t next = 0;
    const auto pass = [&] {
        const Place& c = places[next++];
        const qsizetype end = c.Begin + shift + c.Inserted;
        for (qsizetype pos = c.Begin + shift; pos < end;) {
            const Line line = LineAt(data, end, pos);
            if (std::optional<Entry> e = EntryOf(line, 0))
                entries.push_back(*e);
            pos = line.Next;
        }
        shift += c.Inserted - (c.End - c.Begin);
    };
    for (const Entry& e : *old) {
        while (next < places.size() && places[next].End <= e.Where.Start)
            pass();
        if (next < places.size() && places[next].Begin <= e.Where.Start)
            continue; // its line was removed
        Entry moved = e;
        moved.Key.Begin += shift;
        moved.Key.End += shift;
        moved.Where.Start += shift;
        moved.Where.End += shift;
        moved.Where.Next += shift;
        moved.Value.Begin += shift;
        moved.Value.End += shift;
        entries.push_back(moved);
    }
    while (next < places.size())
        pass();
    Sections.front().Entries = std::make_shared<const std::vector<Entry>>(std::move(entries));
}

// Replaces the ranges (in order, not overlapping) in one pass over the text. A section whose
// header a range removes goes; a section starting at or after a range's end moves with the
// text; a section whose text a range touches parses its entries again.
void ProfileCache::Splice(std::vector<Change> changes)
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

} // namespace Linksmere::Data::Detail
