/*
 * Checks the report from its text lines up to its preview window. init gives each test a new form
 * that takes its data from the fixture's Content, its time from a fixed clock, and reports errors
 * into a list. A test changes Content and lets QuickRepBeforePrint fill the form's Page; the
 * layout tests then write that page as a PDF, read it back with poppler's tools and look for words
 * at places counted from the paper's corner. The preview tests queue their checks on timers before
 * they call Preview, which returns only when the window closes.
 */
#include "report/Report.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

using namespace Linksmere;

namespace {

struct PdfWord
{
    QString Text;
    QRectF Box; // points from the paper's top left corner
};

// The words of all pages stand in one list without a page number, so a place means something only
// for a one-page document. Tests that look up places rely on the report having one page.
struct PdfText
{
    QList<QSizeF> Pages;
    QList<PdfWord> Words;
};

// Report pixels (1/96 inch) to PDF points.
double Pt(double reportPixels)
{
    // An inch is 96 report pixels or 72 points, so the left edge of the captions, 128, is 96
    // points and that of the values, 248, is 186.
    return reportPixels * 72.0 / 96.0;
}

// pdftotext reports the glyph box: its left edge is the pen position; its top is the
// baseline less the font's ascent, so a line's top matches to within a point or two.
constexpr double LeftTolerance = 1.5; // two report pixels
constexpr double TopTolerance = 2.5;
constexpr double CourierPitch = 6.0; // Courier New 10 point advances 0.6 em

// Where the page's texts start, in report pixels: labels at their place, text in a frame two
// pixels inside it.
constexpr double RoundTextLeft = 250;
// The header line's frame starts at 225 and the table's at 248, both at left 248. Two pixels more
// give 227, 250 and the left edge 250.
constexpr double RoundLabelTextTop = 227;
constexpr double MemoTextTop = 250;
// In report pixels: 15.1 is 11.3 points, or 1.13 times the type size. The second line of the memo
// is looked for this far below the first.
constexpr double MemoLineSpacing = 15.1; // Courier New 10 point

// A fixed time that is not midnight, so the printed text holds both the date and the time, and the
// date can be looked up as 2001-02-03.
const QDateTime PrintTime(QDate(2001, 2, 3), QTime(15, 4, 5));

void ClosePreviews()
{
    // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop.
    // Hidden previews are closed as well.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QPrintPreviewDialog*>(w))
            w->close();
}

bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The PDF tests read the page with poppler's tools. Without them a test is skipped, but it
// fails where CI is set, so that a missing tool cannot pass there as a green run.
#define REQUIRE_TOOL(name)                                                                         \
    do {                                                                                           \
        if (!HaveTool(name)) {                                                                     \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL(name " is not installed");                                                   \
            QSKIP(name " is not installed");                                                       \
        }                                                                                          \
    } while (false)

// Returns no pages and no words when the tool gives no output, so a caller's check of the page
// count fails before it indexes a page.
PdfText ReadPdf(const QString& path)
{
    QProcess process;
    // With -bbox the tool writes XML with a page element for the size and a word element for each
    // word and its box, in points. The last argument sends it to standard output.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Waits without a time limit, as the output is read in one piece afterwards.
    process.waitForFinished(-1);
    PdfText result;
    QXmlStreamReader xml(process.readAllStandardOutput());
    // atEnd is also true after a parse error, so broken output ends the loop with what was read so
    // far.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"page") {
            result.Pages.append(QSizeF(a.value(QStringLiteral("width")).toDouble(),
                                       a.value(QStringLiteral("height")).toDouble()));
        } else if (xml.name() == u"word") {
            // The box is built from the start tag's attributes first, because readElementText
            // moves the reader on to the end tag.
            const double left = a.value(QStringLiteral("xMin")).toDouble();
            const double top = a.value(QStringLiteral("yMin")).toDouble();
            const QRectF box(QPointF(left, top),
                             QPointF(a.value(QStringLiteral("xMax")).toDouble(),
                                     a.value(QStringLiteral("yMax")).toDouble()));
            result.Words.append(PdfWord{xml.readElementText(), box});
        }
    }
    return result;
}

// The word `text` whose box starts at (left, top), given in points.
const PdfWord* FindWordAt(const PdfText& pdf, const QString& text, double left, double top)
{
    // The first match wins, and the pointer leads into pdf.Words: it is valid only as long as that
    // object. Null means that no such word starts within the tolerances.
    for (const PdfWord& word : pdf.Words) {
        if (word.Text == text && qAbs(word.Box.left() - left) <= LeftTolerance &&
            qAbs(word.Box.top() - top) <= TopTolerance)
            return &word;
    }
    return nullptr;
}

// A word counts by the middle of its box, so one that sticks out over the edge a little is still
// inside, and one that merely touches the area is not.
QStringList WordsInside(const PdfText& pdf, const QRectF& areaInPoints)
{
    QStringList words;
    for (const PdfWord& word : pdf.Words) {
        if (areaInPoints.contains(word.Box.center()))
            words.append(word.Text);
    }
    return words;
}

