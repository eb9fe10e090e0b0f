/*
 * Chooses and installs translators for the program's texts and then for Qt's. English and the C
 * locale stop at once, and so does a locale with no program translation, which keeps Qt's texts
 * from appearing in a language the program lacks.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace Linksmere {
namespace {

// Accepts "en", "en-GB" and "en_US" but not a longer code that merely begins with en. The size
// test comes first, so at(2) is not reached for a two-letter name.
bool SpeaksBuiltInTexts(const QLocale& locale)
{
    const QStringList languages = locale.uiLanguages();
    if (languages.isEmpty())
        return true;
    const QString& first = languages.first();
    return first == QLatin1String("C") || (first.startsWith(QLatin1String("en")) &&
                                           (first.size() == 2 || first.at(2) == QLatin1Char('-') ||
                                            first.at(2) == QLatin1Char('_')));
}

} // namespace

QString InstalledTranslationsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

void InstallTranslations(const QLocale& locale)
{
    if (SpeaksBuiltInTexts(locale))
        return;
    auto* own = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("linksmere");
    const QString prefix = QStringLiteral("_");
    // An installed file may be newer than the program's own copy.
    if (!own->load(locale, name, prefix, InstalledTranslationsFolder()) &&
        !own->load(locale, name, prefix, QStringLiteral(":/translations"))) {
        // Nothing was installed, so the built-in texts stay and Qt's translation is not tried.
        delete own;
        return;
    }
    QCoreApplication::installTranslator(own);

    // Qt's texts in the language the program speaks, not in one it does not.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QLocale(own->language()), QStringLiteral("qtbase"), prefix,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace Linksmere
