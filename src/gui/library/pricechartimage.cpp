// SPDX-License-Identifier: GPL-3.0-or-later
// Save as PNG: the chart alone under a title line, written beside the window.
#include "gui/library/pricechart.h"

#include "core/datafile/calendar.h"

#include <QDir>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaly {

namespace {

// The desktop's save dialog for a PNG image; a name typed without a suffix gets ".png".
QString PickPngFileToSave(QWidget* parent, const QString& title, const QString& start) {
    QFileDialog dialog(parent, title, start, QFileDialog::tr("PNG images (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // A cancelled dialog gives an empty path, and SaveAsPng then writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// The user's pictures folder, or the home folder where there is none.
QString PicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A pictures location that is reported but does not exist on disk also falls back to the home
    // folder, so the dialog never opens in a missing folder.
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

// Writes `image` to `path` whole or not at all: empty on success, else the message to show.
QString WritePng(const QImage& image, const QString& path) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failed write
    // leaves any file already at `path` as it was.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else {
        QImageWriter writer(&file, "png");
        if (!writer.write(image))
            reason = writer.errorString();
        else if (!file.commit())
            reason = file.errorString();
    }
    if (reason.isEmpty())
        return {};
    return QStringLiteral("The chart could not be saved as %1: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

void PriceChart::SaveAsPng() {
    // With no symbol the offered file name is "chart.png".
    const QString name = (symbol_.isEmpty() ? QStringLiteral("chart") : symbol_) + QStringLiteral(".png");
    // A picker given through SetSaveFilePicker takes the place of the dialog; without one the
    // desktop dialog is used.
    const SaveFilePicker pick = pickSaveFile_ ? pickSaveFile_ : SaveFilePicker(PickPngFileToSave);
    const QString path =
        pick(this, QStringLiteral("Save Chart as PNG"), QDir(PicturesFolder()).filePath(name));
    if (!path.isEmpty())
        WriteImage(path);
}

void PriceChart::WriteImage(const QString& path) {
    saveTask_.Stop();
    // ChartImage() runs when the lambda is built, so the image shows the chart as it is at this
    // call, not as it is when the task runs.
    saveTask_.Start<QString>([image = ChartImage(), path](TaskContext&) { return WritePng(image, path); },
                             [this, path](const QString& error) {
                                 // The second callback gets WritePng's result. Empty means
                                 // success, so the warning appears only on failure, and ImageSaved
                                 // is emitted in both cases.
                                 if (!error.isEmpty())
                                     QMessageBox::warning(this, QStringLiteral("Save as PNG"), error);
                                 Q_EMIT ImageSaved(path, error);
                             });
}

QImage PriceChart::ChartImage() {
    QFont bold = font();
    bold.setBold(true);
    const int titleHeight = QFontMetrics(bold).height() + 10;
    const QRect plot = PlotRect();
    // The strip below the plot, where the date axis is, keeps the same height in the image.
    const int axisHeight = height() - plot.bottom() - 1;
    // The plot is moved to sit under the title and readout lines. For example, with the plot top
    // at 60, a title of 26 and a readout of 20, it is shifted by -14 and starts at 46. While
    // imagePlot_ is set, it gives the plot's place in the image.
    imagePlot_ = plot.translated(0, titleHeight + ReadoutLineHeight() - plot.top());
    const qreal ratio = devicePixelRatioF();
    // The size is in logical pixels times the device pixel ratio, so the image is as sharp as the
    // screen. Its height is the plot's bottom plus 1, plus the date-axis strip.
    QImage image(QSize(width(), imagePlot_->bottom() + 1 + axisHeight) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    {
        // The painter is scoped so painting finishes before imagePlot_ is reset and the image is
        // returned.
        QPainter painter(&image);
        PaintChart(painter);
    }
    // Cleared so that later paints of the widget use the widget's own layout again.
    imagePlot_.reset();
    return image;
}

QString PriceChart::ImageTitle() const {
    QStringList parts{symbol_};
    if (!name_.isEmpty())
        parts << name_;
    const auto [first, last] = VisibleBars();
    // With no bar in view, the date range is left out of the title.
    if (first < last)
        parts << QString::fromStdString(StoredText(series_.Bars()[first].date)) + QStringLiteral(" – ") +
                     QString::fromStdString(StoredText(series_.Bars()[last - 1].date));
    // Drops an empty symbol, so the title never starts with a separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  "));
}

} // namespace tessaly
