/*
 * Works a transaction's edits into the text of the version read without touching that version
 * until the end. Apply sends an edit either to a copy of one section's lines, kept in Touched
 * under the section's number, or to a new section in Added, and sets Changed once bytes differ.
 * Parts and Commit then both walk Touched in file order and Added after it, the one listing the
 * new text, the other building it in place. Views from Parts must be used up before Commit, which
 * may rewrite the very text they point into.
 */
#include "ProfileEditor.h"

#include <cstring>

namespace Linksmere::Data {

using Detail::Fold;
using Detail::TrimBlanks;

namespace {

// The line break a new line gets: the style of the file's first break, LF in a new file.
QByteArray LineBreakOf(const QByteArray& text)
{
    // A CR is looked for only before the first LF: a file of LF breaks is not searched to its
    // end at every write.
    const qsizetype lf = text.indexOf('\n');
    const qsizetype cr = QByteArrayView(text).first(lf < 0 ? text.size() : lf).indexOf('\r');
    // The CR found lies before the first LF, if there is one. In "a\r\nb" it is at 1 with the LF
    // right behind it, so the style is CRLF; in "a\rb\nc" the first break is a lone CR.
    if (cr >= 0)
        return (cr + 1 < text.size() && text[cr + 1] == '\n') ? QByteArrayLiteral("\r\n")
                                                              : QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

// Empty text counts as ended, so an empty file gets no blank line before its first section.
bool EndsWithBreak(const QByteArray& text)
{
    return text.isEmpty() || text.back() == '\n' || text.back() == '\r';
}

} // namespace

// Base is held by reference and must outlive the editor. A pending encoding is settled here, once,
// so that all pieces are encoded alike.
ProfileEditor::ProfileEditor(const Cache& base)
    : Base(base),
      FileEncoding(base.EncodingPending ? ClassifyEightBit(base.WorkingBytes) : base.FileEncoding),
      Break(LineBreakOf(base.WorkingBytes))
{}

void ProfileEditor::Apply(const ProfileEdit& edit)
{
    const QString folded = Fold(edit.Section);
    switch (edit.What) {
    case ProfileEdit::Kind::Put:
        if (Cache* piece = Find(folded))
            Put(*piece, edit.Key, edit.Value);
        else
            AppendSection(edit.Section, folded, Line(edit.Key, edit.Value) + Break);
        break;
    // A key of a section that is not there needs no removing: nothing is created and Changed stays
    // as it was.
    case ProfileEdit::Kind::RemoveKey:
        if (Cache* piece = Find(folded))
            RemoveKey(*piece, edit.Key);
        break;
    case ProfileEdit::Kind::RemoveSection:
        RemoveSection(edit.Section, folded);
        break;
    case ProfileEdit::Kind::EnsureSection:
        // Asks BaseSection rather than Find, which would copy the section's text only to learn
        // that it exists.
        if (BaseSection(folded) < 0 && !AddedByName.contains(folded))
            AppendSection(edit.Section, folded, {});
        break;
    }
}

std::vector<QByteArrayView> ProfileEditor::Parts() const
{
    std::vector<QByteArrayView> parts;
    // At most two views for a touched section (the stretch before it and its piece), one for an
    // added one, and two for the rest of the file and Break.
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

// Leaves the target's Exists, Stamp, Own and LastRead as they are.
void ProfileEditor::Commit(Cache& target) const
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
        // Example: in 100 bytes the section at [20, 50) becomes 36 bytes. The stretches are {0,
        // 20, 0} and {50, 50, 6}, and the new size is 106.
        shift += (piece.Removed ? 0 : piece.Text.WorkingBytes.size()) - (from - start);
        removed = removed || piece.Removed;
    }
    // Taken before the resize: the target may be Base itself, so from there on only the stretches
    // and pieces tell the old layout.
    const qsizetype oldSize = Base.WorkingBytes.size();
    stretches.push_back({from, oldSize - from, shift});
    qsizetype newSize = oldSize + shift + (BreakAfterBase ? Break.size() : 0);
    for (const Piece& piece : Added)
        newSize += piece.Removed ? 0 : piece.Text.WorkingBytes.size();

    // Room for the added sections is taken before any byte moves, so that appending them later
    // does not reallocate the list.
    target.Sections.reserve(target.Sections.size() + Added.size());
    QByteArray& text = target.WorkingBytes;
    target.FileBytes = QByteArray(); // so that the text is held once and changes in place
    if (newSize > oldSize)
        text.resize(newSize);
    char* data = text.data();

