// The heatmap of the mean distances.
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "plots/plots.h"
#include "plots/style.h"

namespace dv::plots {

namespace {

constexpr double kLabelFont = 11;
constexpr double kMaxLabelWidth = 170;
constexpr double kLegendWidth = 100;

// The extra 6 pixels are the gap between a name and the grid; paint subtracts them again where it
// draws the names.
double LabelWidth(const QStringList& names, const QFont& font) {
    return std::min(WidestText(names, font), kMaxLabelWidth) + 6;
}

// The colour scale spans the means between different populations, so that similar
// populations still differ in colour; a population's zero to itself takes the scale's low
// end without stretching it. Where the pairs leave no range (one pair, or all alike) the
// scale runs from 0 to their mean.
struct ColourScale {
    double low = 0;
    double high = 1;

    double position(double v) const { return (v - low) / (high - low); }
    QColor cell(const HeatmapData& d, int r, int c) const {
        const double v = d.at(r, c);
        if (v < 0) return QColor(0xd0, 0xd0, 0xd0);
        return r == c ? Viridis(0) : Viridis(position(v));
    }
};

ColourScale ScaleFor(const HeatmapData& d) {
    const int n = static_cast<int>(d.names.size());
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double v = d.at(r, c);
            if (r == c || v < 0) continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    if (!(high - low > 1e-12 * std::max(1.0, high))) low = 0;
    return {low, std::max(high, low + 1e-12)};
}

// Where the square cells of n populations stand: `cell` the side of one, `origin` the
// top left corner of the first, `label` the room for the names left of and above them.
struct CellGrid {
    int n;
    double label;
    double cell;
    QPointF origin;

    QRectF box(int r, int c) const { return QRectF(origin.x() + c * cell, origin.y() + r * cell, cell, cell); }
};

// Cells square, as large as the room left by the names and the legend allows.
CellGrid GridFor(const HeatmapData& d, const QSizeF& size) {
    const int n = static_cast<int>(d.names.size());
    const double label = LabelWidth(d.names, PlotFont(kLabelFont));
    const double roomW = size.width() - 2 * kMargin - label - kLegendWidth;
    const double roomH = size.height() - 2 * kMargin - kTitleHeight - label;
    const double cell = std::max(1.0, std::min(roomW, roomH) / n);
    return {n, label, cell, QPointF(kMargin + label, kMargin + kTitleHeight + label)};
}

// Names: smaller on narrow rows down to a floor, then only every k-th one.
void PaintNames(QPainter& p, const HeatmapData& d, const CellGrid& g) {
    const double fontPx = std::clamp(g.cell * 0.8, 7.0, kLabelFont);
    const QFont labelFont = PlotFont(fontPx);
    const int step = std::max(1, static_cast<int>(std::ceil(fontPx * 1.2 / g.cell)));
    p.setFont(labelFont);
    p.setPen(Qt::black);
    for (int r = 0; r < g.n; r += step) {
        const QRectF box(kMargin, g.origin.y() + r * g.cell + g.cell / 2 - fontPx, g.label - 6, 2 * fontPx);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, Elided(d.names[r], labelFont, g.label - 6));
    }
    for (int c = 0; c < g.n; c += step) {
        p.save();
        p.translate(g.origin.x() + c * g.cell + g.cell / 2, g.origin.y() - 6);
        p.rotate(-90);
        p.drawText(QRectF(0, -fontPx, g.label - 6, 2 * fontPx), Qt::AlignLeft | Qt::AlignVCenter,
                   Elided(d.names[c], labelFont, g.label - 6));
        p.restore();
    }
}

// Cells, then their values where the text fits.
void PaintCells(QPainter& p, const HeatmapData& d, const CellGrid& g, const ColourScale& scale) {
    p.setPen(Qt::NoPen);
    for (int r = 0; r < g.n; ++r)
        for (int c = 0; c < g.n; ++c) p.fillRect(g.box(r, c), scale.cell(d, r, c));
    QFont valueFont = PlotFont(11);
    bool values = false;
    const QString widest = NumberText(scale.high, d.decimals);
    for (double px = 11; px >= 7; px -= 1) {
        valueFont = PlotFont(px);
        const QFontMetricsF fm(valueFont);
        if (fm.horizontalAdvance(widest) <= g.cell - 4 && fm.height() <= g.cell - 2) {
            values = true;
            break;
        }
    }
    if (!values) return;
    p.setFont(valueFont);
    for (int r = 0; r < g.n; ++r)
        for (int c = 0; c < g.n; ++c) {
            const double v = d.at(r, c);
            if (v < 0) continue;
            p.setPen(TextColourOn(scale.cell(d, r, c)));
            p.drawText(g.box(r, c), Qt::AlignCenter, NumberText(v, d.decimals));
        }
}

// Legend: the scale from its low end (bottom) to its high end (top), both ends marked
// with their value as the cells write it, round steps between where they leave room.
void PaintLegend(QPainter& p, const HeatmapData& d, const CellGrid& g, const ColourScale& scale) {
    const double barH = std::min(g.n * g.cell, 260.0);
    const QRectF bar(g.origin.x() + g.n * g.cell + 16, g.origin.y(), 16, barH);
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (int i = 0; i <= 10; ++i) gradient.setColorAt(i / 10.0, Viridis(i / 10.0));
    p.fillRect(bar, gradient);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
    p.setFont(PlotFont(10));
    const double textHeight = QFontMetricsF(p.font()).height();
    const std::vector<double> between = TicksBetween(scale.low, scale.high, 4);
    const int stepDecimals = TickDecimals(between.size() > 1 ? between[1] - between[0] : scale.high - scale.low);
    const int endDecimals = std::clamp(d.decimals, stepDecimals, stepDecimals + 2);
    auto tick = [&](double v, int decimals) {
        const double y = bar.bottom() - scale.position(v) * bar.height();
        p.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
        p.drawText(QRectF(bar.right() + 6, y - 8, kLegendWidth - 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   NumberText(v, decimals));
    };
    tick(scale.low, endDecimals);
    for (double t : between)
        if (scale.position(t) * bar.height() >= textHeight && (1 - scale.position(t)) * bar.height() >= textHeight)
            tick(t, stepDecimals);
    tick(scale.high, endDecimals);
    p.drawText(QRectF(bar.left() - 4, bar.bottom() + 4, kLegendWidth - 16, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("do"));
}

}  // namespace

QSizeF HeatmapPlot::naturalSize() const {
    const int n = std::max(1, static_cast<int>(d_.names.size()));
    // Cells shrink as names are added, within limits: 20 names give 32 pixel cells, while 200
    // would give 3.2 and get 4, so the grid grows to 800 pixels.
    const double cell = std::clamp(640.0 / n, 4.0, 64.0);
    const double label = LabelWidth(d_.names, PlotFont(kLabelFont));
    return {std::max(2 * kMargin + label + n * cell + kLegendWidth, TitleWidth(d_.title)),
            2 * kMargin + kTitleHeight + label + n * cell};
}

void HeatmapPlot::paint(QPainter& p, const QSizeF& size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    PaintPage(p, size, d_.title);
    if (!d_.names.empty()) {
        const CellGrid grid = GridFor(d_, size);
        PaintNames(p, d_, grid);
        const ColourScale scale = ScaleFor(d_);
        PaintCells(p, d_, grid, scale);
        PaintLegend(p, d_, grid, scale);
    }
    p.restore();
}

}  // namespace dv::plots
