#pragma once

#include "core/Trend.h"

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace Linksmere {

namespace Testing {
struct TrendChartProbe;
}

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The window tests look at what is drawn through it.
    friend struct Testing::TrendChartProbe;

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
