#pragma once
// Writing a plot to a file: SVG, PDF or PNG, chosen by the file name's ending.
#include <QSize>
#include <QString>

#include <optional>

namespace dv::plots {

class Plot;

enum class FileKind { Svg, Pdf, Png };
// By the ending .svg, .pdf or .png (any case); nothing for another ending.
std::optional<FileKind> KindOfPath(const QString& path);

// Writes the picture of pixels.width() × pixels.height() pixels at dpi dots per inch: the
// plot is laid out for the size those pixels have at 96 dpi and scaled up or down, so a
// higher resolution gives finer detail of the same picture. A PDF page is pixels / dpi
// inches large; an SVG is pixels large with the view box of the same size.
// Returns an empty text when the file was written, else the German message.
QString SavePlot(const Plot& plot, const QString& path, QSize pixels, int dpi = 96);

}  // namespace dv::plots
