/*
 * Saves a plot by drawing it through QPainter into a memory buffer, on a device chosen by the
 * file's ending, and then handing the finished bytes to WriteFileReplacing. The three formats
 * share one drawing helper, which does the scaling, so they differ only in how the device is set
 * up. Problems along the way come back as a message for the user, and nothing is written to the
 * target before drawing has succeeded.
 */
#include "plots/plot_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <new>
#include <string_view>

#include "export/export_file.h"
#include "plots/plot.h"
#include "plots/plot_data.h"

namespace dv::plots {

std::optional<FileKind> KindOfPath(const QString& path) {
    // Only the part after the last dot counts, so "a.pdf.PNG" is a PNG.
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
    // 1500 pixels at 300 dpi give scale 3.125 and a layout width of 480, the same as 480 pixels at
    // 96 dpi.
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
    // The picture is drawn into memory and written whole as the exports are (through a
    // temporary file renamed over the target): a failure leaves the old file as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = true;
    switch (*kind) {
    case FileKind::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(pixels);
        svg.setViewBox(QRect(QPoint(0, 0), pixels));
        svg.setResolution(dpi);
        svg.setTitle(QFileInfo(path).completeBaseName());
        // Declared after the device, so it is destroyed first: that ends the painting and
        // completes the document in the buffer before it is closed.
        QPainter p;
        ok = p.begin(&svg);
        if (ok) Draw(plot, p, pixels, dpi);
        break;
    }
    case FileKind::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(dpi);
        // A point is 1/72 inch: 1500 pixels at 300 dpi make 360 points, or 5 inches. The size is
        // set before begin so that the first page has it.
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
            // The inner block ends the painter before the image is saved. If the image could not
            // be allocated it is null, and save then returns false.
            QPainter p(&image);
            Draw(plot, p, pixels, dpi);
        }
        ok = image.save(&buffer, "PNG");
        break;
    }
    }
    buffer.close();
    if (!ok) return Failure(path, QStringLiteral("Schreibfehler"));
    try {
        WriteFileReplacing(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would also catch bad_alloc.
        return Failure(path, QStringLiteral("Zu wenig Arbeitsspeicher"));
    } catch (const std::exception& e) {
        return Failure(path, FromFileText(e.what()));
    }
    return {};
}

}  // namespace dv::plots
