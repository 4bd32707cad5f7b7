// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/profile.h"
#include "gui/dialogs/folderpicker.h"
#include "gui/library/chartperiod.h"
#include "gui/library/chartscale.h"
#include "gui/library/chartseries.h"
#include "gui/library/chartticks.h"
#include "gui/library/chartviewport.h"
#include "gui/tasks/backgroundtask.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <optional>

class QPainter;
class QToolButton;

namespace tessaly {

class SecurityDataModel;

// The price chart under the records of the data display: candlesticks (or a close line when asked
// for, when the bars are too dense for candles or when the records give only the close), the 50-
// and 200-bar moving averages when asked for, a volume histogram with its own scale, a trading-day
// date axis (one step a bar, so weekends and holidays leave no gaps), a linear or logarithmic price
// axis and a crosshair. The wheel zooms, dragging pans, a double-click fits all; clicking a bar
// reports its row, and the row of the table's current record is marked. Range buttons show the last
// month to five years, or all; the range chosen and the toggles are kept in the settings when the
// chart is given them. The chart can be saved as a PNG image under a title line.
class PriceChart final : public QWidget {
    Q_OBJECT
public:
    explicit PriceChart(QWidget* parent = nullptr);

    // Draws the records of `model`, those of the security `symbol`, with the file's decimals.
    void SetRecords(const SecurityDataModel& model, const QString& symbol);
    // The bars drawn, their prices shown with `decimals` decimals; opens on the range chosen last.
    void SetSeries(ChartSeries series, int decimals = 2);
    void Clear();
    // The security's name for the title of the saved image; empty when none is known.
    void SetSecurityName(const QString& name);

    // Reads the range and the toggles from `profile` and, when `write`, keeps them there as they change.
    void KeepSettingsIn(Profile& profile, bool write);
    // Shows `period` up to the last bar and keeps it as the range the chart opens on.
    void ShowPeriod(ChartPeriod period);
    // The period whose range is shown; nullopt once the user zoomed or panned away from it.
    std::optional<ChartPeriod> ShownPeriod() const;
    // How Save as PNG asks for the file; the desktop's save dialog unless set.
    void SetSaveFilePicker(SaveFilePicker picker) { pickSaveFile_ = std::move(picker); }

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

    // Asks for a file, offering SYMBOL.png in the pictures folder, and writes ChartImage() there as a
    // PNG image beside the window; a failure is reported in a message naming the file and the reason.
    void SaveAsPng();
    // The chart as shown, without its controls, the pointer's crosshair or the marked record, under a
    // title line naming the security and the first and last dates shown.
    QImage ChartImage();
    // "AAPL  Apple Inc.  3-Jan-05 – 30-Dec-05": the title line of ChartImage().
    QString ImageTitle() const;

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
    // Room for the controls in two rows, the readout line, a plot and the date axis.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void BarClicked(int row);
    // Save as PNG has written `path`, or failed with `error`.
    void ImageSaved(const QString& path, const QString& error);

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
    void AddRangeButtons();
    // Writes a toggle or the range to the settings, when the chart keeps them.
    void Remember(std::string_view name, int value);
    void Remember(std::string_view name, std::string_view value);
    BarRange RangeOf(ChartPeriod period) const;
    // The index range [first, last) of the bars at least half in view.
    std::pair<std::size_t, std::size_t> VisibleBars() const;
    int ReadoutLineHeight() const;
    int AxisWidth() const;
    void WriteImage(const QString& path);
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
    // The names of the averages in their colours, right-aligned ending at `right`; returns where
    // they begin.
    int PaintLegend(QPainter& painter, int right, int baseline) const;
    void PaintTitle(QPainter& painter) const;
    void PaintChart(QPainter& painter);
    void PlaceButtons();
    QString LineToolTip() const;
    // Brings the controls in line with what is drawn and repaints.
    void Changed();

    ChartSeries series_;
    ChartViewport viewport_;
    int decimals_ = 2;
    QString symbol_;
    QString name_;
    ChartPeriod period_ = ChartPeriod::OneYear;
    Profile* profile_ = nullptr;
    bool writeSettings_ = false;
    SaveFilePicker pickSaveFile_;
    BackgroundTask saveTask_;
    // Where the controls end, and so the readout line begins.
    int controlsBottom_ = 0;
    // While the image is painted: the plot's place in it.
    std::optional<QRect> imagePlot_;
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
    std::map<ChartPeriod, QToolButton*> rangeButtons_;
};

} // namespace tessaly
