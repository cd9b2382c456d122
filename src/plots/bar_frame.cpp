/*
 * Lays out and draws the frame that bar charts share. The constructor fixes the whole geometry
 * once: the ticks give the scale, and the width of the names decides whether they stand upright
 * and how much height is left for the bars. slot() and y() then turn a category and a value into
 * positions, and paint() uses the same two, so bars placed by a caller line up with grid lines and
 * names.
 */
#include "plots/bar_frame.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "plots/style.h"

namespace dv::plots {

namespace {
constexpr double kAxisWidth = 52;
constexpr double kNameFont = 10;
constexpr double kMaxNameLength = 140;
}  // namespace

BarFrame::BarFrame(const QRectF& area, const QStringList& categories, double maxValue, const QString& axisTitle)
    : categories_(categories), axisTitle_(axisTitle) {
    ticks_ = AxisTicks(maxValue, 5);
    // The first step above 0 sets the decimals for all ticks, so the labels look alike.
    tickDecimals_ = TickDecimals(ticks_.size() > 1 ? ticks_[1] : 1.0);
    const QFontMetricsF fm(PlotFont(kNameFont));
    // Capped at the length to which paint() shortens upright names, so one long name cannot eat up
    // the plot.
    const double widest = std::min(WidestText(categories, PlotFont(kNameFont)), kMaxNameLength);
    const int n = std::max(1, static_cast<int>(categories.size()));
    const double slotWidth = (area.width() - kAxisWidth) / n;
    // In an area 372 wide, 8 names leave slots of 40; a name 35 wide needs 41 with its gap, so the
    // names turn upright.
    upright_ = widest + 6 > slotWidth;
    labelHeight_ = upright_ ? widest + 8 : fm.height() + 6;
    plot_ = QRectF(area.left() + kAxisWidth, area.top() + 18, area.width() - kAxisWidth,
                   std::max(10.0, area.height() - 18 - labelHeight_));
}

QRectF BarFrame::slot(int k) const {
    const double w = plot_.width() / std::max(1, static_cast<int>(categories_.size()));
    return QRectF(plot_.left() + k * w, plot_.top(), w, plot_.height());
}

double BarFrame::y(double value) const {
    // The axis ends at the last tick, which may lie above the largest value. Values outside the
    // axis are clamped to its ends.
    const double top = ticks_.back() > 0 ? ticks_.back() : 1.0;
    return plot_.bottom() - std::clamp(value / top, 0.0, 1.0) * plot_.height();
}

void BarFrame::paint(QPainter& p) const {
    p.save();
    p.setFont(PlotFont(kNameFont));
    p.setPen(Qt::black);
    p.drawText(QRectF(plot_.left() - kAxisWidth, plot_.top() - 18, kAxisWidth + 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
               axisTitle_);
    for (double t : ticks_) {
        const double yy = y(t);
        p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
        p.drawLine(QPointF(plot_.left(), yy), QPointF(plot_.right(), yy));
        p.setPen(Qt::black);
        p.drawLine(QPointF(plot_.left() - 4, yy), QPointF(plot_.left(), yy));
        p.drawText(QRectF(plot_.left() - kAxisWidth, yy - 8, kAxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   NumberText(t, tickDecimals_));
    }
    p.drawLine(plot_.bottomLeft(), plot_.topLeft());
    p.drawLine(plot_.bottomLeft(), plot_.bottomRight());
    // Names under their slots: every one while they fit, else every k-th.
    const QFont font = PlotFont(kNameFont);
    const double w = plot_.width() / std::max(1, static_cast<int>(categories_.size()));
    // With a font height of 15 and slots 6 wide, each third name is drawn.
    const int step = upright_ ? std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font).height() / w))) : 1;
    for (int k = 0; k < categories_.size(); k += step) {
        const QRectF s = slot(k);
        if (upright_) {
            p.save();
            p.translate(s.center().x(), plot_.bottom() + 6);
            // After the turn the text runs upwards, so aligning it right puts its end just below
            // the axis.
            p.rotate(-90);
            p.drawText(QRectF(-labelHeight_, -8, labelHeight_ - 2, 16), Qt::AlignRight | Qt::AlignVCenter,
                       Elided(categories_[k], font, kMaxNameLength));
            p.restore();
        } else {
            p.drawText(QRectF(s.left(), plot_.bottom() + 4, s.width(), labelHeight_), Qt::AlignHCenter | Qt::AlignTop,
                       categories_[k]);
        }
    }
    p.restore();
}

}  // namespace dv::plots
