/*
 * Checks how numbers become text and text becomes numbers: one-decimal formatting, tenths held as
 * integers, integer parsing, tenths parsing and the blank-text test. Each rule is a pair of
 * functions, where the one ending in _data fills a table and Qt Test then runs the other once per
 * row. The rows cluster at the edges of a rule, so a changed rounding mode or digit limit shows up
 * as a named row. Nothing is carried from one row to the next, and the order of rows does not
 * matter.
 */
#include "core/Numbers.h"

#include <QtTest>

#include <cmath>

using namespace Linksmere::Core;

// Qt has no built-in metatype for long double, and a test table can only hold column types that
// the metatype system knows.
Q_DECLARE_METATYPE(long double)

class TestNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void FormatOneDecimalRounding_data();
    void FormatOneDecimalRounding();
    void FormatTenthsRule_data();
    void FormatTenthsRule();
    void ParseIntegerRule_data();
    void ParseIntegerRule();
    void ParseTenthsRule_data();
    void ParseTenthsRule();
    void IsBlankTextRule_data();
    void IsBlankTextRule();
};

// The value column is long double so that a row can tell apart inputs that would be the same
// number as a double. Halves round away from zero here, unlike in ParseTenths, where they go to
// the even neighbour.
void TestNumbers::FormatOneDecimalRounding_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString dot = QStringLiteral(".");
    // 0.25 is exact in binary, so this is a true half. Rounding to even would give 0.2.
    QTest::newRow("half up") << 0.25L << dot << QStringLiteral("0.3");
    QTest::newRow("negative half away from zero") << -0.25L << dot << QStringLiteral("-0.3");
    // The double nearest 5.05 is about 5.04999999999999982, and widening it does not bring back
    // the lost part. At 18 digits it is still below the half, so the result is 5.0 and not 5.1.
    QTest::newRow("double just below a half")
        << static_cast<long double>(5.05) << dot << QStringLiteral("5.0");
    QTest::newRow("worked average") << 25.875L << dot << QStringLiteral("25.9");
    QTest::newRow("exact half at second decimal") << 25.25L << dot << QStringLiteral("25.3");
    // The sign is dropped when the rounded digits are all zero, so no "-0.0" reaches the user.
    QTest::newRow("negative rounding to zero has no sign")
        << -0.04L << dot << QStringLiteral("0.0");
    QTest::newRow("negative zero") << -0.0L << dot << QStringLiteral("0.0");
    QTest::newRow("zero") << 0.0L << dot << QStringLiteral("0.0");
    QTest::newRow("tenths of a differential") << 212 / 10.0L << dot << QStringLiteral("21.2");
    // 212 / 10.0 as a double is about 21.1999999999999993. The error is far from any half, so it
    // still reads 21.2.
    QTest::newRow("double tenths")
        << static_cast<long double>(212 / 10.0) << dot << QStringLiteral("21.2");
    QTest::newRow("negative tenths") << -23 / 10.0L << dot << QStringLiteral("-2.3");
    QTest::newRow("small half rounds up to a tenth") << 0.05L << dot << QStringLiteral("0.1");
    QTest::newRow("small negative half") << -0.05L << dot << QStringLiteral("-0.1");
    QTest::newRow("tiny value") << 1e-30L << dot << QStringLiteral("0.0");
    // Taken to 18 digits first: 0.2499999999999999999 reads as 0.250000000000000000.
    QTest::newRow("eighteen digits decide")
        << 0.2499999999999999999L << dot << QStringLiteral("0.3");
    // All 18 digits, 249999999999999994, are kept here. The second decimal stays 4, so the value
    // rounds down.
    QTest::newRow("nineteenth digit ignored")
        << 0.249999999999999994L << dot << QStringLiteral("0.2");
    // Rounding 99.96 up carries through both nines and lengthens the whole part from two digits to
    // three.
    QTest::newRow("carry into a new digit") << 99.96L << dot << QStringLiteral("100.0");
    QTest::newRow("carry below one") << 0.96L << dot << QStringLiteral("1.0");
    // 1e30 does not fit a 64-bit mantissa exactly, so printing the stored value in full would show
    // stray digits. Places beyond the 18 kept digits are filled with zeros instead.
    QTest::newRow("large magnitude pads with zeros")
        << 1e30L << dot << QStringLiteral("1000000000000000000000000000000.0");
    QTest::newRow("large negative")
        << -1.5e25L << dot << QStringLiteral("-15000000000000000000000000.0");
    // The 21 digits are cut to 18: 123456789012345678|901 rounds up to ...679, and three zeros
    // fill the remaining places.
    QTest::newRow("more digits than are kept")
        << 123456789012345678901.0L << dot << QStringLiteral("123456789012345679000.0");
    QTest::newRow("comma separator") << 25.875L << QStringLiteral(",") << QStringLiteral("25,9");
    QTest::newRow("comma separator on zero")
        << -0.04L << QStringLiteral(",") << QStringLiteral("0,0");
}

