#include "ProfileText.h"

namespace Linksmere::Data::Detail {
namespace {

// The name with its letter case folded. Most names are ASCII, whose folding only lowers the
// capitals; Qt's full folding costs far more. Written as plain passes over the units, which
// the compiler does many at a time: a name may be very long.
QString FoldCaseOnce(const QString& name)
{
    const auto* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    const auto capital = [](char16_t u) { return static_cast<char16_t>(u - u'A') < 26; };
    bool capitals = false;
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < size; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        char16_t all = 0;
        bool any = false;
        for (qsizetype i = from; i < to; ++i) {
            all |= units[i];
            any |= capital(units[i]);
        }
        if (all >= 0x80)
            return name.toCaseFolded();
        capitals = capitals || any;
    }
    if (!capitals)
        return name;
    QString folded(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char16_t>(units[i] + (capital(units[i]) ? 32 : 0));
    return folded;
}

// From this length on, the answers for the last name on a thread are remembered: the windows
// look the same long name up again and again, as the same string.
constexpr qsizetype RememberedFrom = 4096;

// What Compute gives for the name; for a long name, remembered for the last one on this
// thread.
template <auto Compute> auto Remembered(const QString& name)
{
    using Answer = decltype(Compute(name));
    if (name.size() < RememberedFrom)
        return Compute(name);
    thread_local QString lastName;
    thread_local Answer lastAnswer{};
    if (!SameString(name, lastName)) {
        lastAnswer = Compute(name);
        lastName = name;
    }
    return lastAnswer;
}

// Whether every unit is ASCII, in passes the compiler does many units at a time.
bool IsAsciiOnce(const QString& name)
{
    const auto* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < size; from += Block) {
        const qsizetype to = std::min(size, from + Block);
        char16_t all = 0;
        for (qsizetype i = from; i < to; ++i)
            all |= units[i];
        if (all >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString FoldCase(const QString& name)
{
    return Remembered<FoldCaseOnce>(name);
}

bool IsAscii(const QString& name)
{
    return Remembered<IsAsciiOnce>(name);
}

bool SameAsciiName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    if (SameString(a, b))
        return true;
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < a.size(); from += Block) {
        const qsizetype to = std::min(a.size(), from + Block);
        char16_t differ = 0;
        for (qsizetype i = from; i < to; ++i)
            differ |= static_cast<char16_t>(LowerAscii(x[i]) ^ LowerAscii(y[i]));
        if (differ != 0)
            return false;
    }
    return true;
}

} // namespace Linksmere::Data::Detail
