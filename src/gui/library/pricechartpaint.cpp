// SPDX-License-Identifier: GPL-3.0-or-later
// The painting of the price chart: axes, candlesticks or the close line, averages, volumes, the
// crosshair and the header. Only the visible bars are drawn.
#include "gui/library/pricechart.h"

#include "gui/library/windowdate.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessaly {

namespace {

// More missing bars than this in a row break the close line.
constexpr int kGapBars = 7;

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsDark(const QPalette& palette) {
    // A base colour with lightness below 128 (of 0–255) counts as a dark theme. The candle and
    // average colours switch to brighter tones on it.
    return palette.color(QPalette::Base).lightness() < 128;
}

// The colour is taken by value, so the caller's colour keeps its alpha; `alpha` runs from 0
// (clear) to 255 (opaque).
QColor Faded(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QColor ShortAverageColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(255, 176, 64) : QColor(214, 120, 0);
}

QColor LongAverageColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(120, 170, 255) : QColor(30, 90, 200);
}

} // namespace

void PriceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // The whole widget is cleared first, because every part below draws over this background
    // without erasing.
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setFont(font());
    const ChartScale scale = MakeScale();
    if (series_.Empty()) {
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No records to draw"));
    } else {
        PaintGrid(painter, scale);
        PaintVolumeAxis(painter, scale);
        PaintDateAxis(painter, scale);
        // The clip holds only while volumes and prices are painted. Candles and lines reaching
        // past the plot are cut off, but the axis labels and the crosshair's price box, which sit
        // right of the plot, stay visible.
        painter.save();
        painter.setClipRect(scale.plot);
        // Volumes go first, so candles and the close line lie on top of the histogram.
        PaintVolumes(painter, scale);
        PaintPrices(painter, scale);
        painter.restore();
        PaintCrosshair(painter, scale);
    }
    // The header is painted even with no records, so the readout and controls row keep their
    // layout.
    PaintHeader(painter);
}

void PriceChart::PaintGrid(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QColor grid = Faded(text, 40);
    const QFontMetrics metrics = fontMetrics();
    const PriceTicks prices = PriceAxis(scale);
    for (std::size_t i = 0; i < prices.values.size(); ++i) {
        // Rounding and then adding 0.5 puts a 1-pixel line on a pixel's centre, so it is drawn
        // sharp rather than smeared over two rows.
        const double y = std::round(scale.Y(prices.values[i])) + 0.5;
        painter.setPen(grid);
        painter.drawLine(QPointF(scale.plot.left(), y), QPointF(scale.plot.right(), y));
        painter.setPen(text);
        // Labels sit right of the plot. The baseline is lowered by half the ascent, so the text is
        // centred on its grid line.
        painter.drawText(QPointF(scale.plot.right() + 6, y + metrics.ascent() / 2.0 - 1),
                         ToQString(prices.labels[i]));
    }
    painter.setPen(Faded(text, 90));
    // The -1 adjustment keeps the frame's right and bottom edges inside the plot rectangle.
    painter.drawRect(scale.plot.adjusted(0, 0, -1, -1));
}

// The volume scale: a line over the volume pane and abbreviated volumes beside it.
void PriceChart::PaintVolumeAxis(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QFontMetrics metrics = fontMetrics();
    // The separator runs 2.5 pixels above the volume pane, on a pixel centre, so it does not touch
    // the tallest volume bar.
    const double top = std::round(scale.volumePane.top()) - 2.5;
    painter.setPen(Faded(text, 60));
    painter.drawLine(QPointF(scale.plot.left(), top), QPointF(scale.plot.right(), top));
    const PriceTicks volumes = VolumeAxis(scale);
    for (std::size_t i = 0; i < volumes.values.size(); ++i) {
        const double y = std::round(scale.VolumeTop(volumes.values[i])) + 0.5;
        painter.setPen(Faded(text, 90));
        painter.drawLine(QPointF(scale.plot.right(), y), QPointF(scale.plot.right() + 4, y));
        painter.setPen(Faded(text, 200));
        const double baseline =
            std::max(y + metrics.ascent() / 2.0 - 1, scale.volumePane.top() + metrics.ascent());
        painter.drawText(QPointF(scale.plot.right() + 6, baseline), ToQString(volumes.labels[i]));
    }
}

