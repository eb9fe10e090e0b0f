// The rounds export as a spreadsheet program reads it back.
#include "data/CourseStore.h"
#include "data/ExportFile.h"
#include "data/Profile.h"
#include "data/RoundsCsv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Linksmere::Data;
using Linksmere::Testing::FixturePath;
using Linksmere::Testing::ReadAll;

namespace {

// The name is taken as Latin-1 and looked up below the csv fixture folder, so fixture names must
// stay plain ASCII or Latin-1.
QString Fixture(const char* name)
{
    return FixturePath(QStringLiteral("csv/") + QLatin1String(name));
}

// RFC 4180 records: fields split at commas, CRLF ending a record, quoted fields holding
// commas, doubled quotes and line breaks. Empty when the text breaks the format.
QList<QStringList> ParseCsv(const QString& text)
{
    // An empty list means either an empty text or a broken format, so a caller compares the result
    // with records it expects or checks its size before indexing.
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('"')) {
            // A quote may only open a field. In ab"c the field already holds ab when the quote
            // comes, and the whole text is refused.
            if (!field.isEmpty())
                return {};
            // The loop has no end condition: it leaves by the closing quote, or by the return when
            // the text ends inside the quotes. The first step skips the opening quote.
            for (++i;; ++i) {
                if (i >= text.size())
                    return {};
                if (text[i] == QLatin1Char('"')) {
                    // Looking one character ahead tells a doubled quote from the closing one. For
                    // "a""b" the field becomes a"b: the step here passes the first quote of the
                    // pair and the loop's own step passes the second.
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    // Moves past the closing quote, so that the outer loop goes on at the
                    // separator.
                    ++i;
                    break;
                }
                field += text[i];
            }
            // After the closing quote only a comma or a carriage return may follow, so "a"b is
            // refused. Reaching the end of the text is left to the check after the loop.
            if (i < text.size() && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r'))
                return {};
            continue;
        }
        if (text[i] == QLatin1Char(',')) {
            record << field;
            field.clear();
            ++i;
        } else if (text[i] == QLatin1Char('\r')) {
            // Outside quotes a carriage return counts only as the first half of CRLF. The size
            // test comes first, so a text ending in a lone carriage return is not read past its
            // end.
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))
                return {};
            // The last field has no comma after it and is added here, even when empty. A text of
            // just CRLF is therefore one record with one empty field, which the "empty" rows of
            // Fields and FormulaTextsReadBack rely on.
            record << field;
            field.clear();
            records << record;
            record.clear();
            i += 2;
        } else if (text[i] == QLatin1Char('\n')) {
            // A bare line feed outside quotes fails, so an export that ended its rows with LF
            // alone would not pass these tests.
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

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot it is named after, which then runs once for each row.
class TestRoundsCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RoundTrip();
    void Fields_data();
    void Fields();
    void FormulaTexts_data();
    void FormulaTexts();
    // Uses the same table as FormulaTexts, so a row added there is checked both as written and as
    // read back.
    void FormulaTextsReadBack_data() { FormulaTexts_data(); }
    void FormulaTextsReadBack();
    void FormulaRoster();
    void IndexAfterEachDay();
    void LargeTableInChunks_data();
    void LargeTableInChunks();
};

void TestRoundsCsv::RoundTrip()
{
    QTemporaryDir dir;
    const ProfileFile players(Fixture("players.ini"));
    const ProfileFile coursesFile(Fixture("courses.ini"));
    CourseList courses;
    LoadCourseList(coursesFile, courses);

    const QString path = dir.filePath(QStringLiteral("Rounds.csv"));
    // Goes through a real file, so the check covers the bytes SaveExport leaves on disk and not
    // just the text RoundsCsv builds.
    QVERIFY(SaveExport(path, RoundsCsv(players, courses)));
    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));

    // Skipping the three bytes of the byte-order mark makes the first header plain Player. Of the
    // rows below, (77 - 71.3) x 113 / 128 = 5.03 gives 5.0 and (80 - 71.3) x 113 / 128 = 7.68
    // gives 7.7. A slope of 0 leaves both differentials empty, and a course without data leaves
    // its rating and slope empty as well.
    const QList<QStringList> records = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    // Players in name order, "ANN" being the same section as "Ann"; "Émile" has no rounds.
    // Rounds oldest first. (70 - 76.5) x 113 / 130 = -5.65: the pre-2020 arithmetic gives
    // -5.7, the WHS rule -5.6.
    const QList<QStringList> expected{
        {"Player", "Date", "Course", "Score", "Rating", "Slope", "Differential", "WHS Differential",
         "WHS Index After"},
        {"Ann", "2024-01-10", "Flatland", "70", "70.0", "0", "", "", ""},
        {"Smith, \"Jo\"", "2024-06-01", "Pine Hollow", "77", "71.3", "128", "5.0", "5.0", ""},
        {"Smith, \"Jo\"", "2024-06-03", "Nowhere", "90", "", "", "", "", ""},
        {"Zoë Brontë", "2024-04-28", "Pine Hollow", "80", "71.3", "128", "7.7", "7.7", ""},
        {"Zoë Brontë", "2024-05-02", "Château \"Vert\", Old", "70", "76.5", "130", "-5.7", "-5.6",
         ""},
    };
    QCOMPARE(records, expected);
}

