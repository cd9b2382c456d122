// The heatmap of the mean distances.
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "plots/plots.h"
#include "plots/style.h"

namespace dv::plots {

namespace {

constexpr double kLabelFont = 11;
constexpr double kMaxLabelWidth = 170;
constexpr double kLegendWidth = 90;

double LabelWidth(const QStringList& names, const QFont& font) {
    return std::min(WidestText(names, font), kMaxLabelWidth) + 6;
}

double LargestValue(const HeatmapData& d) {
    double v = 0;
    for (double x : d.values) v = std::max(v, x);
    return v;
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

// Cells, then their values where the text fits; `top` the mean drawn brightest.
void PaintCells(QPainter& p, const HeatmapData& d, const CellGrid& g, double top) {
    p.setPen(Qt::NoPen);
    for (int r = 0; r < g.n; ++r)
        for (int c = 0; c < g.n; ++c) {
            const double v = d.at(r, c);
            p.fillRect(g.box(r, c), v >= 0 ? Viridis(v / top) : QColor(0xd0, 0xd0, 0xd0));
        }
    QFont valueFont = PlotFont(11);
    bool values = false;
    const QString widest = NumberText(top, d.decimals);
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
            p.setPen(TextColourOn(Viridis(v / top)));
            p.drawText(g.box(r, c), Qt::AlignCenter, NumberText(v, d.decimals));
        }
}

// Legend: the scale from 0 (bottom) to the largest mean (top).
void PaintLegend(QPainter& p, const CellGrid& g, double top) {
    const double barH = std::min(g.n * g.cell, 260.0);
    const QRectF bar(g.origin.x() + g.n * g.cell + 16, g.origin.y(), 16, barH);
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (int i = 0; i <= 10; ++i) gradient.setColorAt(i / 10.0, Viridis(i / 10.0));
    p.fillRect(bar, gradient);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar);
    p.setFont(PlotFont(10));
    std::vector<double> ticks = AxisTicks(top, 4);
    const int dec = TickDecimals(ticks.size() > 1 ? ticks[1] : 1.0);
    for (double t : ticks) {
        if (t > top * (1 + 1e-9)) break;
        const double y = bar.bottom() - t / top * bar.height();
        p.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
        p.drawText(QRectF(bar.right() + 6, y - 8, kLegendWidth - 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   NumberText(t, dec));
    }
    p.drawText(QRectF(bar.left() - 4, bar.bottom() + 4, kLegendWidth - 16, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("do"));
}

}  // namespace

QSizeF HeatmapPlot::naturalSize() const {
    const int n = std::max(1, static_cast<int>(d_.names.size()));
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
        const double top = std::max(LargestValue(d_), 1e-12);
        PaintCells(p, d_, grid, top);
        PaintLegend(p, grid, top);
    }
    p.restore();
}

}  // namespace dv::plots
