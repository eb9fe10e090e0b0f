#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace Linksmere::Data {

// How a profile file's bytes are read as text. UTF-8 and Windows-1252 keep the file's own
// bytes as the working text (every byte that matters to the layout is ASCII in both);
// UTF-16LE is turned into UTF-8 for work and back into UTF-16LE when written.
enum class Encoding
{
    Utf8,
    Utf8Bom,
    Utf16LeBom,
    Windows1252,
};

bool IsValidUtf8(const char* data, qsizetype size);

// Detects the encoding and returns the working bytes (without any byte-order mark).
QByteArray ToWorking(const QByteArray& fileBytes, Encoding& encoding);
QByteArray FromWorking(const QByteArray& working, Encoding encoding);

QString DecodeWorking(const char* data, qsizetype size, Encoding encoding);
// Empty when a character does not fit the encoding.
std::optional<QByteArray> EncodeWorking(QStringView text, Encoding encoding);

// Working bytes of a Windows-1252 file re-encoded as UTF-8.
QByteArray Windows1252ToUtf8(const QByteArray& working);

} // namespace Linksmere::Data