void TestRoundsCsv::Fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << "Zoë Brontë"
                           << "Zoë Brontë";
    // Blanks at the ends are part of the field: they are neither trimmed nor a reason for quotes.
    QTest::newRow("blanks kept") << " Ann "
                                 << " Ann ";
    QTest::newRow("comma") << "Smith, Jo"
                           << "\"Smith, Jo\"";
    QTest::newRow("quotes doubled") << "The \"Old\" Course"
                                    << "\"The \"\"Old\"\" Course\"";
    // The line feed stays as it is inside the quotes. Without them the parser above would refuse
    // the text.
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
    // The added CRLF completes the record, and the expected value is one record of one field. The
    // written form is thus checked twice: literally, and by what a reader makes of it.
    QCOMPARE(ParseCsv(field + QStringLiteral("\r\n")), QList<QStringList>{{text}});
}

void TestRoundsCsv::FormulaTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell"); // as the file holds it

    QTest::newRow("plain") << "Zoë Brontë"
                           << "Zoë Brontë";
    QTest::newRow("empty") << ""
                           << "";
    // Only the start of a text matters: an equals sign further in brings no apostrophe.
    QTest::newRow("trigger inside") << "Ann=1"
                                    << "Ann=1";
    // A leading blank counts as an ordinary first character, so the sign after it leaves the text
    // unguarded.
    QTest::newRow("blank before trigger") << " =1"
                                          << " =1";
    QTest::newRow("equals") << "=1+1"
                            << "'=1+1";
    QTest::newRow("plus") << "+44 Links"
                          << "'+44 Links";
    QTest::newRow("minus") << "-Pine"
                           << "'-Pine";
    // A text cell is guarded even when it looks like a number. FormulaRoster checks the other
    // side: a negative differential in a number column stays -5.7, without an apostrophe.
    QTest::newRow("number-like text") << "-1.2"
                                      << "'-1.2";
    QTest::newRow("at") << "@SUM(A1:A2)"
                        << "'@SUM(A1:A2)";
    QTest::newRow("tab") << "\tAnn"
                         << "'\tAnn";
    // Guard and quotes together: the apostrophe goes in front of the carriage return, and the
    // carriage return makes the field need quotes. The tab in the row above needs the apostrophe
    // alone.
    QTest::newRow("carriage return, quoted") << "\rAnn"
                                             << "\"'\rAnn\"";
    QTest::newRow("lone trigger") << "="
                                  << "'=";
    QTest::newRow("apostrophe, no trigger") << "'Tis"
                                            << "'Tis";
    QTest::newRow("apostrophe inside") << "O'Neill"
                                       << "O'Neill";
    // Apostrophes with no trigger after them stay as they are, so reading back must not remove one
    // here either.
    QTest::newRow("apostrophes only") << "''"
                                      << "''";
    // Leading apostrophes are looked through to the trigger behind them, and one more is added. If
    // '=x were left alone, its cell would be the same as that of the guarded =x, and reading back
    // could not tell the two apart.
    QTest::newRow("apostrophe, trigger") << "'=x"
                                         << "''=x";
    QTest::newRow("apostrophes, trigger") << "''+x"
                                          << "'''+x";
    QTest::newRow("apostrophe, tab") << "'\tx"
                                     << "''\tx";
    QTest::newRow("link with comma and quotes")
        << "=HYPERLINK(\"http://example.com/?\"&A1,\"Pine\")"
        << "\"'=HYPERLINK(\"\"http://example.com/?\"\"&A1,\"\"Pine\"\")\"";
}

void TestRoundsCsv::FormulaTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    // The guard comes before the quoting. The other way round, a quoted field would begin with its
    // quote, the guard would see no trigger, and the program reading the cell would still get the
    // bare formula.
    QCOMPARE(CsvField(GuardCsvText(text)), cell);
}