// Two rows leave eighteen of the page's lines blank. The handicap 24.84 has one decimal more than
// is printed, and the second course has 34 characters where the column holds 20.
ReportContent SampleContent()
{
    ReportContent content;
    content.PlayerName = QStringLiteral("Ann Lindqvist");
    content.Handicap = 24.84;
    content.Rows.append({QStringLiteral("2000-05-14"), QStringLiteral("92"),
                         QStringLiteral("Pine Hollow"), QStringLiteral("72.0"),
                         QStringLiteral("113")});
    content.Rows.append({QStringLiteral("2000-05-07"), QStringLiteral("101"),
                         QStringLiteral("Championship Course At Pine Hollow"),
                         QStringLiteral("71.5"), QStringLiteral("125")});
    return content;
}

// Checks every word of `line`, as the memo or header prints it, at its character column.
void VerifyLineColumns(const PdfText& pdf, const QString& line, double topPixels)
{
    qsizetype column = 0;
    while (column < line.size()) {
        // Blanks are stepped over one at a time, so the column stays the word's true position in
        // the line.
        if (line.at(column) == QLatin1Char(' ')) {
            ++column;
            continue;
        }
        // The last word has no blank after it and runs to the end of the line.
        qsizetype end = line.indexOf(QLatin1Char(' '), column);
        if (end < 0)
            end = line.size();
        const QString word = line.mid(column, end - column);
        // Each character advances 6 points from 187.5. The score 92 stands at column 14 of its
        // line, so its box must start at 187.5 + 84 = 271.5.
        const double left = Pt(RoundTextLeft) + static_cast<double>(column) * CourierPitch;
        // A failure returns from this helper only; the calling test goes on and is reported as
        // failed.
        QVERIFY2(FindWordAt(pdf, word, left, Pt(topPixels)),
                 qPrintable(QStringLiteral("\"%1\" not at column %2 of \"%3\"")
                                .arg(word)
                                .arg(column)
                                .arg(line)));
        column = end;
    }
}

} // namespace

// Qt Test runs the slots in the order declared, calling init and cleanup around each test and
// around each row of a table. The form, its data and the error list are therefore new each time.
class TestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ReportLineRule_data();
    void ReportLineRule();
    void DateTime_data();
    void DateTime();
    void HandicapText_data();
    void HandicapText();
    void PageAlwaysHoldsTwentyLines();

    void PdfIsOneLetterPage_data();
    void PdfIsOneLetterPage();
    void PaperOfTheLocale_data();
    void PaperOfTheLocale();
    void GermanPaperKeepsTheLayout();
    void PdfName_data();
    void PdfName();
    void LabelsAtTheirPlaces_data();
    void LabelsAtTheirPlaces();
    void RoundLinesInTheirColumns();
    void LongCourseNameIsCut();
    void LongPlayerNameIsCut();
    void NoPlayerPrintsBlankPage();
    void FontSizesIndependentOfResolution();
    void FramesAroundRoundTable();

    void PreviewIsOneNonModalWindow();
    void PrintFromPreviewShowsCurrentState();
    void SaveAsPdfWritesCurrentState();
    void SaveAsPdfFailureIsShown();
    void SaveAsPdfStartsInDocumentsOrHome_data();
    void SaveAsPdfStartsInDocumentsOrHome();
    void PreviewEndsWhenProgramEnds(); // last: the application has quit afterwards

private:
    QString WritePdf(const ReportPage& page);

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TReportForm> Form;
    // The form asks for this again whenever it needs its data, so a test can change it at any
    // moment, even while the preview is open.
    ReportContent Content;
    QStringList Errors;
    // Counts how often the form asked for its data. The preview test uses it to see that opening
    // the window did so.
    int Generations = 0;
};

void TestReport::init()
{
    // The paper size, the decimal separator and the time format follow the default locale, so it
    // is fixed for the machine's own not to matter.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Content = SampleContent();
    Errors.clear();
    Generations = 0;
    Form = std::make_unique<TReportForm>();
    // Returns a copy of Content as it is at the moment of the call.
    Form->Source = [this] {
        ++Generations;
        return Content;
    };
    Form->Clock = [] { return PrintTime; };
    // Collects the messages in place of showing them, so a test can read them and no message box
    // waits for an answer.
    Form->ShowError = [this](const QString& text) { Errors.append(text); };
}

