#pragma once

// What the trend chart holds and where it draws it, for the window tests: the window itself
// shows these only as pixels.

#include "ui/TrendChart.h"

namespace Linksmere::Testing {

struct TrendChartProbe
{
    explicit TrendChartProbe(const TTrendChart& chart) : Chart(chart) {}

    const QList<QPointF>& Differentials() const { return Chart.DifferentialPoints; }
    const QList<QPointF>& IndexLine() const { return Chart.IndexPoints; }
    const QList<QPointF>& WhsIndexLine() const { return Chart.WhsIndexPoints; }
    qint64 FirstMs() const { return Chart.First; }
    qint64 LastMs() const { return Chart.Last; }
    const Core::NiceScale& ValueScale() const { return Chart.Scale; }
    // The labelled dates at the chart's present width, as many as fit up to six.
    QList<qint64> DateTicks() const { return Chart.Arrange().DateTicks; }
    // Where the axes' ranges are drawn: FirstMs at the left edge, the scale's Min at the bottom.
    QRectF PlotArea() const { return Chart.Arrange().Plot; }

    const TTrendChart& Chart;
};

} // namespace Linksmere::Testing
