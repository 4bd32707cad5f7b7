// SPDX-License-Identifier: GPL-3.0-or-later
// The painting of the price chart: axes, candlesticks or the close line, averages, volumes, the
// crosshair and the header. Only the visible bars are drawn.
#include "gui/library/pricechart.h"

#include "gui/library/recordnumbers.h"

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
    return palette.color(QPalette::Base).lightness() < 128;
}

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

QColor UpColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(72, 199, 116) : QColor(18, 130, 60);
}

QColor DownColour(const QPalette& palette) {
    return IsDark(palette) ? QColor(240, 98, 96) : QColor(198, 40, 40);
}

// Whether the day of bar `i` went up: its close against its open, or against the close before
// when the records give only the close.
bool Rises(const std::vector<PriceBar>& bars, std::size_t i) {
    if (bars[i].hasRange || i == 0)
        return bars[i].close >= bars[i].open;
    return bars[i].close >= bars[i - 1].close;
}

} // namespace

void PriceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintChart(painter);
}

// The image leaves out what belongs to the screen: the pointer's crosshair, the record marked in the
// table and the readout; a title line takes the controls' place.
void PriceChart::PaintChart(QPainter& painter) {
    const QPalette& colours = palette();
    const QRect area = painter.viewport();
    painter.fillRect(area, colours.color(QPalette::Base));
    painter.setFont(font());
    const ChartScale scale = MakeScale();
    if (series_.Empty()) {
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("No records to draw"));
    } else {
        PaintGrid(painter, scale);
        PaintVolumeAxis(painter, scale);
        PaintDateAxis(painter, scale);
        painter.save();
        painter.setClipRect(scale.plot);
        PaintVolumes(painter, scale);
        PaintPrices(painter, scale);
        painter.restore();
        if (!imagePlot_)
            PaintCrosshair(painter, scale);
    }
    if (imagePlot_)
        PaintTitle(painter);
    else
        PaintHeader(painter);
}

void PriceChart::PaintGrid(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QColor grid = Faded(text, 40);
    const QFontMetrics metrics = fontMetrics();
    const PriceTicks prices = PriceAxis(scale);
    for (std::size_t i = 0; i < prices.values.size(); ++i) {
        const double y = std::round(scale.Y(prices.values[i])) + 0.5;
        painter.setPen(grid);
        painter.drawLine(QPointF(scale.plot.left(), y), QPointF(scale.plot.right(), y));
        painter.setPen(text);
        // A label stays beside the plot, never above or below it.
        const double baseline =
            std::clamp(y + metrics.ascent() / 2.0 - 1, scale.plot.top() + metrics.ascent(),
                       scale.plot.bottom() - static_cast<double>(metrics.descent()));
        painter.drawText(QPointF(scale.plot.right() + 6, baseline), ToQString(prices.labels[i]));
    }
    painter.setPen(Faded(text, 90));
    painter.drawRect(scale.plot.adjusted(0, 0, -1, -1));
}

// The volume scale: a line over the volume pane and abbreviated volumes beside it.
void PriceChart::PaintVolumeAxis(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QFontMetrics metrics = fontMetrics();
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
            std::clamp(y + metrics.ascent() / 2.0 - 1, scale.volumePane.top() + metrics.ascent(),
                       std::max(scale.volumePane.top() + metrics.ascent(),
                                scale.plot.bottom() - static_cast<double>(metrics.descent())));
        painter.drawText(QPointF(scale.plot.right() + 6, baseline), ToQString(volumes.labels[i]));
    }
}

// Date labels under the plot; a label that would run into the one before it is left out.
void PriceChart::PaintDateAxis(QPainter& painter, const ChartScale& scale) const {
    const QColor text = palette().color(QPalette::Text);
    const QFontMetrics metrics = fontMetrics();
    double lastRight = -std::numeric_limits<double>::infinity();
    for (const DateTick& tick : DateAxis(scale)) {
        const double x = std::round(scale.X(static_cast<double>(tick.bar))) + 0.5;
        painter.setPen(Faded(text, 40));
        painter.drawLine(QPointF(x, scale.plot.top()), QPointF(x, scale.plot.bottom()));
        const QString label = ToQString(tick.label);
        const double labelWidth = metrics.horizontalAdvance(label);
        const double left =
            std::clamp(x - labelWidth / 2, scale.plot.left(), scale.plot.right() - labelWidth);
        if (left < lastRight + 6)
            continue;
        lastRight = left + labelWidth;
        painter.setPen(text);
        painter.drawText(QPointF(left, scale.plot.bottom() + metrics.ascent() + 4), label);
    }
}