void TestReport::cleanup()
{
    Form.reset();
    Dir.reset();
    // HandicapText and GermanPaperKeepsTheLayout change the default. Qt Test calls a _data slot
    // before init, so after another test DateTime_data formats its times with the locale left
    // here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Writes page as it stands, without asking the form to refill it, so QuickRepBeforePrint must have
// run before. The paper is that of the default locale.
QString TestReport::WritePdf(const ReportPage& page)
{
    const QString path = Dir->filePath(QStringLiteral("report.pdf"));
    // A failure is only logged here. The test then fails where it reads the file, with the reason
    // in its output.
    if (const Data::Outcome<> written = WriteReportPdf(path, page, LocalPaper(QLocale())); !written)
        qWarning("WriteReportPdf: %s", qPrintable(written.Reason()));
    return path;
}

void TestReport::ReportLineRule_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("expected");

    // A line is 54 characters: date 10, a blank, score 5, two blanks, course 20, two blanks,
    // rating 6, two blanks, slope 6. Date and course stand at the left of their columns, the other
    // three at the right.
    QTest::newRow("round") << QStringList{"2000-05-14", "92", "Pine Hollow", "72.0", "113"}
                           << "2000-05-14    92  Pine Hollow             72.0     113";
    QTest::newRow("header") << QStringList{"Date", "Score", "Course", "Rating", "Slope"}
                            << "Date       Score  Course                Rating   Slope";
    // Empty fields are padded to their full widths: 10 + 1 + 5 + 2 + 20 + 2 + 6 + 2 + 6 = 54
    // blanks.
    QTest::newRow("empty row") << QStringList{"", "", "", "", ""} << QString(54, u' ');
    QTest::newRow("course cut at twenty")
        << QStringList{"2000-05-07", "101", "Championship Course At Pine Hollow", "71.5", "125"}
        << "2000-05-07   101  Championship Course     71.5     125";
    // Each field is one character or more too long and loses its end, so no column can push the
    // next one out of place.
    QTest::newRow("every field cut")
        << QStringList{"2000-05-07x", "123456", "abcdefghijklmnopqrstu", "1234567", "7654321"}
        << "2000-05-07 12345  abcdefghijklmnopqrst  123456  765432";
    // Twenty characters but 25 UTF-8 bytes: a byte count would cut it short.
    QTest::newRow("non-ASCII counted by characters")
        << QStringList{"2000-05-14", "88", QString::fromUtf8("Ærøskøbing Golfbanen"), "70.1", "119"}
        << QString::fromUtf8("2000-05-14    88  Ærøskøbing Golfbanen    70.1     119");
    // A character outside the BMP is two UTF-16 units; it is kept whole at the cut.
    QTest::newRow("supplementary character at the cut")
        << QStringList{"", "", QString::fromUtf8("Nineteen letters ab\U0001F3CCZ"), "", ""}
        << QString::fromUtf8("                  Nineteen letters ab\U0001F3CC                ");
    // "e" and a combining accent are one character on paper.
    QTest::newRow("combining accent is one character")
        << QStringList{"", "", QString::fromUtf8("Cafe\u0301"), "", ""}
        << QString(18, u' ') + QString::fromUtf8("Cafe\u0301") + QString(32, u' ');
}

void TestReport::ReportLineRule()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    QCOMPARE(ReportLine(fields[0], fields[1], fields[2], fields[3], fields[4]), expected);
}

void TestReport::DateTime_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");

    const QDate day(2000, 5, 14);
    const QTime afternoon(15, 4, 5);
    QTest::newRow("afternoon") << QDateTime(day, afternoon)
                               << "2000-05-14 " +
                                      QLocale().toString(afternoon, QLocale::LongFormat);
    // At exactly 00:00 the time is left out and the date stands alone.
    QTest::newRow("exactly midnight") << QDateTime(day, QTime(0, 0)) << "2000-05-14";
    // One millisecond later the time is printed again, although a format that stops at seconds
    // shows it as midnight.
    const QTime justAfter(0, 0, 0, 1);
    QTest::newRow("just after midnight")
        << QDateTime(day, justAfter)
        << "2000-05-14 " + QLocale().toString(justAfter, QLocale::LongFormat);
}

void TestReport::DateTime()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(ReportDateTime(when), expected);
}

void TestReport::HandicapText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("handicap");
    QTest::addColumn<QString>("expected");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("index") << english << 24.8 << "24.8";
    QTest::newRow("negative index") << english << -2.3 << "-2.3";
    QTest::newRow("none computed yet") << english << 0.0 << "0.0";
    QTest::newRow("locale's decimal separator") << QLocale(QLocale::German) << 24.8 << "24,8";
}

void TestReport::HandicapText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, handicap);
    QFETCH(QString, expected);
    // The form makes the text from the default locale, so the locale and the handicap must both be
    // set before the page is filled.
    QLocale::setDefault(locale);
    Content.Handicap = handicap;
    Form->QuickRepBeforePrint();
    QCOMPARE(Form->Page.HandicapLabel, expected);
}

