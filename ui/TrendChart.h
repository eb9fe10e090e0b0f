#pragma once

#include "core/Trend.h"

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace Linksmere {

// The Handicap Trend window's chart: each differential as a dot, and the pre-2020 and WHS
// indexes as lines, over a date axis and a value axis, with a legend below. x values are
// milliseconds since the epoch, y values strokes. Framed like the table below it.
class TTrendChart : public QFrame
{
    Q_OBJECT

public:
    explicit TTrendChart(QWidget* parent = nullptr);

    // The value axis shows low to high widened to round ticks; the date axis firstMs to lastMs.
    void SetData(QList<QPointF> differentials, QList<QPointF> index, QList<QPointF> whsIndex,
                 qint64 firstMs, qint64 lastMs, qreal low, qreal high);

    const QList<QPointF>& Differentials() const { return DifferentialPoints; }
    const QList<QPointF>& IndexLine() const { return IndexPoints; }
    const QList<QPointF>& WhsIndexLine() const { return WhsIndexPoints; }
    qint64 FirstMs() const { return First; }
    qint64 LastMs() const { return Last; }
    const Core::NiceScale& ValueScale() const { return Scale; }
    // The labelled dates at the chart's present width, as many as fit up to six.
    QList<qint64> DateTicks() const;
    // Where the axes' ranges are drawn: FirstMs at the left edge, the scale's Min at the bottom.
    QRectF PlotArea() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout
    {
        QRectF Plot;
        QList<qint64> DateTicks;
        QList<QRectF> LegendItems; // one per series, marker and name
    };

    Layout Arrange() const;
    QString ValueLabel(int tick) const;
    QPointF Map(const QRectF& plot, QPointF point) const;

    QList<QPointF> DifferentialPoints;
    QList<QPointF> IndexPoints;
    QList<QPointF> WhsIndexPoints;
    qint64 First = 0;
    qint64 Last = 1;
    Core::NiceScale Scale;
};

} // namespace Linksmere
