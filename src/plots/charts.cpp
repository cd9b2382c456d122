// The differentiation diagram and the bar charts of allele frequencies and heterozygosity.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plots/bar_frame.h"
#include "plots/plots.h"
#include "plots/style.h"

namespace dv::plots {

namespace {

constexpr double kSwatch = 9;  // the side of a name's colour swatch

// The page without its margins and the title strip. The naturalSize methods add the same amounts,
// so a plot drawn at its natural size gets back the room it asked for.
QRectF Body(const QSizeF& size) {
    return QRectF(kMargin, kMargin + kTitleHeight, size.width() - 2 * kMargin, size.height() - 2 * kMargin - kTitleHeight);
}

// Starts from floor, so an empty list yields floor, and with a floor of 0 the negative values that
// mark a missing result have no influence.
double Largest(const std::vector<double>& v, double floor) {
    double m = floor;
    for (double x : v) m = std::max(m, x);
    return m;
}

// Qt counts the dash pattern in pen widths: at width 2 the dashes are 10 units long and the gaps
// 6.
QPen DashedPen(const QColor& c) {
    QPen pen(c, 2, Qt::DashLine);
    pen.setDashPattern({5, 3});
    return pen;
}


// The circle of the differentiation diagram: a sector per population, its radius the Dj,
// the names around it.
struct DjCircle {
    QRectF area;        // the square of the circle and its names
    QPointF centre;
    // Values are drawn in proportion to R / top, so a value equal to top would reach the full
    // radius R.
    double R;           // the radius of `top`
    double top;
    // Width kept free between the circle and the edge of the square, for gap, swatch and name.
    double nameRoom;
    QFont nameFont;
    std::vector<double> ticks;  // of the scale circles

    // Negative values collapse to the centre. top must be above 0, which CircleFor ensures.
    double radius(double v) const { return std::max(0.0, v) / top * R; }
};

// Fixes the geometry that all the circle's painting functions share, so sectors, scale circles and
// the δ circle use one scale.
DjCircle CircleFor(const DifferentiationData& d, const QRectF& body, double largest) {
    DjCircle k;
    k.top = largest > 0 ? largest * 1.08 : 1.0;  // the circle uses its room to the full
    // The circle takes at most 60 percent of the width, leaving the rest to the bars. A body of
    // 1120 by 640 gives min(640, 672) = 640.
    const double side = std::min(body.height(), body.width() * 0.6);
    k.area = QRectF(body.left(), body.top(), side, side);
    k.nameFont = PlotFont(d.names.size() > 40 ? 8 : 10);
    const double widest = WidestText(d.names, k.nameFont);
    // The longest name decides, up to two limits. With a side of 640 and a widest name of 80 the
    // terms are 163, 166.4 and 105, so 105 is kept free and R becomes 320 - 105 = 215. Names that
    // need more are elided when drawn.
    k.nameRoom = std::min({150.0 + kSwatch + 4, side * 0.26, widest + 12 + kSwatch + 4});
    // Keeps a small circle visible when the page is tiny.
    k.R = std::max(10.0, side / 2 - k.nameRoom);
    k.centre = k.area.center();
    k.ticks = AxisTicks(largest, 4);
    while (k.ticks.size() > 1 && k.ticks.back() > k.top) k.ticks.pop_back();
    return k;
}

// A negative Dj means there is none. Sectors and names both ask this function, so no name appears
// without its sector.
bool HasSector(const DifferentiationData& d, int j) {
    return d.weights[static_cast<size_t>(j)] > 0 && !(d.dj[static_cast<size_t>(j)] < 0);
}

// One sector per population with a Dj, clockwise from the top; the angle of each one's
// middle, in degrees.
std::vector<double> PaintSectors(QPainter& p, const DifferentiationData& d, const DjCircle& k) {
    const int n = static_cast<int>(d.names.size());
    // Qt measures angles counter-clockwise from three o'clock: 90 is the top, and a negative sweep
    // runs clockwise.
    double start = 90.0;
    std::vector<double> mid(static_cast<size_t>(n), 0.0);
    p.setPen(QPen(Qt::white, 1));
    for (int j = 0; j < n; ++j) {
        if (!HasSector(d, j)) continue;
        // The weight is a share of the full circle. A first sector of weight 0.25 sweeps 90
        // degrees, from 90 down to 0, with its middle at 45.
        const double sweep = 360.0 * d.weights[static_cast<size_t>(j)];
        const double r = k.radius(d.dj[static_cast<size_t>(j)]);
        QPainterPath sector;
        sector.moveTo(k.centre);
        sector.arcTo(QRectF(k.centre.x() - r, k.centre.y() - r, 2 * r, 2 * r), start, -sweep);
        sector.closeSubpath();
        p.setBrush(CategoryColour(j, n));
        p.drawPath(sector);
        mid[static_cast<size_t>(j)] = start - sweep / 2;
        // Moves on only after a drawn sector, so a population that is left out makes no gap
        // between its neighbours. Its middle stays 0 and is not read later.
        start -= sweep;
    }
    return mid;
}

// Each name beside its sector after a swatch of the sector's colour, so that the names
// are the legend of the colours (the bars beside use the same).
void PaintSectorNames(QPainter& p, const DifferentiationData& d, const DjCircle& k, const std::vector<double>& mid) {
    const int n = static_cast<int>(d.names.size());
    p.setFont(k.nameFont);
    for (int j = 0; j < n; ++j) {
        if (!HasSector(d, j)) continue;
        const double a = mid[static_cast<size_t>(j)] * std::numbers::pi / 180.0;
        // The sine is negated because y grows downwards on the page. The anchor lies 6 outside the
        // full radius R, not at the sector's own edge, so all names stand on one ring.
        const QPointF at = k.centre + QPointF((k.R + 6) * std::cos(a), -(k.R + 6) * std::sin(a));
        // Names on the right half run outwards to the right, the others to the left. The small
        // tolerance keeps a middle exactly at the top or bottom on the right side despite
        // rounding.
        const bool right = std::cos(a) >= -1e-9;
        // What is left of the name room after the gap of 6, the swatch and the gap of 4 behind it.
        const double room = k.nameRoom - 6 - kSwatch - 4;
        const QRectF swatch(right ? at.x() : at.x() - kSwatch, at.y() - kSwatch / 2, kSwatch, kSwatch);
        const QRectF box = right ? QRectF(swatch.right() + 4, at.y() - 8, room, 16) : QRectF(swatch.left() - 4 - room, at.y() - 8, room, 16);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.5));
        p.setBrush(CategoryColour(j, n));
        p.drawRect(swatch);
        p.setPen(Qt::black);
        p.drawText(box, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, Elided(d.names[j], k.nameFont, room));
    }
}