void TestReport::PageAlwaysHoldsTwentyLines()
{
    Form->QuickRepBeforePrint();
    QCOMPARE(Form->Page.PlayerLabel, QStringLiteral("Ann Lindqvist"));
    QCOMPARE(Form->Page.RoundsMemo.size(), 20);
    QCOMPARE(Form->Page.RoundsMemo.at(0),
             QStringLiteral("2000-05-14    92  Pine Hollow             72.0     113"));
    // The sample has two rows, at 0 and 1. The remaining lines are not empty texts but full lines
    // of 54 blanks.
    for (int line = 2; line < 20; ++line)
        QCOMPARE(Form->Page.RoundsMemo.at(line), QString(54, u' '));
    QCOMPARE(Form->Page.DatePrinted, ReportDateTime(PrintTime));

    // More rows than the grid holds never make the page longer.
    Content.Rows = QList<ReportRow>(25, Content.Rows.at(0));
    // Filling the page a second time must replace the memo's lines, not add to them, and the rows
    // beyond twenty are dropped.
    Form->QuickRepBeforePrint();
    QCOMPARE(Form->Page.RoundsMemo.size(), 20);
}

void TestReport::PdfIsOneLetterPage_data()
{
    QTest::addColumn<bool>("withPlayer");
    QTest::newRow("player shown") << true;
    QTest::newRow("no player") << false;
}

void TestReport::PdfIsOneLetterPage()
{
    REQUIRE_TOOL("pdftotext");
    QFETCH(bool, withPlayer);
    // A default ReportContent, with no name and no rows, is what the form gets while no player is
    // shown.
    if (!withPlayer)
        Content = ReportContent{};
    Form->QuickRepBeforePrint();
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    QCOMPARE(pdf.Pages.size(), 1);
    // Letter is 8.5 by 11 inches: 8.5 x 72 = 612 and 11 x 72 = 792 points.
    QCOMPARE(pdf.Pages.at(0), QSizeF(612, 792));
}

void TestReport::PaperOfTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("paper"); // QPageSize::PageSizeId
    QTest::newRow("United States")
        << QLocale(QLocale::English, QLocale::UnitedStates) << int(QPageSize::Letter);
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << int(QPageSize::A4);
    QTest::newRow("United Kingdom")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << int(QPageSize::A4);
    // The country decides, not the language: French in Canada gets Letter, and Spanish gets Letter
    // in Mexico but A4 in Spain.
    QTest::newRow("French in Canada")
        << QLocale(QLocale::French, QLocale::Canada) << int(QPageSize::Letter);
    QTest::newRow("Mexico") << QLocale(QLocale::Spanish, QLocale::Mexico) << int(QPageSize::Letter);
    QTest::newRow("Spain") << QLocale(QLocale::Spanish, QLocale::Spain) << int(QPageSize::A4);
    QTest::newRow("Japan") << QLocale(QLocale::Japanese, QLocale::Japan) << int(QPageSize::A4);
    // The C locale belongs to no country and gets A4.
    QTest::newRow("the C locale") << QLocale::c() << int(QPageSize::A4);
}

void TestReport::PaperOfTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(int, paper);
    QCOMPARE(int(Linksmere::LocalPaper(locale).id()), paper);
}

// Under a German locale the saved report is one A4 page, every element where it is on Letter:
// measured from the paper's top left corner.
void TestReport::GermanPaperKeepsTheLayout()
{
    REQUIRE_TOOL("pdftotext");
    // Set before saving, because both the paper and the decimal comma come from the default
    // locale. cleanup sets it back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path = Dir->filePath(QStringLiteral("a4.pdf"));
    QVERIFY(Form->SaveAsPdf(path));
    QVERIFY(Errors.isEmpty());
    const PdfText pdf = ReadPdf(path);
    QCOMPARE(pdf.Pages.size(), 1);
    // A4 is 210 by 297 mm, which is 595.28 by 841.89 points, hence the rounding.
    QCOMPARE(qRound(pdf.Pages.at(0).width()), 595);
    QCOMPARE(qRound(pdf.Pages.at(0).height()), 842);
    QVERIFY(FindWordAt(pdf, QStringLiteral("Quillmoor"), Pt(128), Pt(64)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Golfer"), Pt(128), Pt(123)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Ann"), Pt(248), Pt(123)));
    // The handicap 24.84 with one decimal and the German comma.
    QVERIFY(FindWordAt(pdf, QStringLiteral("24,8"), Pt(248), Pt(156)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Rounds"), Pt(128), Pt(224)));
    // SaveAsPdf has filled the form's page itself, as this test does not call QuickRepBeforePrint.
    // The file is checked against that page.
    VerifyLineColumns(pdf, Form->Page.RoundLabel, RoundLabelTextTop);
    VerifyLineColumns(pdf, Form->Page.RoundsMemo.at(0), MemoTextTop);
}

void TestReport::PdfName_data()
{
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("name");
    QTest::newRow("a name") << "Ann Lindqvist"
                            << "Linksmere Report - Ann Lindqvist.pdf";
    QTest::newRow("no player shown") << ""
                                     << "Linksmere Report.pdf";
    // A name of blanks is treated like no name, so the title does not end in a dash with nothing
    // after it.
    QTest::newRow("blanks only") << "   "
                                 << "Linksmere Report.pdf";
    // Each slash becomes an underscore and the dots stay, so the result is one file name and not a
    // path.
    QTest::newRow("a folder separator") << "../../etc/passwd"
                                        << "Linksmere Report - .._.._etc_passwd.pdf";
    QTest::newRow("a backslash") << "A\\B"
                                 << "Linksmere Report - A_B.pdf";
    // Five characters are replaced, one underscore each: tab, line feed, null, delete and the
    // Unicode line separator U+2028. The last three follow the C directly.
    QTest::newRow("control characters")
        << QStringLiteral("A\tB\nC") + QChar(0) + QChar(0x7F) + QChar(0x2028)
        << "Linksmere Report - A_B_C___.pdf";
    QTest::newRow("non-ASCII kept") << "Zoë Ångström"
                                    << "Linksmere Report - Zoë Ångström.pdf";
    // 255 bytes at most: 19 for the title and its dash, 4 for the suffix, 116 two-byte letters.
    QTest::newRow("a long name cut between characters")
        << QString(300, u'é')
        << QStringLiteral("Linksmere Report - ") + QString(116, u'é') + ".pdf";
}

void TestReport::PdfName()
{
    QFETCH(QString, player);
    QFETCH(QString, name);
    QCOMPARE(ReportPdfName(player), name);
    // The limit is on the encoded bytes, not the characters: an accented letter takes two of them
    // in UTF-8.
    QVERIFY(QFile::encodeName(name).size() <= 255);
}

void TestReport::LabelsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QPointF>("place"); // report pixels

    QTest::newRow("title") << "Quillmoor" << QPointF(128, 64);
    QTest::newRow("golfer name caption") << "Golfer" << QPointF(128, 123);
    QTest::newRow("player") << "Ann" << QPointF(248, 123);
    QTest::newRow("handicap caption") << "USGA" << QPointF(128, 156);
    QTest::newRow("negative handicap") << "-2.3" << QPointF(248, 156);
    QTest::newRow("date printed caption") << "Date" << QPointF(128, 189);
    QTest::newRow("date printed") << "2001-02-03" << QPointF(248, 189);
    QTest::newRow("rounds caption") << "Rounds" << QPointF(128, 224);
    // The word Score starts at column 11 of the header line, and a character is 8 report pixels
    // wide, the same as 6 points.
    QTest::newRow("header line") << "Score" << QPointF(RoundTextLeft + 11 * 8, RoundLabelTextTop);
    QTest::newRow("first round") << "2000-05-14" << QPointF(RoundTextLeft, MemoTextTop);
}

