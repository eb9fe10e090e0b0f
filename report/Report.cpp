#include "Report.h"

#include "ShownText.h"
#include "core/Numbers.h"
#include "data/ExportFile.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolBar>

#include <algorithm>

namespace Linksmere {

TReportForm* ReportForm = nullptr;

namespace {

// The page is designed in report pixels of 1/96 inch from the paper's top left corner.
constexpr double ReportDpi = 96.0;
constexpr double PointsPerInch = 72.0;
// Text inside a frame keeps clear of the frame line.
constexpr double FrameInset = 2.0;
// The PDF is written at the resolution of a good printer; the page itself is resolution-free.
constexpr int PdfResolution = 1200;

enum class FontKind
{
    Title,     // Times New Roman 20
    Caption,   // Times New Roman 12 bold
    Value,     // Times New Roman 12
    Header,    // Courier New 10 bold
    RoundLine, // Courier New 10
};

QFont ReportFont(FontKind kind)
{
    const bool serif =
        kind == FontKind::Title || kind == FontKind::Caption || kind == FontKind::Value;
    QFont font(serif ? QStringLiteral("Times New Roman") : QStringLiteral("Courier New"));
    font.setStyleHint(serif ? QFont::Serif : QFont::TypeWriter);
    font.setPointSizeF(kind == FontKind::Title ? 20.0 : serif ? 12.0 : 10.0);
    font.setBold(kind == FontKind::Caption || kind == FontKind::Header);
    return font;
}

struct Element
{
    QRectF Place; // report pixels
    FontKind Font;
    bool AutoSize; // sized to its text rather than to Place
    bool Framed;
    // A stored name, which may not fit its place: it ends in an ellipsis there.
    bool Elided = false;
};

const Element TitleLabel{{128, 64, 506, 32}, FontKind::Title, true, false};
const Element GolferNameLabel{{128, 123, 88, 20}, FontKind::Caption, true, false};
const Element PlayerLabel{{248, 123, 449, 25}, FontKind::Value, false, false, true};
const Element HandicapCaptionLabel{{128, 156, 111, 20}, FontKind::Caption, true, false};
const Element HandicapLabel{{248, 156, 105, 25}, FontKind::Value, false, false};
const Element DatePrintedLabel{{128, 189, 86, 20}, FontKind::Caption, true, false};
const Element DatePrintedField{{248, 189, 265, 25}, FontKind::Value, false, false};
const Element RoundsCaptionLabel{{128, 224, 52, 20}, FontKind::Caption, true, false};
const Element RoundLabel{{248, 225, 481, 21}, FontKind::Header, false, true};
const Element RoundsMemo{{248, 248, 481, 347}, FontKind::RoundLine, false, true};
const QRectF DetailBand{48, 48, 720, 40};

// Report pixels to device pixels, wherever the device puts the painter's origin.
struct PageMapping
{
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    QPointF Origin;