    // memmove, since a stretch longer than its shift overlaps its own new place.
    for (const Stretch& t : stretches) {
        if (t.Shift < 0)
            std::memmove(data + t.From + t.Shift, data + t.From, static_cast<size_t>(t.Length));
    }
    for (auto t = stretches.rbegin(); t != stretches.rend(); ++t) {
        if (t->Shift > 0)
            std::memmove(data + t->From + t->Shift, data + t->From, static_cast<size_t>(t->Length));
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
            // This is the stretch just before the piece; the step forward makes the one behind it
            // current, whose shift the following untouched sections take.
            const Stretch& before = stretches[stretch++];
            const Piece& piece = touched->second;
            ++touched;
            if (piece.Removed)
                continue;
            // The piece begins where the stretch before it now ends: at 20 in the example above.
            const qsizetype at = before.From + before.Length + before.Shift;
            std::memcpy(data + at, piece.Text.WorkingBytes.constData(),
                        static_cast<size_t>(piece.Text.WorkingBytes.size()));
            sections[kept] = piece.Text.Sections.front();
            sections[kept++].Start = at;
            continue;
        }
        sections[s].Start += stretches[stretch].Shift;
        // The two differ only once a section has been removed; until then the move would be onto
        // itself.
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
    // Shrinks only now: before the moves, the bytes past the new size still held text to be kept.
    if (newSize < oldSize)
        text.resize(newSize);