// Date labels under the plot; a label that would run into the one before it is left out.
void PriceChart::PaintDateAxis(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QFontMetrics metrics = fontMetrics();
    // Starting at minus infinity lets the first label always be drawn.
    double lastRight = -std::numeric_limits<double>::infinity();
    for (const DateTick& tick : DateAxis(scale)) {
        const double x = std::round(scale.X(static_cast<double>(tick.bar))) + 0.5;
        painter.setPen(Faded(text, 40));
        painter.drawLine(QPointF(x, scale.plot.top()), QPointF(x, scale.plot.bottom()));
        const QString label = ToQString(tick.label);
        const double labelWidth = metrics.horizontalAdvance(label);
        const double left =
            std::clamp(x - labelWidth / 2, scale.plot.left(), scale.plot.right() - labelWidth);
        // The grid line of a skipped tick is still drawn; only its label is dropped when it would
        // come within 6 pixels of the previous one.
        if (left < lastRight + 6)
            continue;
        lastRight = left + labelWidth;
        painter.setPen(text);
        painter.drawText(QPointF(left, scale.plot.bottom() + metrics.ascent() + 4), label);
    }
}

void PriceChart::PaintVolumes(QPainter& painter, const ChartScale& scale) const {
    // A highest volume of zero or less means there are no volumes to scale, so the pane stays
    // empty.
    if (scale.highVolume <= 0)
        return;
    const QColor colour = Faded(palette().color(QPalette::Text), 70);
    const double width = BarWidth();
    // At 2 pixels or wider, each bar gets its own volume rectangle.
    if (width >= 2) {
        for (std::size_t i = scale.first; i < scale.last; ++i) {
            const double x = scale.X(static_cast<double>(i));
            const double top = scale.VolumeTop(series_.Bars()[i].volume);
            painter.fillRect(QRectF(x - width / 2, top, width, scale.volumePane.bottom() - top), colour);
        }
        return;
    }
    // Dense bars: the highest volume of each pixel column.
    const int columns = static_cast<int>(scale.plot.width()) + 1;
    std::vector<double> highest(static_cast<std::size_t>(columns), 0.0);
    for (std::size_t i = scale.first; i < scale.last; ++i) {
        // Truncation maps x to its pixel column. Bars that land outside the plot are dropped by
        // the range check.
        const int column = static_cast<int>(scale.X(static_cast<double>(i)) - scale.plot.left());
        if (column >= 0 && column < columns)
            highest[static_cast<std::size_t>(column)] =
                std::max(highest[static_cast<std::size_t>(column)], series_.Bars()[i].volume);
    }
    for (int column = 0; column < columns; ++column) {
        const double volume = highest[static_cast<std::size_t>(column)];
        // Columns with no bar, or only zero volumes, are left empty.
        if (volume <= 0)
            continue;
        const double top = scale.VolumeTop(volume);
        painter.fillRect(QRectF(scale.plot.left() + column, top, 1, scale.volumePane.bottom() - top), colour);
    }
}

void PriceChart::PaintPrices(QPainter& painter, const ChartScale& scale) const {
    // The marked band is painted before the bars so they lie over it.
    PaintMarkedBand(painter, scale);
    if (scale.first >= scale.last)
        return;
    if (DrawsCandles())
        PaintCandles(painter, scale);
    else
        PaintCloseLine(painter, scale);
    if (averagesShown_)
        PaintAverages(painter, scale);
}

// A faded band behind the bar of the record selected in the table.
void PriceChart::PaintMarkedBand(QPainter& painter, const ChartScale& scale) const {
    // Nothing is marked for row -1 or a row that has no bar.
    const auto marked = series_.IndexOfRow(markedRow_);
    if (!marked)
        return;
    const double x = scale.X(static_cast<double>(*marked));
    // The band is 4 pixels wider than a bar and never under 5, so it stays visible when bars are 1
    // pixel wide.
    const double band = std::max(BarWidth() + 4, 5.0);
    painter.fillRect(QRectF(x - band / 2, scale.plot.top(), band, scale.plot.height()),
                     Faded(palette().color(QPalette::Highlight), 70));
}