    QRectF Map(const QRectF& place) const
    {
        return {Origin.x() + place.x() * ScaleX, Origin.y() + place.y() * ScaleY,
                place.width() * ScaleX, place.height() * ScaleY};
    }
};

PageMapping MappingFor(const QPagedPaintDevice& device)
{
    PageMapping mapping;
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    mapping.ScaleX = dpiX / ReportDpi;
    mapping.ScaleY = dpiY / ReportDpi;
    // The painter starts at the corner of the paint rectangle: the paper's corner in full-page
    // mode, the margins' corner otherwise.
    const QRectF paint = device.pageLayout().paintRect(QPageLayout::Point);
    mapping.Origin =
        QPointF(-paint.left() * dpiX / PointsPerInch, -paint.top() * dpiY / PointsPerInch);
    return mapping;
}

void DrawElement(QPainter& painter, const PageMapping& mapping, const Element& element,
                 const QStringList& lines)
{
    // Setting the font on the painter resolves its point size at the device's resolution.
    painter.setFont(ReportFont(element.Font));
    const QFontMetricsF metrics(painter.font(), painter.device());

    QRectF box = mapping.Map(element.Place);
    if (element.AutoSize) {
        qreal width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        box.setSize(QSizeF(width, metrics.height() * static_cast<qreal>(lines.size())));
    }
    painter.fillRect(box, Qt::white);

    QRectF textBox = box;
    if (element.Framed) {
        QPen pen(Qt::black);
        pen.setWidthF(mapping.ScaleX);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = pen.widthF() / 2;
        painter.drawRect(box.adjusted(half, half, -half, -half));
        textBox = box.adjusted(FrameInset * mapping.ScaleX, FrameInset * mapping.ScaleY,
                               -FrameInset * mapping.ScaleX, -FrameInset * mapping.ScaleY);
    }

    painter.save();
    painter.setClipRect(textBox);
    painter.setPen(Qt::black);
    qreal baseline = textBox.top() + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(textBox.left(), baseline),
                         element.Elided ? metrics.elidedText(line, Qt::ElideRight, textBox.width())
                                        : line);
        baseline += metrics.lineSpacing();
    }
    painter.restore();
}

// One field of the line format: cut to `width` characters, padded with blanks.
QString Field(const QString& value, int width, bool leftAligned)
{
    // The boundary finder reads its whole text before it finds the first boundary.
    const QString text = ShownText(value);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < width && end < text.size()) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    const QString cut = text.left(end);
    const QString padding(width - count, QLatin1Char(' '));
    return leftAligned ? cut + padding : padding + cut;
}

QPageLayout ReportPageLayout(const QPageSize& paper)
{
    QPageLayout layout(paper, QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                       QPageLayout::Inch);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// Qt's preview leaves its page number, zoom box and page view unnamed, so a screen reader
// would say only what kind of control each is.
void NamePreviewControls(QPrintPreviewDialog& dialog)
{
    QComboBox* zoom = dialog.findChild<QComboBox*>();
    if (zoom)
        zoom->setAccessibleName(TReportForm::tr("Zoom"));
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (!zoom || edit != zoom->lineEdit())
            edit->setAccessibleName(TReportForm::tr("Page"));
    }
    for (QGraphicsView* view : dialog.findChildren<QGraphicsView*>())
        view->setAccessibleName(ReportTitle());
}

} // namespace

QString ReportTitle()
{
    return TReportForm::tr("Linksmere Report");
}

QString ReportLine(const QString& date, const QString& score, const QString& course,
                   const QString& rating, const QString& slope)
{
    return Field(date, 10, true) % QLatin1Char(' ') % Field(score, 5, false) % QLatin1String("  ") %
           Field(course, 20, true) % QLatin1String("  ") % Field(rating, 6, false) %
           QLatin1String("  ") % Field(slope, 6, false);
}

QString ReportDateTime(const QDateTime& when)
{
    QString text = when.date().toString(u"yyyy-MM-dd");
    if (when.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale().toString(when.time(), QLocale::LongFormat);
    return text;
}

ReportPage FillReportPage(const ReportContent& content, const QDateTime& when)
{
    ReportPage page;
    page.PlayerLabel = ShownText(content.PlayerName);
    page.HandicapLabel = QString::fromStdString(
        Core::FormatOneDecimal(content.Handicap, QLocale().decimalPoint().toStdString()));
    page.DatePrinted = ReportDateTime(when);
    page.RoundLabel =
        ReportLine(TReportForm::tr("Date"), TReportForm::tr("Score"), TReportForm::tr("Course"),
                   TReportForm::tr("Rating"), TReportForm::tr("Slope"));
    for (int row = 0; row < ReportRoundLines; ++row) {
        const ReportRow round = row < content.Rows.size() ? content.Rows.at(row) : ReportRow{};
        page.RoundsMemo.append(
            ReportLine(round.Date, round.Score, round.Course, round.Rating, round.Slope));
    }
    return page;
}

QPageSize LocalPaper(const QLocale& locale)
{
    // The territories whose common paper is Letter (CLDR's paper size data).
    static constexpr QLocale::Territory LetterTerritories[] = {
        QLocale::UnitedStates, QLocale::Canada,      QLocale::Mexico,
        QLocale::PuertoRico,   QLocale::Philippines, QLocale::Chile,
        QLocale::Colombia,     QLocale::Venezuela,   QLocale::CostaRica,
        QLocale::Guatemala,    QLocale::Panama,      QLocale::ElSalvador,
        QLocale::Nicaragua,    QLocale::Belize,      QLocale::UnitedStatesVirginIslands};
    const bool letter = locale.measurementSystem() == QLocale::ImperialUSSystem ||
                        std::find(std::begin(LetterTerritories), std::end(LetterTerritories),
                                  locale.territory()) != std::end(LetterTerritories);
    return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}

QPageSize ReportPaper(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QPrinterInfo info(printer);
        if (!info.isNull() && info.defaultPageSize().isValid())
            return info.defaultPageSize();
    }
    return LocalPaper(QLocale());
}