// The scale along the upward radius, and δ as a dashed circle with its value below.
void PaintCircleScale(QPainter& p, const DifferentiationData& d, const DjCircle& k) {
    // The labels lie on the sectors, each on a plate of its own.
    p.setFont(PlotFont(9));
    p.setPen(QColor(0x33, 0x33, 0x33));
    const int dec = TickDecimals(k.ticks.size() > 1 ? k.ticks[1] : 1.0);
    for (double t : k.ticks)
        if (t > 0)
            PaintTextOnPlate(p, QRectF(k.centre.x() + 3, k.centre.y() - k.radius(t) - 13, 60, 12),
                             Qt::AlignLeft | Qt::AlignBottom, NumberText(t, dec));
    // A negative δ means none, so neither the circle nor its text is drawn.
    if (d.delta < 0) return;
    p.setPen(DashedPen(Qt::black));
    // The swatches left a fill colour in the painter; without this the δ circle would cover the
    // sectors.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(k.centre, k.radius(d.delta), k.radius(d.delta));
    p.setFont(PlotFont(11, true));
    p.drawText(QRectF(k.area.left(), k.area.bottom() - 18, k.area.width(), 18), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("\u03b4 = %1").arg(NumberText(d.delta, d.decimals)));
}

void PaintDjCircle(QPainter& p, const DifferentiationData& d, const DjCircle& k) {
    // Scale circles under the sectors.
    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
    p.setBrush(Qt::NoBrush);
    for (double t : k.ticks)
        if (t > 0) p.drawEllipse(k.centre, k.radius(t), k.radius(t));
    // The inner call runs first: it paints the sectors and returns their middle angles, which the
    // names need. The scale follows so that its labels and the δ circle lie on top.
    PaintSectorNames(p, d, k, PaintSectors(p, d, k));
    PaintCircleScale(p, d, k);
}

