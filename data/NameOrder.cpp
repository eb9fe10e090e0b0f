/*
 * Compares, matches and sorts names through one shared collator, so that order and equality agree.
 */
#include "NameOrder.h"

#include <QLocale>

namespace Linksmere::Data {

// The user's locale order, letter case ignored.
const QCollator& NameCollator()
{
    // Set up at the first call and kept, so a later change of the default locale does not reach
    // it.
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
    SortByName(names, [](const QString& name) -> const QString& { return name; });
}

bool SameName(const QString& a, const QString& b)
{
    return NameCollator().compare(a, b) == 0;
}

} // namespace Linksmere::Data