void TestReport::LabelsAtTheirPlaces()
{
    REQUIRE_TOOL("pdftotext");
    QFETCH(QString, word);
    QFETCH(QPointF, place);
    // Set for each row, so the table's "negative handicap" finds -2.3 where the sample would print
    // 24.8.
    Content.Handicap = -2.3;
    Form->QuickRepBeforePrint();
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    QVERIFY2(FindWordAt(pdf, word, Pt(place.x()), Pt(place.y())),
             qPrintable(QStringLiteral("\"%1\" is not at %2, %3 pt")
                            .arg(word)
                            .arg(Pt(place.x()))
                            .arg(Pt(place.y()))));
}

void TestReport::RoundLinesInTheirColumns()
{
    REQUIRE_TOOL("pdftotext");
    Form->QuickRepBeforePrint();
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    // The header is taken from the page and the round is spelled out below, so a wrong line text
    // cannot pass merely because page and file agree.
    VerifyLineColumns(pdf, Form->Page.RoundLabel, RoundLabelTextTop);
    VerifyLineColumns(pdf, QStringLiteral("2000-05-14    92  Pine Hollow             72.0     113"),
                      MemoTextTop);
}

void TestReport::LongCourseNameIsCut()
{
    REQUIRE_TOOL("pdftotext");
    Form->QuickRepBeforePrint();
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    const QString cut = QStringLiteral("2000-05-07   101  Championship Course     71.5     125");
    QCOMPARE(Form->Page.RoundsMemo.at(1), cut);
    // The second line stands one line spacing lower, at 250 + 15.1 = 265.1 report pixels.
    VerifyLineColumns(pdf, cut, MemoTextTop + MemoLineSpacing);
    // The cut after twenty characters falls just before "At". The word must be missing from the
    // whole page, not only from its column.
    QVERIFY(!WordsInside(pdf, QRectF(0, 0, 612, 792)).contains(u"At"));
}

