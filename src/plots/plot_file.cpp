/*
 * Saves a plot by letting it paint itself onto an SVG generator, a PDF writer or an image, all of
 * which write into one open QFile. SavePlot checks the ending and the sizes before it opens the
 * file, because opening empties an existing one. Draw applies the same scaling for each format.
 * Errors are collected at the end, and a file that could not be completed is removed.
 */
#include "plots/plot_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "plots/plot.h"

namespace dv::plots {

std::optional<FileKind> KindOfPath(const QString& path) {
    // Only the part after the last dot counts, so "a.b.PDF" is a PDF.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) return FileKind::Svg;
    if (suffix == QLatin1String("pdf")) return FileKind::Pdf;
    if (suffix == QLatin1String("png")) return FileKind::Png;
    return std::nullopt;
}

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("Die Grafik konnte nicht gespeichert werden: %1\n%2").arg(path, reason);
}

void Draw(const Plot& plot, QPainter& p, QSize pixels, int dpi) {
    // 1600 × 1200 pixels at 192 dpi give scale 2 and a layout of 800 × 600.
    const double scale = dpi / 96.0;
    p.scale(scale, scale);
    plot.paint(p, QSizeF(pixels.width() / scale, pixels.height() / scale));
}

}  // namespace

QString SavePlot(const Plot& plot, const QString& path, QSize pixels, int dpi) {
    const std::optional<FileKind> kind = KindOfPath(path);
    if (!kind) return Failure(path, QStringLiteral("Unbekanntes Format: die Datei muss auf .svg, .pdf oder .png enden."));
    if (pixels.width() < 1 || pixels.height() < 1 || dpi < 1)
        return Failure(path, QStringLiteral("Größe und Auflösung müssen positiv sein."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Failure(path, file.errorString());
    bool ok = true;
    switch (*kind) {
    case FileKind::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(pixels);
        svg.setViewBox(QRect(QPoint(0, 0), pixels));
        svg.setResolution(dpi);
        svg.setTitle(QFileInfo(path).completeBaseName());
        // Declared after the generator, so it is destroyed first and ends the painting while its
        // device still exists.
        QPainter p;
        ok = p.begin(&svg);
        if (ok) Draw(plot, p, pixels, dpi);
        break;
    }
    case FileKind::Pdf: {
        QPdfWriter pdf(&file);
        pdf.setResolution(dpi);
        // Points are 1/72 inch: 960 pixels at 96 dpi make 720 points. Page size and margins must
        // be set before the painter begins, or the first page would not have them.
        pdf.setPageSize(QPageSize(QSizeF(pixels.width() * 72.0 / dpi, pixels.height() * 72.0 / dpi), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QFileInfo(path).completeBaseName());
        QPainter p;
        ok = p.begin(&pdf);
        if (ok) Draw(plot, p, pixels, dpi);
        break;
    }
    case FileKind::Png: {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&image);
            Draw(plot, p, pixels, dpi);
        }
        ok = image.save(&file, "PNG");
        break;
    }
    }
    if (ok && file.error() == QFileDevice::NoError) {
        // Writes are buffered, so a full disk may show only on closing; hence the second test.
        file.close();
        if (file.error() == QFileDevice::NoError) return {};
    }
    // Read before close and remove, which can change the file's error state.
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Schreibfehler");
    file.close();
    file.remove();
    return Failure(path, reason);
}

}  // namespace dv::plots
