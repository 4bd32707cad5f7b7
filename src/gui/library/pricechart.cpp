// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/library/pricechart.h"

#include "gui/help/helptopic.h"
#include "gui/library/recordnumbers.h"
#include "gui/library/securitydatamodel.h"
#include "gui/library/windowdate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tessaly {

namespace {

// Each model row is read as this many stored column texts and handed to ChartSeries::AddRecord as
// one record.
constexpr int kColumns = 6;
// Candles need this many pixels a bar; denser bars are drawn as the close line.
constexpr double kMinimumCandleWidth = 3;
// A wheel notch shows this share of the previous range.
constexpr double kZoomPerNotch = 0.8;
// The volume histogram's share of the plot's height.
constexpr double kVolumeShare = 0.22;

// The settings the chart keeps: the range it opens on and its toggles.
constexpr std::string_view kChartSection = "Chart";
// The range is stored as the period's text, the three toggles as 0 or 1.
constexpr std::string_view kRangeName = "Range";
constexpr std::string_view kCloseLineName = "CloseLine";
constexpr std::string_view kLogScaleName = "LogScale";
constexpr std::string_view kAveragesName = "Averages";

// The chart's buttons show whether they are on at a glance: a checked one takes the selection's
// colours, whatever the style draws for a pressed button.
const char* const kButtonStyle =
    "QToolButton { border: 1px solid palette(mid); border-radius: 3px;"
    " padding: 2px 6px; background: palette(button); color: palette(button-text); }"
    "QToolButton:hover { border-color: palette(highlight); }"
    "QToolButton:checked { background: palette(highlight);"
    " color: palette(highlighted-text); border-color: palette(highlight); }"
    "QToolButton:disabled { color: palette(dark); }"
    "QToolButton:checked:disabled { background: palette(midlight); }";

// ChartPeriod::All takes the final return below.
QString RangeToolTip(ChartPeriod period) {
    switch (period) {
    case ChartPeriod::OneMonth:
        return QStringLiteral("Show the last month");
    case ChartPeriod::ThreeMonths:
        return QStringLiteral("Show the last three months");
    case ChartPeriod::SixMonths:
        return QStringLiteral("Show the last six months");
    case ChartPeriod::OneYear:
        return QStringLiteral("Show the last year");
    case ChartPeriod::FiveYears:
        return QStringLiteral("Show the last five years");
    case ChartPeriod::All:
        break;
    }
    return QStringLiteral("Show the whole history");
}

} // namespace

PriceChart::PriceChart(QWidget* parent)
    : QWidget(parent)
    , lineButton_(AddButton(QStringLiteral("Close line"), {}, true))
    , logButton_(AddButton(QStringLiteral("Log scale"),
                           QStringLiteral("Draw the prices on a logarithmic scale"), true))
    , averagesButton_(AddButton(QStringLiteral("Averages"),
                                QStringLiteral("Draw the 50- and 200-day moving averages of the close"),
                                true))
    , saveButton_(AddButton(QStringLiteral("Save as PNG..."), QStringLiteral("Save the chart as a PNG image"),
                            false)) {
    SetHelpTopic(this, QStringLiteral("chart.htm"));
    // Tracking delivers mouseMoveEvent with no button held, so the crosshair readout follows the
    // pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not erase the background before each paint, so every paint has to cover the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setAccessibleName(QStringLiteral("Price chart"));
    AddRangeButtons();
    // These lambdas run only on a user's toggle: Changed sets the buttons with their signals
    // blocked, so syncing the state never writes a setting.
    connect(lineButton_, &QToolButton::toggled, this, [this](bool line) {
        SetLineMode(line);
        Remember(kCloseLineName, line ? 1 : 0);
    });
    connect(logButton_, &QToolButton::toggled, this, [this](bool logarithmic) {
        SetLogScale(logarithmic);
        Remember(kLogScaleName, logarithmic ? 1 : 0);
    });
    connect(averagesButton_, &QToolButton::toggled, this, [this](bool shown) {
        SetAveragesShown(shown);
        Remember(kAveragesName, shown ? 1 : 0);
    });
    connect(saveButton_, &QToolButton::clicked, this, &PriceChart::SaveAsPng);
    // The viewport holds the series from the start, so range computations work before any records
    // arrive.
    viewport_.SetSeries(series_);
    // PlaceButtons sets controlsBottom_, which PlotRect needs, before Changed first reads the
    // layout.
    PlaceButtons();
    Changed();
}

