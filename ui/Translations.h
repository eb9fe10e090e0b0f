#pragma once

#include <QLocale>

namespace Linksmere {

// Installs the program's translation for the locale's languages, and Qt's own for the
// language found, so that Qt's dialogs speak the same. Nothing is loaded where the first
// language is English, the program's own.
void InstallTranslations(const QLocale& locale);

// The installed translations' folder beside the program; the built ones are embedded too,
// for a program run from a copied folder.
QString InstalledTranslationsFolder();

} // namespace Linksmere
