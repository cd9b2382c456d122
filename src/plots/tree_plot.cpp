// Trees: a dendrogram of right angles for rooted trees, a radial drawing for unrooted ones.
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "analyses/midpoint_root.h"
#include "plots/plots.h"
#include "plots/style.h"

namespace dv::plots {

// Where the support values may go: inside the page, clear of every text already there
// (title, leaf names, scale bar, values placed before) and of the branches, so that a value
// never reads as part of another or hides a line of the tree.
class SupportPlacer {
public:
    explicit SupportPlacer(const QRectF& page) : page_(page.adjusted(1, 1, -1, -1)) {}
    void addText(const QRectF& r) { texts_.push_back(r); }
    void addBranch(const QPointF& a, const QPointF& b) { branches_.emplace_back(a, b); }

    // The first candidate that is free, else none; the one taken becomes an obstacle itself.
    std::optional<QRectF> place(const std::vector<QRectF>& candidates) {
        for (const QRectF& r : candidates)
            if (free(r)) {
                texts_.push_back(r);
                return r;
            }
        return std::nullopt;
    }

private:
    // Two numbers side by side need a gap wider than a digit's spacing to read as two.
    bool free(const QRectF& r) const {
        if (!page_.contains(r)) return false;
        const QRectF apart = r.adjusted(-4, -1, 4, 1);
        for (const QRectF& t : texts_)
            if (apart.intersects(t)) return false;
        const QRectF clear = r.adjusted(-1, -1, 1, 1);
        for (const QLineF& l : branches_)
            if (Crosses(l, clear)) return false;
        return true;
    }
    static bool Crosses(const QLineF& l, const QRectF& r) {
        if (r.contains(l.p1()) || r.contains(l.p2())) return true;
        const QLineF edges[4] = {{r.topLeft(), r.topRight()}, {r.topRight(), r.bottomRight()},
                                 {r.bottomRight(), r.bottomLeft()}, {r.bottomLeft(), r.topLeft()}};
        for (const QLineF& e : edges)
            if (l.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
        return false;
    }

    QRectF page_;
    std::vector<QRectF> texts_;
    std::vector<QLineF> branches_;
};

namespace {

// Height kept free under the drawing: naturalSize adds it, paint takes it off the area, and both
// layouts centre the scale bar in it.
constexpr double kScaleBarHeight = 30;
constexpr double kLeafFont = 11;
constexpr double kSupportFont = 10;

QString LeafName(const Tree& t, const TreeNode& n) {
    return n.population >= 0 && static_cast<size_t>(n.population) < t.names.size()
               ? FromFileText(t.names[static_cast<size_t>(n.population)])
               : QString();
}

// Nodes from the root down, each before its children, children in their order.
std::vector<int> Preorder(const Tree& t) {
    std::vector<int> order;
    if (t.root < 0) return order;
    // An explicit stack, so a very deep tree cannot exhaust the call stack. Read backwards, the
    // resulting order has children before their parents, which both layouts rely on.
    std::vector<int> stack{t.root};
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        order.push_back(v);
        const auto& ch = t.nodes[static_cast<size_t>(v)].children;
        // Pushed in reverse so that the first child is popped first.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return order;
}

// With 0.0 as the first argument, a NaN length gives 0 as well. A negative length would put a
// child on the wrong side of its parent.
double BranchLength(const TreeNode& n) { return std::max(0.0, n.length); }

double LabelWidth(const Tree& t, const QFont& font) {
    QStringList names;
    for (const TreeNode& n : t.nodes)
        if (n.children.empty()) names << LeafName(t, n);
    // Long names are capped at 200 pixels; the 8 added here are taken off again where the names
    // are shortened for drawing.
    return std::min(WidestText(names, font), 200.0) + 8;
}

int LeafCount(const Tree& t) {
    int n = 0;
    for (const TreeNode& nd : t.nodes) n += nd.children.empty();
    return n;
}

// The support values of the inner nodes below the root that carry one. The highest values
// choose first among the places `candidates` offers for a text of a size at a node; a
// value without a free place is left out. Drawn in the given order; returns the count
// left out.
int PaintSupport(QPainter& p, const Tree& t, const std::vector<int>& order, SupportPlacer& placer,
                 const std::function<std::vector<QRectF>(int, QSizeF)>& candidates) {
    const QFont font = PlotFont(kSupportFont);
    const QFontMetricsF fm(font);
    std::vector<int> shown;
    for (int v : order) {
        const TreeNode& n = t.nodes[static_cast<size_t>(v)];
        if (!n.children.empty() && v != t.root && n.support >= 0) shown.push_back(v);
    }
    std::vector<int> byValue = shown;
    std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) {
        return t.nodes[static_cast<size_t>(a)].support > t.nodes[static_cast<size_t>(b)].support;
    });
    std::vector<std::optional<QRectF>> at(t.nodes.size());
    int leftOut = 0;
    for (int v : byValue) {
        const QString text = QString::number(t.nodes[static_cast<size_t>(v)].support);
        at[static_cast<size_t>(v)] = placer.place(candidates(v, QSizeF(fm.horizontalAdvance(text), fm.height())));
        leftOut += !at[static_cast<size_t>(v)];
    }
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    for (int v : shown)
        if (at[static_cast<size_t>(v)])
            p.drawText(*at[static_cast<size_t>(v)], Qt::AlignCenter, QString::number(t.nodes[static_cast<size_t>(v)].support));
    return leftOut;
}

// Says under the tree how many support values had no free place.
void PaintLeftOut(QPainter& p, const QRectF& row, int leftOut) {
    if (leftOut == 0) return;
    p.setFont(PlotFont(10));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
               leftOut == 1 ? QStringLiteral("1 Bootstrap-Wert ohne Platz ausgelassen")
                            : QStringLiteral("%1 Bootstrap-Werte ohne Platz ausgelassen").arg(leftOut));
}