void TestReport::LongPlayerNameIsCut()
{
    REQUIRE_TOOL("pdftotext");
    // Words, so that the page's text can be read back word by word; the 1,001st character
    // begins a word that only the whole name holds.
    QString name = QStringLiteral("Ann");
    // Ends at 3 + 100 x 10 = 1003 characters, so that the cut to 1000 below always has enough to
    // take from.
    while (name.size() < 1000)
        name += QStringLiteral(" Lindqvist");
    name = name.left(1000) + QStringLiteral("Overlong");
    while (name.size() < 5000)
        name += QStringLiteral(" Lindqvist");
    Content.PlayerName = name;
    Content.Rows[0].Course = name;
    Form->QuickRepBeforePrint();
    // The page's label holds the first 1000 characters and an ellipsis. Fitting that into the
    // printed width is a second cut, made when the page is painted.
    QCOMPARE(Form->Page.PlayerLabel, name.left(1000) + QChar(0x2026));
    QCOMPARE(Form->Page.RoundsMemo.at(0),
             QStringLiteral("2000-05-14    92  Ann Lindqvist Lindqv    72.0     113"));

    // The label's place holds the start of the name and ends in an ellipsis, and nothing of
    // the name is printed beyond it.
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    const QRectF place(Pt(248), Pt(123), Pt(449), Pt(25));
    const QStringList words = WordsInside(pdf, place);
    QVERIFY(words.size() > 2);
    QCOMPARE(words.first(), QStringLiteral("Ann"));
    QVERIFY2(words.last().endsWith(QChar(0x2026)), qPrintable(words.last()));
    for (const PdfWord& word : pdf.Words) {
        // Picks the words whose boxes overlap the label's height, which includes the caption to
        // its left. None may reach past the label's right edge, even where its middle would still
        // lie inside.
        if (word.Box.top() < place.bottom() && word.Box.bottom() > place.top())
            QVERIFY2(word.Box.right() <= place.right() + LeftTolerance, qPrintable(word.Text));
        // The marker follows the 1000th character without a blank, so a longer print would show it
        // as the end of a word. Searching inside the words finds it there too.
        QVERIFY(!word.Text.contains(u"Overlong"));
    }
}

void TestReport::NoPlayerPrintsBlankPage()
{
    REQUIRE_TOOL("pdftotext");
    Content = ReportContent{};
    Form->QuickRepBeforePrint();
    // Without a player the memo still has its twenty lines of blanks, so the page keeps its size.
    QCOMPARE(Form->Page.RoundsMemo, QStringList(20, QString(54, u' ')));
    const PdfText pdf = ReadPdf(WritePdf(Form->Page));
    QCOMPARE(pdf.Pages.size(), 1);
    // The places of the player's name and, in the next check, of the round table. Their captions
    // lie outside these areas and may be printed.
    QVERIFY(WordsInside(pdf, QRectF(Pt(248), Pt(123), Pt(449), Pt(25))).isEmpty());
    QVERIFY(WordsInside(pdf, QRectF(Pt(248), Pt(248), Pt(481), Pt(347))).isEmpty());
    // The handicap is not left blank without a player: it shows as 0.0.
    QVERIFY(FindWordAt(pdf, QStringLiteral("0.0"), Pt(248), Pt(156)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Rounds"), Pt(128), Pt(224)));
}

void TestReport::FontSizesIndependentOfResolution()
{
    REQUIRE_TOOL("pdftotext");
    Form->QuickRepBeforePrint();

    // A coarse device with ordinary margins: places still count from the paper's corner.
    const QString coarsePath = Dir->filePath(QStringLiteral("coarse.pdf"));
    {
        // The inner block ends the writer before the file is read, so the PDF is complete by then.
        QPdfWriter writer(coarsePath);
        // At 72 dots per inch one device pixel is a whole point. Sizes taken as pixels, or rounded
        // to them, would come out differently from the other PDF.
        writer.setResolution(72);
        // The margins are half an inch. If the painter counted from the printable area, each word
        // would be 36 points off.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(36, 36, 36, 36), QPageLayout::Point));
        QVERIFY(PaintReport(writer, Form->Page));
    }
    const PdfText fine = ReadPdf(WritePdf(Form->Page));
    const PdfText coarse = ReadPdf(coarsePath);
    QCOMPARE(coarse.Pages.size(), 1);

    struct Probe
    {
        const char* Text;
        double PointSize;
    };
    for (const Probe& probe : {Probe{"Quillmoor", 20}, Probe{"Golfer", 12}, Probe{"Ann", 12},
                               Probe{"Course", 10}, Probe{"Pine", 10}}) {
        const QString text = QString::fromLatin1(probe.Text);
        const auto byText = [&](const PdfWord& w) { return w.Text == text; };
        // Takes the first word with the text. Both files print the same page, so the first match
        // in one belongs to the first in the other.
        const auto a = std::find_if(fine.Words.cbegin(), fine.Words.cend(), byText);
        const auto b = std::find_if(coarse.Words.cbegin(), coarse.Words.cend(), byText);
        QVERIFY(a != fine.Words.cend());
        QVERIFY(b != coarse.Words.cend());
        // Half a point is far below what a changed font size or a shifted origin would cause, but
        // leaves room for the rounding on the coarse device.
        QVERIFY2(qAbs(a->Box.left() - b->Box.left()) <= 0.5, probe.Text);
        QVERIFY2(qAbs(a->Box.top() - b->Box.top()) <= 0.5, probe.Text);
        QVERIFY2(qAbs(a->Box.height() - b->Box.height()) <= 0.3, probe.Text);
        // The glyph box of these faces is 1.1 to 1.15 em tall.
        const double em = a->Box.height() / probe.PointSize;
        QVERIFY2(em > 1.05 && em < 1.2, qPrintable(QStringLiteral("%1: %2 em").arg(text).arg(em)));
    }
}

void TestReport::FramesAroundRoundTable()
{
    REQUIRE_TOOL("pdftoppm");
    Form->QuickRepBeforePrint();
    const QString pdf = WritePdf(Form->Page);
    const QString prefix = Dir->filePath(QStringLiteral("page"));
    QProcess process;
    // At 96 dots per inch an image pixel is a report pixel, so the frames are checked by their own
    // coordinates. With -singlefile the name is the prefix and .png, without a page number.
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                   QStringLiteral("-singlefile"), pdf, prefix});
    process.waitForFinished(-1);
    const QImage image(prefix + QStringLiteral(".png"));
    // 8.5 x 96 = 816 and 11 x 96 = 1056. This also fails when the image is missing, before a pixel
    // is read.
    QCOMPARE(image.size(), QSize(816, 1056));

    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Each frame's four sides, sampled away from the corners; one pixel inside is white.
    struct Frame
    {
        int Left, Top, Width, Height;
    };
    for (const Frame& f : {Frame{248, 225, 481, 21}, Frame{248, 248, 481, 347}}) {
        // The last pixel that belongs to the frame: the first one reaches from 225 to 245 and from
        // 248 to 728 across.
        const int right = f.Left + f.Width - 1;
        const int bottom = f.Top + f.Height - 1;
        // Starts and stops a few pixels inside the corners, where the two sides would both be
        // dark.
        for (int y = f.Top + 3; y < bottom - 3; y += 4) {
            QVERIFY(dark(f.Left, y));
            QVERIFY(dark(right, y));
            // White next to the line shows that the frame is one pixel thick. The right and bottom
            // sides are used because text starts near the left and top ones.
            QVERIFY(!dark(right - 1, y));
        }
        for (int x = f.Left + 3; x < right - 3; x += 7) {
            QVERIFY(dark(x, f.Top));
            QVERIFY(dark(x, bottom));
            QVERIFY(!dark(x, bottom - 1));
        }
    }
    // Nothing is drawn between the two frames.
    for (int x = 240; x < 740; ++x)
        QVERIFY(!dark(x, 247));
}

