// The rounds export as a spreadsheet program reads it back.
#include "data/CourseStore.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Linksmere::Data;
using Linksmere::Testing::FixturePath;
using Linksmere::Testing::ReadAll;

namespace {

QString Fixture(const char* name)
{
    return FixturePath(QStringLiteral("csv/") + QLatin1String(name));
}

// RFC 4180 records: fields split at commas, CRLF ending a record, quoted fields holding
// commas, doubled quotes and line breaks. Empty when the text breaks the format.
QList<QStringList> ParseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('"')) {
            if (!field.isEmpty())
                return {};
            for (++i;; ++i) {
                if (i >= text.size())
                    return {};
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            if (i < text.size() && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r'))
                return {};
            continue;
        }
        if (text[i] == QLatin1Char(',')) {
            record << field;
            field.clear();
            ++i;
        } else if (text[i] == QLatin1Char('\r')) {
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))
                return {};
            record << field;
            field.clear();
            records << record;
            record.clear();
            i += 2;
        } else if (text[i] == QLatin1Char('\n')) {
            return {};
        } else {
            field += text[i++];
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        return {}; // the last record has no line break
    return records;
}

} // namespace

class TestRoundsCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RoundTrip();
    void Fields_data();
    void Fields();
    void SaveFailure_data();
    void SaveFailure();
    void SaveReplaces();
};

void TestRoundsCsv::RoundTrip()
{
    QTemporaryDir dir;
    const ProfileFile players(Fixture("players.ini"));
    const ProfileFile coursesFile(Fixture("courses.ini"));
    CourseList courses;
    LoadCourseList(coursesFile, courses);

    const QString path = dir.filePath(QStringLiteral("Rounds.csv"));
    QCOMPARE(SaveWhole(path, RoundsCsv(players, courses)), QString());
    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

    const QList<QStringList> records = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    // Players in name order, "ANN" being the same section as "Ann"; "Émile" has no rounds.
    // Rounds oldest first. (70 - 76.5) x 113 / 130 = -5.65: the pre-2020 arithmetic gives
    // -5.7, the WHS rule -5.6.
    const QList<QStringList> expected{
        {"Player", "Date", "Course", "Score", "Rating", "Slope", "Differential",
         "WHS Differential"},
        {"Ann", "2024-01-10", "Flatland", "70", "70.0", "0", "", ""},
        {"Smith, \"Jo\"", "2024-06-01", "Pine Hollow", "77", "71.3", "128", "5.0", "5.0"},
        {"Smith, \"Jo\"", "2024-06-03", "Nowhere", "90", "", "", "", ""},
        {"Zoë Brontë", "2024-04-28", "Pine Hollow", "80", "71.3", "128", "7.7", "7.7"},
        {"Zoë Brontë", "2024-05-02", "Château \"Vert\", Old", "70", "76.5", "130", "-5.7", "-5.6"},
    };
    QCOMPARE(records, expected);
}

void TestRoundsCsv::Fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << "Zoë Brontë"
                           << "Zoë Brontë";
    QTest::newRow("blanks kept") << " Ann "
                                 << " Ann ";
    QTest::newRow("comma") << "Smith, Jo"
                           << "\"Smith, Jo\"";
    QTest::newRow("quotes doubled") << "The \"Old\" Course"
                                    << "\"The \"\"Old\"\" Course\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRoundsCsv::Fields()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvField(text), field);
    QCOMPARE(ParseCsv(field + QStringLiteral("\r\n")), QList<QStringList>{{text}});
}

void TestRoundsCsv::SaveFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "missing/Rounds.csv";
    QTest::newRow("a folder") << "folder";
}

void TestRoundsCsv::SaveFailure()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString reason = SaveWhole(dir.filePath(name), QByteArrayLiteral("x"));
    QVERIFY2(!reason.isEmpty(), "a failed save gives the reason");
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
}

void TestRoundsCsv::SaveReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rounds.csv"));
    QCOMPARE(SaveWhole(path, QByteArrayLiteral("old content that is longer")), QString());
    QCOMPARE(SaveWhole(path, QByteArrayLiteral("new")), QString());
    QCOMPARE(ReadAll(path), QByteArrayLiteral("new"));
}

QTEST_GUILESS_MAIN(TestRoundsCsv)
#include "tst_roundscsv.moc"