// Each volume bar in the colour of its day's direction, as the candles are.
void PriceChart::PaintVolumes(QPainter& painter, const ChartScale& scale) const {
    if (scale.highVolume <= 0)
        return;
    const std::vector<PriceBar>& bars = series_.Bars();
    const QColor up = Faded(UpColour(palette()), 120);
    const QColor down = Faded(DownColour(palette()), 120);
    const double width = BarWidth();
    if (width >= 2) {
        for (std::size_t i = scale.first; i < scale.last; ++i) {
            const double x = scale.X(static_cast<double>(i));
            const double top = scale.VolumeTop(bars[i].volume);
            painter.fillRect(QRectF(x - width / 2, top, width, scale.volumePane.bottom() - top),
                             Rises(bars, i) ? up : down);
        }
        return;
    }
    // Dense bars: the highest volume of each pixel column, in its own day's colour.
    const int columns = static_cast<int>(scale.plot.width()) + 1;
    std::vector<std::size_t> highest(static_cast<std::size_t>(columns), bars.size());
    for (std::size_t i = scale.first; i < scale.last; ++i) {
        const int column = static_cast<int>(scale.X(static_cast<double>(i)) - scale.plot.left());
        if (column < 0 || column >= columns)
            continue;
        std::size_t& kept = highest[static_cast<std::size_t>(column)];
        if (kept == bars.size() || bars[i].volume > bars[kept].volume)
            kept = i;
    }
    for (int column = 0; column < columns; ++column) {
        const std::size_t i = highest[static_cast<std::size_t>(column)];
        if (i == bars.size() || bars[i].volume <= 0)
            continue;
        const double top = scale.VolumeTop(bars[i].volume);
        painter.fillRect(QRectF(scale.plot.left() + column, top, 1, scale.volumePane.bottom() - top),
                         Rises(bars, i) ? up : down);
    }
}

void PriceChart::PaintPrices(QPainter& painter, const ChartScale& scale) const {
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
    const auto marked = series_.IndexOfRow(markedRow_);
    if (!marked || imagePlot_)
        return;
    const double x = scale.X(static_cast<double>(*marked));
    const double band = std::max(BarWidth() + 4, 5.0);
    painter.fillRect(QRectF(x - band / 2, scale.plot.top(), band, scale.plot.height()),
                     Faded(palette().color(QPalette::Highlight), 70));
}

void PriceChart::PaintCandles(QPainter& painter, const ChartScale& scale) const {
    const QColor up = UpColour(palette());
    const QColor down = DownColour(palette());
    const double width = BarWidth();
    for (std::size_t i = scale.first; i < scale.last; ++i) {
        const PriceBar& bar = series_.Bars()[i];
        const QColor& colour = bar.close >= bar.open ? up : down;
        const double x = std::round(scale.X(static_cast<double>(i))) + 0.5;
        const double highY = scale.Y(std::max({bar.high, bar.open, bar.close}));
        const double lowY = scale.Y(std::min({bar.low, bar.open, bar.close}));
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(x, highY), QPointF(x, lowY));
        const double top = scale.Y(std::max(bar.open, bar.close));
        const double bottom = scale.Y(std::min(bar.open, bar.close));
        painter.fillRect(QRectF(x - width / 2, top, width, std::max(1.0, bottom - top)), colour);
    }
}