void TestReport::PreviewIsOneNonModalWindow()
{
    bool checked = false;
    // Preview does not return while the window is open, so the checks are queued first and run
    // from its event loop.
    QTimer::singleShot(0, this, [&] {
        QList<QPrintPreviewDialog*> previews;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QPrintPreviewDialog*>(w); p && p->isVisible())
                previews.append(p);
        }
        // A failed check leaves this lambda only. checked then stays false, and the test fails
        // after Preview returns.
        QCOMPARE(previews.size(), 1);
        QPrintPreviewDialog* preview = previews.first();
        QCOMPARE(preview->windowTitle(), QStringLiteral("Linksmere Report"));
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QVERIFY(!preview->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(preview->printer()->docName(), QStringLiteral("Linksmere Report"));
        QCOMPARE(preview->printer()->pageLayout().pageSize().id(), QPageSize::Letter);
        QCOMPARE(preview->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        // Opening the preview must have asked for the data at least once. Painting may ask again,
        // so no exact number is expected.
        QVERIFY(Generations >= 1);

        bool hasSave = false;
        for (const QAction* action : preview->findChildren<QAction*>())
            hasSave = hasSave || action->text() == u"Save as PDF...";
        QVERIFY(hasSave);

        // A second Print while the preview is open returns at once and opens nothing.
        Form->Preview();
        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible += qobject_cast<QPrintPreviewDialog*>(w) && w->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
        // Set after the last check, so it is true only when all of them passed.
        checked = true;
        preview->close();
    });
    // Should a check above fail, still close the preview so the test ends.
    QTimer::singleShot(0, this, ClosePreviews);
    Form->Preview();
    QVERIFY(checked);
    // Looks for any preview, visible or not: closing must have destroyed the window, not just
    // hidden it.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QPrintPreviewDialog*>(w));
}

void TestReport::PrintFromPreviewShowsCurrentState()
{
    REQUIRE_TOOL("pdftotext");
    const QString path = Dir->filePath(QStringLiteral("printed.pdf"));
    QTimer::singleShot(0, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (!preview)
                continue;
            // The main window moves on while the preview is open; the print shows the new state.
            Content.PlayerName = QStringLiteral("Bea Marsh");
            Content.Rows.clear();
            // A file name ending in .pdf makes QPrinter write a PDF there, so the test needs no
            // real printer.
            preview->printer()->setOutputFileName(path);
            // Printing has the pages painted again. Content was changed just before, so they must
            // come from a new call of Source and not from what the window shows.
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                widget->print();
            preview->close();
        }
    });
    Form->Preview();

    // Read after Preview has returned, when the print is finished.
    const PdfText pdf = ReadPdf(path);
    QCOMPARE(pdf.Pages.size(), 1);
    QCOMPARE(pdf.Pages.at(0), QSizeF(612, 792));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Bea"), Pt(248), Pt(123)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Quillmoor"), Pt(128), Pt(64)));
    QVERIFY(FindWordAt(pdf, QStringLiteral("Date"), Pt(RoundTextLeft), Pt(RoundLabelTextTop)));
    QVERIFY(WordsInside(pdf, QRectF(Pt(248), Pt(248), Pt(481), Pt(347))).isEmpty());
}

