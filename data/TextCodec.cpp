#include "TextCodec.h"

#include <array>
#include <cstring>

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
    if (byte >= 0x80 && byte <= 0x9F)
        return High1252[byte - 0x80];
    return byte;
}

std::optional<char> Encode1252(char16_t ch)
{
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
    return bytes.size() >= n && std::memcmp(bytes.constData(), prefix, static_cast<size_t>(n)) == 0;
}

} // namespace

bool IsValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        // Plain ASCII runs, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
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
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QByteArray ToWorking(const QByteArray& fileBytes, Encoding& encoding)
{
    if (StartsWith(fileBytes, "\xEF\xBB\xBF", 3)) {
        encoding = Encoding::Utf8Bom;
        return fileBytes.mid(3);
    }
    if (StartsWith(fileBytes, "\xFF\xFE", 2)) {
        encoding = Encoding::Utf16LeBom;
        const qsizetype units = (fileBytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const auto* src = reinterpret_cast<const unsigned char*>(fileBytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(static_cast<char16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
        return text.toUtf8();
    }
    encoding = IsValidUtf8(fileBytes.constData(), fileBytes.size()) ? Encoding::Utf8
                                                                    : Encoding::Windows1252;
    return fileBytes;
}

QByteArray FromWorking(const QByteArray& working, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Windows1252:
        return working;
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3) + working;
    case Encoding::Utf16LeBom: {
        const QString text = QString::fromUtf8(working);
        QByteArray out;
        out.reserve(2 + text.size() * 2);
        out.append("\xFF\xFE", 2);
        for (QChar ch : text) {
            out.append(static_cast<char>(ch.unicode() & 0xFF));
            out.append(static_cast<char>(ch.unicode() >> 8));
        }
        return out;
    }
    }
    return working;
}

QString DecodeWorking(const char* data, qsizetype size, Encoding encoding)
{
    if (encoding != Encoding::Windows1252)
        return QString::fromUtf8(data, size);
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = QChar(Decode1252(static_cast<unsigned char>(data[i])));
    return text;
}

std::optional<QByteArray> EncodeWorking(QStringView text, Encoding encoding)
{
    if (encoding != Encoding::Windows1252)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const std::optional<char> byte = Encode1252(ch.unicode());
        if (!byte)
            return std::nullopt;
        out.append(*byte);
    }
    return out;
}

QByteArray Windows1252ToUtf8(const QByteArray& working)
{
    return DecodeWorking(working.constData(), working.size(), Encoding::Windows1252).toUtf8();
}

} // namespace Linksmere::Data
