/*
 * Converts between numbers and the text shown or typed for them, with the decimal separator always
 * supplied by the caller instead of taken from the C locale. Figures in tenths are normally
 * written straight from their integer digits, and only very large ones go through the long double
 * formatter, which rounds on decimal text. In the other direction, typed decimals are checked by
 * hand, rebuilt with a point for from_chars, and then scaled to tenths if a rating is wanted.
 * Integers have a separate parser that also takes hex. No state is kept between calls, and the
 * parsers report bad input as an empty optional.
 */
#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace Linksmere::Core {

namespace {

// AppendTenths relies on this being at least 17: below its Exact limit a count of tenths has up to
// 17 digits, and with fewer kept here the two ways of formatting would disagree.
constexpr int SignificantDigits = 18;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool IsBlankText(std::string_view text)
{
    // Every byte of a multi-byte character is 0x80 or more, so bytes are judged alone.
    return std::all_of(text.cbegin(), text.cend(),
                       [](char c) { return IsBlankOrControl(static_cast<unsigned char>(c)); });
}

std::string FormatOneDecimal(long double value, std::string_view decimalSeparator)
{
    // Infinities and NaN must leave here, since their printed text has no digits or exponent for
    // the steps below to read.
    if (!std::isfinite(value)) {
        if (std::isnan(value))
            return "NAN";
        return value < 0 ? "-INF" : "INF";
    }

    // "-d.ddddddddddddddddde+XXXX": the value's first 18 significant digits and its exponent.
    char buffer[64];
    // One digit stands before the point, so the precision is one less than the digits wanted.
    std::snprintf(buffer, sizeof buffer, "%.*Le", SignificantDigits - 1, value);
    const std::string_view text(buffer);

    const bool negative = text.front() == '-';
    std::string digits;
    std::size_t pos = negative ? 1 : 0;
    // Only digits are collected, so whatever decimal point the C locale prints is dropped. The
    // loop stops on the 'e', which is where the exponent is then read from.
    for (; pos < text.size() && text[pos] != 'e'; ++pos) {
        if (text[pos] >= '0' && text[pos] <= '9')
            digits += text[pos];
    }
    const int exponent = std::atoi(buffer + pos + 1);

    // Digit k of the text weighs 10^(exponent - k); the tenths digit is k = exponent + 1.
    const long long keep = static_cast<long long>(exponent) + 2;
    std::string tenths; // the value in tenths, as decimal digits
    int roundDigit = 0;
    // For 72.25 the exponent is 1, so keep is 3: tenths becomes "722" and the round digit is 5,
    // giving 72.3. Values with more places than digits are padded with zeros. For 0.05 keep is 0
    // and the first digit decides the rounding; anything smaller leaves tenths empty and ends as
    // zero.
    if (keep > 0) {
        const auto count = static_cast<std::size_t>(keep);
        if (count <= digits.size()) {
            tenths = digits.substr(0, count);
            if (count < digits.size())
                roundDigit = digits[count] - '0';
        } else {
            tenths = digits + std::string(count - digits.size(), '0');
        }
    } else if (keep == 0) {
        roundDigit = digits.front() - '0';
    }

    // The carry runs left through nines: 9.96 gives "99" with round digit 6, which turns into "00"
    // and then "100", shown as 10.0. An empty tenths becomes "1", so 0.05 shows as 0.1.
    if (roundDigit >= 5) {
        std::size_t i = tenths.size();
        while (i > 0 && tenths[i - 1] == '9') {
            tenths[i - 1] = '0';
            --i;
        }
        if (i == 0)
            tenths.insert(tenths.begin(), '1');
        else
            ++tenths[i - 1];
    }

    const auto firstNonZero = tenths.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) about "0" + std::string(...).
        std::string zero(1, '0');
        zero += decimalSeparator;
        zero += '0';
        return zero;
    }
    tenths.erase(0, firstNonZero);
    // Guarantees a digit before the separator: "3" becomes "03" and is shown as 0.3.
    if (tenths.size() < 2)
        tenths.insert(tenths.begin(), '0');

    std::string result;
    if (negative)
        result += '-';
    result.append(tenths, 0, tenths.size() - 1);
    result += decimalSeparator;
    result += tenths.back();
    return result;
}

std::string FormatTenths(std::int64_t tenths, std::string_view decimalSeparator)
{
    std::string text;
    AppendTenths(text, tenths, decimalSeparator);
    return text;
}