// The close line. Where several bars share a pixel column only its first, lowest, highest and last
// close are drawn, which keeps every spike. The line breaks where more than a week's worth of bars
// is missing, so a hole in the history shows as one.
void PriceChart::PaintCloseLine(QPainter& painter, const ChartScale& scale) const {
    painter.setRenderHint(QPainter::Antialiasing, scale.last - scale.first < 4000);
    painter.setPen(QPen(palette().color(QPalette::Text), 1.2));
    const std::vector<PriceBar>& bars = series_.Bars();
    const int gap = kGapBars * series_.TypicalSpacing();
    const auto column = [&](std::size_t index) {
        return std::lround(std::floor(scale.X(static_cast<double>(index))));
    };
    QPolygonF points;
    std::size_t i = scale.first;
    while (i < scale.last) {
        if (i > scale.first && bars[i].day - bars[i - 1].day > gap) {
            painter.drawPolyline(points);
            points.clear();
        }
        std::size_t end = i + 1;
        std::size_t lowest = i;
        std::size_t highest = i;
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
        if (end - i > 1) {
            add(std::min(lowest, highest));
            add(std::max(lowest, highest));
            add(end - 1);
        }
        i = end;
    }
    painter.drawPolyline(points);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// The two moving averages, each a line from its first full window on; the header names them.
void PriceChart::PaintAverages(QPainter& painter, const ChartScale& scale) const {
    painter.setRenderHint(QPainter::Antialiasing, scale.last - scale.first < 4000);
    const std::pair<const std::vector<double>*, QColor> lines[] = {
        {&series_.ShortAverage(), ShortAverageColour(palette())},
        {&series_.LongAverage(), LongAverageColour(palette())}};
    for (const auto& [line, colour] : lines) {
        const std::vector<double>& values = *line;
        // An average is smooth: one point a pixel column draws it whole.
        QPolygonF points;
        long column = std::numeric_limits<long>::min();
        for (std::size_t i = scale.first; i < scale.last; ++i) {
            const double x = scale.X(static_cast<double>(i));
            const long next = std::lround(std::floor(x));
            if (std::isfinite(values[i]) && (next != column || i + 1 == scale.last)) {
                points << QPointF(x, scale.Y(values[i]));
                column = next;
            }
        }
        painter.setPen(QPen(colour, 1.5));
        painter.drawPolyline(points);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void PriceChart::PaintCrosshair(QPainter& painter, const ChartScale& scale) const {
    if (!mouse_ || !scale.plot.contains(*mouse_))
        return;
    const QPalette& colours = palette();
    const QColor line = Faded(colours.color(QPalette::Text), 130);
    painter.setPen(QPen(line, 1, Qt::DashLine));
    double x = mouse_->x() + 0.5;
    if (const auto index = BarAt(*mouse_))
        x = std::round(scale.X(static_cast<double>(*index))) + 0.5;
    painter.drawLine(QPointF(x, scale.plot.top()), QPointF(x, scale.plot.bottom()));
    const double y = mouse_->y() + 0.5;
    painter.drawLine(QPointF(scale.plot.left(), y), QPointF(scale.plot.right(), y));
    if (!scale.pricePane.contains(*mouse_))
        return;
    // The price at the pointer, on the price axis.
    const QFontMetrics metrics = fontMetrics();
    const PriceTicks ticks = ChoosePriceTicks(scale.lowPrice, scale.highPrice, 20);
    const QString price = ToQString(FormatTick(scale.Price(y), std::max(ticks.decimals + 1, decimals_)));
    const QRectF box(scale.plot.right() + 1, y - metrics.height() / 2.0 - 1,
                     metrics.horizontalAdvance(price) + 10, metrics.height() + 2);
    painter.fillRect(box, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(box, Qt::AlignCenter, price);
}

// The readout line under the controls: the bar under the pointer (or the marked one) at the left,
// the names of the averages and the note of records not drawn at the right, apart from the plot.
void PriceChart::PaintHeader(QPainter& painter) const {
    const QPalette& colours = palette();
    const QFontMetrics metrics = fontMetrics();
    const int baseline = controlsBottom_ + (ReadoutLineHeight() - metrics.height()) / 2 + metrics.ascent();
    int right = PaintLegend(painter, PlotRect().right(), baseline);
    const QString note = NoteText();
    if (!note.isEmpty()) {
        const int noteWidth = metrics.horizontalAdvance(note);
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(QPoint(right - noteWidth, baseline), note);
        right -= noteWidth + 12;
    }
    // Away from the plot the header keeps showing the marked record.
    QString crosshair = CrosshairText();
    const auto marked = series_.IndexOfRow(markedRow_);
    if (crosshair.isEmpty() && marked)
        crosshair = ReadoutText(series_.Bars()[*marked], decimals_);
    if (!crosshair.isEmpty()) {
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(
            QPoint(PlotRect().left(), baseline),
            metrics.elidedText(crosshair, Qt::ElideRight, std::max(0, right - PlotRect().left())));
    }
}

int PriceChart::PaintLegend(QPainter& painter, int right, int baseline) const {
    if (!averagesShown_ || series_.Empty())
        return right;
    const QFontMetrics metrics = fontMetrics();
    const std::pair<std::size_t, QColor> lines[] = {
        {ChartSeries::kLongAverage, LongAverageColour(palette())},
        {ChartSeries::kShortAverage, ShortAverageColour(palette())}};
    for (const auto& [length, colour] : lines) {
        const QString legend = QStringLiteral("MA %1").arg(length);
        right -= metrics.horizontalAdvance(legend);
        painter.setPen(colour);
        painter.drawText(QPoint(right, baseline), legend);
        right -= 12;
    }
    return right;
}

// The title line of the image, over the names of the averages.
void PriceChart::PaintTitle(QPainter& painter) const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QRect plot = PlotRect();
    painter.save();
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Text));
    const int titleHeight = plot.top() - ReadoutLineHeight();
    painter.drawText(QPoint(plot.left(), (titleHeight - boldMetrics.height()) / 2 + boldMetrics.ascent()),
                     boldMetrics.elidedText(ImageTitle(), Qt::ElideRight, plot.width()));
    painter.restore();
    const QFontMetrics metrics = fontMetrics();
    PaintLegend(painter, plot.right(),
                titleHeight + (ReadoutLineHeight() - metrics.height()) / 2 + metrics.ascent());
}

} // namespace tessaly
