/*
 * Turns file bytes into 8-bit working text and back, and converts spans of that text to and from
 * QString. ToWorking strips the byte-order mark and a closing mark or odd byte, and FromWorking
 * puts them back, so it needs the encoding and tail that ToWorking found. In between,
 * DecodeWorking reads spans and EncodeWorking makes bytes for new text. UTF-16 goes through
 * AppendUnits on the way in and UnitsOf on the way out, which must stay exact inverses. No state
 * is kept between calls.
 */
#include "TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace Linksmere::Data {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 controls.
constexpr std::array<char16_t, 32> High1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t Decode1252(unsigned char byte)
{
    // Outside 0x80..0x9F, Windows-1252 and Latin-1 agree, so the byte is its own code unit; 0x80
    // gives U+20AC, while 0xE9 stays U+00E9.
    if (byte >= 0x80 && byte <= 0x9F)
        return High1252[byte - 0x80];
    return byte;
}

std::optional<char> Encode1252(char16_t ch)
{
    // U+0080..U+009F must go through the table: U+0081 is found there and encodes as 0x81, but
    // U+0080 is not, because byte 0x80 means U+20AC.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (std::size_t i = 0; i < High1252.size(); ++i) {
        if (High1252[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

bool StartsWith(const QByteArray& bytes, const char* prefix, qsizetype n)
{
    // The size test has to come first, or memcmp would read past the end of a file shorter than
    // the mark.
    return bytes.size() >= n && std::memcmp(bytes.constData(), prefix, static_cast<size_t>(n)) == 0;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at p, or 0.
int Utf8SequenceAt(const unsigned char* p, const unsigned char* end, std::uint32_t& codePoint)
{
    const unsigned char c = *p;
    int extra = 0;
    std::uint32_t cp = 0;
    // The lead byte ranges leave out 0xC0 and 0xC1, which could only start overlong forms, and
    // 0xF5 upwards, which would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence needs extra + 1 bytes, so one cut off by the end of the data is refused before
    // its missing bytes are read.
    if (end - p <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    codePoint = cp;
    return extra + 1;
}

// Skips a run of ASCII bytes, eight at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end)
{
    while (end - p >= 8) {
        std::uint64_t chunk;
        // memcpy lets the eight bytes be read at any alignment. The mask tests the top bit of each
        // byte, so byte order does not matter.
        std::memcpy(&chunk, p, 8);
        if (chunk & 0x8080808080808080ull)
            break;
        p += 8;
    }
    // Finds the exact stopping place inside a block that held a non-ASCII byte, and covers the
    // last bytes when fewer than eight are left.
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

struct Utf8Census
{
    qsizetype Sequences = 0; // well-formed sequences of two or more bytes
    qsizetype Stray = 0;     // bytes that are no part of one
};

Utf8Census CountUtf8(const char* data, qsizetype size)
{
    Utf8Census census;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    for (;;) {
        p = SkipAscii(p, end);
        if (p >= end)
            return census;
        std::uint32_t cp = 0;
        if (const int n = Utf8SequenceAt(p, end, cp)) {
            ++census.Sequences;
            p += n;
        } else {
            // Only one byte is passed over, so a sequence may still start at the next one. E2 82
            // followed by a letter counts as two stray bytes.
            ++census.Stray;
            ++p;
        }
    }
}

bool IsUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16LeBom || encoding == Encoding::Utf16BeBom;
}

// UTF-16 code units in an 8-bit form: UTF-8 for every pair and every other unit, lone
// surrogates included, so that the way back gives exactly the same units.
void AppendUnits(QByteArray& out, const char16_t* units, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        std::uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, written as four bytes. A
            // surrogate without its partner keeps its value and takes the three-byte branch: D800
            // becomes ED A0 80.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        if (u < 0x80) {
            out.append(static_cast<char>(u));
        } else if (u < 0x800) {
            out.append(static_cast<char>(0xC0 | (u >> 6)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out.append(static_cast<char>(0xE0 | (u >> 12)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (u >> 18)));
            out.append(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

// The way back from AppendUnits. Utf8SequenceAt cannot be used here, since it refuses the
// three-byte form of a lone surrogate; this reader takes the length from the lead byte alone and
// does not check the continuation bytes.
QString UnitsOf(const char* data, qsizetype size)
{
    QString text;
    text.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        int extra = 0;
        std::uint32_t u = c;
        if (c >= 0xF0) {
            extra = 3;
            u = c & 0x07;
        } else if (c >= 0xE0) {
            extra = 2;
            u = c & 0x0F;
        } else if (c >= 0xC0) {
            extra = 1;
            u = c & 0x1F;
        }
        // ASCII, a continuation byte with no lead and a sequence cut short by the end each give
        // one unit with the byte's own value, so no byte is dropped.
        if (extra == 0 || end - p <= extra) {
            text.append(QChar(static_cast<char16_t>(c)));
            ++p;
            continue;
        }
        for (int i = 1; i <= extra; ++i)
            u = (u << 6) | (p[i] & 0x3F);
        p += extra + 1;
        if (u >= 0x10000) {
            // Splits a pair again: U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
            // lower ten bits DE00.
            text.append(QChar(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10))));
            text.append(QChar(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF))));
        } else {
            text.append(QChar(static_cast<char16_t>(u)));
        }
    }
    return text;
}

// Old DOS editors end a file with 0x1A; the file ends there, and a rewrite keeps the mark.
void SplitEndOfFileMark(WorkingText& w)
{
    // Just one mark is taken off; if the file ends with two, the first stays in the text.
    if (w.Text.endsWith('\x1a')) {
        w.Text.chop(1);
        w.Tail = QByteArrayLiteral("\x1a");
    }
}

} // namespace

Encoding ClassifyEightBit(const QByteArray& working)
{
    // Pure ASCII and empty text have no stray bytes and so count as UTF-8. A tie does too: one
    // sequence and one stray byte give UTF-8.
    const Utf8Census census = CountUtf8(working.constData(), working.size());
    return census.Stray == 0 || census.Sequences >= census.Stray ? Encoding::Utf8
                                                                 : Encoding::Windows1252;
}

WorkingText ToWorking(const QByteArray& fileBytes)
{
    WorkingText w;
    if (StartsWith(fileBytes, "\xEF\xBB\xBF", 3)) {
        w.FileEncoding = Encoding::Utf8Bom;
        w.Text = fileBytes.mid(3);
        SplitEndOfFileMark(w);
        return w;
    }
    const bool le = StartsWith(fileBytes, "\xFF\xFE", 2);
    if (le || StartsWith(fileBytes, "\xFE\xFF", 2)) {
        w.FileEncoding = le ? Encoding::Utf16LeBom : Encoding::Utf16BeBom;
        // The division leaves out an odd last byte, which goes into Tail below.
        const qsizetype units = (fileBytes.size() - 2) / 2;
        std::u16string buffer(static_cast<std::size_t>(units), u'\0');
        const auto* src = reinterpret_cast<const unsigned char*>(fileBytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i) {
            const unsigned a = src[2 * i];
            const unsigned b = src[2 * i + 1];
            // The units are put together by hand, so the result does not depend on the machine's
            // byte order: 41 00 in a little-endian file is 0x0041.
            buffer[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(le ? a | (b << 8) : (a << 8) | b);
        }
        w.Text.reserve(units);
        AppendUnits(w.Text, buffer.data(), units);
        if ((fileBytes.size() - 2) % 2 != 0)
            w.Tail = fileBytes.right(1);
        return w;
    }
    w.Text = fileBytes;
    SplitEndOfFileMark(w);
    w.EightBitPending = true;
    return w;
}

QByteArray FromWorking(const QByteArray& working, Encoding encoding, const QByteArray& tail)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Windows1252:
        // Without a mark the working text is the file's own bytes, so nothing is converted,
        // whichever of the two encodings was settled on.
        return working + tail;
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3) + working + tail;
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        const bool le = encoding == Encoding::Utf16LeBom;
        const QString units = UnitsOf(working.constData(), working.size());
        QByteArray out;
        out.reserve(2 + units.size() * 2 + tail.size());
        out.append(le ? "\xFF\xFE" : "\xFE\xFF", 2);
        for (QChar ch : units) {
            const auto lo = static_cast<char>(ch.unicode() & 0xFF);
            const auto hi = static_cast<char>(ch.unicode() >> 8);
            out.append(le ? lo : hi);
            out.append(le ? hi : lo);
        }
        out.append(tail);
        return out;
    }
    }
    return working;
}