QString ReportPdfName(const QString& playerName)
{
    const QString stem = ReportTitle();
    const QString suffix = QStringLiteral(".pdf");
    // The most a file name may take in bytes on the common file systems.
    constexpr qsizetype MostBytes = 255;
    QString name;
    for (const QChar c : playerName) {
        const bool unsafe = c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                            c.category() == QChar::Other_Control ||
                            c.category() == QChar::Separator_Line ||
                            c.category() == QChar::Separator_Paragraph;
        name += unsafe ? QLatin1Char('_') : c;
    }
    if (name.trimmed().isEmpty())
        return stem + suffix;
    const QString prefix = stem + QStringLiteral(" - ");
    const qsizetype room = MostBytes - (prefix + suffix).toUtf8().size();
    // Cut between characters a reader sees, never inside one.
    if (name.toUtf8().size() > room) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        qsizetype end = 0;
        for (qsizetype next = finder.toNextBoundary();
             next > 0 && QStringView(name).left(next).toUtf8().size() <= room;
             next = finder.toNextBoundary())
            end = next;
        name.truncate(end);
    }
    return prefix + name + suffix;
}

void SetUpReportPrinter(QPrinter& printer, const QPageSize& paper)
{
    printer.setPageLayout(ReportPageLayout(paper));
    printer.setFullPage(true);
    printer.setDocName(ReportTitle());
}

bool PaintReport(QPagedPaintDevice& device, const ReportPage& page)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const PageMapping mapping = MappingFor(device);

    // The empty band prints first; the page's own elements print over it.
    painter.fillRect(mapping.Map(DetailBand), Qt::white);

    DrawElement(painter, mapping, TitleLabel, {TReportForm::tr("Quillmoor Software's Linksmere")});
    DrawElement(painter, mapping, GolferNameLabel, {TReportForm::tr("Golfer Name")});
    DrawElement(painter, mapping, PlayerLabel, {page.PlayerLabel});
    DrawElement(painter, mapping, HandicapCaptionLabel, {TReportForm::tr("USGA Handicap")});
    DrawElement(painter, mapping, HandicapLabel, {page.HandicapLabel});
    DrawElement(painter, mapping, DatePrintedLabel, {TReportForm::tr("Date Printed")});
    DrawElement(painter, mapping, DatePrintedField, {page.DatePrinted});
    DrawElement(painter, mapping, RoundsCaptionLabel, {TReportForm::tr("Rounds")});
    DrawElement(painter, mapping, RoundLabel, {page.RoundLabel});
    DrawElement(painter, mapping, RoundsMemo, page.RoundsMemo);
    return painter.end();
}