// Reading a cell as the import will (RFC 4180, then the inverse guard) gives the text back.
void TestRoundsCsv::FormulaTextsReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    const QList<QStringList> records = ParseCsv(cell + QStringLiteral("\r\n"));
    // The sizes are checked before the indexing below, because the parser answers a broken text
    // with an empty list.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].size(), 1);
    // The quotes came off in the parser, so the inverse guard sees the cell as a spreadsheet
    // would: the steps of writing undone in reverse order.
    QCOMPARE(UnguardCsvText(records[0][0]), text);
}

void TestRoundsCsv::FormulaRoster()
{
    // Player names, a course name and a date all begin with triggers here, so the guard is checked
    // on each of the three text columns of a whole export.
    const ProfileFile players(Fixture("formula-players.ini"));
    const ProfileFile coursesFile(Fixture("formula-courses.ini"));
    CourseList courses;
    LoadCourseList(coursesFile, courses);

    const QList<QStringList> records =
        ParseCsv(QString::fromUtf8(RoundsCsv(players, courses).mid(3)));
    // Names whose order is the same by code point and by collation. (70 - 76.5) x 113 / 130 =
    // -5.65: negative differentials stay numbers.
    const QList<QStringList> expected{
        {"Player", "Date", "Course", "Score", "Rating", "Slope", "Differential", "WHS Differential",
         "WHS Index After"},
        {"''=x", "'-2024-06-01", "'@Links", "80", "72.0", "113", "8.0", "8.0", ""},
        {"'+Ann", "2024-06-03", "'Tis Links", "75", "", "", "", "", ""},
        {"'=1+1", "2024-05-02", "'=HYPERLINK(\"http://example.com/?\"&A1,\"Pine\")", "70", "76.5",
         "130", "-5.7", "-5.6", ""},
    };
    // The rows follow the unguarded names: the apostrophe, plus and equals signs have the codes
    // 27, 2B and 3D in hexadecimal. The first differential is (80 - 72.0) x 113 / 113 = 8.0.
    QCOMPARE(records, expected);

    // No text cell starts a formula; every number cell is empty or a number.
    const QString triggers = QStringLiteral("=+-@\t\r");
    // The header record is skipped, since its titles in the number columns are not numbers.
    for (const QStringList& record : records.mid(1)) {
        // Columns 0 to 2 are Player, Date and Course. The emptiness test comes first because an
        // empty cell has no first character to look at.
        for (qsizetype column = 0; column < 3; ++column)
            QVERIFY2(record[column].isEmpty() || !triggers.contains(record[column][0]),
                     qPrintable(record[column]));
        for (qsizetype column = 3; column < record.size(); ++column) {
            bool number = false;
            record[column].toDouble(&number);
            QVERIFY2(record[column].isEmpty() || number, qPrintable(record[column]));
        }
    }
}

// The record's WHS index in effect after each round's day: a round of the history counts, two
// rounds of one day show the index after both, a round without a differential shows the
// index in effect, and the first two show none. 72.0 and slope 113: a differential is the
// score less 72. Three differentials: the lowest less 2.0 (13.0 - 2.0); four on 2024-03-01:
// the lowest less 1.0 (8.0 - 1.0).
void TestRoundsCsv::IndexAfterEachDay()
{
    QTemporaryDir dir;
    // A failed QVERIFY returns from this lambda only. The test goes on, but is still reported as
    // failed.
    const auto write = [&dir](const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY(Linksmere::Testing::WriteAll(path, text));
    };
    // The file holds the rating in tenths: 720 is 72.0.
    write("Courses.ini", "[Links]\nRating=720\nSlope=113\n");
    // With the history's 18.0, the differentials are 13.0, then 23.0 and 8.0 on one day, and none
    // for Nowhere. Going round by round, the first row of 2024-03-01 would show 13.0 - 2.0 = 11.0;
    // going by day, both rows show 7.0.
    write("Players.ini", "[Ann]\nRound1Date=2024-02-01\nRound1Score=85\nRound1Course=Links\n"
                         "Round2Date=2024-03-01\nRound2Score=95\nRound2Course=Links\n"
                         "Round3Date=2024-03-01\nRound3Score=80\nRound3Course=Links\n"
                         "Round4Date=2024-04-01\nRound4Score=99\nRound4Course=Nowhere\n");
    write("History.ini", "[Ann]\nRound1Date=2024-01-01\nRound1Score=90\nRound1Course=Links\n");
    const ProfileFile players(dir.filePath(QStringLiteral("Players.ini")));
    const ProfileFile history(dir.filePath(QStringLiteral("History.ini")));
    const ProfileFile coursesFile(dir.filePath(QStringLiteral("Courses.ini")));
    CourseList courses;
    LoadCourseList(coursesFile, courses);

    // The history is passed by address as an optional argument. Its round appears as a row of its
    // own, the first one expected below.
    const QList<QStringList> records =
        ParseCsv(QString::fromUtf8(RoundsCsv(players, courses, &history).mid(3)));
    QStringList indexes;
    // Each text is the date, a blank and the last column, so a text that ends in the blank is a
    // row without an index.
    for (const QStringList& record : records.mid(1))
        indexes << record[1] + QLatin1Char(' ') + record.last();
    QCOMPARE(indexes, QStringList({"2024-01-01 ", "2024-02-01 ", "2024-03-01 7.0", "2024-03-01 7.0",
                                   "2024-04-01 7.0"}));
}

