// The translation catalogue against the sources: lupdate takes every translatable text out
// of the sources as they are now, and each must have a finished German entry that keeps the
// text's placeholders, access key and the blanks it is joined by. And the language the
// program chooses from the environment, by its answer to --help.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Compares the German catalogue with the texts lupdate extracts from the sources, in both
// directions, and checks which language --help answers in under given environments. ReadCatalogue
// turns a .ts file into a hash keyed by context and source; SourcesCatalogue runs lupdate and
// reads its output the same way, so keys from both sides can be matched. One test looks up each
// source text in the German catalogue and compares the details a translation must keep, and
// another looks for German entries the sources lack. Reading failures travel in the problem
// string, which callers check before they use a catalogue.
struct Entry
{
    QString Translation;
    bool Finished = false;
};

using Catalogue = QHash<QString, Entry>; // by context, then source, joined

QString KeyOf(const QString& context, const QString& source)
{
    // XML 1.0 doesn't allow U+001F, so it can't occur in a context or source read from a .ts file,
    // and a key splits back into exactly two parts.
    return context + QLatin1Char('\x1f') + source;
}

// The messages of a .ts file; an empty catalogue with the reason when it cannot be read.
Catalogue ReadCatalogue(const QString& path, QString& problem)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = path + QStringLiteral(": ") + file.errorString();
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("context")) {
            // Cleared so that a context without a name can't take over the name of the one before.
            context.clear();
        } else if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first, because readElementText moves the reader on to
            // the end of the element. lupdate marks open or outdated entries with a type such as
            // "unfinished" or "vanished"; a finished one has none.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            Entry entry;
            entry.Finished = type.isEmpty();
            entry.Translation = xml.readElementText();
            // Relies on the source element coming before its translation. A later message with the
            // same context and source replaces the earlier one.
            catalogue.insert(KeyOf(context, source), entry);
        }
    }
    // A parse error ends the loop, but the entries read so far are still returned, so callers must
    // test problem and not whether the catalogue is empty.
    if (xml.hasError())
        problem = path + QStringLiteral(": ") + xml.errorString();
    return catalogue;
}

// What the sources hold now, by the same tool and options as the update_translations target.
Catalogue SourcesCatalogue(QString& problem)
{
    // Static, so the folder lasts as long as the test process: the first caller runs lupdate and
    // later ones read the file it left.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sources.ts"));
    if (QFile::exists(path))
        return ReadCatalogue(path, problem);
    QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"),
                          QStringLiteral("-silent")};
    arguments << QString::fromUtf8(LINKSMERE_TEXT_FOLDERS).split(QLatin1Char('|'));
    arguments << QStringLiteral("-ts") << path;
    QProcess lupdate;
    lupdate.start(QString::fromUtf8(LINKSMERE_LUPDATE), arguments);
    // waits without a time limit; false here means, among other things, that lupdate couldn't be
    // started, so the exit code is looked at only after a true result.
    if (!lupdate.waitForFinished(-1) || lupdate.exitCode() != 0) {
        problem = QStringLiteral("lupdate failed: ") + lupdate.errorString() +
                  QString::fromLocal8Bit(lupdate.readAllStandardError());
        return {};
    }
    return ReadCatalogue(path, problem);
}

QStringList Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorted because a translation may change the order: "%1 of %2" and "%2: %1" both give %1, %2.
    // Repeats stay in the list, so a placeholder used twice must be used twice in both.
    found.sort();
    return found;
}

// The access keys marked with a single & ("&&" is an ampersand).
int AccessKeys(const QString& text)
{
    int keys = 0;
    // Stopping one short keeps text[i + 1] in range; a lone & at the very end counts as no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            ++keys;
        // Steps over the character after the &, so the second half of "&&" isn't taken for a new
        // mark: "&&&File" is a literal ampersand and then one key, F.
        ++i;
    }
    return keys;
}

QString Leading(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n].isSpace())
        ++n;
    return text.left(n);
}

QString Trailing(const QString& text)
{
    qsizetype n = 0;
    // The bound on n matters for text that is all blanks, which is returned whole.
    while (n < text.size() && text[text.size() - 1 - n].isSpace())
        ++n;
    return text.right(n);
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EveryTextHasAGermanEntry_data();
    void EveryTextHasAGermanEntry();
    void NoEntryWithoutItsText();
    void LanguageFollowsTheEnvironment_data();
    void LanguageFollowsTheEnvironment();
};