// The scale bar: a round length of about a fifth of the tree's depth, under the drawing.
void ScaleBar(QPainter& p, const QPointF& at, double unitsPerPixel, double depth) {
    // The bar is one axis step long: depth 0.37 gives 0.074 per step, rounded up to 0.1. A depth
    // of 0 is treated as 1 and gives 0.2.
    const std::vector<double> ticks = AxisTicks(depth > 0 ? depth : 1.0, 5);
    const double len = ticks.size() > 1 ? ticks[1] : 1.0;
    const double px = unitsPerPixel > 0 ? len / unitsPerPixel : 0;
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(at, at + QPointF(px, 0));
    p.drawLine(at + QPointF(0, -3), at + QPointF(0, 3));
    p.drawLine(at + QPointF(px, -3), at + QPointF(px, 3));
    p.setFont(PlotFont(10));
    p.drawText(QRectF(at.x() + px + 6, at.y() - 8, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
               NumberText(len, TickDecimals(len)));
}

// The number of leaves below each node (a leaf counts itself); pre: the nodes in preorder.
std::vector<int> LeavesBelow(const Tree& t, const std::vector<int>& pre) {
    std::vector<int> below(t.nodes.size(), 0);
    for (auto it = pre.rbegin(); it != pre.rend(); ++it) {
        const auto& ch = t.nodes[static_cast<size_t>(*it)].children;
        if (ch.empty()) below[static_cast<size_t>(*it)] = 1;
        for (int c : ch) below[static_cast<size_t>(*it)] += below[static_cast<size_t>(c)];
    }
    return below;
}

// Where the nodes of an unrooted tree stand, in branch-length units around the root, and
// the angle each one's branch points in.
struct RadialLayout {
    std::vector<QPointF> pos;
    std::vector<double> angle;
};

// Equal angles: every leaf owns the same wedge; a node sits on the bisector of the
// wedge of its leaves, at its branch length from its parent.
RadialLayout EqualAngleLayout(const Tree& t, const std::vector<int>& pre, const std::vector<int>& below, double total) {
    const size_t N = t.nodes.size();
    RadialLayout l{std::vector<QPointF>(N), std::vector<double>(N, 0.0)};
    std::vector<double> from(N, 0.0);
    for (int v : pre) {
        double start = from[static_cast<size_t>(v)];
        for (int c : t.nodes[static_cast<size_t>(v)].children) {
            const double wedge = 2 * std::numbers::pi * below[static_cast<size_t>(c)] / total;
            from[static_cast<size_t>(c)] = start;
            l.angle[static_cast<size_t>(c)] = start + wedge / 2;
            const double len = BranchLength(t.nodes[static_cast<size_t>(c)]);
            l.pos[static_cast<size_t>(c)] = l.pos[static_cast<size_t>(v)] + QPointF(len * std::cos(l.angle[static_cast<size_t>(c)]),
                                                                                    len * std::sin(l.angle[static_cast<size_t>(c)]));
            start += wedge;
        }
    }
    return l;
}

// The smallest box around the points and the origin.
QRectF BoundingBox(const std::vector<QPointF>& pos) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const QPointF& q : pos) {
        x0 = std::min(x0, q.x());
        x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y());
        y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}  // namespace

TreePlot::TreePlot(TreePlotData d) : d_(std::move(d)) {
    // Layout and painting read drawn_, not d_.tree, so size and picture agree. A rooted tree is
    // taken as it is, even for the radial drawing.
    drawn_ = !d_.tree.rooted && !d_.radial ? MidpointRooted(d_.tree) : d_.tree;
}

