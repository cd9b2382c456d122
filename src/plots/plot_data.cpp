/*
 * Builds the plain structs that the plots draw from the workspace's result grids. The grids count
 * populations and loci from 1 and keep index 0 for other things, while the structs count from 0,
 * so the loops here shift by one when they store. A negative number marks a missing value on the
 * way through. The two ways to a differentiation plot meet in one function: the grid-only way
 * first fills a TotalDifferentiation with equal weights and hands it on. The Has functions tell
 * beforehand whether the grids are filled.
 */
#include "plots/plot_data.h"

#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <map>

#include "analyses/result_grid.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"

namespace dv::plots {

QString FromFileText(std::string_view bytes) {
    QStringDecoder decoder("windows-1252");
    // A Qt built without ICU may not know this encoding, and the decoder is then invalid. Latin-1
    // reads the bytes alike except 0x80 to 0x9F, so umlauts survive but a byte such as 0x80 no
    // longer becomes the euro sign.
    if (decoder.isValid()) return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

HeatmapData MakeHeatmap(const DistanceMatrix& m, const std::vector<int>& order, int decimals) {
    HeatmapData h;
    h.decimals = decimals;
    const size_t n = order.size();
    for (int i : order) h.names << FromFileText(m.names[static_cast<size_t>(i)]);
    h.values.resize(n * n);
    // With n = 3 the cell r = 1, c = 2 lands at 1 * 3 + 2 = 5, where HeatmapData::at looks for it.
    // The matrix is asked with has first, so a pair without a mean becomes -1.
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c) h.values[r * n + c] = m.has(order[r], order[c]) ? m.at(order[r], order[c]) : -1.0;
    return h;
}

std::vector<int> LeafOrder(const Tree& t) {
    std::vector<int> order;
    if (t.root < 0) return order;
    // Depth first, children in their stored order, so the leaves come out in drawing order. It is
    // a std::function because the lambda calls itself by name.
    std::function<void(int)> walk = [&](int node) {
        const TreeNode& nd = t.nodes[static_cast<size_t>(node)];
        if (nd.children.empty()) order.push_back(nd.population);
        for (int c : nd.children) walk(c);
    };
    walk(t.root);
    return order;
}

std::vector<int> FileOrder(int n) {
    // The max keeps a negative n from turning into a huge size_t.
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    return order;
}

namespace {

QStringList PopulationNames(const Workspace& ws, int P) {
    QStringList names;
    for (int p = 1; p <= P; ++p) names << FromFileText(ws.StringGrid2.cell(0, p));
    return names;
}

}  // namespace

DifferentiationData DifferentiationFromTotal(const Workspace& ws, const TotalDifferentiation& td) {
    DifferentiationData d;
    d.decimals = DecimalPlaces(ws.FormatMuster);
    // Row 0 and column 0 are not data; the max turns an empty grid into 0 instead of -1.
    const int P = std::max(0, td.dj.rows() - 1), L = std::max(0, td.dj.cols() - 1);
    d.names = PopulationNames(ws, P);
    d.dj.assign(static_cast<size_t>(P), -1.0);
    d.weights.assign(static_cast<size_t>(P), 0.0);
    double total = 0.0;
    for (int j = 1; j <= P; ++j) {
        const double mean = static_cast<size_t>(j) < td.meanDj.size() ? td.meanDj[static_cast<size_t>(j)] : kNoData;
        // A population without a mean keeps dj -1 and weight 0 and adds nothing to total, so the
        // others share the whole circle.
        if (mean < 0.0) continue;
        d.dj[static_cast<size_t>(j - 1)] = mean;
        double w = 1.0;
        if (td.weights == DjWeights::Size) {
            w = 0.0;
            for (int l = 1; l <= L; ++l) w += AlleleCopies(ws.AllelStruktur, j, l);
        }
        d.weights[static_cast<size_t>(j - 1)] = w;
        total += w;
    }
    // Scales the weights to sum 1: copies of 40 and 60 become 0.4 and 0.6, and three equal weights
    // become 1/3 each. With total 0 all stay 0 instead of dividing by zero.
    for (double& w : d.weights) w = total > 0.0 ? w / total : 0.0;
    d.delta = td.meanDelta;
    d.title = QStringLiteral("Genetische Differenzierung Dj und \u03b4 (Mittel über %1 Loci, %2)")
                  .arg(L)
                  .arg(td.weights == DjWeights::Size ? QStringLiteral("Gewichte nach Größe")
                                                     : QStringLiteral("gleiche Gewichte"));
    return d;
}

DifferentiationData DifferentiationFromWorkspace(const Workspace& ws) {
    TotalDifferentiation td;
    td.weights = DjWeights::Equal;
    td.dj = ws.DifferenzierungDj;
    const int P = std::max(0, td.dj.rows() - 1), L = std::max(0, td.dj.cols() - 1);
    // Filled anew for each locus; slot 0 stays unused because populations count from 1.
    std::vector<double> column(static_cast<size_t>(P) + 1, kNoData);
    td.delta.assign(static_cast<size_t>(L) + 1, kNoData);
    for (int l = 1; l <= L; ++l) {
        for (int p = 1; p <= P; ++p) column[static_cast<size_t>(p)] = td.dj.at(p, l);
        td.delta[static_cast<size_t>(l)] = DeltaAtLocus(column.data(), nullptr, P, DjWeights::Equal);
    }
    td.meanDj.assign(static_cast<size_t>(P) + 1, kNoData);
    // The + 1 steps over column 0, so the mean runs over loci 1 to L.
    for (int p = 1; p <= P; ++p) td.meanDj[static_cast<size_t>(p)] = MeanOfPresent(td.dj.row(p) + 1, L);
    td.meanDelta = MeanOfPresent(td.delta.data() + 1, L);
    return DifferentiationFromTotal(ws, td);
}

AlleleFrequencyData AlleleFrequenciesFromWorkspace(const Workspace& ws, int l, const AlleleLegend* legend) {
    AlleleFrequencyData a;
    const StructureTable& s = ws.AllelStruktur;
    const int P = s.P();
    // An index outside the selected loci gives empty data without a title.
    if (l < 1 || l > s.L()) return a;
    a.locus = FromFileText(ws.locusName(l));
    a.names = PopulationNames(ws, P);
    std::map<long long, std::vector<double>> byAllele;  // allele value -> frequency per population
    for (int p = 1; p <= P; ++p) {
        const int n = AlleleCount(s, p, l);
        for (int k = 1; k <= n; ++k) {
            const Entry& e = s.entry(p, l, k);
            auto& f = byAllele[static_cast<long long>(e[0])];
            // Takes effect only when an allele is first met, so populations lacking it keep
            // frequency 0.
            f.resize(static_cast<size_t>(P), 0.0);
            f[static_cast<size_t>(p - 1)] += e[2];
        }
    }
    const size_t A = byAllele.size();
    const std::map<int, std::string>* names = nullptr;
    if (legend) {
        // The legend's keys are UTF-8, which is what toStdString yields from the decoded locus
        // name.
        const auto it = legend->find(a.locus.toStdString());
        if (it != legend->end()) names = &it->second;
    }
    for (const auto& [value, f] : byAllele) {
        const auto name = names ? names->find(static_cast<int>(value)) : std::map<int, std::string>::const_iterator{};
        a.alleles << (names && name != names->end() ? QString::fromStdString(name->second) : QString::number(value));
    }
    a.freq.assign(static_cast<size_t>(P) * A, 0.0);
    size_t k = 0;
    // The map is walked in the same ascending order as for the labels, so column k belongs to
    // alleles[k]. With A = 3, population 1 and k = 2 go to index 5.
    for (const auto& [value, f] : byAllele) {
        for (size_t p = 0; p < static_cast<size_t>(P); ++p) a.freq[p * A + k] = f[p];
        ++k;
    }
    a.title = QStringLiteral("Allelhäufigkeiten am Locus %1").arg(a.locus);
    return a;
}

HeterozygosityData HeterozygosityFromWorkspace(const Workspace& ws) {
    HeterozygosityData h;
    h.decimals = DecimalPlaces(ws.FormatMuster);
    // The smaller row count keeps the reads inside both grids; column 0 holds the mean over loci.
    const int P = std::max(0, std::min(ws.HaWerte.rows(), ws.HeWerte.rows()) - 1);
    h.names = PopulationNames(ws, P);
    for (int p = 1; p <= P; ++p) {
        h.ha.push_back(ws.HaWerte.at(p, 0));
        h.he.push_back(ws.HeWerte.at(p, 0));
    }
    h.title = QStringLiteral("Heterozygotie Ha und He (Mittel über %1 Loci)").arg(std::max(0, ws.HaWerte.cols() - 1));
    return h;
}

bool HasDistances(const Workspace& ws) { return ws.AbstandDo.d.rows() > 1 && ws.AbstandDo.d.cols() > 1; }
bool HasDifferentiation(const Workspace& ws) {
    return ws.DifferenzierungDj.rows() > 1 && ws.DifferenzierungDj.cols() > 1;
}
bool HasAlleleFrequencies(const Workspace& ws) {
    // Grid size is not enough here: the structure must also be marked current.
    return ws.RechenStand == kStructureCurrent && ws.AllelStruktur.P() > 0 && ws.AllelStruktur.L() > 0;
}
bool HasHeterozygosity(const Workspace& ws) { return ws.HaWerte.rows() > 1 && ws.HeWerte.rows() > 1; }

}  // namespace dv::plots
