#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace Linksmere::Data {

// The order of player and course names: the user's locale, letter case ignored.
const QCollator& NameCollator();
// Orders names in the user's locale without regard to case: negative, 0 or positive.
int CompareNames(const QString& a, const QString& b);
// Sorts items (a random-access container) by the name nameOf gives for each, in the user's
// locale order without regard to case; items of equal names keep their order.
template <typename Items, typename NameOf> void SortByName(Items& items, NameOf nameOf)
{
    // Making the collator loads the locale's collation data: not for a list with no order.
    if (items.size() < 2)
        return;
    const QCollator& collator = NameCollator();
    const auto before = [&](const auto& a, const auto& b) {
        return collator.compare(nameOf(a), nameOf(b)) < 0;
    };
    // Files usually hold their names in order already: one look along them settles that.
    if (!std::is_sorted(items.cbegin(), items.cend(), before))
        std::stable_sort(items.begin(), items.end(), before);
}
// Sorts names in the user's locale order without regard to case.
void SortNames(QStringList& names);
// True when the two names are equal in the user's locale without regard to case.
bool SameName(const QString& a, const QString& b);

} // namespace Linksmere::Data
