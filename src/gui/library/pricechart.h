// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/library/chartscale.h"
#include "gui/library/chartseries.h"
#include "gui/library/chartticks.h"
#include "gui/library/chartviewport.h"

#include <QWidget>

#include <optional>

class QAbstractItemModel;
class QPainter;
class QToolButton;

namespace tessaly {

// The price chart under the records of the data display: candlesticks (or a close line when asked
// for, when the bars are too dense for candles or when the records give only the close), the 50-
// and 200-bar moving averages when asked for, a volume histogram with its own scale, a trading-day
// date axis (one step a bar, so weekends and holidays leave no gaps), a linear or logarithmic price
// axis and a crosshair. The wheel zooms, dragging pans, a double-click fits all; clicking a bar
// reports its row, and the row of the table's current record is marked. The chart can be saved as a
// PNG image.
class PriceChart final : public QWidget {
    Q_OBJECT
public:
    explicit PriceChart(QWidget* parent = nullptr);

    // Draws the rows of `model`, whose columns are date, open, high, low, close and volume.
    void SetRecords(const QAbstractItemModel& model);
    void SetSeries(ChartSeries series);
    void Clear();

    const ChartSeries& Series() const { return series_; }
    BarRange VisibleRange() const { return viewport_.Range(); }
    bool IsFitted() const { return viewport_.IsFitted(); }
    void FitAll();

    // The close line instead of candlesticks, whatever the density.
    void SetLineMode(bool line);
    bool IsLineMode() const { return lineMode_; }
    // True when the visible bars are drawn as candlesticks.
    bool DrawsCandles() const;
    // True when the chart cannot draw candlesticks whatever the user asks: the records give only the
    // close, or the visible bars are too dense.
    bool LineForced() const;

    // Prices on a logarithmic axis. A view whose prices reach 0 stays linear.
    void SetLogScale(bool logarithmic);
    bool IsLogScale() const { return logScale_; }
    // Draws the 50- and 200-bar moving averages of the close.
    void SetAveragesShown(bool shown);
    bool AveragesShown() const { return averagesShown_; }

    // The ticks the axes are drawn with at the present size and range.
    PriceTicks PriceAxisTicks() const;
    PriceTicks VolumeAxisTicks() const;
    std::vector<DateTick> DateAxisTicks() const;
    // Where `price` is drawn on the price axis.
    double YOfPrice(double price) const;

    // Asks for a file name and saves the chart as shown there as a PNG image; a failure is reported
    // in a message naming the file and the reason.
    void SaveAsPng();
    // Writes the chart as shown to `path` as a PNG image: empty on success, else the message to show.
    QString SaveImage(const QString& path);

    // Marks the bar of data display row `row` and brings it into view; -1 or a row without a bar
    // clears the mark.
    void MarkRow(int row);
    int MarkedRow() const { return markedRow_; }

    // What the crosshair shows for the bar under `position`; empty outside the plot.
    QString CrosshairTextAt(QPoint position) const;
    // The text the crosshair shows now (the mouse's last position over the plot).
    QString CrosshairText() const;
    // "2 records not drawn", or empty when every record is drawn.
    QString NoteText() const;
    // Where the centre of bar `index` is drawn.
    QPoint PointOfBar(std::size_t index) const;
    QRect PlotRect() const;

    QSize sizeHint() const override { return {600, 300}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

Q_SIGNALS:
    void BarClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* AddButton(const QString& text, const QString& toolTip, bool checkable);
    std::optional<std::size_t> BarAt(QPoint position) const;
    double BarWidth() const;
    ChartScale MakeScale() const;
    void FitPrices(ChartScale& scale) const;
    PriceTicks PriceAxis(const ChartScale& scale) const;
    PriceTicks VolumeAxis(const ChartScale& scale) const;
    std::vector<DateTick> DateAxis(const ChartScale& scale) const;
    void PaintGrid(QPainter& painter, const ChartScale& scale) const;
    void PaintVolumeAxis(QPainter& painter, const ChartScale& scale) const;
    void PaintDateAxis(QPainter& painter, const ChartScale& scale) const;
    void PaintPrices(QPainter& painter, const ChartScale& scale) const;
    void PaintMarkedBand(QPainter& painter, const ChartScale& scale) const;
    void PaintCandles(QPainter& painter, const ChartScale& scale) const;
    void PaintCloseLine(QPainter& painter, const ChartScale& scale) const;
    void PaintAverages(QPainter& painter, const ChartScale& scale) const;
    void PaintVolumes(QPainter& painter, const ChartScale& scale) const;
    void PaintCrosshair(QPainter& painter, const ChartScale& scale) const;
    void PaintHeader(QPainter& painter) const;
    void PlaceButtons();
    QString LineToolTip() const;
    // Brings the controls in line with what is drawn and repaints.
    void Changed();

    ChartSeries series_;
    ChartViewport viewport_;
    bool lineMode_ = false;
    bool logScale_ = false;
    bool averagesShown_ = false;
    int markedRow_ = -1;
    std::optional<QPoint> mouse_;
    std::optional<QPoint> pressPosition_;
    BarRange pressRange_;
    bool dragging_ = false;
    QToolButton* lineButton_;
    QToolButton* logButton_;
    QToolButton* averagesButton_;
    QToolButton* saveButton_;
};

} // namespace tessaly