void TestNumbers::FormatOneDecimalRounding()
{
    QFETCH(long double, value);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(FormatOneDecimal(value, separator.toStdString())), expected);
}

// Whole tenths are written from their digits; the text is FormatOneDecimal's for the same value.
void TestNumbers::FormatTenthsRule_data()
{
    QTest::addColumn<qint64>("tenths");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const QString dot = QStringLiteral(".");
    QTest::newRow("zero") << qint64(0) << dot << QStringLiteral("0.0");
    QTest::newRow("a tenth") << qint64(1) << dot << QStringLiteral("0.1");
    QTest::newRow("a whole") << qint64(10) << dot << QStringLiteral("1.0");
    QTest::newRow("a rating") << qint64(715) << dot << QStringLiteral("71.5");
    QTest::newRow("comma") << qint64(715) << QStringLiteral(",") << QStringLiteral("71,5");
    // The whole part of -5 tenths is 0, which has no sign of its own, so the minus must come from
    // the tenths value itself.
    QTest::newRow("negative below one") << qint64(-5) << dot << QStringLiteral("-0.5");
    QTest::newRow("negative differential") << qint64(-23) << dot << QStringLiteral("-2.3");
    QTest::newRow("largest stored rating") << qint64(65535) << dot << QStringLiteral("6553.5");
    // This is the largest number of 17 digits. The next two rows have 18, so the three together
    // cover both sides of the switch.
    QTest::newRow("last of the digits path")
        << qint64(99'999'999'999'999'999) << dot << QStringLiteral("9999999999999999.9");
    QTest::newRow("first past it")
        << qint64(100'000'000'000'000'000) << dot << QStringLiteral("10000000000000000.0");
    QTest::newRow("negative past it")
        << qint64(-100'000'000'000'000'007) << dot << QStringLiteral("-10000000000000000.7");
}

void TestNumbers::FormatTenthsRule()
{
    QFETCH(qint64, tenths);
    QFETCH(QString, separator);
    QFETCH(QString, expected);

    const std::string sep = separator.toStdString();
    QCOMPARE(QString::fromStdString(FormatTenths(tenths, sep)), expected);
    // Ties the two formatters together: 715 tenths and 71.5 must give the same text. A change to
    // the rounding or sign rule in one of them alone fails here.
    QCOMPARE(FormatTenths(tenths, sep),
             FormatOneDecimal(static_cast<long double>(tenths) / 10.0L, sep));
}

// Decimal input must fit the signed 32-bit range, while hex input is read as a 32-bit pattern.
// Blanks are skipped in front but refused behind.
void TestNumbers::ParseIntegerRule_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << QByteArray("72") << true << 72;
    QTest::newRow("negative") << QByteArray("-5") << true << -5;
    QTest::newRow("plus sign") << QByteArray("+7") << true << 7;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("leading blanks") << QByteArray(" \t 12") << true << 12;
    QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("one past largest") << QByteArray("2147483648") << false << 0;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << INT32_MIN;
    QTest::newRow("one past smallest") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("far too long") << QByteArray("99999999999999999999") << false << 0;
    QTest::newRow("hex 0x") << QByteArray("0x1F") << true << 31;
    QTest::newRow("hex 0X") << QByteArray("0X1f") << true << 31;
    QTest::newRow("hex x") << QByteArray("x1F") << true << 31;
    QTest::newRow("hex X") << QByteArray("Xff") << true << 255;
    QTest::newRow("hex dollar") << QByteArray("$a") << true << 10;
    QTest::newRow("hex after blanks") << QByteArray("  $10") << true << 16;
    QTest::newRow("hex largest positive") << QByteArray("$7FFFFFFF") << true << 2147483647;
    // $80000000 is 2147483648, the value refused as decimal above. As a bit pattern it is the
    // smallest int, so hex accepts it.
    QTest::newRow("hex wraps to smallest") << QByteArray("$80000000") << true << INT32_MIN;
    QTest::newRow("hex wraps to minus one") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("hex nine digits") << QByteArray("$100000000") << false << 0;
    // The limit counts digits, not size: this value is only 1, but leading zeros count towards the
    // eight allowed.
    QTest::newRow("hex nine digits with zeros") << QByteArray("0x000000001") << false << 0;
    QTest::newRow("sign before hex") << QByteArray("-$5") << false << 0;
    QTest::newRow("plus before hex") << QByteArray("+0x5") << false << 0;
    QTest::newRow("dollar alone") << QByteArray("$") << false << 0;
    // The leading 0 is not salvaged as a decimal zero; once a prefix is seen, at least one hex
    // digit must follow.
    QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
    QTest::newRow("bad hex digit") << QByteArray("$1G") << false << 0;
    QTest::newRow("decimal point") << QByteArray("72.0") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("72 ") << false << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << false << 0;
    QTest::newRow("letters") << QByteArray("abc") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << false << 0;
}

void TestNumbers::ParseIntegerRule()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, expected);

    // The view points into text, which lives until the end of the function. The length is passed
    // explicitly, so no terminator is searched for.
    const std::optional<std::int32_t> value =
        ParseInteger(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QCOMPARE(value.has_value(), valid);
    // An empty optional must not be dereferenced. The 0 in the expected column of invalid rows is
    // a filler and is not compared.
    if (valid)
        QCOMPARE(*value, expected);
}

void TestNumbers::ParseTenthsRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("tenths");

    const QString dot = QStringLiteral(".");
    const QString comma = QStringLiteral(",");
    // A second decimal of 5 is an exact half once multiplied in extended precision.
    QTest::newRow("72.35 rounds half to even up") << "72.35" << dot << true << 724;
    // 72.25 x 10 = 722.5 lies midway between 722 and 723, and the even one wins. Rounding halves
    // up would give 723.
    QTest::newRow("72.25 rounds half to even down") << "72.25" << dot << true << 722;
    QTest::newRow("72.05 rounds half to even down") << "72.05" << dot << true << 720;
    QTest::newRow("71.5") << "71.5" << dot << true << 715;
    QTest::newRow("blanks around") << " 72.0 " << dot << true << 720;
    QTest::newRow("tab before") << "\t68.9" << dot << true << 689;
    QTest::newRow("plus sign") << "+72" << dot << true << 720;
    QTest::newRow("minus sign") << "-7.2" << dot << true << -72;
    QTest::newRow("no fraction digits") << "72." << dot << true << 720;
    QTest::newRow("no whole digits") << ".5" << dot << true << 5;
    // A lone separator counts as zero, but the same text with a sign in front is refused further
    // down.
    QTest::newRow("lone separator is zero") << "." << dot << true << 0;
    QTest::newRow("exponent") << "7.2e1" << dot << true << 720;
    QTest::newRow("capital exponent with sign") << "720E-1" << dot << true << 720;
    QTest::newRow("exponent plus") << "0.72e+2" << dot << true << 720;

    QTest::newRow("letters") << "abc" << dot << false << 0;
    QTest::newRow("trailing letter") << "72x" << dot << false << 0;
    QTest::newRow("exponent without digits") << "1e" << dot << false << 0;
    QTest::newRow("exponent sign without digits") << "1e+" << dot << false << 0;
    QTest::newRow("sign alone") << "-" << dot << false << 0;
    QTest::newRow("signed lone separator") << "-." << dot << false << 0;
    QTest::newRow("thousands separator") << "1,000" << dot << false << 0;
    QTest::newRow("blank inside") << "7 2" << dot << false << 0;
    QTest::newRow("two separators") << "7.2.1" << dot << false << 0;
    QTest::newRow("hex") << "0x48" << dot << false << 0;
    QTest::newRow("infinity") << "inf" << dot << false << 0;
    QTest::newRow("not a number") << "nan" << dot << false << 0;
    // 1e300 is a valid floating-point number, but its tenths do not fit an int. The next row is
    // too large even for extended precision; both must give no value instead of a clamped one.
    QTest::newRow("too large to hold") << "1e300" << dot << false << 0;
    QTest::newRow("out of range") << "1e99999" << dot << false << 0;

    QTest::newRow("comma") << "72,35" << comma << true << 724;
    QTest::newRow("lone comma") << "," << comma << true << 0;
    // Only the separator passed in is accepted; the point is not kept as a second choice.
    QTest::newRow("point is no separator here") << "72.3" << comma << false << 0;
    // U+066B takes two bytes in UTF-8, so the parser has to match the separator as a string and
    // step over its full length.
    QTest::newRow("separator of more than one byte")
        << QStringLiteral("72\u066B5") << QStringLiteral("\u066B") << true << 725;
}

void TestNumbers::ParseTenthsRule()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, valid);
    QFETCH(int, tenths);

    const std::optional<int> parsed = ParseTenths(text.toStdString(), separator.toStdString());
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, tenths);
}

// Blank covers the space and the control codes below it, as well as text with nothing in it.
void TestNumbers::IsBlankTextRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("spaces and tabs") << " \t " << true;
    QTest::newRow("control characters") << "\x01\x1f" << true;
    QTest::newRow("a letter among blanks") << " a " << false;
    QTest::newRow("delete is no blank") << "\x7f" << false;
    // In UTF-8 this is the bytes C2 A0. Compared as signed char they would be negative and so fall
    // below the space, which this row guards against.
    QTest::newRow("non-breaking space is no blank") << QStringLiteral("\u00A0") << false;
}

void TestNumbers::IsBlankTextRule()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);

    QCOMPARE(IsBlankText(text.toStdString()), blank);
}

// No case needs an event loop, so no application object is created. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