void TestRoundsCsv::LargeTableInChunks_data()
{
    QTest::addColumn<QString>("stop"); // the report that asks the export to stop; empty: none
    QTest::newRow("not stopped") << "";
    QTest::newRow("at the first report") << "first";
    QTest::newRow("once part of the table is written") << "written";
    QTest::newRow("at the last report") << "last";
}

// A table of several megabytes goes to the file in parts as it is made: every row once, in
// order. Stopped at any report, the export leaves the older export as it was and no temporary
// file, even once part of the table was written to one.
void TestRoundsCsv::LargeTableInChunks()
{
    QFETCH(QString, stop);
    QTemporaryDir dir;
    constexpr int Players = 20000;
    const QByteArray longName = "Player with a name long enough for the table to take parts ";
    QByteArray roster;
    QByteArray expected = "\xEF\xBB\xBFPlayer,Date,Course,Score,Rating,Slope,Differential,"
                          "WHS Differential,WHS Index After\r\n";
    for (int p = 0; p < Players; ++p) {
        // 10000 + p has five digits for each p from 0 to 19999, so the names sort as text in the
        // order they are made and the expected rows need no sorting. A row is 222 bytes, about 4.4
        // MB for the table.
        const QByteArray name = longName.repeated(3) + QByteArray::number(10000 + p);
        roster += '[' + name + "]\nRound1Date=2024-01-01\nRound1Score=80\nRound1Course=Links\n";
        // 80 less 72.0 at slope 113 is 8.0 in both columns. The index stays empty, as one round is
        // too few for it.
        expected += name + ",2024-01-01,Links,80,72.0,113,8.0,8.0,\r\n";
    }
    QVERIFY(Linksmere::Testing::WriteAll(dir.filePath(QStringLiteral("Players.ini")), roster));
    QVERIFY(Linksmere::Testing::WriteAll(dir.filePath(QStringLiteral("Courses.ini")),
                                         "[Links]\nRating=720\nSlope=113\n"));
    const QString path = dir.filePath(QStringLiteral("Rounds.csv"));
    // Its content differs from any export, so the comparison at the end shows whether the file was
    // replaced.
    QVERIFY(Linksmere::Testing::WriteAll(path, "the older export"));
    const ProfileFile players(dir.filePath(QStringLiteral("Players.ini")));
    const ProfileFile coursesFile(dir.filePath(QStringLiteral("Courses.ini")));
    CourseList courses;
    LoadCourseList(coursesFile, courses);
    // Reads the folder anew at each call. Hidden files are included because the temporary file's
    // name begins with a dot.
    const auto entries = [&dir] {
        return QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    // Taken once the older export exists, so the list at the end must be the same whether the
    // export was finished or stopped.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    bool partWritten = false;
    // Returning true lets the export go on, false stops it. "first" stops while nothing is done
    // yet, and "last" stops once done has reached total, when just the final step could still be
    // prevented.
    const ProgressReport progress = [&](qint64 done, qint64 total) {
        if (stop == "first")
            return done > 0;
        if (stop == "last")
            return done < total;
        if (stop == "written") {
            // Once set, the flag stays set through the later reports. A temporary file of size 0
            // does not count: some of the table must have reached the disk.
            for (const QFileInfo& file : entries())
                partWritten =
                    partWritten ||
                    (file.fileName().startsWith(QLatin1String(".Rounds.csv.")) && file.size() > 0);
            return !partWritten;
        }
        return true;
    };
    const RoundsExport exported = ExportRoundsCsv(path, players, courses, nullptr, progress);
    QVERIFY(exported.Read);
    // Saved is tested for holding a value before it is read. A stopped export has a value too, and
    // it is false.
    QVERIFY(exported.Saved);
    QCOMPARE(*exported.Saved, stop.isEmpty());
    // Shows that the "written" row really stopped with part of the table on disk. In the other
    // rows the flag is never touched.
    QCOMPARE(partWritten, stop == "written");
    QCOMPARE(ReadAll(path), stop.isEmpty() ? expected : QByteArray("the older export"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
}

// The tests need no windows, so this main creates a QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestRoundsCsv)
#include "tst_roundscsv.moc"