void TestReport::SaveAsPdfWritesCurrentState()
{
    REQUIRE_TOOL("pdftotext");
    const QString path = Dir->filePath(QStringLiteral("saved.pdf"));
    // Fills the page with the sample player first. The file must show the next name, so SaveAsPdf
    // has to ask for the data again and not write the page it already has.
    Form->QuickRepBeforePrint();
    Content.PlayerName = QStringLiteral("Cy Dunmore");
    QVERIFY(Form->SaveAsPdf(path));
    QVERIFY(Errors.isEmpty());
    const PdfText pdf = ReadPdf(path);
    QCOMPARE(pdf.Pages.size(), 1);
    QVERIFY(FindWordAt(pdf, QStringLiteral("Cy"), Pt(248), Pt(123)));
}

void TestReport::SaveAsPdfFailureIsShown()
{
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString path = Dir->filePath(QStringLiteral("missing/report.pdf"));
    QVERIFY(!Form->SaveAsPdf(path));
    // One failure gives one message, which names the path in the form the platform shows it.
    QCOMPARE(Errors.size(), 1);
    QVERIFY(Errors.first().startsWith("Unable to write to " + QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
}

void TestReport::SaveAsPdfStartsInDocumentsOrHome_data()
{
    QTest::addColumn<bool>("documents");
    QTest::newRow("the Documents folder") << true;
    QTest::newRow("home, where there is no Documents folder") << false;
}

void TestReport::SaveAsPdfStartsInDocumentsOrHome()
{
    QFETCH(bool, documents);
    const QString home = Dir->filePath(QStringLiteral("home"));
    const QString working = Dir->filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(working));
    if (documents)
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
    const QByteArray oldHome = qgetenv("HOME");
    // The environment and the working folder belong to the whole process, so both are kept for
    // putting back.
    const QString oldWorking = QDir::currentPath();
    qputenv("HOME", home.toLocal8Bit());
    // A folder different from home, so a dialog that simply started in the current folder would
    // fail the test.
    QDir::setCurrent(working);

    QString offeredFolder;
    QString offeredFile;
    QTimer::singleShot(0, this, [&] {
        QPrintPreviewDialog* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QPrintPreviewDialog*>(w); p && p->isVisible())
                preview = p;
        QVERIFY(preview);
        QAction* save = nullptr;
        for (QAction* action : preview->findChildren<QAction*>())
            if (action->text() == u"Save as PDF...")
                save = action;
        QVERIFY(save);
        // Queued before the trigger below, because the file dialog runs an event loop of its own
        // and the trigger returns only when it closes. Rejecting the dialog ends that loop without
        // writing a file.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    offeredFolder = dialog->directory().absolutePath();
                    // value(0) gives an empty text when nothing is selected, where indexing would
                    // fail.
                    offeredFile = dialog->selectedFiles().value(0);
                    dialog->reject();
                }
        });
        // When this returns, the dialog was read and closed, and the preview can be closed too.
        save->trigger();
        preview->close();
    });
    // Closes the preview should a check in the lambda above fail and leave it open.
    QTimer::singleShot(0, this, ClosePreviews);
    Form->Preview();
    // Put back before the comparisons, since a failed one returns at once and the later tests
    // would run with the changed home.
    qputenv("HOME", oldHome);
    QDir::setCurrent(oldWorking);

    const QString expected = documents ? home + QStringLiteral("/Documents") : home;
    QCOMPARE(offeredFolder, expected);
    QCOMPARE(offeredFile, expected + QStringLiteral("/Linksmere Report - Ann Lindqvist.pdf"));
}

void TestReport::PreviewEndsWhenProgramEnds()
{
    // The main window's Print handler is inside the preview's loop when the user closes the
    // main window, which quits the application: the handler returns and the program ends.
    bool returned = false;
    // Runs once exec below has started. The quit is queued before Preview is called, so it arrives
    // inside the preview's loop, as it does when the main window is closed there.
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
        Form->Preview();
        returned = true;
    });
    QTimer watchdog; // fails instead of hanging should the preview outlive the quit
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // The code 1 makes the comparison with exec's result fail, so a run ended by the timer
        // does not count as passed.
        QCoreApplication::exit(1);
    });
    watchdog.start(20000);
    QCOMPARE(QApplication::exec(), 0);
    // Shows that the call of Preview came back and the code after it ran, not merely that the
    // application's loop ended.
    QVERIFY(returned);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QPrintPreviewDialog*>(w));
}

// Creates a QApplication, which the form's preview and file dialog need; the guiless main of the
// data tests would not do here.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
