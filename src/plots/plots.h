#pragma once
// The five plots. Each keeps its data and lays itself out for the size it is drawn at.
#include <QRectF>

#include "plots/plot.h"
#include "plots/plot_data.h"

namespace dv::plots {

class SupportPlacer;

// Matrix of the mean do: a cell per pair coloured on the scale of Viridis from the
// smallest to the largest mean between two different populations (a population's own cell
// takes the low end), its value written in where the cell is large enough, the names on
// both axes (thinned out where the rows are too narrow for every name), the scale's legend
// with its ends' values. Drawn in this order: title, row names top down, column names left
// to right, the value texts row by row, the legend's texts (low end, steps between, high
// end, "do"). A pair without a mean is a grey cell without text.
class HeatmapPlot final : public Plot {
public:
    explicit HeatmapPlot(HeatmapData d) : d_(std::move(d)) {}
    QSizeF naturalSize() const override;
    void paint(QPainter& p, const QSizeF& size) const override;
    const HeatmapData& data() const { return d_; }

private:
    HeatmapData d_;
};

// A tree to scale with a scale bar: rooted trees as a dendrogram of right angles, leaves
// top down; an unrooted tree radially (equal angles per leaf) or rooted at its midpoint.
// Support values (percent) at the inner nodes that carry one, each beside its node inside
// the page and clear of every other text; the highest values choose their place first, a
// value without a free place is left out and the count left out said under the tree.
// Drawn in this order: title, leaf names in leaf order, support values in the order of the
// nodes from the root down, the scale bar's text, the count left out (where there is one).
// Negative branch lengths are drawn as zero.
class TreePlot final : public Plot {
public:
    explicit TreePlot(TreePlotData d);
    QSizeF naturalSize() const override;
    void paint(QPainter& p, const QSizeF& size) const override;
    // The tree as drawn (midpoint-rooted when an unrooted tree is not drawn radially).
    const Tree& drawnTree() const { return drawn_; }

private:
    // Each returns the count of support values left out for want of room.
    int paintRectangular(QPainter& p, const QRectF& area, SupportPlacer& placer) const;
    int paintRadial(QPainter& p, const QRectF& area, SupportPlacer& placer) const;
    TreePlotData d_;
    Tree drawn_;
};

// The circle of differentiation: per population a sector whose angle is 360° · c_j
// (clockwise from the top, in population order) and whose radius is Dj, δ as a dashed
// circle; beside it the same Dj as bars with δ as a dashed line. Text order: title,
// sector names, the circle's scale, δ's label, then the bar chart (axis, names, δ).
class DifferentiationPlot final : public Plot {
public:
    explicit DifferentiationPlot(DifferentiationData d) : d_(std::move(d)) {}
    QSizeF naturalSize() const override;
    void paint(QPainter& p, const QSizeF& size) const override;

private:
    DifferentiationData d_;
};

// Per population a bar of its allele frequencies at one locus, stacked from the smallest
// allele value up, with a legend of the alleles.
class AlleleFrequencyPlot final : public Plot {
public:
    explicit AlleleFrequencyPlot(AlleleFrequencyData d) : d_(std::move(d)) {}
    QSizeF naturalSize() const override;
    void paint(QPainter& p, const QSizeF& size) const override;

private:
    AlleleFrequencyData d_;
};

// Ha and He of every population side by side, with their means over the populations as
// dashed lines.
class HeterozygosityPlot final : public Plot {
public:
    explicit HeterozygosityPlot(HeterozygosityData d) : d_(std::move(d)) {}
    QSizeF naturalSize() const override;
    void paint(QPainter& p, const QSizeF& size) const override;

private:
    HeterozygosityData d_;
};

}  // namespace dv::plots
