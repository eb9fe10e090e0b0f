#pragma once

#include "data/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLocale;
class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewDialog;

namespace Linksmere {

// What the report takes from the main window at the moment the page is generated.
struct ReportRow
{
    QString Date;
    QString Score;
    QString Course;
    QString Rating;
    QString Slope;
};

struct ReportContent
{
    QString PlayerName;
    double Handicap = 0.0;
    QList<ReportRow> Rows; // grid rows 1..20; rows without a round have empty texts
};

// The filled texts of the page's elements.
struct ReportPage
{
    QString PlayerLabel;
    QString HandicapLabel;
    QString DatePrinted; // the system data field
    QString RoundLabel;
    QStringList RoundsMemo; // always twenty lines
};

inline constexpr int ReportRoundLines = 20;
// The preview's caption, the PDF's title and its file name's stem.
QString ReportTitle();

// "%-10.10s %5.5s  %-20.20s  %6.6s  %6.6s": each text cut to its field and padded with
// blanks. Widths count the characters a reader sees (grapheme clusters), never bytes, so a
// non-ASCII course name is neither cut early nor split in the middle of a character.
QString ReportLine(const QString& date, const QString& score, const QString& course,
                   const QString& rating, const QString& slope);

// "yyyy-mm-dd", a blank and the user's long time format; the date alone at exactly midnight.
QString ReportDateTime(const QDateTime& when);

// The page as it is generated from the main window's state at time `when`.
ReportPage FillReportPage(const ReportContent& content, const QDateTime& when);

// The paper of a locale: US Letter in the territories that use it, A4 everywhere else.
QPageSize LocalPaper(const QLocale& locale);

// The paper the report goes on: the printer's own where one is chosen, the locale's for a
// PDF or when no printer is known.
QPageSize ReportPaper(const QPrinter& printer);

// The page on `paper`, portrait, margins of half an inch; full-page mode, so the painter's
// origin is the paper's corner and the layout keeps its place from there on any paper.
void SetUpReportPrinter(QPrinter& printer, const QPageSize& paper);

// The name a saved report is offered under: "Linksmere Report - <player>.pdf", the name
// made safe for one file name (no folder separator, no control character, no more bytes than
// a file system takes), or "Linksmere Report.pdf" when no name is shown.
QString ReportPdfName(const QString& playerName);

// Draws the one page onto any paged device at its own resolution. Element positions are
// measured from the paper's top left corner whatever margins the device keeps. False when
// the device cannot be painted on.
bool PaintReport(QPagedPaintDevice& device, const ReportPage& page);

// Writes the page as a one-page PDF on `paper`. The file is replaced only when the whole
// document has been written; a Failure says why, and any existing file is left as it was.
Data::Outcome<> WriteReportPdf(const QString& fileName, const ReportPage& page,
                               const QPageSize& paper);

// The report form: never shown itself; it fills the one-page report and previews it.
class TReportForm : public QWidget
{
    Q_OBJECT

public:
    explicit TReportForm(QWidget* parent = nullptr);
    ~TReportForm() override;

    // Set by the main window; asked each time the page is generated.
    std::function<ReportContent()> Source;
    // The clock of the date-printed field; the current local time unless replaced.
    std::function<QDateTime()> Clock;
    // Shows a failure to save or print the report; the program gives its error box.
    std::function<void(const QString&)> ShowError;

    // The page as last generated.
    ReportPage Page;

    // Fills the page from Source; runs every time the page is generated.
    void QuickRepBeforePrint();

    // Opens the print preview and returns when it has been closed. While a preview is open
    // a second call only brings it to the front.
    void Preview();

    // Generates the page afresh and writes it as a PDF; a failure is shown through ShowError.
    bool SaveAsPdf(const QString& fileName);

private:
    void PreviewPaintRequested(QPrinter* printer);
    void SaveAsPdfActionTriggered();

    std::unique_ptr<QPrinter> Printer; // made on first use; keeps the user's printer choice
    QPointer<QPrintPreviewDialog> PreviewDialog;
};

extern TReportForm* ReportForm;

} // namespace Linksmere