void AppendTenths(std::string& out, std::int64_t tenths, std::string_view decimalSeparator)
{
    // Whole tenths need no rounding: their own digits, as FormatOneDecimal gives them for every
    // count of tenths its significant digits hold, without its work for any value.
    constexpr std::int64_t Exact = 100'000'000'000'000'000;
    // Besides choosing the slower path, this keeps the lowest 64-bit value away from the negation
    // below, which would overflow on it.
    if (tenths <= -Exact || tenths >= Exact) {
        out += FormatOneDecimal(static_cast<long double>(tenths) / 10.0L, decimalSeparator);
        return;
    }
    const auto magnitude = static_cast<std::uint64_t>(tenths < 0 ? -tenths : tenths);
    // The sign is written separately because the whole part may be 0: -5 must give -0.5.
    if (tenths < 0)
        out += '-';
    char digits[24];
    const std::to_chars_result end =
        std::to_chars(std::begin(digits), std::end(digits), magnitude / 10);
    out.append(digits, end.ptr);
    out += decimalSeparator;
    out += static_cast<char>('0' + magnitude % 10);
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    text.remove_prefix(pos);
    if (text.empty())
        return std::nullopt;

    std::size_t prefix = 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X')
        prefix = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        prefix = 2;

    if (prefix > 0) {
        text.remove_prefix(prefix);
        // Eight hex digits fill exactly 32 bits, so the limit keeps the accumulation from
        // overflowing. A bare prefix is refused too.
        if (text.empty() || text.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const char c : text) {
            const int digit = HexValue(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // 80000000 and up stand for the negative values of the same bits.
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // The negative side reaches one further, so -2147483648 is accepted while 2147483648 is not.
    // Testing after each digit keeps magnitude small however long the text is.
    const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<long double> ParseDecimal(std::string_view text, std::string_view separator)
{
    std::size_t pos = 0;
    std::size_t end = text.size();
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    while (end > pos && IsBlank(text[end - 1]))
        --end;

    bool negative = false;
    bool hasSign = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        hasSign = true;
        ++pos;
    }
    std::string whole;
    while (pos < end && IsDigit(text[pos]))
        whole += text[pos++];
    bool hasSeparator = false;
    std::string fraction;
    if (!separator.empty() && text.substr(pos, end - pos).starts_with(separator)) {
        hasSeparator = true;
        pos += separator.size();
        while (pos < end && IsDigit(text[pos]))
            fraction += text[pos++];
    }
    if (whole.empty() && fraction.empty()) {
        // Accepts the separator entirely by itself; with a sign or an exponent attached there is
        // no number.
        if (hasSeparator && !hasSign && pos == end)
            return 0.0L;
        return std::nullopt;
    }
    // Rebuilt in the form from_chars reads, whatever the separator.
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about "-" + std::string(...).
    std::string number;
    if (negative)
        number += '-';
    // A missing whole part is filled in, so ".5" is passed on as "0.5". A typed leading plus is
    // left out, as from_chars accepts only a minus there.
    number += whole.empty() ? std::string(1, '0') : whole;
    if (!fraction.empty())
        number += "." + fraction;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        std::string exponent;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            if (text[pos] == '-')
                exponent += '-';
            ++pos;
        }
        const std::size_t signLength = exponent.size();
        while (pos < end && IsDigit(text[pos]))
            exponent += text[pos++];
        if (exponent.size() == signLength)
            return std::nullopt;
        number += "e" + exponent;
    }
    // Leftover characters reject the whole text, so "1,234" fails when the separator is a point.
    if (pos != end)
        return std::nullopt;

    long double value = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || stop != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<int> ParseTenths(std::string_view text, std::string_view separator)
{
    const std::optional<long double> value = ParseDecimal(text, separator);
    if (!value)
        return std::nullopt;
    // Under the default rounding mode halves go to even, so typed 72.25 is stored as 722, although
    // FormatOneDecimal would show that value as 72.3.
    const long double tenths = std::nearbyintl(*value * 10.0L);
    // A rating that cannot be held is refused rather than wrapped to some other number.
    if (!(tenths >= static_cast<long double>(INT_MIN) &&
          tenths <= static_cast<long double>(INT_MAX)))
        return std::nullopt;
    return static_cast<int>(tenths);
}

} // namespace Linksmere::Core