void PriceChart::AddRangeButtons() {
    // One checkable button per period, kept in rangeButtons_ so Changed can light the one whose
    // range is shown and PlaceButtons can lay them out in kChartPeriods order.
    for (ChartPeriod period : kChartPeriods) {
        const std::string_view text = ChartPeriodText(period);
        // The view's size is passed explicitly because a string_view need not end with a null.
        QToolButton* button = AddButton(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                                        RangeToolTip(period), true);
        // Connected to clicked rather than toggled: a click on a lit button reapplies its range,
        // and Changed then sets every button's check from ShownPeriod.
        connect(button, &QToolButton::clicked, this, [this, period] { ShowPeriod(period); });
        rangeButtons_[period] = button;
    }
}

QToolButton* PriceChart::AddButton(const QString& text, const QString& toolTip, bool checkable) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    // The buttons take no focus, so the keyboard stays on the chart for its zoom and pan keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    return button;
}

// Each row's first kColumns stored texts are copied into fields and views alias them; both are
// overwritten for the next row, so AddRecord sees them only during its own call.
void PriceChart::SetRecords(const SecurityDataModel& model, const QString& symbol) {
    ChartSeries series;
    std::string fields[kColumns];
    std::string_view views[kColumns];
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < kColumns; ++column) {
            fields[column] =
                model.index(row, column).data(SecurityDataModel::StoredRole).toString().toStdString();
            views[column] = fields[column];
        }
        // The model row goes with the record, so a clicked bar maps back to its row and MarkRow
        // maps a row to its bar.
        series.AddRecord(row, views);
    }
    series.Finish();
    // A reload of the same symbol keeps the security's name; a new symbol clears it until
    // SetSecurityName is called.
    if (symbol != symbol_)
        name_.clear();
    symbol_ = symbol;
    SetSeries(std::move(series), model.PriceDecimals());
}

void PriceChart::SetSeries(ChartSeries series, int decimals) {
    series_ = std::move(series);
    decimals_ = decimals;
    viewport_.SetSeries(series_);
    // New data resets the view to the chosen period's range, dropping any zoom or pan, and unmarks
    // the row, whose number may mean another record now.
    viewport_.SetRange(RangeOf(period_));
    markedRow_ = -1;
    Changed();
}

void PriceChart::Clear() {
    symbol_.clear();
    name_.clear();
    SetSeries(ChartSeries());
}

void PriceChart::SetSecurityName(const QString& name) {
    name_ = name;
}

// With `write` false the settings are read but Remember never writes them back; an unknown range
// text falls back to one year.
void PriceChart::KeepSettingsIn(Profile& profile, bool write) {
    profile_ = &profile;
    writeSettings_ = write;
    period_ =
        ChartPeriodFromText(profile.GetString(kChartSection, kRangeName, "")).value_or(ChartPeriod::OneYear);
    lineMode_ = profile.GetInt(kChartSection, kCloseLineName, 0) != 0;
    logScale_ = profile.GetInt(kChartSection, kLogScaleName, 0) != 0;
    averagesShown_ = profile.GetInt(kChartSection, kAveragesName, 0) != 0;
    // Only the fields are set here; Changed then syncs the buttons with their signals blocked, so
    // loading does not write the settings again.
    viewport_.SetRange(RangeOf(period_));
    Changed();
}

// Nothing is written until KeepSettingsIn has given a profile that may be written.
void PriceChart::Remember(std::string_view name, int value) {
    if (profile_ && writeSettings_)
        profile_->WriteInt(kChartSection, name, value);
}

