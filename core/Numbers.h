#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Linksmere::Core {

// The one-decimal display used by every view and the report: the value is taken to 18
// significant digits, then the decimal text is rounded at the first decimal with halves
// away from zero. A result that rounds to zero has no sign.
std::string FormatOneDecimal(long double value, std::string_view decimalSeparator = ".");

// The integer rule shared by the data files and every typed integer: leading blanks, then
// an optional sign and decimal digits within 32 bits, or "$", "x", "X", "0x", "0X" and one
// to eight hex digits (80000000 and up wrap to negative). Anything else is not an integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

} // namespace Linksmere::Core
