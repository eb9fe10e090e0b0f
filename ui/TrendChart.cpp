/*
 * Draws differentials as dots and two index histories as lines over a date axis, with the legend
 * underneath. SetData only stores the points, the time range and the value axis and asks for a
 * repaint; no positions are worked out there. Each paint first calls Arrange, which measures the
 * current font and contents rectangle and returns the plot rectangle, legend boxes and date ticks.
 * Painting then follows that layout, with Map turning milliseconds and strokes into pixels. Sizes
 * used in both Arrange and paintEvent have to change together, or text will overlap.
 */
#include "TrendChart.h"

#include "core/Numbers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Linksmere {

namespace {

constexpr int Margin = 4;
constexpr int TickLength = 4;
constexpr int LabelGap = 3;  // between a tick mark and its label
constexpr int TitleGap = 4;  // between the labels and the axis title
constexpr int LegendGap = 8; // between the date axis title and the legend
constexpr int LegendSpacing = 18;
constexpr int LegendRowGap = 2;
constexpr int MarkerWidth = 20; // a line's marker shows two dashes
constexpr int MarkerGap = 6;
constexpr int MinDateLabelGap = 12;
// The number asked of NiceAxis; the loops go by Scale.Ticks, the number it gives back.
constexpr int ValueTicks = 5;
constexpr int DateLabels = 6;
constexpr qreal DotDiameter = 8;
// Serves only to estimate the span in days. The ticks step by calendar days, as a local day can
// last 23 or 25 hours when clocks change.
constexpr qint64 DayMs = 24 * 60 * 60 * 1000;

// Colours that stay apart for most kinds of colour blindness, and a dashed line as well.
const QColor DifferentialColour(0x1f, 0x77, 0xb4);
const QColor IndexColour(0xd9, 0x5f, 0x02);
const QColor WhsIndexColour(0x1b, 0x9e, 0x77);

// The order is the legend's order, and the values index the width and legend box lists, so
// SeriesCount has to stay last.
enum Series
{
    DifferentialSeries,
    IndexSeries,
    WhsIndexSeries,
    SeriesCount
};

QString SeriesName(int series)
{
    switch (series) {
    case DifferentialSeries:
        return TTrendChart::tr("Differential");
    case IndexSeries:
        return TTrendChart::tr("Index, pre-2020 USGA formula");
    default:
        return TTrendChart::tr("Index, World Handicap System");
    }
}

// Meant for the two line series. Qt's dash pattern is 4 pen widths on and 2 off, so at width 2 a
// 20 pixel marker holds 8 + 4 + 8: two full dashes. The flat cap keeps them from growing into the
// gap.
QPen SeriesPen(int series)
{
    if (series == IndexSeries)
        return QPen(IndexColour, 2, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    return QPen(WhsIndexColour, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

QColor Blend(const QColor& from, const QColor& to, qreal share)
{
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// Shared by Arrange and paintEvent, so that titles are measured in the same bold font they are
// drawn in.
QFont TitleFont(QFont font)
{
    font.setBold(true);
    return font;
}

QString DateLabel(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

// Painted, so a screen reader hears only what the window names it and describes it as.
QAccessibleInterface* ChartAccessible(const QString& className, QObject* object)
{
    // Qt asks an installed factory about other classes too; a null answer leaves those to their
    // own interfaces.
    if (className != QLatin1String(TTrendChart::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
}

} // namespace

TTrendChart::TTrendChart(QWidget* parent) : QFrame(parent)
{
    // A static initialiser runs once per process, however many charts are created.
    static const bool installed = [] {
        QAccessible::installFactory(ChartAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Gives painting a usable value axis before the first SetData.
    Scale = Core::NiceAxis(0, 10, ValueTicks);
}

void TTrendChart::SetData(QList<QPointF> differentials, QList<QPointF> index,
                          QList<QPointF> whsIndex, qint64 firstMs, qint64 lastMs, qreal low,
                          qreal high)
{
    DifferentialPoints = std::move(differentials);
    IndexPoints = std::move(index);
    WhsIndexPoints = std::move(whsIndex);
    First = firstMs;
    // Map divides by Last - First, so the range is kept at least 1 ms long. With a single date,
    // that point lands on the left edge.
    Last = std::max(lastMs, firstMs + 1);
    Scale = Core::NiceAxis(low, high, ValueTicks);
    update();
}

QSize TTrendChart::sizeHint() const
{
    return QSize(640, 360);
}

QSize TTrendChart::minimumSizeHint() const
{
    return QSize(240, 160);
}

// Multiplies from Scale.Min instead of adding steps up, so rounding errors do not build up: Min 0,
// Step 2.5 and tick 3 give 7.5.
QString TTrendChart::ValueLabel(int tick) const
{
    const double value = Scale.Min + tick * Scale.Step;
    return QString::fromStdString(
        Core::FormatOneDecimal(value, locale().decimalPoint().toStdString()));
}

// The vertical axis is flipped because pixels grow downwards: on a scale of 0 to 20, a value of 5
// lies a quarter of the height above the bottom. Values outside the ranges are not clamped; the
// clip in paintEvent cuts them off.
QPointF TTrendChart::Map(const QRectF& plot, QPointF point) const
{
    const double x = (point.x() - static_cast<double>(First)) / static_cast<double>(Last - First);
    const double y = (point.y() - Scale.Min) / (Scale.Max - Scale.Min);
    return QPointF(plot.left() + x * plot.width(), plot.bottom() - y * plot.height());
}

TTrendChart::Layout TTrendChart::Arrange() const
{
    const QFontMetricsF metrics(font());
    const QFontMetricsF titleMetrics(TitleFont(font()));
    const QRectF content = QRectF(contentsRect()).adjusted(Margin, Margin, -Margin, -Margin);
    Layout layout;

    // The legend flows into as many centred rows as the width needs.
    const qreal rowHeight = std::max(metrics.height(), DotDiameter);
    QList<QList<int>> rows(1);
    QList<qreal> rowWidths(1, 0);
    QList<qreal> widths;
    for (int series = 0; series < SeriesCount; ++series) {
        const qreal width = MarkerWidth + MarkerGap + metrics.horizontalAdvance(SeriesName(series));
        widths << width;
        // Only a row that already holds an item is broken, so an item wider than the widget gets
        // its own row and leaves no empty one before it. With 300 pixels and widths 100 and 190,
        // 100 + 18 + 190 = 308, so the second item wraps.
        if (!rows.last().isEmpty() && rowWidths.last() + LegendSpacing + width > content.width()) {
            rows.append(QList<int>());
            rowWidths.append(0);
        }
        rowWidths.last() += (rows.last().isEmpty() ? 0 : LegendSpacing) + width;
        rows.last() << series;
    }
    const qreal legendHeight = static_cast<qreal>(rows.size()) * rowHeight +
                               static_cast<qreal>(rows.size() - 1) * LegendRowGap;
    // Indexed by series, not by row, so paintEvent need not know how the rows broke.
    layout.LegendItems.resize(SeriesCount);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        qreal x = content.center().x() - rowWidths[row] / 2;
        const qreal y =
            content.bottom() - legendHeight + static_cast<qreal>(row) * (rowHeight + LegendRowGap);
        for (const int series : rows[row]) {
            layout.LegendItems[series] = QRectF(x, y, widths[series], rowHeight);
            x += widths[series] + LegendSpacing;
        }
    }

    qreal valueLabelWidth = 0;
    for (int tick = 0; tick < Scale.Ticks; ++tick)
        valueLabelWidth = std::max(valueLabelWidth, metrics.horizontalAdvance(ValueLabel(tick)));
    const qreal dateLabelWidth = metrics.horizontalAdvance(DateLabel(First));

    // Whole pixels, so that the frame and the grid lines are sharp.
    const qreal left =
        content.left() + titleMetrics.height() + TitleGap + valueLabelWidth + LabelGap + TickLength;
    // Leaves room for half of a date label centred on the right edge.
    const qreal right = content.right() - dateLabelWidth / 2;
    const qreal top = content.top() + metrics.height() / 2;
    // Takes off, from the bottom up, the same heights and gaps that paintEvent adds going down
    // from the plot.
    const qreal bottom = content.bottom() - legendHeight - LegendGap - titleMetrics.height() -
                         TitleGap - metrics.height() - LabelGap - TickLength;
    layout.Plot = QRectF(std::round(left), std::round(top), std::max(1.0, std::round(right - left)),
                         std::max(1.0, std::round(bottom - top)));

    // Whole days from the left edge, as many labels as fit side by side; the shorter step
    // that still keeps to them, so that the last label comes near the right edge.
    const auto fit = static_cast<int>(layout.Plot.width() / (dateLabelWidth + MinDateLabelGap)) + 1;
    // Labels are centred on their ticks, so n labels span n - 1 intervals. A 400 pixel plot with
    // 70 pixel labels fits 400 / 82 + 1 = 5 labels, hence 4 intervals.
    const int intervals = std::clamp(fit - 1, 1, DateLabels - 1);
    const double days = static_cast<double>(Last - First) / DayMs;
    auto stepDays = std::max<qint64>(1, static_cast<qint64>(std::floor(days / intervals)));
    // Rounding down can give too many labels. For 11 days and 4 intervals the step would be 2, and
    // 11 / 2 = 5.5 reaches 5, so it becomes 3: days 0, 3, 6 and 9. For 9 days the step of 2 stays,
    // with five labels.
    if (days / static_cast<double>(stepDays) >= intervals + 1)
        stepDays = std::max<qint64>(1, static_cast<qint64>(std::ceil(days / intervals)));
    const QDateTime firstTime = QDateTime::fromMSecsSinceEpoch(First);
    // The first tick is First itself, so a range shorter than a day still gets one label. The step
    // is at least 1, which ensures the loop ends.
    for (qint64 day = 0;; day += stepDays) {
        const qint64 ms = firstTime.addDays(day).toMSecsSinceEpoch();
        if (ms > Last)
            break;
        layout.DateTicks << ms;
    }
    return layout;
}

void TTrendChart::paintEvent(QPaintEvent*)
{
    const Layout layout = Arrange();
    const QRectF& plot = layout.Plot;
    const QFontMetricsF metrics(font());
    const QFont titleFont = TitleFont(font());
    const QFontMetricsF titleMetrics(titleFont);
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);

    QPainter painter(this);
    painter.fillRect(contentsRect(), base);
    drawFrame(&painter);

    // Rounded once and shared by grid lines, tick marks and labels, so that they line up.
    QList<qreal> valueYs;
    for (int tick = 0; tick < Scale.Ticks; ++tick)
        valueYs << std::round(Map(plot, QPointF(First, Scale.Min + tick * Scale.Step)).y());
    QList<qreal> dateXs;
    for (const qint64 ms : layout.DateTicks)
        dateXs << std::round(Map(plot, QPointF(static_cast<qreal>(ms), Scale.Min)).x());

    // Grid, frame and tick marks one pixel wide and sharp.
    painter.setPen(QPen(Blend(base, text, 0.13), 0));
    for (const qreal y : valueYs)
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    for (const qreal x : dateXs)
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // Drawn after the grid, so the darker frame covers the faint lines along its edges.
    painter.setPen(QPen(Blend(base, text, 0.45), 0));
    painter.drawRect(plot);
    for (const qreal y : valueYs)
        painter.drawLine(QPointF(plot.left() - TickLength, y), QPointF(plot.left(), y));
    for (const qreal x : dateXs)
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));

    painter.setPen(text);
    const qreal labelRight = plot.left() - TickLength - LabelGap;
    for (int tick = 0; tick < Scale.Ticks; ++tick)
        painter.drawText(
            QRectF(0, valueYs[tick] - metrics.height() / 2, labelRight, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, ValueLabel(tick));
    const qreal labelTop = plot.bottom() + TickLength + LabelGap;
    for (qsizetype tick = 0; tick < dateXs.size(); ++tick)
        painter.drawText(QRectF(dateXs[tick] - 100, labelTop, 200, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, DateLabel(layout.DateTicks[tick]));

    painter.setFont(titleFont);
    const qreal titleTop = labelTop + metrics.height() + TitleGap;
    painter.drawText(QRectF(plot.left(), titleTop, plot.width(), titleMetrics.height()),
                     Qt::AlignCenter, tr("Date"));
    // After the turn, x runs up the screen and y to the right, so the box is centred on the plot's
    // middle and starts at the left margin.
    painter.save();
    painter.translate(contentsRect().left() + Margin, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), titleMetrics.height()),
                     Qt::AlignCenter, tr("Strokes"));
    painter.restore();
    // The legend was measured in the widget's own font, so the title font must not carry over.
    painter.setFont(font());

    // The lines first, so that no dot is hidden under one.
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip holds for the data only; the restore after the dots lifts it, or the legend below
    // the plot would be cut away.
    painter.save();
    painter.setClipRect(plot);
    for (const int series : {IndexSeries, WhsIndexSeries}) {
        QPolygonF line;
        for (const QPointF& point : series == IndexSeries ? IndexPoints : WhsIndexPoints)
            line << Map(plot, point);
        painter.setPen(SeriesPen(series));
        painter.drawPolyline(line);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(DifferentialColour);
    for (const QPointF& point : DifferentialPoints)
        painter.drawEllipse(Map(plot, point), DotDiameter / 2, DotDiameter / 2);
    painter.restore();

    for (int series = 0; series < SeriesCount; ++series) {
        const QRectF item = layout.LegendItems[series];
        const QPointF middle(item.left() + MarkerWidth / 2.0, item.center().y());
        if (series == DifferentialSeries) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DifferentialColour);
            painter.drawEllipse(middle, DotDiameter / 2, DotDiameter / 2);
        } else {
            painter.setPen(SeriesPen(series));
            painter.drawLine(QPointF(item.left(), middle.y()),
                             QPointF(item.left() + MarkerWidth, middle.y()));
        }
        // The marker leaves either no pen, which would draw no text, or the series colour.
        painter.setPen(text);
        painter.drawText(item.adjusted(MarkerWidth + MarkerGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, SeriesName(series));
    }
}

} // namespace Linksmere