void PriceChart::Remember(std::string_view name, std::string_view value) {
    if (profile_ && writeSettings_)
        profile_->WriteString(kChartSection, name, value);
}

void PriceChart::ShowPeriod(ChartPeriod period) {
    period_ = period;
    viewport_.SetRange(RangeOf(period));
    Remember(kRangeName, ChartPeriodText(period));
    Changed();
}

// The period's first bar comes from the bar dates, and the viewport builds the range that starts
// there.
BarRange PriceChart::RangeOf(ChartPeriod period) const {
    return viewport_.RangeFrom(static_cast<double>(FirstBarOfPeriod(series_.Bars(), period)));
}

// The period chosen keeps its button lit while its range is shown; a range the user zoomed or
// panned to lights the first period it happens to match, if any.
std::optional<ChartPeriod> PriceChart::ShownPeriod() const {
    if (series_.Empty())
        return std::nullopt;
    const BarRange range = viewport_.Range();
    // The chosen period is tried first, so when several periods give the same range (a history
    // shorter than a month makes them all equal), the one the user picked stays lit.
    if (RangeOf(period_) == range)
        return period_;
    for (ChartPeriod period : kChartPeriods)
        if (RangeOf(period) == range)
            return period;
    return std::nullopt;
}

void PriceChart::FitAll() {
    viewport_.Fit();
    Changed();
}

void PriceChart::SetLineMode(bool line) {
    lineMode_ = line;
    Changed();
}

void PriceChart::SetLogScale(bool logarithmic) {
    logScale_ = logarithmic;
    Changed();
}

void PriceChart::SetAveragesShown(bool shown) {
    averagesShown_ = shown;
    Changed();
}

// The Close line box shows whether a line is drawn. When the chart cannot draw candlesticks it is
// ticked and disabled, and its tip says why.
void PriceChart::Changed() {
    // setChecked would otherwise emit toggled, run SetLineMode and save the line mode; a forced
    // line must not become the user's saved choice.
    const QSignalBlocker blockLine(lineButton_);
    // When the line is forced the box is ticked and disabled, yet lineMode_ is untouched, so
    // candles come back once zooming in gives them room.
    lineButton_->setChecked(!DrawsCandles());
    lineButton_->setEnabled(!LineForced());
    lineButton_->setToolTip(LineToolTip());
    const QSignalBlocker blockLog(logButton_);
    logButton_->setChecked(logScale_);
    const QSignalBlocker blockAverages(averagesButton_);
    averagesButton_->setChecked(averagesShown_);
    const std::optional<ChartPeriod> shown = ShownPeriod();
    for (const auto& [period, button] : rangeButtons_) {
        // An empty optional equals no period, so a zoomed or panned range lights no button.
        button->setChecked(shown == period);
        button->setEnabled(!series_.Empty());
    }
    update();
}

QString PriceChart::LineToolTip() const {
    if (!series_.HasRanges())
        return QStringLiteral("These records give only the close, so they are drawn as a line");
    if (LineForced())
        return QStringLiteral("The bars are too dense for candlesticks: zoom in to see them");
    return QStringLiteral("Draw the closing prices as a line instead of candlesticks");
}

// Plot pixels per bar, of which 70% is drawn: a 700-pixel plot over 250 bars gives 2.8 × 0.7 =
// 1.96 pixels, below kMinimumCandleWidth, so the close line is forced.
double PriceChart::BarWidth() const {
    return PlotRect().width() / viewport_.Range().Span() * 0.7;
}

bool PriceChart::DrawsCandles() const {
    return !lineMode_ && !LineForced();
}

bool PriceChart::LineForced() const {
    return !series_.HasRanges() || BarWidth() < kMinimumCandleWidth;
}

void PriceChart::MarkRow(int row) {
    // A row with no bar (a record not drawn) clears the mark; otherwise the viewport scrolls so
    // the bar is in view.
    const auto index = series_.IndexOfRow(row);
    markedRow_ = index ? row : -1;
    if (index)
        viewport_.Reveal(static_cast<double>(*index));
    update();
}