void TestTranslations::EveryTextHasAGermanEntry_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");

    QString problem;
    const Catalogue sources = SourcesCatalogue(problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A broken extraction finding nothing would pass every row.
    QVERIFY(sources.size() > 100);
    QStringList keys = sources.keys();
    // The order of a QHash isn't fixed, so sorting keeps the rows in the same order from run to
    // run.
    keys.sort();
    for (const QString& key : keys) {
        const QStringList parts = key.split(QLatin1Char('\x1f'));
        // Only the row's title is cut to 60 characters; the columns carry the full text needed for
        // the lookup.
        QTest::addRow("%s: %s", qPrintable(parts[0]), qPrintable(parts[1].left(60)))
            << parts[0] << parts[1];
    }
}

void TestTranslations::EveryTextHasAGermanEntry()
{
    QFETCH(QString, context);
    QFETCH(QString, source);

    QString problem;
    // Static, so the file is parsed once and shared by all the rows.
    static const Catalogue german = ReadCatalogue(QStringLiteral(LINKSMERE_TS_DE), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const auto entry = german.constFind(KeyOf(context, source));
    QVERIFY2(entry != german.cend(),
             "no entry: cmake --build --preset dev --target update_translations");
    QVERIFY2(entry->Finished && !entry->Translation.trimmed().isEmpty(),
             "the entry is unfinished or empty");

    const QString& translation = entry->Translation;
    QCOMPARE(Placeholders(translation), Placeholders(source));
    QCOMPARE(AccessKeys(translation), AccessKeys(source));
    // Fragments are joined to their neighbours by these.
    QCOMPARE(Leading(translation), Leading(source));
    QCOMPARE(Trailing(translation), Trailing(source));
}

void TestTranslations::NoEntryWithoutItsText()
{
    QString problem;
    const Catalogue sources = SourcesCatalogue(problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const Catalogue german = ReadCatalogue(QStringLiteral(LINKSMERE_TS_DE), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // An entry whose text the sources no longer have is a translation nobody sees; a changed
    // English text leaves one behind.
    QStringList stale;
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        // ReadCatalogue keeps entries of every type, so one that lupdate has marked as vanished is
        // reported here too.
        if (!sources.contains(it.key()))
            stale << QString(it.key()).replace(QLatin1Char('\x1f'), QStringLiteral(": "));
    }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));
}

void TestTranslations::LanguageFollowsTheEnvironment_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language"); // LANGUAGE, the order of preference
    QTest::addColumn<bool>("german");

    QTest::newRow("English") << "en_US.UTF-8"
                             << "" << false;
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "" << true;
    QTest::newRow("Austrian German") << "de_AT.UTF-8"
                                     << "" << true;
    QTest::newRow("C") << "C"
                       << "" << false;
    // LANGUAGE goes before LANG: a German locale with "en:de" still answers in English.
    QTest::newRow("English first, then German") << "de_DE.UTF-8"
                                                << "en:de" << false;
    QTest::newRow("German preferred to English") << "en_US.UTF-8"
                                                 << "de" << true;
    QTest::newRow("French, then German") << "fr_FR.UTF-8"
                                         << "fr:de" << true;
    // With neither French nor a second choice to use, the answer falls back to English.
    QTest::newRow("French only") << "fr_FR.UTF-8"
                                 << "" << false;
}

void TestTranslations::LanguageFollowsTheEnvironment()
{
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(bool, german);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES override LANG, so values inherited from the tester's shell would
    // decide the result instead of the row.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), lang);
    // Inserted even when empty, to replace an inherited LANGUAGE.
    environment.insert(QStringLiteral("LANGUAGE"), language);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LINKSMERE_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(-1));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    // Checking both sentences means exactly one must appear; help in neither language, or in both,
    // fails.
    QCOMPARE(help.contains(QStringLiteral("Linksmere führt die Runden")), german);
    QCOMPARE(help.contains(QStringLiteral("Linksmere keeps golfers' rounds")), !german);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