Data::Outcome<> WriteReportPdf(const QString& fileName, const ReportPage& page,
                               const QPageSize& paper)
{
    // Made whole in memory, then written as the data files are: never over the program's own
    // files or anything but a regular file, and crash-safely.
    if (Data::Outcome<> allowed = Data::ExportAllowed(fileName); !allowed)
        return allowed;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return Data::Failure{buffer.errorString()};
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(ReportPageLayout(paper));
        writer.setTitle(ReportTitle());
        writer.setCreator(QStringLiteral("Linksmere"));
        painted = PaintReport(writer, page);
    }
    if (!painted)
        return Data::Failure{TReportForm::tr("The page could not be drawn.")};
    return Data::SaveExport(fileName, pdf);
}

TReportForm::TReportForm(QWidget* parent)
    : QWidget(parent), Clock([] { return QDateTime::currentDateTime(); })
{}

TReportForm::~TReportForm() = default;

void TReportForm::QuickRepBeforePrint()
{
    const ReportContent content = Source ? Source() : ReportContent{};
    Page = FillReportPage(content, Clock ? Clock() : QDateTime::currentDateTime());
}

void TReportForm::Preview()
{
    if (PreviewDialog) {
        PreviewDialog->raise();
        PreviewDialog->activateWindow();
        return;
    }

    // The paper is chosen when the printer is first made; a paper the user picks later in
    // the preview's page set-up is kept for the rest of the run.
    if (!Printer) {
        Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetUpReportPrinter(*Printer, ReportPaper(*Printer));
    } else {
        SetUpReportPrinter(*Printer, Printer->pageLayout().pageSize());
    }

    // No parent and no modality: the main window stays usable while the preview is open, and
    // closing the main window still ends the program (and with it this loop).
    const std::unique_ptr<QPrintPreviewDialog> dialog =
        std::make_unique<QPrintPreviewDialog>(Printer.get());
    PreviewDialog = dialog.get();
    dialog->setWindowTitle(ReportTitle());
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this,
            &TReportForm::PreviewPaintRequested);

    if (QToolBar* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* saveAction =
            toolBar->addAction(dialog->style()->standardIcon(QStyle::SP_DialogSaveButton),
                               TReportForm::tr("Save as PDF..."));
        saveAction->setToolTip(TReportForm::tr("Save the report as a PDF file"));
        connect(saveAction, &QAction::triggered, this, &TReportForm::SaveAsPdfActionTriggered);
    }

    NamePreviewControls(*dialog);

    // A usable size for when the user restores the window from maximized.
    if (const QScreen* shownOn = dialog->screen())
        dialog->resize(shownOn->availableGeometry().size() * 4 / 5);

    QEventLoop loop;
    connect(dialog.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    dialog->showMaximized();
    loop.exec();
}

bool TReportForm::SaveAsPdf(const QString& fileName)
{
    QuickRepBeforePrint();
    // The paper the preview shows.
    const QPageSize paper = Printer ? Printer->pageLayout().pageSize() : LocalPaper(QLocale());
    const Data::Outcome<> written = WriteReportPdf(fileName, Page, paper);
    if (written)
        return true;
    // The reason on a line of its own, below the path.
    QString message = Data::UnableToWrite(QDir::toNativeSeparators(fileName));
    if (!written.Reason().isEmpty())
        message += QLatin1Char('\n') + written.Reason();
    if (ShowError)
        ShowError(message);
    return false;
}

void TReportForm::PreviewPaintRequested(QPrinter* printer)
{
    // Every generation, the preview's and each print's, shows the main window as it is now.
    QuickRepBeforePrint();
    if (!PaintReport(*printer, Page) && ShowError)
        ShowError(TReportForm::tr("Unable to print the report."));
}

void TReportForm::SaveAsPdfActionTriggered()
{
    // The user's documents folder, or home where there is none: a folder that does not exist
    // would make the dialog fall back to the working directory.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog fileDialog(PreviewDialog, TReportForm::tr("Save as PDF"),
                           QDir(folder).filePath(ReportPdfName(Page.PlayerLabel)),
                           TReportForm::tr("PDF files (*.pdf)"));
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return;
    SaveAsPdf(fileDialog.selectedFiles().constFirst());
}

} // namespace Linksmere