QSize PriceChart::minimumSizeHint() const {
    // The width fits every range button in one row (4-pixel margins and 2-pixel gaps), at least
    // 200; the height allows two rows of controls, the readout line, a 60-pixel plot and the date
    // axis.
    int rangeWidth = 8;
    for (const auto& [period, button] : rangeButtons_)
        rangeWidth += button->sizeHint().width() + 2;
    const int controls = 2 * (lineButton_->sizeHint().height() + 3) + 2;
    constexpr int kSmallestPlot = 60;
    return {std::max(200, rangeWidth),
            controls + ReadoutLineHeight() + kSmallestPlot + fontMetrics().height() + 8};
}

int PriceChart::ReadoutLineHeight() const {
    return fontMetrics().height() + 6;
}

// The price axis is wide enough for the highest price with a decimal more than the file has.
int PriceChart::AxisWidth() const {
    const QFontMetrics metrics = fontMetrics();
    double highest = 0;
    for (const PriceBar& bar : series_.Bars())
        highest = std::max(highest, std::abs(bar.high));
    // The tick is formatted negative so a minus sign counts in the width, with one decimal more
    // than the file's, clamped to 2–8: four decimals are measured with five.
    const std::string widest = FormatTick(-highest, std::clamp(decimals_ + 1, 2, 8));
    return std::max(metrics.horizontalAdvance(QStringLiteral("000000.00")),
                    metrics.horizontalAdvance(QString::fromStdString(widest))) +
           10;
}

QRect PriceChart::PlotRect() const {
    // When imagePlot_ is set, it replaces the layout taken from the widget's size.
    if (imagePlot_)
        return *imagePlot_;
    const int header = controlsBottom_ + ReadoutLineHeight();
    const int axisHeight = fontMetrics().height() + 8;
    // Width and height are kept at least 1, so BarWidth and MakeScale never divide by zero on a
    // tiny widget.
    return QRect(4, header, std::max(1, width() - 4 - AxisWidth()),
                 std::max(1, height() - header - axisHeight));
}

std::optional<std::size_t> PriceChart::BarAt(QPoint position) const {
    const QRect plot = PlotRect();
    if (!plot.contains(position) || series_.Empty())
        return std::nullopt;
    // XToBar gives a fractional bar position; it is rounded and clamped to a valid index, and the
    // Empty check above keeps Size() - 1 from going below zero.
    const double bar = viewport_.XToBar(position.x() - plot.left(), plot.width());
    const auto index =
        static_cast<std::size_t>(std::clamp(std::lround(bar), 0L, static_cast<long>(series_.Size()) - 1));
    // Only a bar within reach of the pointer counts.
    const double reach = std::max(BarWidth() / 2 + 2, 4.0);
    if (std::abs(PointOfBar(index).x() - position.x()) > reach)
        return std::nullopt;
    return index;
}

QPoint PriceChart::PointOfBar(std::size_t index) const {
    const QRect plot = PlotRect();
    // An index past the series yields a default point; only x is meaningful, y is simply the
    // plot's middle.
    if (index >= series_.Size())
        return {};
    const double x = plot.left() + viewport_.BarToX(static_cast<double>(index), plot.width());
    return QPoint(static_cast<int>(std::lround(x)), plot.center().y());
}

QString PriceChart::CrosshairTextAt(QPoint position) const {
    const auto index = BarAt(position);
    return index ? ReadoutText(series_.Bars()[*index], decimals_) : QString();
}

QString PriceChart::CrosshairText() const {
    return mouse_ ? CrosshairTextAt(*mouse_) : QString();
}

QString PriceChart::NoteText() const {
    const int skipped = series_.SkippedCount();
    if (skipped == 0)
        return {};
    return skipped == 1 ? QStringLiteral("1 record not drawn")
                        : QStringLiteral("%1 records not drawn").arg(skipped);
}

