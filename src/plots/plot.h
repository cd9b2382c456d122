#pragma once
// A picture of a result, laid out for whatever size it is drawn at. One object draws the
// plot window and every file, so that a saved file shows what the window shows.
#include <QSizeF>

class QPainter;

namespace dv::plots {

class Plot {
public:
    virtual ~Plot() = default;
    // The size the picture is laid out for by default, in pixels at 96 dpi.
    virtual QSizeF naturalSize() const = 0;
    // Draws the whole picture into the rectangle (0, 0) - size of the painter's coordinates,
    // background included.
    virtual void paint(QPainter& p, const QSizeF& size) const = 0;
};

}  // namespace dv::plots