void PriceChart::PaintCandles(QPainter& painter, const ChartScale& scale) const {
    const bool dark = IsDark(palette());
    const QColor up = dark ? QColor(72, 199, 116) : QColor(18, 130, 60);
    const QColor down = dark ? QColor(240, 98, 96) : QColor(198, 40, 40);
    const double width = BarWidth();
    for (std::size_t i = scale.first; i < scale.last; ++i) {
        const PriceBar& bar = series_.Bars()[i];
        // A bar that closes where it opened counts as up.
        const QColor& colour = bar.close >= bar.open ? up : down;
        const double x = std::round(scale.X(static_cast<double>(i))) + 0.5;
        // Open and close are folded into the wick's ends, so the wick spans the body even when a
        // record's high or low does not.
        const double highY = scale.Y(std::max({bar.high, bar.open, bar.close}));
        const double lowY = scale.Y(std::min({bar.low, bar.open, bar.close}));
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(x, highY), QPointF(x, lowY));
        const double top = scale.Y(std::max(bar.open, bar.close));
        const double bottom = scale.Y(std::min(bar.open, bar.close));
        // A body is at least 1 pixel tall, so a bar with equal open and close still shows as a
        // line.
        painter.fillRect(QRectF(x - width / 2, top, width, std::max(1.0, bottom - top)), colour);
    }
}

