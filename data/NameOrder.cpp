#include "NameOrder.h"

#include <QLocale>

#include <algorithm>

namespace Linksmere::Data {

// The user's locale order, letter case ignored.
const QCollator& NameCollator()
{
    static const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int CompareNames(const QString& a, const QString& b)
{
    return NameCollator().compare(a, b);
}

void SortNames(QStringList& names)
{
    // Making the collator loads the locale's collation data: not for a list with no order.
    if (names.size() < 2)
        return;
    const QCollator& collator = NameCollator();
    const auto before = [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    };
    // Files usually hold their names in order already: one look along them settles that.
    if (!std::is_sorted(names.cbegin(), names.cend(), before))
        std::stable_sort(names.begin(), names.end(), before);
}

bool SameName(const QString& a, const QString& b)
{
    return NameCollator().compare(a, b) == 0;
}

} // namespace Linksmere::Data
