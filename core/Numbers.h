#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Linksmere::Core {

// Blanks are spaces and tabs: what numbers, names and values in the files are trimmed of.
constexpr bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}
// Blanks and control characters: what a typed field may hold and still count as empty.
constexpr bool IsBlankOrControl(char32_t c)
{
    return c <= 0x20;
}
// True when the text (UTF-8) holds nothing but blanks and control characters.
bool IsBlankText(std::string_view text);

// The one-decimal display used by every view and the report: the value is taken to 18
// significant digits, then the decimal text is rounded at the first decimal with halves
// away from zero. A result that rounds to zero has no sign.
std::string FormatOneDecimal(long double value, std::string_view decimalSeparator = ".");
// A figure held in tenths (a rating, a differential), shown the same way.
std::string FormatTenths(std::int64_t tenths, std::string_view decimalSeparator = ".");
// The same text added to the end of out, for a table of many figures.
void AppendTenths(std::string& out, std::int64_t tenths, std::string_view decimalSeparator = ".");

// The integer rule shared by the data files and every typed integer: leading blanks, then
// an optional sign and decimal digits within 32 bits, or "$", "x", "X", "0x", "0X" and one
// to eight hex digits (80000000 and up wrap to negative). Anything else is not an integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// A typed decimal number (UTF-8): blanks around it, an optional sign, decimal digits with the
// given decimal separator, an optional exponent; no thousands separators. A lone separator
// is 0. The result is the long double nearest the text, or nothing when the text is not
// such a number or is out of range.
std::optional<long double> ParseDecimal(std::string_view text, std::string_view separator);

// A typed rating in tenths: the value times ten in long double, rounded to the nearest
// integer with halves to even, so a typed second decimal of 5 is an exact half (72.25 gives
// 722). Nothing when the text is no number or the tenths do not fit an int.
std::optional<int> ParseTenths(std::string_view text, std::string_view separator);

} // namespace Linksmere::Core