ChartScale PriceChart::MakeScale() const {
    ChartScale scale;
    scale.plot = PlotRect();
    // The volume pane takes the bottom 22%, and the price pane stops 6 pixels above it: a
    // 300-pixel plot gives a 66-pixel volume pane and a price pane from 4 below the top to 72
    // above the bottom.
    const double volumeHeight = std::floor(scale.plot.height() * kVolumeShare);
    scale.pricePane = scale.plot.adjusted(0, 4, 0, -volumeHeight - 6);
    scale.volumePane =
        QRectF(scale.plot.left(), scale.plot.bottom() - volumeHeight, scale.plot.width(), volumeHeight);
    const BarRange range = viewport_.Range();
    scale.rangeFirst = range.first;
    scale.pixelsPerBar = scale.plot.width() / range.Span();
    // One bar beyond each edge, so lines run on to the border.
    const auto count = static_cast<double>(series_.Size());
    // first is inclusive and last exclusive: a range of 10.5 to 20.2 gives bars 9 to 22, clamped
    // to the series.
    scale.first = static_cast<std::size_t>(std::clamp(std::floor(range.first) - 1, 0.0, count));
    scale.last = static_cast<std::size_t>(std::clamp(std::ceil(range.last) + 2, 0.0, count));
    FitPrices(scale);
    return scale;
}

// The price axis spans the visible bars (and averages, when shown) with a little room above and
// below; a log axis only when every visible price is above 0.
void PriceChart::FitPrices(ChartScale& scale) const {
    const BarRange range = viewport_.Range();
    const bool candles = DrawsCandles();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto take = [&](double value) {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    // The margin bars outside the range are skipped, so off-screen prices never stretch the axis;
    // highVolume also comes from the visible bars only.
    for (std::size_t i = scale.first; i < scale.last; ++i) {
        const auto position = static_cast<double>(i);
        if (position < range.first || position > range.last)
            continue;
        const PriceBar& bar = series_.Bars()[i];
        // Candles need the whole open–high–low–close span; a line needs only the close.
        take(candles ? std::min({bar.low, bar.open, bar.close}) : bar.close);
        take(candles ? std::max({bar.high, bar.open, bar.close}) : bar.close);
        if (averagesShown_) {
            take(series_.ShortAverage()[i]);
            take(series_.LongAverage()[i]);
        }
        scale.highVolume = std::max(scale.highVolume, bar.volume);
    }
    // No finite value leaves low infinite above high, so the axis falls back to 0 to 1.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // A log axis needs every price above zero; otherwise the axis is linear even with the toggle
    // on.
    scale.logarithmic = logScale_ && low > 0;
    if (scale.logarithmic) {
        // The log pad is the ratio to the power 0.04: 50 to 200 gives 4^0.04 ≈ 1.057, so about
        // 47.3 to 211.4; a flat series pads by 5%.
        const double pad = high > low ? std::pow(high / low, 0.04) : 1.05;
        scale.lowPrice = low / pad;
        scale.highPrice = high * pad;
        return;
    }
    // The linear pad is 4% of the spread: 50 to 200 gives 44 to 206; a flat 100 gives max(5, 0.5)
    // = 5, so 95 to 105.
    const double pad = high > low ? (high - low) * 0.04 : std::max(std::abs(high) * 0.05, 0.5);
    scale.lowPrice = low - pad;
    scale.highPrice = high + pad;
}

PriceTicks PriceChart::PriceAxis(const ChartScale& scale) const {
    // About one tick per two and a half text lines, at least one: a 250-pixel pane with 16-pixel
    // lines gets 6.
    const int rows = std::max(1, static_cast<int>(scale.pricePane.height() / (fontMetrics().height() * 2.5)));
    return scale.logarithmic ? ChooseLogPriceTicks(scale.lowPrice, scale.highPrice, rows)
                             : ChoosePriceTicks(scale.lowPrice, scale.highPrice, rows);
}

PriceTicks PriceChart::VolumeAxis(const ChartScale& scale) const {
    // A pane shorter than 1.5 text lines, or bars with no volume, gets no volume ticks.
    const int rows = static_cast<int>(scale.volumePane.height() / (fontMetrics().height() * 1.5));
    return rows > 0 && scale.highVolume > 0 ? ChooseVolumeTicks(scale.highVolume, rows) : PriceTicks();
}

std::pair<std::size_t, std::size_t> PriceChart::VisibleBars() const {
    const BarRange range = viewport_.Range();
    const auto count = static_cast<double>(series_.Size());
    // Only bars whose position lies in the range, without MakeScale's margin: 10.5 to 20.2 gives
    // bars 11 to 20 (end 21 exclusive).
    return {static_cast<std::size_t>(std::clamp(std::ceil(range.first), 0.0, count)),
            static_cast<std::size_t>(std::clamp(std::floor(range.last) + 1, 0.0, count))};
}

std::vector<DateTick> PriceChart::DateAxis(const ChartScale& scale) const {
    // The column count comes from a sample date's text width plus 24 pixels of space, at least one
    // column.
    const int columns = std::max(
        1, static_cast<int>(scale.plot.width() /
                            (fontMetrics().horizontalAdvance(WindowDateText(QDate(2004, 12, 28))) + 24)));
    const auto [first, last] = VisibleBars();
    return ChooseDateTicks(series_.Bars(), first, last, columns, WindowDateString);
}

// Each of these builds a fresh scale, so they follow the current range, size and toggles.
PriceTicks PriceChart::PriceAxisTicks() const {
    return PriceAxis(MakeScale());
}

PriceTicks PriceChart::VolumeAxisTicks() const {
    return VolumeAxis(MakeScale());
}

std::vector<DateTick> PriceChart::DateAxisTicks() const {
    return DateAxis(MakeScale());
}

double PriceChart::YOfPrice(double price) const {
    return MakeScale().Y(price);
}

void PriceChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressPosition_ = event->position().toPoint();
    // The range at the press is kept because the drag pans from it, not step by step.
    pressRange_ = viewport_.Range();
    dragging_ = false;
}

void PriceChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    mouse_ = position;
    if (pressPosition_ && (event->buttons() & Qt::LeftButton)) {
        const int dx = position.x() - pressPosition_->x();
        // Movement shorter than the platform's drag distance stays a click.
        if (!dragging_ && (position - *pressPosition_).manhattanLength() >= QApplication::startDragDistance())
            dragging_ = true;
        if (dragging_) {
            // Dragging to the right brings earlier dates into view.
            const double bars = -dx * pressRange_.Span() / PlotRect().width();
            viewport_.Pan(pressRange_.first + bars - viewport_.Range().first);
            setCursor(Qt::ClosedHandCursor);
        }
    }
    update();
}

void PriceChart::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a tracked left press is the base class's.
    if (event->button() != Qt::LeftButton || !pressPosition_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Only a release that never became a drag picks the bar under the pointer; it is marked and
    // its model row signalled.
    const bool click = !dragging_;
    pressPosition_.reset();
    dragging_ = false;
    unsetCursor();
    if (!click)
        return;
    if (const auto index = BarAt(event->position().toPoint())) {
        const int row = series_.Bars()[*index].row;
        MarkRow(row);
        Q_EMIT BarClicked(row);
    }
}

void PriceChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FitAll();
}

void PriceChart::wheelEvent(QWheelEvent* event) {
    // 120 units make a notch, and high-resolution wheels send fractions of one; the span is
    // multiplied by 0.8 per notch, so one notch up shows 80% and one down 125%, anchored at the
    // bar under the pointer.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || series_.Empty()) {
        // Ignoring passes the wheel on to the parent.
        event->ignore();
        return;
    }
    const QRect plot = PlotRect();
    const double x = std::clamp(event->position().x() - plot.left(), 0.0, static_cast<double>(plot.width()));
    viewport_.Zoom(std::pow(kZoomPerNotch, notches), viewport_.XToBar(x, plot.width()));
    event->accept();
    Changed();
}