// The close line. Where several bars share a pixel column only its first, lowest, highest and last
// close are drawn, which keeps every spike. The line breaks where more than a week's worth of bars
// is missing, so a hole in the history shows as one.
void PriceChart::PaintCloseLine(QPainter& painter, const ChartScale& scale) const {
    // Antialiasing is used only below 4000 visible bars, which limits its cost on long views.
    painter.setRenderHint(QPainter::Antialiasing, scale.last - scale.first < 4000);
    painter.setPen(QPen(palette().color(QPalette::Text), 1.2));
    const std::vector<PriceBar>& bars = series_.Bars();
    // The break threshold is in the units of the bars' `day`. For example, with a typical spacing
    // of 1, a step of more than 7 between neighbours breaks the line.
    const int gap = kGapBars * series_.TypicalSpacing();
    const auto column = [&](std::size_t index) {
        return std::lround(std::floor(scale.X(static_cast<double>(index))));
    };
    QPolygonF points;
    std::size_t i = scale.first;
    while (i < scale.last) {
        // A gap ends the current polyline and starts a new one, so no segment bridges the hole.
        if (i > scale.first && bars[i].day - bars[i - 1].day > gap) {
            painter.drawPolyline(points);
            points.clear();
        }
        std::size_t end = i + 1;
        std::size_t lowest = i;
        std::size_t highest = i;
        // Consecutive bars in the same pixel column are grouped, but the group stops at a gap, so
        // it never straddles a break.
        while (end < scale.last && column(end) == column(i) && bars[end].day - bars[end - 1].day <= gap) {
            if (bars[end].close < bars[lowest].close)
                lowest = end;
            if (bars[end].close > bars[highest].close)
                highest = end;
            ++end;
        }
        const auto add = [&](std::size_t index) {
            points << QPointF(scale.X(static_cast<double>(index)), scale.Y(bars[index].close));
        };
        add(i);
        // Extremes are added in index order to keep the line in time order. For example, closes
        // 10, 14, 8, 12 in one column add 10, 14, 8, 12: first, highest, lowest, last.
        if (end - i > 1) {
            add(std::min(lowest, highest));
            add(std::max(lowest, highest));
            add(end - 1);
        }
        i = end;
    }
    painter.drawPolyline(points);
    // Antialiasing is switched off again so painting that follows stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// The two moving averages, each a line from its first full window on, named in the plot's corner.
void PriceChart::PaintAverages(QPainter& painter, const ChartScale& scale) const {
    painter.setRenderHint(QPainter::Antialiasing, scale.last - scale.first < 4000);
    const QFontMetrics metrics = fontMetrics();
    double legendX = scale.pricePane.left() + 6;
    const double legendY = scale.pricePane.top() + metrics.ascent() + 2;
    // Each average is indexed like the bars. Values that are not finite, before the first full
    // window, are skipped.
    const std::pair<const std::vector<double>*, QColor> lines[] = {
        {&series_.ShortAverage(), ShortAverageColour(palette())},
        {&series_.LongAverage(), LongAverageColour(palette())}};
    const std::size_t lengths[] = {ChartSeries::kShortAverage, ChartSeries::kLongAverage};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<double>& values = *lines[k].first;
        // An average is smooth: one point a pixel column draws it whole.
        QPolygonF points;
        long column = std::numeric_limits<long>::min();
        for (std::size_t i = scale.first; i < scale.last; ++i) {
            const double x = scale.X(static_cast<double>(i));
            const long next = std::lround(std::floor(x));
            // One point per pixel column, plus the last visible bar, so the line reaches the
            // plot's right end.
            if (std::isfinite(values[i]) && (next != column || i + 1 == scale.last)) {
                points << QPointF(x, scale.Y(values[i]));
                column = next;
            }
        }
        painter.setPen(QPen(lines[k].second, 1.5));
        painter.drawPolyline(points);
        const QString legend = QStringLiteral("MA %1").arg(lengths[k]);
        painter.drawText(QPointF(legendX, legendY), legend);
        // The legends follow each other left to right, 12 pixels apart.
        legendX += metrics.horizontalAdvance(legend) + 12;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void PriceChart::PaintCrosshair(QPainter& painter, const ChartScale& scale) const {
    // The crosshair is drawn only while the pointer is over the plot.
    if (!mouse_ || !scale.plot.contains(*mouse_))
        return;
    const QPalette& colours = palette();
    const QColor line = Faded(colours.color(QPalette::Text), 130);
    painter.setPen(QPen(line, 1, Qt::DashLine));
    double x = mouse_->x() + 0.5;
    // The vertical line snaps to the centre of the bar under the pointer; away from any bar it
    // follows the pointer.
    if (const auto index = BarAt(*mouse_))
        x = std::round(scale.X(static_cast<double>(*index))) + 0.5;
    painter.drawLine(QPointF(x, scale.plot.top()), QPointF(x, scale.plot.bottom()));
    const double y = mouse_->y() + 0.5;
    painter.drawLine(QPointF(scale.plot.left(), y), QPointF(scale.plot.right(), y));
    // Over the volume pane only the lines are drawn, since the price axis does not apply there.
    if (!scale.pricePane.contains(*mouse_))
        return;
    // The price at the pointer, on the price axis.
    const QFontMetrics metrics = fontMetrics();
    const PriceTicks ticks = ChoosePriceTicks(scale.lowPrice, scale.highPrice, 20);
    // One decimal more than the axis labels, so the readout is finer than the grid.
    const QString price = ToQString(FormatTick(scale.Price(y), ticks.decimals + 1));
    // The box sits over the axis labels, just right of the plot, and is centred on the pointer's
    // height.
    const QRectF box(scale.plot.right() + 1, y - metrics.height() / 2.0 - 1,
                     metrics.horizontalAdvance(price) + 10, metrics.height() + 2);
    painter.fillRect(box, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(box, Qt::AlignCenter, price);
}

void PriceChart::PaintHeader(QPainter& painter) const {
    const QPalette& colours = palette();
    const QFontMetrics metrics = fontMetrics();
    // Centres the text in the strip above the plot. For example, a plot top of 40, text height 16
    // and ascent 12 give a baseline of 24.
    const int baseline = (PlotRect().top() - metrics.height()) / 2 + metrics.ascent();
    const QString note = NoteText();
    // The header ends 8 pixels left of the line button. The note takes the right end, and the
    // readout gets what is left.
    int right = lineButton_->geometry().left() - 8;
    if (!note.isEmpty()) {
        const int noteWidth = metrics.horizontalAdvance(note);
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(QPoint(right - noteWidth, baseline), note);
        right -= noteWidth + 12;
    }
    // Away from the plot the header keeps showing the marked record.
    QString crosshair = CrosshairText();
    const auto marked = series_.IndexOfRow(markedRow_);
    // CrosshairText() is empty when the pointer is off the plot, so the marked record is shown
    // instead.
    if (crosshair.isEmpty() && marked)
        crosshair = ToQString(tessaly::CrosshairText(series_.Bars()[*marked], WindowDateString));
    if (!crosshair.isEmpty()) {
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(
            QPoint(PlotRect().left(), baseline),
            metrics.elidedText(crosshair, Qt::ElideRight, std::max(0, right - PlotRect().left())));
    }
}

} // namespace tessaly
