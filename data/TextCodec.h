#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Linksmere::Data {

// How a profile file's bytes are read as text. Without a byte-order mark the file's own
// bytes are the working text (every byte that matters to the layout is ASCII in both
// UTF-8 and Windows-1252); a UTF-16 file is worked on as a lossless 8-bit form of its code
// units, so lone surrogates and every other unit come back exactly when it is written.
enum class Encoding
{
    Utf8,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom,
    Windows1252,
};

// A file's bytes split into what the parser works on and what goes around it.
struct WorkingText
{
    QByteArray Text;
    Encoding FileEncoding = Encoding::Utf8;
    // What ends the file outside the text, kept so that a rewrite gives it back: an odd
    // byte at the end of a UTF-16 file, or the end-of-file mark 0x1A of old DOS editors.
    QByteArray Tail;
    bool EightBitPending = false;
};

// Detects the encoding a byte-order mark gives. Reading needs no more than the mark (a span's
// own bytes tell how it reads), so a file without one comes back as Utf8 with
// EightBitPending set, for ClassifyEightBit to settle before text is written into it.
WorkingText ToWorking(const QByteArray& fileBytes);
// Valid UTF-8, or more valid UTF-8 sequences than stray bytes, is UTF-8; anything else is
// Windows-1252.
Encoding ClassifyEightBit(const QByteArray& working);
QByteArray FromWorking(const QByteArray& working, Encoding encoding, const QByteArray& tail);

// Text of a span of working bytes. Outside UTF-16 each span reads as UTF-8 when it is valid
// UTF-8 and as Windows-1252 otherwise, so one stray byte changes nothing around it.
QString DecodeWorking(const char* data, qsizetype size, Encoding encoding);
// Working bytes for new text. A Windows-1252 file takes the text in Windows-1252 when every
// character fits and the bytes cannot be taken for UTF-8; otherwise the text goes in as
// UTF-8, and reads back the same either way.
QByteArray EncodeWorking(QStringView text, Encoding encoding);

} // namespace Linksmere::Data
