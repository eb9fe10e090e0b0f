#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

namespace Linksmere::Data {

// The order of player and course names: the user's locale, letter case ignored.
const QCollator& NameCollator();
// Orders names in the user's locale without regard to case: negative, 0 or positive.
int CompareNames(const QString& a, const QString& b);
// Sorts names in the user's locale order without regard to case.
void SortNames(QStringList& names);
// True when the two names are equal in the user's locale without regard to case.
bool SameName(const QString& a, const QString& b);

} // namespace Linksmere::Data