// The same Dj as bars, δ as a dashed line across; `top` the top of the scale.
void PaintDjBars(QPainter& p, const DifferentiationData& d, const QRectF& area, double top) {
    const int n = static_cast<int>(d.names.size());
    BarFrame frame(area, d.names, top, QStringLiteral("Dj"));
    frame.paint(p);
    p.setPen(Qt::NoPen);
    for (int j = 0; j < n; ++j) {
        const double v = d.dj[static_cast<size_t>(j)];
        // A missing Dj leaves its slot empty, with the category name still below. The index j
        // stays that of the population, so its colour matches the sector.
        if (v < 0) continue;
        const QRectF s = frame.slot(j);
        const double w = s.width() * 0.7;
        p.setBrush(CategoryColour(j, n));
        // The rectangle starts at the bar's upper edge, as y(v) is smaller than y(0). With a slot
        // of 50 the bar is 35 wide and centred.
        p.drawRect(QRectF(s.center().x() - w / 2, frame.y(v), w, frame.y(0) - frame.y(v)));
    }
    if (d.delta < 0) return;
    p.setPen(DashedPen(Qt::black));
    const QRectF& a = frame.plotArea();
    p.drawLine(QPointF(a.left(), frame.y(d.delta)), QPointF(a.right(), frame.y(d.delta)));
    p.setFont(PlotFont(10));
    p.setPen(Qt::black);
    PaintTextOnPlate(p, QRectF(a.right() - 80, frame.y(d.delta) - 16, 80, 14), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("\u03b4"));
}

}  // namespace

// ---------------------------------------------------------------------------

QSizeF DifferentiationPlot::naturalSize() const {
    // Bars get 36 per population within limits: 10 populations give 420, while up to 7 fall under
    // the minimum of 320.
    const double bars = std::clamp(60.0 + 36.0 * d_.names.size(), 320.0, 4000.0);
    return {std::max(2 * kMargin + 700 + bars, TitleWidth(d_.title)), 2 * kMargin + kTitleHeight + 640};
}

void DifferentiationPlot::paint(QPainter& p, const QSizeF& size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    PaintPage(p, size, d_.title);
    const QRectF body = Body(size);
    // δ is included so that its circle and line stay within the scale even if it exceeds every Dj.
    const double largest = std::max(Largest(d_.dj, 0.0), d_.delta);
    const DjCircle circle = CircleFor(d_, body, largest);
    PaintDjCircle(p, d_, circle);
    // The bars take what the circle's square leaves, less a gap of 24: a body 1120 wide with a
    // square of 640 leaves 456.
    const QRectF barArea(circle.area.right() + 24, body.top(), body.right() - circle.area.right() - 24, body.height());
    // The bars end at the last axis tick, whereas the circle ends 8 percent above the largest
    // value, so the two scales differ.
    PaintDjBars(p, d_, barArea, AxisTicks(largest, 4).back());
    p.restore();
}

// ---------------------------------------------------------------------------

QSizeF AlleleFrequencyPlot::naturalSize() const {
    // Ten populations ask for 460 besides the fixed part; a long title can widen the page further.
    return {std::max(2 * kMargin + 160 + std::clamp(60.0 + 40.0 * d_.names.size(), 360.0, 4000.0), TitleWidth(d_.title)), 2 * kMargin + kTitleHeight + 440};
}

void AlleleFrequencyPlot::paint(QPainter& p, const QSizeF& size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintPage(p, size, d_.title);
    const QRectF body = Body(size);
    const int A = static_cast<int>(d_.alleles.size());
    const double legendW = 120;
    // The scale is fixed at 1.0 instead of following the data, so plots of different loci can be
    // compared by height.
    BarFrame frame(QRectF(body.left(), body.top(), body.width() - legendW, body.height()), d_.names, 1.0,
                   QStringLiteral("Häufigkeit"));
    frame.paint(p);
    p.setPen(QPen(Qt::white, 0.5));
    for (int k = 0; k < d_.names.size(); ++k) {
        const QRectF s = frame.slot(k);
        const double w = s.width() * 0.75;
        // Height reached by the stack so far. Frequencies 0.6 and 0.4 give one box from 0 to 0.6
        // and a second from 0.6 to 1.0.
        double sum = 0;
        for (int a = 0; a < A; ++a) {
            const double f = d_.at(k, a);
            // Absent alleles are skipped, as their empty rectangle would still draw the white
            // outline.
            if (!(f > 0)) continue;
            p.setBrush(CategoryColour(a, A));
            p.drawRect(QRectF(s.center().x() - w / 2, frame.y(sum + f), w, frame.y(sum) - frame.y(sum + f)));
            sum += f;
        }
    }
    // Legend: the largest allele value on top, as the stack shows them.
    const double x = body.right() - legendW + 16;
    // Rows shrink as alleles increase: a plot height of 400 gives 8 for 50 alleles, while 10
    // alleles would get 40 and are held at 18. max(1, A) avoids dividing by zero without alleles.
    const double row = std::clamp(frame.plotArea().height() / std::max(1, A), 6.0, 18.0);
    p.setFont(PlotFont(std::min(10.0, row * 0.8)));
    for (int i = 0; i < A; ++i) {
        // Runs through the alleles backwards, because the stack grows upwards from allele 0. The
        // colour uses a, not the row i, to match the boxes.
        const int a = A - 1 - i;
        const double y = frame.plotArea().top() + i * row;
        p.setPen(Qt::NoPen);
        p.setBrush(CategoryColour(a, A));
        p.drawRect(QRectF(x, y + 2, 12, row - 4));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 18, y, legendW - 34, row), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Allel %1").arg(d_.alleles[a]));
    }
    p.restore();
}

