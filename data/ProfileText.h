#pragma once

// Inside the profile service (Profile*.cpp) only: how names and lines of a profile file are
// read. Blanks, folding and hashing of names, and the spans and lines of the working text.
// The small pieces are inline, since the parse and every lookup run them for each line.

#include "core/Numbers.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <optional>

namespace Linksmere::Data::Detail {

// Blanks are spaces and tabs, around names and values alike.
inline QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && Core::IsBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && Core::IsBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// An ASCII capital as case folding gives it; any other unit as it is.
constexpr char16_t LowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// The very same string: one buffer, the same units of it.
inline bool SameString(const QString& a, const QString& b)
{
    return a.isSharedWith(b) && a.constData() == b.constData() && a.size() == b.size();
}

// The name with its letter case folded; a long name's answer is remembered for the last one on
// this thread.
QString FoldCase(const QString& name);
// Whether every unit is ASCII; remembered as FoldCase's answer is.
bool IsAscii(const QString& name);
// Two ASCII names the same but for letter case, compared without a folded copy of either.
bool SameAsciiName(const QString& a, const QString& b);

// The name as lookups compare it: trimmed of blanks and folded. A name that needs neither is
// the same string, not a copy (a name may be very long).
inline QString Fold(const QString& name)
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
inline quint64 HashFolded(const QString& folded)
{
    return BoundedHash(folded.size(), [&folded](qsizetype i) { return folded[i].unicode(); });
}

// [Begin, End) of the working text.
struct Span
{
    qsizetype Begin = 0;
    qsizetype End = 0;
};

// A NUL ends a name, key or value on its line, as the Windows profile functions read it.
inline Span CutAtNul(const char* data, Span s)
{
    if (const void* nul = std::memchr(data + s.Begin, '\0', static_cast<size_t>(s.End - s.Begin)))
        s.End = static_cast<const char*>(nul) - data;
    return s;
}

inline Span TrimSpan(const char* data, Span s)
{
    while (s.Begin < s.End && Core::IsBlank(data[s.Begin]))
        ++s.Begin;
    while (s.End > s.Begin && Core::IsBlank(data[s.End - 1]))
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
inline Line LineAt(const char* data, qsizetype size, qsizetype start)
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
inline std::optional<Span> HeaderName(const char* data, const Line& line)
{
    qsizetype p = line.Start;
    while (p < line.End && Core::IsBlank(data[p]))
        ++p;
    if (p >= line.End || data[p] != '[')
        return std::nullopt;
    const void* close = ::memrchr(data + p + 1, ']', static_cast<size_t>(line.End - p - 1));
    if (!close)
        return std::nullopt;
    return TrimSpan(data, CutAtNul(data, Span{p + 1, static_cast<const char*>(close) - data}));
}

} // namespace Linksmere::Data::Detail