QSizeF TreePlot::naturalSize() const {
    const int n = std::max(1, LeafCount(drawn_));
    if (d_.radial) {
        // 28 pixels more per leaf: up to 11 leaves stay at 480, from 45 leaves on the side stays
        // at 1400. The labels get their width on both sides.
        const double side = std::clamp(160.0 + 28.0 * n, 480.0, 1400.0);
        return {std::max(side + 2 * LabelWidth(drawn_, PlotFont(kLeafFont)), TitleWidth(d_.title)),
                side + kTitleHeight + kScaleBarHeight};
    }
    // 22 pixels per leaf row, at least 200 in all and at most 20000, which is reached at 910
    // leaves; beyond that the rows get narrower.
    return {std::max(720.0, TitleWidth(d_.title)), 2 * kMargin + kTitleHeight + kScaleBarHeight + std::max(200.0, std::min(22.0 * n, 20000.0))};
}

void TreePlot::paint(QPainter& p, const QSizeF& size) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    PaintPage(p, size, d_.title);
    const QRectF area(kMargin, kMargin + kTitleHeight, size.width() - 2 * kMargin,
                      size.height() - 2 * kMargin - kTitleHeight - kScaleBarHeight);
    if (drawn_.root >= 0) {
        // The support values keep clear of the title and of the scale bar's row.
        SupportPlacer placer(QRectF(QPointF(0, 0), size));
        const QFont titleFont = PlotFont(14, true);
        placer.addText(TextRect(QRectF(kMargin, kMargin, size.width() - 2 * kMargin, kTitleHeight),
                                Qt::AlignLeft | Qt::AlignTop, Elided(d_.title, titleFont, size.width() - 2 * kMargin),
                                titleFont));
        placer.addText(QRectF(0, area.bottom(), size.width(), size.height() - area.bottom()));
        const int leftOut = d_.radial ? paintRadial(p, area, placer) : paintRectangular(p, area, placer);
        PaintLeftOut(p, QRectF(area.left(), area.bottom() + kScaleBarHeight / 2 - 8, area.width(), 16), leftOut);
    }
    p.restore();
}

int TreePlot::paintRectangular(QPainter& p, const QRectF& area, SupportPlacer& placer) const {
    const Tree& t = drawn_;
    const std::vector<int> pre = Preorder(t);
    std::vector<double> depth(t.nodes.size(), 0.0), y(t.nodes.size(), 0.0);
    double maxDepth = 0;
    for (int v : pre)
        for (int c : t.nodes[static_cast<size_t>(v)].children) {
            depth[static_cast<size_t>(c)] = depth[static_cast<size_t>(v)] + BranchLength(t.nodes[static_cast<size_t>(c)]);
            maxDepth = std::max(maxDepth, depth[static_cast<size_t>(c)]);
        }
    const int leaves = std::max(1, LeafCount(t));
    const double row = area.height() / leaves;
    const QFont leafFont = PlotFont(std::clamp(row * 0.8, 6.0, kLeafFont));
    const double labelW = LabelWidth(t, leafFont);
    const double scale = (area.width() - labelW - 4) / (maxDepth > 0 ? maxDepth : 1.0);  // pixels per unit
    auto X = [&](int v) { return area.left() + depth[static_cast<size_t>(v)] * scale; };

    // Leaves one row each, top down in leaf order; an inner node midway between its first
    // and its last child.
    int next = 0;
    for (int v : pre)
        if (t.nodes[static_cast<size_t>(v)].children.empty()) y[static_cast<size_t>(v)] = area.top() + (next++ + 0.5) * row;
    for (auto it = pre.rbegin(); it != pre.rend(); ++it) {
        const auto& ch = t.nodes[static_cast<size_t>(*it)].children;
        if (!ch.empty()) y[static_cast<size_t>(*it)] = (y[static_cast<size_t>(ch.front())] + y[static_cast<size_t>(ch.back())]) / 2;
    }

    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::SquareCap));
    auto branch = [&](const QPointF& a, const QPointF& b) {
        p.drawLine(a, b);
        placer.addBranch(a, b);
    };
    for (int v : pre) {
        const auto& ch = t.nodes[static_cast<size_t>(v)].children;
        if (ch.empty()) continue;
        branch(QPointF(X(v), y[static_cast<size_t>(ch.front())]), QPointF(X(v), y[static_cast<size_t>(ch.back())]));
        for (int c : ch) branch(QPointF(X(v), y[static_cast<size_t>(c)]), QPointF(X(c), y[static_cast<size_t>(c)]));
    }

    p.setFont(leafFont);
    for (int v : pre) {
        const TreeNode& n = t.nodes[static_cast<size_t>(v)];
        if (!n.children.empty()) continue;
        const QRectF box(X(v) + 4, y[static_cast<size_t>(v)] - row / 2, labelW, row);
        const QString name = Elided(LeafName(t, n), leafFont, labelW - 8);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name);
        placer.addText(TextRect(box, Qt::AlignLeft | Qt::AlignVCenter, name, leafFont));
    }
    // Above the branch just left of the node, else below it, else right of the node between
    // its children; at the page's left edge moved inward.
    const int leftOut = PaintSupport(p, t, pre, placer, [&](int v, QSizeF s) {
        const double x = X(v), yy = y[static_cast<size_t>(v)];
        const double inward = std::max(x - 3 - s.width(), 2.0);
        return std::vector<QRectF>{QRectF(QPointF(x - 3 - s.width(), yy - 1 - s.height()), s),
                                   QRectF(QPointF(x - 3 - s.width(), yy + 1), s),
                                   QRectF(QPointF(x + 3, yy - s.height() / 2), s),
                                   QRectF(QPointF(x + 3, yy - 1 - s.height()), s),
                                   QRectF(QPointF(x + 3, yy + 1), s),
                                   QRectF(QPointF(inward, yy - 1 - s.height()), s),
                                   QRectF(QPointF(inward, yy + 1), s)};
    });
    ScaleBar(p, QPointF(area.left(), area.bottom() + kScaleBarHeight / 2), 1.0 / scale, maxDepth);
    return leftOut;
}