    target.FileEncoding = FileEncoding;
    target.EncodingPending = false;
    // Sections keep their numbers in the name index unless one of them went.
    if (removed)
        target.DropNameIndex();
    target.FileBytes = FromWorking(text, FileEncoding, target.Tail);
}

bool ProfileEditor::WrittenAsWorking() const
{
    // In any other encoding, or with a tail, the file's bytes have to be made from the working
    // text by FromWorking.
    return (FileEncoding == Encoding::Utf8 || FileEncoding == Encoding::Windows1252) &&
           Base.Tail.isEmpty();
}

QByteArray ProfileEditor::Encode(QStringView text) const
{
    return EncodeWorking(text, FileEncoding);
}
// Blanks around the key are dropped, the value is encoded as given. The line has no break yet;
// callers add it.
QByteArray ProfileEditor::Line(const QString& key, const QString& value) const
{
    return Encode(TrimBlanks(key)) + '=' + Encode(value);
}

int ProfileEditor::BaseSection(const QString& folded) const
{
    const int found = Base.Find(Cache::Folded(folded));
    if (found < 0)
        return -1;
    const auto it = Touched.find(static_cast<std::size_t>(found));
    // If the first section of the name was removed, no later one needs looking for, as
    // RemoveSection takes them all.
    return it != Touched.end() && it->second.Removed ? -1 : found;
}

// The pointer is for immediate use: one into Added does not outlast the next AppendSection.
ProfileEditor::Cache* ProfileEditor::Find(const QString& folded)
{
    if (const int found = BaseSection(folded); found >= 0)
        return &Touch(static_cast<std::size_t>(found));
    if (const auto it = AddedByName.constFind(folded); it != AddedByName.constEnd())
        return &Added[it.value()].Text;
    return nullptr;
}

// Copies the section on its first edit; later edits go on from the edited copy. Not to be called
// for a removed section, whose piece holds no section at all: both callers check that first.
ProfileEditor::Cache& ProfileEditor::Touch(std::size_t s)
{
    const auto [it, fresh] = Touched.try_emplace(s);
    Cache& piece = it->second.Text;
    if (fresh) {
        const qsizetype start = Base.Sections[s].Start;
        piece.FileEncoding = FileEncoding;
        piece.WorkingBytes = Base.WorkingBytes.sliced(start, Base.EndOf(s) - start);
        // Entries lie relative to their section's start: the parsed ones hold as they are.
        piece.Sections.push_back(Base.Sections[s]);
        // With the start at 0, the entries' relative offsets are also positions in the piece's
        // text, which Put and RemoveKey rely on.
        piece.Sections.front().Start = 0;
    }
    return piece;
}

void ProfileEditor::Splice(Cache& piece, std::vector<Change> changes)
{
    piece.Splice(std::move(changes));
    Changed = true;
}

void ProfileEditor::EndLastLine()
{
    // The first new section already saw to the old last line, and new sections end with a break.
    if (!Added.empty())
        return;
    if (Base.Sections.empty()) {
        BreakAfterBase = !EndsWithBreak(Base.WorkingBytes);
        Changed = Changed || BreakAfterBase;
        return;
    }
    const std::size_t last = Base.Sections.size() - 1;
    const auto it = Touched.find(last);
    // An untouched last section is checked in Base, so it is copied only if it lacks the break. If
    // it was removed, the text before it ends with a break already, since its header began a line.
    if (it == Touched.end() ? EndsWithBreak(Base.WorkingBytes) : it->second.Removed)
        return;
    Cache& piece = Touch(last);
    const qsizetype end = piece.WorkingBytes.size();
    if (!EndsWithBreak(piece.WorkingBytes))
        Splice(piece, {Change{end, end, Break}});
}

void ProfileEditor::Put(Cache& piece, const QString& key, const QString& value)
{
    if (const Cache::Entry* e = piece.FindEntry(0, Cache::FoldedKey(key))) {
        const QByteArray valueBytes = Encode(value);
        const qsizetype begin = e->Value.Begin;
        const qsizetype end = e->Value.End;
        // Writing the value already there leaves Changed alone. Otherwise only the value's bytes
        // are replaced, so the key keeps its spelling in the file.
        if (QByteArrayView(piece.WorkingBytes).sliced(begin, end - begin) != valueBytes)
            Splice(piece, {Change{begin, end, valueBytes}});
        return;
    }
    // In "[A]\nx=1\n\n" the new line goes in at 8, so the blank line stays below it.
    const std::vector<Cache::Entry>& entries = piece.EntriesOf(0);
    // A new key follows the last key of its section.
    qsizetype at = entries.empty() ? piece.BodyOf(0) : entries.back().Where.Next;
    // In "[A]\nx=1" the position is 7, the end of an unfinished line. The break goes in first and
    // the position moves past it; the entries looked up above are not used after that.
    if (at == piece.WorkingBytes.size() && !EndsWithBreak(piece.WorkingBytes)) {
        Splice(piece, {Change{at, at, Break}});
        at = piece.WorkingBytes.size();
    }
    piece.SpliceLines({Change{at, at, Line(key, value) + BreakBefore(piece.WorkingBytes, at)}});
    Changed = true;
}

QByteArray ProfileEditor::BreakBefore(const QByteArray& text, qsizetype at) const
{
    // After "x=1\r\n" the position is 5, with LF at 4 and CR at 3, so the new line ends in CRLF
    // even if the file's first break was a lone LF.
    if (at > 0 && text[at - 1] == '\n')
        return at > 1 && text[at - 2] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    if (at > 0 && text[at - 1] == '\r')
        return QByteArrayLiteral("\r");
    return Break;
}

void ProfileEditor::RemoveKey(Cache& piece, const QString& key)
{
    const Cache::FoldedKey foldedKey(key);
    // Every entry of the key in the section goes, so no older duplicate shows up.
    std::vector<Change> removals;
    // The lines are collected first and removed in one go, as a splice changes the entries being
    // walked.
    for (const Cache::Entry& e : piece.EntriesOf(0)) {
        if (piece.KeyIs(0, e, foldedKey))
            removals.push_back(Change{e.Where.Start, e.Where.Next, {}});
    }
    if (!removals.empty()) {
        piece.SpliceLines(std::move(removals));
        Changed = true;
    }
}

void ProfileEditor::RemoveSection(const QString& section, const QString& folded)
{
    // Every section of the name goes, so the name is really gone from the file.
    const Cache::Wanted wanted = Cache::WantedFor(section);
    for (std::size_t s = 0; s < Base.Sections.size(); ++s) {
        if (!Cache::Matches(Base.Sections[s], wanted))
            continue;
        // A section not edited before gets an empty piece here, without its text being copied.
        Piece& piece = Touched[s];
        if (!piece.Removed) {
            piece = Piece{{}, true};
            Changed = true;
        }
    }
    for (Piece& piece : Added) {
        if (!piece.Removed && piece.Text.Sections.front().FoldedName() == folded) {
            // The emptied piece keeps its place in Added, so the indexes in AddedByName stay true
            // for the others.
            piece = Piece{{}, true};
            Changed = true;
        }
    }
    AddedByName.remove(folded);
}

void ProfileEditor::AppendSection(const QString& section, const QString& folded,
                                  const QByteArray& firstLine)
{
    // Has to run before the new piece joins Added, since it does nothing once Added holds one.
    EndLastLine();
    const QString name = TrimBlanks(section).toString();
    Piece piece;
    piece.Text.FileEncoding = FileEncoding;
    piece.Text.WorkingBytes = '[' + Encode(name) + ']' + Break + firstLine;
    Cache::Section s;
    s.Name = name;
    piece.Text.Sections.push_back(std::move(s));
    // The size before the push is the index the new piece will have.
    AddedByName.insert(folded, Added.size());
    Added.push_back(std::move(piece));
    Changed = true;
}

} // namespace Linksmere::Data