namespace {

// A very long ASCII text (a name of a damaged or hostile file) is widened on several threads:
// most of the time goes to the system handing out the new string's pages, which threads do
// side by side.
QString WidenAscii(const char* data, qsizetype size)
{
    constexpr qsizetype InPartsFrom = qsizetype{8} << 20;
    if (size < InPartsFrom)
        return QString::fromLatin1(data, size);
    QString text(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one part,
    // and the calling thread does all the work.
    const qsizetype parts = std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 8);
    // Rounded up so that the parts cover everything: 8388609 bytes in 8 parts gives 1048577 each,
    // with the last part shorter.
    const qsizetype each = (size + parts - 1) / parts;
    const auto widen = [in, out](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            out[i] = in[i];
    };
    {
        // The parts do not overlap, so the threads need no lock. Each jthread joins when the
        // vector goes out of scope, so the text is complete before it is returned.
        std::vector<std::jthread> helpers;
        for (qsizetype from = each; from < size; from += each)
            helpers.emplace_back(widen, from, std::min(size, from + each));
        widen(0, std::min(size, each));
    }
    return text;
}

} // namespace

QString DecodeWorking(const char* data, qsizetype size, Encoding encoding)
{
    // This is the only use of the encoding here: text marked Utf8 and text marked Windows1252 read
    // alike, each sequence or stray byte judged by itself.
    if (IsUtf16(encoding))
        return UnitsOf(data, size);
    const auto* begin = reinterpret_cast<const unsigned char*>(data);
    const auto* end = begin + size;
    const auto* p = SkipAscii(begin, end);
    if (p == end)
        return WidenAscii(data, size);
    QString text;
    // Enough for the whole result, since no sequence gives more units than it has bytes.
    text.reserve(size);
    text.append(QLatin1StringView(data, p - begin));
    while (p < end) {
        const auto* run = SkipAscii(p, end);
        if (run != p) {
            text.append(QLatin1StringView(reinterpret_cast<const char*>(p), run - p));
            p = run;
            continue;
        }
        std::uint32_t cp = 0;
        if (const int n = Utf8SequenceAt(p, end, cp)) {
            // The code point itself: a decoder would drop a U+FEFF as a byte-order mark.
            if (QChar::requiresSurrogates(cp)) {
                text.append(QChar(QChar::highSurrogate(cp)));
                text.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                text.append(QChar(static_cast<char16_t>(cp)));
            }
            p += n;
        } else {
            text.append(QChar(Decode1252(*p)));
            ++p;
        }
    }
    return text;
}

QByteArray EncodeWorking(QStringView text, Encoding encoding)
{
    if (IsUtf16(encoding)) {
        QByteArray out;
        out.reserve(text.size());
        AppendUnits(out, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        return out;
    }
    if (encoding == Encoding::Windows1252) {
        QByteArray out;
        out.reserve(text.size());
        bool fits = true;
        for (QChar ch : text) {
            const std::optional<char> byte = Encode1252(ch.unicode());
            if (!byte) {
                fits = false;
                break;
            }
            out.append(*byte);
        }
        // Reading the bytes back catches those that would pass for UTF-8. U+00C3 U+00A9 encodes as
        // C3 A9, which reads as U+00E9, so that text goes in as UTF-8 instead.
        if (fits && DecodeWorking(out.constData(), out.size(), encoding) == text)
            return out;
    }
    // No byte-order mark is added here, even for Utf8Bom; FromWorking puts it before the whole
    // text.
    return text.toUtf8();
}

} // namespace Linksmere::Data