// ---------------------------------------------------------------------------

QSizeF HeterozygosityPlot::naturalSize() const {
    return {std::max(2 * kMargin + 180 + std::clamp(60.0 + 48.0 * d_.names.size(), 360.0, 4000.0), TitleWidth(d_.title)), 2 * kMargin + kTitleHeight + 440};
}

void HeterozygosityPlot::paint(QPainter& p, const QSizeF& size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintPage(p, size, d_.title);
    const QRectF body = Body(size);
    const double legendW = 160;
    // Both series share one scale; if all values are missing or 0, the frame falls back to 1.0.
    const double top = std::max(Largest(d_.ha, 0.0), Largest(d_.he, 0.0));
    BarFrame frame(QRectF(body.left(), body.top(), body.width() - legendW, body.height()), d_.names,
                   top > 0 ? top : 1.0, QStringLiteral("Heterozygotie"));
    frame.paint(p);
    const QColor colour[2] = {Viridis(0.2), Viridis(0.75)};
    const std::vector<double>* series[2] = {&d_.ha, &d_.he};
    // -1 marks a series without any value, which differs from a true mean of 0.
    double mean[2] = {-1, -1};
    for (int s = 0; s < 2; ++s) {
        double sum = 0;
        int m = 0;
        p.setPen(Qt::NoPen);
        p.setBrush(colour[s]);
        for (size_t k = 0; k < series[s]->size(); ++k) {
            const double v = (*series[s])[k];
            // Missing values get no bar and do not count in the mean; a value of 0 shows no height
            // but does count.
            if (v < 0) continue;
            sum += v;
            ++m;
            const QRectF slot = frame.slot(static_cast<int>(k));
            const double w = slot.width() * 0.38;
            // The two bars of a slot meet at its centre. In a slot from 0 to 100, w is 38: Ha
            // covers 12 to 50 and He 50 to 88.
            const double left = slot.center().x() - w + s * w;
            p.drawRect(QRectF(left, frame.y(v), w, frame.y(0) - frame.y(v)));
        }
        if (m > 0) mean[s] = sum / m;
    }
    const QRectF& a = frame.plotArea();
    p.setFont(PlotFont(10));
    for (int s = 0; s < 2; ++s) {
        const double y = body.top() + 18 + s * 22;
        // Pen and brush are set anew on each pass, since the previous one may have left the dashed
        // pen of its mean line.
        p.setPen(Qt::NoPen);
        p.setBrush(colour[s]);
        p.drawRect(QRectF(a.right() + 16, y + 2, 14, 12));
        p.setPen(Qt::black);
        QString text = s == 0 ? QStringLiteral("Ha") : QStringLiteral("He");
        if (mean[s] >= 0) text += QStringLiteral(" (Mittel %1)").arg(NumberText(mean[s], d_.decimals));
        p.drawText(QRectF(a.right() + 36, y, legendW - 40, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (mean[s] >= 0) {
            // The mean line is drawn after all bars so that it stays visible, in a darker shade of
            // its series' colour to stand out against them.
            p.setPen(DashedPen(colour[s].darker(130)));
            p.drawLine(QPointF(a.left(), frame.y(mean[s])), QPointF(a.right(), frame.y(mean[s])));
        }
    }
    p.restore();
}

}  // namespace dv::plots