int TreePlot::paintRadial(QPainter& p, const QRectF& area, SupportPlacer& placer) const {
    const Tree& t = drawn_;
    const std::vector<int> pre = Preorder(t);
    const std::vector<int> below = LeavesBelow(t, pre);
    const double total = std::max(1, below[static_cast<size_t>(t.root)]);
    const RadialLayout layout = EqualAngleLayout(t, pre, below, total);
    const std::vector<QPointF>& pos = layout.pos;
    const std::vector<double>& angle = layout.angle;
    const QRectF box = BoundingBox(pos);
    const QFont leafFont = PlotFont(std::clamp(area.height() / std::max(1.0, total) * 2.0, 7.0, kLeafFont));
    const double labelW = LabelWidth(t, leafFont);
    const double room = std::min(area.width() - 2 * labelW, area.height() - 2 * 16.0);
    const double extent = std::max({box.width(), box.height(), 1e-12});
    const double scale = std::max(1.0, room) / extent;
    const QPointF centre = area.center();
    auto P = [&](int v) { return centre + (pos[static_cast<size_t>(v)] - box.center()) * scale; };

    p.setPen(QPen(Qt::black, 1.5));
    for (int v : pre)
        for (int c : t.nodes[static_cast<size_t>(v)].children) {
            p.drawLine(P(v), P(c));
            placer.addBranch(P(v), P(c));
        }

    p.setFont(leafFont);
    for (int v : pre) {
        const TreeNode& n = t.nodes[static_cast<size_t>(v)];
        if (!n.children.empty()) continue;
        const double a = angle[static_cast<size_t>(v)];
        const QPointF at = P(v) + QPointF(6 * std::cos(a), 6 * std::sin(a));
        const bool right = std::cos(a) >= 0;
        const QRectF r = right ? QRectF(at.x(), at.y() - 10, labelW, 20) : QRectF(at.x() - labelW, at.y() - 10, labelW, 20);
        const Qt::Alignment align = (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        const QString name = Elided(LeafName(t, n), leafFont, labelW - 8);
        p.drawText(r, align, name);
        placer.addText(TextRect(r, align, name, leafFont));
    }
    // Beside the node: above right first, then round it.
    const int leftOut = PaintSupport(p, t, pre, placer, [&](int v, QSizeF s) {
        const QPointF c = P(v);
        const double w = s.width(), h = s.height();
        return std::vector<QRectF>{QRectF(QPointF(c.x() + 3, c.y() - 3 - h), s), QRectF(QPointF(c.x() + 3, c.y() + 3), s),
                                   QRectF(QPointF(c.x() - 3 - w, c.y() - 3 - h), s), QRectF(QPointF(c.x() - 3 - w, c.y() + 3), s),
                                   QRectF(QPointF(c.x() + 4, c.y() - h / 2), s), QRectF(QPointF(c.x() - 4 - w, c.y() - h / 2), s),
                                   QRectF(QPointF(c.x() - w / 2, c.y() - 4 - h), s), QRectF(QPointF(c.x() - w / 2, c.y() + 4), s)};
    });
    ScaleBar(p, QPointF(area.left(), area.bottom() + kScaleBarHeight / 2), 1.0 / scale, extent);
    return leftOut;
}

}  // namespace dv::plots