void PriceChart::keyPressEvent(QKeyEvent* event) {
    const BarRange range = viewport_.Range();
    const double middle = (range.first + range.last) / 2;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Keys zoom about the middle of the range, and the arrows pan a tenth of its span: 25 bars
        // when 250 are shown.
        viewport_.Zoom(kZoomPerNotch, middle);
        break;
    case Qt::Key_Minus:
        viewport_.Zoom(1 / kZoomPerNotch, middle);
        break;
    case Qt::Key_Left:
        viewport_.Pan(-range.Span() / 10);
        break;
    case Qt::Key_Right:
        viewport_.Pan(range.Span() / 10);
        break;
    case Qt::Key_Home:
        viewport_.Fit();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    Changed();
}

void PriceChart::leaveEvent(QEvent* event) {
    // Without a pointer position the crosshair and its readout disappear.
    mouse_.reset();
    update();
    QWidget::leaveEvent(event);
}

void PriceChart::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto addToggle = [&](const QString& text, QToolButton* button) {
        QAction* action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(button->isChecked());
        action->setEnabled(button->isEnabled());
        action->setStatusTip(button->toolTip());
        // Toggling a menu item sets its button, whose toggled signal applies and saves the setting
        // just as a click would.
        connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    };
    addToggle(QStringLiteral("Close &line"), lineButton_);
    addToggle(QStringLiteral("Lo&g scale"), logButton_);
    addToggle(QStringLiteral("&Averages"), averagesButton_);
    QAction* fit = menu.addAction(QStringLiteral("&Fit all"));
    // Fit all is offered only while the view is not already fitted.
    fit->setEnabled(!viewport_.IsFitted());
    connect(fit, &QAction::triggered, this, &PriceChart::FitAll);
    menu.addSeparator();
    QAction* save = menu.addAction(QStringLiteral("&Save as PNG..."));
    save->setStatusTip(saveButton_->toolTip());
    connect(save, &QAction::triggered, this, &PriceChart::SaveAsPng);
    // The menu is local and modal, so its actions and their connections go with it.
    menu.exec(event->globalPos());
}

void PriceChart::resizeEvent(QResizeEvent* event) {
    // The buttons are placed first because PlotRect depends on controlsBottom_; Changed follows
    // since a new width changes BarWidth and can force or free the close line.
    PlaceButtons();
    QWidget::resizeEvent(event);
    Changed();
}

// The range buttons sit at the left of the header, the toggles and Save at its right; where the
// chart is too narrow for both in one row, the toggles take a second row.
void PriceChart::PlaceButtons() {
    constexpr int kGap = 3;
    int left = 4;
    int rowHeight = 0;
    for (ChartPeriod period : kChartPeriods) {
        QToolButton* button = rangeButtons_.at(period);
        const QSize size = button->sizeHint();
        button->setGeometry(left, 2, size.width(), size.height());
        // Range buttons run rightward from x 4 with 2 pixels between them.
        left += size.width() + kGap - 1;
        rowHeight = std::max(rowHeight, size.height());
    }
    int togglesWidth = 0;
    for (QToolButton* button : {saveButton_, averagesButton_, logButton_, lineButton_})
        togglesWidth += button->sizeHint().width() + kGap;
    // The right-aligned group wraps when it and a 12-pixel gap do not fit beside the range
    // buttons: range buttons ending at 300 and 280 pixels of toggles need 592, so a 560-pixel
    // chart uses two rows.
    const bool secondRow = left + 12 + togglesWidth > width();
    const int top = secondRow ? 2 + rowHeight + kGap : 2;
    int right = width() - 4;
    // Placed from the right edge in this order, so Close line ends up leftmost in its group.
    for (QToolButton* button : {saveButton_, averagesButton_, logButton_, lineButton_}) {
        const QSize size = button->sizeHint();
        button->setGeometry(right - size.width(), top, size.width(), size.height());
        right -= size.width() + kGap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // PlotRect's header starts below the taller row plus a gap.
    controlsBottom_ = top + rowHeight + kGap;
}

} // namespace tessaly
