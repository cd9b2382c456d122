// What the plots say, read from their SVG: names in order, cells and their values and
// colours, leaves and support values, sectors and their angles; and that the files come
// out in the size asked for.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyses/differentiation.h"
#include "analyses/distance.h"
#include "analyses/heterozygosity.h"
#include "analyses/structure.h"
#include "analyses/trees.h"
#include "plots/plot_file.h"
#include "plots/plot_request.h"
#include "plots/plots.h"
#include "plots/style.h"
#include "plots/svg_reader.h"
#include "test_support.h"

namespace dv::plots {
namespace {

using test::Only;
using test::ReadSvg;
using test::SvgElement;
using test::Texts;

QByteArray Svg(const Plot& plot, QSize size = {}) {
    if (size.isEmpty()) size = plot.naturalSize().toSize();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.svg"));
    EXPECT_EQ(SavePlot(plot, path, size), QString());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Filled cells and bars: rectangles with a plain colour other than the white background.
std::vector<SvgElement> FilledRects(const std::vector<SvgElement>& all) {
    std::vector<SvgElement> out;
    for (const auto& e : Only(all, QStringLiteral("rect")))
        if (e.fill.startsWith(QLatin1Char('#')) && e.fill != QLatin1String("#ffffff")) out.push_back(e);
    return out;
}

DistanceMatrix Matrix(std::vector<std::string> names, std::vector<double> upper) {
    return test::MatrixFromUpper(std::move(names), std::move(upper));
}

// ---------------------------------------------------------------------------
// Heatmap

TEST(HeatmapPlot, NamesCellsAndValuesInTheOrderShown) {
    // "S\xfcd" is Windows-1252 "Süd"; Ost and West share no locus.
    const DistanceMatrix m = Matrix({"Nord", "S\xfc" "d", "Ost", "West"}, {0.1, 0.2, 0.3, 0.4, 0.5, -1.0});
    const std::vector<int> order = {2, 0, 1, 3};
    HeatmapData d = MakeHeatmap(m, order, 3);
    d.title = QStringLiteral("Abstand");
    const auto svg = ReadSvg(Svg(HeatmapPlot(d), {700, 700}));
    const QStringList texts = Texts(svg);
    const QStringList names = {QStringLiteral("Ost"), QStringLiteral("Nord"), QStringLiteral("Süd"), QStringLiteral("West")};
    ASSERT_GE(texts.size(), 9);
    EXPECT_EQ(texts.mid(1, 4), names);  // rows
    EXPECT_EQ(texts.mid(5, 4), names);  // columns
    // Rows go down the page, columns to the right.
    const auto text = Only(svg, QStringLiteral("text"));
    for (int k = 1; k < 4; ++k) {
        EXPECT_GT(text[1 + k].at.y(), text[k].at.y());
        EXPECT_GT(text[5 + k].at.x(), text[4 + k].at.x());
    }
    // Every cell once, row by row, coloured by its place between the smallest (0.1) and the
    // largest (0.5) mean of two populations, a population's own cell at the low end; the
    // pair without a mean grey and without a value text.
    const auto cells = FilledRects(svg);
    ASSERT_EQ(cells.size(), 16u);
    QStringList values;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double v = m.has(order[r], order[c]) ? m.at(order[r], order[c]) : -1.0;
            const QString colour = v < 0    ? QStringLiteral("#d0d0d0")
                                   : r == c ? Viridis(0).name()
                                            : Viridis((v - 0.1) / 0.4).name();
            EXPECT_EQ(cells[static_cast<size_t>(r * 4 + c)].fill, colour) << r << "," << c;
            if (v >= 0) values << QString::number(v, 'f', 3);
        }
    EXPECT_EQ(values.size(), 14);
    EXPECT_EQ(texts.mid(9, values.size()), values);
    // The legend: both ends with the cells' decimals, round steps between.
    EXPECT_EQ(texts.mid(9 + values.size()), (QStringList{"0.100", "0.2", "0.3", "0.4", "0.500", "do"}));
}

// The legend's texts after the cells' values, and where each stands on its bar.
struct LegendTick {
    QString text;
    double y;
};

TEST(HeatmapPlot, ColourScaleSpansThePairsWithTicksAtBothEnds) {
    struct Case {
        const char* name;
        int n;
        double low, high;  // of the pairs
        QStringList ends;  // low and high as the legend writes them
    };
    // Twenty alike populations between 0.20845 and 0.22987 (steps of 0.01 between, so the
    // ends with two decimals more); two with one pair (the scale from 0); three whose pairs
    // agree (from 0 as well).
    const Case cases[] = {{"twenty alike", 20, 0.20845, 0.22987, {"0.2084", "0.2299"}},
                          {"one pair", 2, 0.3, 0.3, {"0.000", "0.300"}},
                          {"all pairs alike", 3, 0.25, 0.25, {"0.000", "0.250"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeatmapData d;
        d.title = QStringLiteral("Abstand");
        d.decimals = 5;
        d.values.assign(static_cast<size_t>(c.n) * c.n, 0.0);
        for (int i = 0; i < c.n; ++i) d.names << QStringLiteral("P%1").arg(i + 1);
        // Pairs spread evenly from low to high, the first pair the lowest, the last the highest.
        const int pairs = c.n * (c.n - 1) / 2;
        int k = 0;
        for (int i = 0; i < c.n; ++i)
            for (int j = i + 1; j < c.n; ++j, ++k) {
                const double v = pairs > 1 ? c.low + (c.high - c.low) * k / (pairs - 1) : c.low;
                d.values[static_cast<size_t>(i) * c.n + j] = d.values[static_cast<size_t>(j) * c.n + i] = v;
            }
        const auto svg = ReadSvg(Svg(HeatmapPlot(d), {900, 900}));
        const auto cells = FilledRects(svg);
        ASSERT_EQ(cells.size(), static_cast<size_t>(c.n) * c.n);
        const bool spread = c.high > c.low;
        // Own cells at the low end; the lowest and the highest pair at the scale's two ends.
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(cells[static_cast<size_t>(i) * c.n + i].fill, Viridis(0).name()) << i;
        EXPECT_EQ(cells[1].fill, (spread ? Viridis(0) : Viridis(1)).name());
        EXPECT_EQ(cells[static_cast<size_t>(c.n - 2) * c.n + c.n - 1].fill, Viridis(1).name());
        // The legend: the texts right of the cells, "do" last.
        const auto text = Only(svg, QStringLiteral("text"));
        ASSERT_EQ(text.back().text, QStringLiteral("do"));
        std::vector<LegendTick> legend;
        for (size_t t = 0; t + 1 < text.size(); ++t)
            if (text[t].at.x() > cells.back().rect.right()) legend.push_back({text[t].text, text[t].at.y()});
        ASSERT_GE(legend.size(), 3u);
        EXPECT_EQ(legend.front().text, c.ends[0]);
        EXPECT_EQ(legend.back().text, c.ends[1]);
        // Low end at the bottom, high at the top, the steps between in order and apart.
        for (size_t t = 1; t < legend.size(); ++t) {
            EXPECT_LT(legend[t].y, legend[t - 1].y) << legend[t].text.toStdString();
            EXPECT_GE(legend[t - 1].y - legend[t].y, 10.0) << legend[t].text.toStdString();
            const double v = legend[t].text.toDouble();
            EXPECT_GT(v, legend[t - 1].text.toDouble());
        }
    }
}

TEST(HeatmapPlot, TreeOrderKeepsTheClosestPairsTogether) {
    // 0-2 and 1-3 are the close pairs.
    const DistanceMatrix m = Matrix({"A", "B", "C", "D"}, {0.8, 0.1, 0.7, 0.9, 0.2, 0.6});
    const std::vector<int> order = LeafOrder(Upgma(m));
    ASSERT_EQ(order.size(), 4u);
    auto place = [&](int p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    EXPECT_EQ(std::abs(place(0) - place(2)), 1);
    EXPECT_EQ(std::abs(place(1) - place(3)), 1);
    HeatmapData d = MakeHeatmap(m, order, 2);
    d.title = QStringLiteral("Abstand");
    const QStringList rows = Texts(ReadSvg(Svg(HeatmapPlot(d)))).mid(1, 4);
    QStringList expected;
    for (int p : order) expected << QString::fromStdString(m.names[static_cast<size_t>(p)]);
    EXPECT_EQ(rows, expected);
}

TEST(HeatmapPlot, TwoHundredPopulationsStayLegible) {
    const int n = 200;
    HeatmapData d;
    d.title = QStringLiteral("Abstand");
    d.decimals = 5;
    d.values.assign(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) {
        d.names << QStringLiteral("Population %1").arg(i + 1);
        for (int j = 0; j < n; ++j) d.values[static_cast<size_t>(i) * n + j] = std::abs(i - j) / double(n);
    }
    const HeatmapPlot plot(d);
    const auto svg = ReadSvg(Svg(plot));
    EXPECT_EQ(FilledRects(svg).size(), static_cast<size_t>(n) * n);
    // Row names thinned out so that they do not overlap; no value text at this size.
    std::vector<SvgElement> rows;
    for (const auto& e : Only(svg, QStringLiteral("text")))
        if (e.text.startsWith(QLatin1String("Population")) && e.transform.m12() == 0) rows.push_back(e);
    ASSERT_GT(rows.size(), 10u);
    EXPECT_LT(rows.size(), static_cast<size_t>(n));
    for (size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k].at.y() - rows[k - 1].at.y(), 7.0);
    static const QRegularExpression value(QStringLiteral("^[0-9]\\.[0-9]{5}$"));
    for (const QString& t : Texts(svg)) EXPECT_FALSE(value.match(t).hasMatch()) << t.toStdString();
}

// ---------------------------------------------------------------------------
// Trees

// ((A:0.1, B:0.1)90:0.2, C:0.5) with an unlabelled root.
Tree SmallRootedTree() {
    Tree t = test::TreeOfLeaves({"A", "B", "C"}, {0.1, 0.1, 0.5}, 5);
    test::Join(t, 3, {0, 1}, 0.2, 90);
    test::Join(t, 4, {3, 2});
    t.root = 4;
    return t;
}

// The small tree drawn, as the file tests save it.
TreePlot SmallTreePlot() {
    TreePlotData d;
    d.tree = SmallRootedTree();
    return TreePlot(d);
}

TEST(TreePlot, LeavesInOrderToScaleWithTheirSupport) {
    TreePlotData d;
    d.title = QStringLiteral("Baum");
    d.tree = SmallRootedTree();
    const auto svg = ReadSvg(Svg(TreePlot(d), {600, 300}));
    const QStringList texts = Texts(svg);
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts.mid(1, 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(texts[4], QStringLiteral("90"));  // only the inner node below the root
    // To scale: the names start 4 px right of their leaf; the root sits at the margin (12).
    const auto text = Only(svg, QStringLiteral("text"));
    const double a = text[1].at.x() - 16, b = text[2].at.x() - 16, c = text[3].at.x() - 16;
    EXPECT_NEAR(a, b, 0.01);
    EXPECT_NEAR(c / a, 0.5 / 0.3, 0.01);
    EXPECT_LT(text[4].at.x(), text[1].at.x());  // the support left of the leaves
}

TEST(TreePlot, UnrootedTreeMidpointRootedOrRadial) {
    for (const bool radial : {false, true}) {
        SCOPED_TRACE(radial ? "radial" : "midpoint");
        TreePlotData d;
        d.title = QStringLiteral("Baum");
        d.tree = test::UnrootedFourLeafTree();
        d.radial = radial;
        const TreePlot plot(d);
        EXPECT_EQ(plot.drawnTree().rooted, !radial);
        const QStringList texts = Texts(ReadSvg(Svg(plot)));
        QStringList leaves;
        for (int p : LeafOrder(plot.drawnTree())) leaves << QString::fromStdString(d.tree.names[static_cast<size_t>(p)]);
        ASSERT_EQ(texts.size(), 7);
        EXPECT_EQ(texts.mid(1, 4), leaves);
        EXPECT_EQ(texts[5], QStringLiteral("75"));
    }
}

// A comb of 20 leaves on inner branches too short for a number beside them, and a
// balanced tree of 16 with room at every node; every split supported by 100.
Tree CombOfTwenty() {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back(QStringLiteral("Population %1").arg(i + 1).toStdString());
    Tree t = test::TreeOfLeaves(names, std::vector<double>(20, 0.2), 39);
    test::Join(t, 20, {0, 1}, 0.002, 100);
    for (int v = 21; v < 39; ++v) test::Join(t, v, {v - 1, v - 19}, 0.002, v == 38 ? -1 : 100);
    t.root = 38;
    return t;
}

Tree BalancedSixteen() {
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) names.push_back(QStringLiteral("P%1").arg(i + 1).toStdString());
    Tree t = test::TreeOfLeaves(names, std::vector<double>(16, 0.05), 31);
    int next = 16;
    std::vector<int> level(16);
    for (int i = 0; i < 16; ++i) level[static_cast<size_t>(i)] = i;
    while (level.size() > 1) {
        std::vector<int> up;
        for (size_t k = 0; k < level.size(); k += 2) {
            test::Join(t, next, {level[k], level[k + 1]}, 0.05, level.size() > 2 ? 100 : -1);
            up.push_back(next++);
        }
        level = up;
    }
    t.root = next - 1;
    return t;
}

// The box a text of the SVG takes on the page, from its anchor on the baseline.
QRectF TextBox(const SvgElement& e, double pixelSize) {
    const QFontMetricsF fm(PlotFont(pixelSize));
    return QRectF(e.at.x(), e.at.y() - fm.ascent(), fm.horizontalAdvance(e.text), fm.height());
}

TEST(TreePlot, SupportValuesNeverOverlapNorLeaveThePage) {
    struct Case {
        const char* name;
        Tree tree;
        bool radial;
        bool everyOneShown;
    };
    const Case cases[] = {{"comb", CombOfTwenty(), false, false},
                          {"comb radial", [] { Tree t = CombOfTwenty(); t.rooted = false; return t; }(), true, false},
                          {"balanced", BalancedSixteen(), false, true},
                          {"balanced radial", [] { Tree t = BalancedSixteen(); t.rooted = false; return t; }(), true, true}};
    static const QRegularExpression leftOutNote(QStringLiteral("^([0-9]+) Bootstrap-Werte? ohne Platz ausgelassen$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreePlotData d;
        d.title = QStringLiteral("Baum");
        d.tree = c.tree;
        d.radial = c.radial;
        const TreePlot plot(d);
        const QSizeF page = plot.naturalSize();
        const auto text = Only(ReadSvg(Svg(plot)), QStringLiteral("text"));
        int supports = 0;
        for (const TreeNode& n : plot.drawnTree().nodes) supports += n.support >= 0;
        const int leaves = static_cast<int>(c.tree.names.size());
        // Title, leaves, the values shown, the scale bar, the count left out where there is one.
        const auto note = leftOutNote.match(text.back().text);
        const int leftOut = note.hasMatch() ? note.captured(1).toInt() : 0;
        const int shown = static_cast<int>(text.size()) - 1 - leaves - 1 - (note.hasMatch() ? 1 : 0);
        EXPECT_EQ(shown + leftOut, supports);
        if (c.everyOneShown) EXPECT_EQ(leftOut, 0);
        else EXPECT_GT(shown, 0);
        std::vector<QRectF> names, values;
        for (int k = 1; k <= leaves; ++k) names.push_back(TextBox(text[static_cast<size_t>(k)], 11));
        for (int k = 0; k < shown; ++k) {
            const SvgElement& e = text[static_cast<size_t>(1 + leaves + k)];
            EXPECT_EQ(e.text, QStringLiteral("100"));
            values.push_back(TextBox(e, 10));
        }
        for (size_t k = 0; k < values.size(); ++k) {
            EXPECT_TRUE(QRectF(QPointF(0, 0), page).contains(values[k])) << k;
            for (const QRectF& n : names) EXPECT_FALSE(values[k].intersects(n)) << k;
            for (size_t j = 0; j < k; ++j) EXPECT_FALSE(values[k].intersects(values[j])) << j << " " << k;
        }
    }
}

// ---------------------------------------------------------------------------
// Differentiation

// The angle a sector's path sweeps: from its first point on the arc to its last, summed
// segment by segment about the centre (its first point).
double SweptDegrees(const QString& d) {
    const std::vector<QPointF> pts = test::PathPoints(d);
    if (pts.size() < 3) return 0;
    const QPointF c = pts.front();
    double sum = 0;
    for (size_t k = 2; k < pts.size(); ++k) {
        if (QLineF(pts[k], c).length() < 1e-6) break;  // back at the centre
        const QPointF u = pts[k - 1] - c, v = pts[k] - c;
        sum += std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
    }
    return std::abs(sum) * 180.0 / std::numbers::pi;
}

double SectorRadius(const QString& d) {
    const std::vector<QPointF> pts = test::PathPoints(d);
    return pts.size() > 1 ? QLineF(pts[0], pts[1]).length() : 0;
}

std::vector<SvgElement> Sectors(const std::vector<SvgElement>& all) {
    std::vector<SvgElement> out;
    for (const auto& e : Only(all, QStringLiteral("path")))
        if (e.fill != QLatin1String("none")) out.push_back(e);
    return out;
}

TEST(DifferentiationPlot, HandWorkedDjAndDeltaAsSectors) {
    // Locus 1: every population fixed for its own allele, so each Dj is 1. Locus 2: Nord
    // and Sued alike (Dj 0), Ost without data. Mean Dj: 0.5, 0.5, 1; δ = (1 + 0) / 2.
    Workspace ws = test::MakeWorkspace({"L1", "L2"}, {{"Nord", {{"1111", "1111"}}},
                                                     {"Sued", {{"2222", "1111"}}},
                                                     {"Ost", {{"3333", "xxxx"}}}});
    GenDifferenzierungDj1Click(ws);
    const DifferentiationData d = DifferentiationFromWorkspace(ws);
    ASSERT_EQ(d.dj.size(), 3u);
    EXPECT_DOUBLE_EQ(d.dj[0], 0.5);
    EXPECT_DOUBLE_EQ(d.dj[1], 0.5);
    EXPECT_DOUBLE_EQ(d.dj[2], 1.0);
    EXPECT_DOUBLE_EQ(d.delta, 0.5);
    for (double w : d.weights) EXPECT_DOUBLE_EQ(w, 1.0 / 3);

    const auto svg = ReadSvg(Svg(DifferentiationPlot(d)));
    const auto sectors = Sectors(svg);
    ASSERT_EQ(sectors.size(), 3u);
    double total = 0;
    for (const auto& s : sectors) {
        EXPECT_NEAR(SweptDegrees(s.d), 120.0, 0.05);
        total += SweptDegrees(s.d);
    }
    EXPECT_NEAR(total, 360.0, 0.05);
    EXPECT_NEAR(SectorRadius(sectors[0].d) / SectorRadius(sectors[2].d), 0.5, 0.01);
    EXPECT_NEAR(SectorRadius(sectors[1].d) / SectorRadius(sectors[2].d), 0.5, 0.01);
    EXPECT_TRUE(Texts(svg).contains(QStringLiteral("δ = 0.50000")));
}

TEST(DifferentiationPlot, SectorAnglesFollowTheWeights) {
    DifferentiationData d;
    d.title = QStringLiteral("Dj");
    d.names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    d.dj = {0.2, 0.4, -1.0, 0.3};  // C without Dj: no sector
    d.weights = {0.5, 0.3, 0.0, 0.2};
    d.delta = 0.28;
    const auto svg = ReadSvg(Svg(DifferentiationPlot(d)));
    const auto sectors = Sectors(svg);
    ASSERT_EQ(sectors.size(), 3u);
    const double expected[] = {180.0, 108.0, 72.0};
    double total = 0;
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(SweptDegrees(sectors[k].d), expected[k], 0.05) << k;
        total += SweptDegrees(sectors[k].d);
    }
    EXPECT_NEAR(total, 360.0, 0.05);
    // Names of the sectors in population order after the title, C left out.
    EXPECT_EQ(Texts(svg).mid(1, 3), (QStringList{"A", "B", "D"}));
}

TEST(DifferentiationPlot, ScaleOnPlatesAndNamesAfterSwatchesOfTheirSectors) {
    DifferentiationData d;
    d.title = QStringLiteral("Dj");
    d.names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    d.dj = {0.4, 0.2, 0.3, 0.1};
    d.weights = {0.25, 0.25, 0.25, 0.25};
    d.delta = 0.25;
    const auto svg = ReadSvg(Svg(DifferentiationPlot(d)));
    const auto sectors = Sectors(svg);
    ASSERT_EQ(sectors.size(), 4u);
    // Each name right after a swatch of its sector's colour, the swatch beside the name at
    // its height.
    for (size_t j = 0; j < 4; ++j) {
        const auto name = std::find_if(svg.begin(), svg.end(), [&](const SvgElement& e) {
            return e.tag == QLatin1String("text") && e.text == d.names[static_cast<int>(j)];
        });
        ASSERT_NE(name, svg.end()) << j;
        const SvgElement& swatch = *(name - 1);
        ASSERT_EQ(swatch.tag, QStringLiteral("rect")) << j;
        EXPECT_EQ(swatch.fill, sectors[j].fill) << j;
        const QRectF box = TextBox(*name, 10);
        EXPECT_LT(std::abs(swatch.rect.center().y() - box.center().y()), 3.0) << j;
        EXPECT_LT(std::min(std::abs(swatch.rect.right() - box.left()), std::abs(box.right() - swatch.rect.left())), 8.0) << j;
    }
    // The circle's scale (0.1 to 0.4, between the names and δ's label) on the sectors, each
    // label on a white plate drawn just before it that holds the whole text.
    const QStringList scale = {"0.1", "0.2", "0.3", "0.4"};
    const auto delta = std::find_if(svg.begin(), svg.end(), [](const SvgElement& e) { return e.text.startsWith(QStringLiteral("δ =")); });
    ASSERT_NE(delta, svg.end());
    QStringList seen;
    for (auto it = delta; it != svg.begin(); --it) {
        if (it->tag != QLatin1String("text") || !scale.contains(it->text)) continue;
        seen.prepend(it->text);
        const SvgElement& plate = *(it - 1);
        ASSERT_EQ(plate.tag, QStringLiteral("rect")) << it->text.toStdString();
        EXPECT_EQ(plate.fill, QStringLiteral("#ffffff")) << it->text.toStdString();
        const QRectF box = TextBox(*it, 9);
        EXPECT_TRUE(plate.rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box)) << it->text.toStdString();
        EXPECT_LT(plate.rect.width(), 40.0);  // the text's plate, not the page
    }
    EXPECT_EQ(seen, scale);
}

TEST(DifferentiationPlot, WeightsBySizeFromACopyOfTheWorkspace) {
    // As above, with Nord typed twice at L1: copies over both loci 12, 8, 4 → c = 1/2, 1/3,
    // 1/6. Dj stays 1 at L1 (every population fixed for its own allele) and 0 at L2.
    Workspace ws = test::MakeWorkspace({"L1", "L2"}, {{"Nord", {{"1111", "1111"}, {"1111", "xxxx"}}},
                                                     {"Sued", {{"2222", "1111"}}},
                                                     {"Ost", {{"3333", "xxxx"}}}});
    GenDifferenzierungDj1Click(ws);
    const std::string grid = std::string(ws.StringGrid4.cell(1, 1));
    PlotRequest r;
    r.kind = PlotKind::Differentiation;
    r.sizeWeights = true;
    const auto plot = BuildPlot(ws, r);
    const auto svg = ReadSvg(Svg(*plot));
    const auto sectors = Sectors(svg);
    ASSERT_EQ(sectors.size(), 3u);
    const double expected[] = {180.0, 120.0, 60.0};
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(SweptDegrees(sectors[k].d), expected[k], 0.05) << k;
    EXPECT_TRUE(Texts(svg).contains(QStringLiteral("δ = 0.50000")));
    EXPECT_EQ(std::string(ws.StringGrid4.cell(1, 1)), grid);  // the workspace's own grids untouched
}

TEST(TreePlot, BootstrapOfAgreeingLociSupportsEverySplitFully) {
    // Three identical loci: every replicate draws the same data, so every split has 100 %.
    const std::vector<std::string> north = {"1111", "1111", "1111"}, west = {"1122", "1122", "1122"},
                                   east = {"3333", "3333", "3333"}, south = {"3344", "3344", "3344"};
    Workspace ws = test::MakeWorkspace({"L1", "L2", "L3"}, {{"Nord", {north}}, {"West", {west}}, {"Ost", {east}}, {"Sued", {south}}});
    GenAbstanddo1Click(ws);
    PlotRequest r;
    r.kind = PlotKind::Tree;
    r.bootstrap = 20;
    r.seed = 7;
    const auto plot = BuildPlot(ws, r);
    const auto* tree = dynamic_cast<const TreePlot*>(plot.get());
    ASSERT_NE(tree, nullptr);
    const QStringList texts = Texts(ReadSvg(Svg(*plot)));
    // Title, four leaves with Nord beside West and Ost beside Sued, the support values, the scale.
    const QStringList leaves = texts.mid(1, 4);
    EXPECT_EQ(std::abs(leaves.indexOf("Nord") - leaves.indexOf("West")), 1);
    EXPECT_EQ(std::abs(leaves.indexOf("Ost") - leaves.indexOf("Sued")), 1);
    const QStringList support = texts.mid(5, texts.size() - 6);
    ASSERT_FALSE(support.isEmpty());
    for (const QString& s : support) EXPECT_EQ(s, QStringLiteral("100"));
}

// ---------------------------------------------------------------------------
// Allele frequencies and heterozygosity

TEST(AlleleFrequencyPlot, StackedFrequenciesOfTheChosenLocus) {
    Workspace ws = test::MakeWorkspace({"L1", "L2"}, {{"Nord", {{"1122", "1111"}, {"1111", "1111"}}},
                                                     {"Sued", {{"2233", "1111"}}}});
    allelischeStruktur1Click(ws);
    const AlleleFrequencyData d = AlleleFrequenciesFromWorkspace(ws, 1);
    EXPECT_EQ(d.locus, QStringLiteral("L1"));
    EXPECT_EQ(d.alleles, (QStringList{"1", "2", "3"}));
    const double expected[2][3] = {{0.75, 0.25, 0}, {0, 0.5, 0.5}};
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(d.at(p, a), expected[p][a]);

    const auto svg = ReadSvg(Svg(AlleleFrequencyPlot(d)));
    // One segment per allele present, bottom up from the smallest allele, heights as the
    // frequencies; then the legend's three boxes.
    const auto rects = FilledRects(svg);
    ASSERT_EQ(rects.size(), 4u + 3u);
    EXPECT_NEAR(rects[0].rect.height() / rects[1].rect.height(), 3.0, 0.02);
    EXPECT_GT(rects[0].rect.top(), rects[1].rect.top());
    EXPECT_NEAR(rects[2].rect.height(), rects[3].rect.height(), 0.01);
    EXPECT_NEAR(rects[0].rect.height() + rects[1].rect.height(), rects[2].rect.height() * 2, 0.02);
    const QStringList texts = Texts(svg);
    EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{"Allel 3", "Allel 2", "Allel 1"}));
}

TEST(HeterozygosityPlot, BarsAndMeans) {
    HeterozygosityData d;
    d.names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    d.ha = {0.5, -1.0, 1.0};
    d.he = {0.25, 0.5, 0.75};
    d.decimals = 3;
    const auto svg = ReadSvg(Svg(HeterozygosityPlot(d)));
    // Ha of A and C, He of all three, then the two legend boxes.
    const auto rects = FilledRects(svg);
    ASSERT_EQ(rects.size(), 5u + 2u);
    EXPECT_NEAR(rects[1].rect.height() / rects[0].rect.height(), 2.0, 0.02);
    const QStringList texts = Texts(svg);
    EXPECT_TRUE(texts.contains(QStringLiteral("Ha (Mittel 0.750)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("He (Mittel 0.500)")));
}

// ---------------------------------------------------------------------------
// Files

TEST(PlotFile, WritesTheSizeAskedFor) {
    const TreePlot plot = SmallTreePlot();
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QSize size;
        int dpi;
    };
    for (const Case& c : {Case{"a.png", {321, 123}, 96}, Case{"b.PNG", {640, 480}, 300}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(SavePlot(plot, path, c.size, c.dpi), QString());
        const QImage image(path);
        EXPECT_EQ(image.size(), c.size) << c.name;
        EXPECT_EQ(image.dotsPerMeterX(), qRound(c.dpi / 0.0254)) << c.name;
    }
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    ASSERT_EQ(SavePlot(plot, pdf, {600, 300}, 150), QString());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // 600 × 300 pixels at 150 dpi: a page of 4 × 2 inches, 288 × 144 points.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 288.000000 144.000000]"));
}

TEST(PlotFile, RefusesWhatItCannotWrite) {
    const TreePlot plot = SmallTreePlot();
    QTemporaryDir dir;
    struct Case {
        QString path;
        const char* says;
    };
    for (const Case& c : {Case{dir.filePath(QStringLiteral("a.gif")), "Unbekanntes Format"},
                          Case{dir.filePath(QStringLiteral("fehlt/a.svg")), "fehlt/a.svg"}}) {
        const QString message = SavePlot(plot, c.path, {100, 100});
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Grafik konnte nicht gespeichert werden"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

// A link to the file is followed and stays a link, also when writing through it fails
// (a full device): the message says why, and the link is not removed.
TEST(PlotFile, LinkToAFailingDeviceStays) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    const TreePlot plot = SmallTreePlot();
    QTemporaryDir dir;
    for (const char* name : {"voll.svg", "voll.pdf", "voll.png"}) {
        SCOPED_TRACE(name);
        const QString link = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));
        EXPECT_EQ(SavePlot(plot, link, {100, 100}),
                  QStringLiteral("Die Grafik konnte nicht gespeichert werden: ") + link +
                      QStringLiteral("\nSpeichern fehlgeschlagen: Kein Platz mehr auf dem Datenträger"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/full"));
    }
}

}  // namespace
}  // namespace dv::plots
