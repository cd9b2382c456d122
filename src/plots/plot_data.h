#pragma once
// What each plot draws, as plain data: built from the workspace's results by the functions
// below, or by hand in tests. Texts are Unicode here (the workspace holds Windows-1252).
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/total_differentiation.h"
#include "analyses/tree.h"

namespace dv {
struct Workspace;
}

namespace dv::plots {

// The file's Windows-1252 bytes as text.
QString FromFileText(std::string_view bytes);

// The matrix of mean do, rows and columns in one order.
struct HeatmapData {
    QString title;
    QStringList names;           // in the order shown
    std::vector<double> values;  // n × n, row-major in the order shown; negative: the pair has no mean
    int decimals = 5;            // of the values written into the cells
    double at(int i, int j) const { return values[static_cast<size_t>(i) * names.size() + j]; }
};
// order: population indices in the order to show (every population once).
HeatmapData MakeHeatmap(const DistanceMatrix& m, const std::vector<int>& order, int decimals);
// The populations in the order of the tree's leaves, from the top of its drawing down.
std::vector<int> LeafOrder(const Tree& t);
// 0, 1, ..., n-1.
std::vector<int> FileOrder(int n);

// A tree of populations and how to draw it.
struct TreePlotData {
    QString title;
    Tree tree;
    // Rooted trees are drawn as a dendrogram of right angles; an unrooted one either radially
    // or, rooted at the midpoint of its longest path, as a dendrogram.
    bool radial = false;
};

// Dj of every population (its mean over the selected loci), its weight c_j and δ.
struct DifferentiationData {
    QString title;
    QStringList names;
    std::vector<double> dj;       // negative: the population has no Dj at any selected locus
    std::vector<double> weights;  // c_j, summing to 1 over the populations with a Dj; 0 for the others
    double delta = -1.0;          // total differentiation; negative: none
    int decimals = 5;
};
// From Dj, δ and the means over loci computed with either weights. Weights c_j over the
// populations with a mean Dj: equal, 1/n each; by size, each population's allele copies typed
// over the selected loci (from ws's allelic structure, which must be current) over the sum
// of those of all of them.
DifferentiationData DifferentiationFromTotal(const Workspace& ws, const TotalDifferentiation& td);
// Equal weights from the numbers of the differentiation grid (DifferenzierungDj) alone:
// δ_l the mean of the Dj at l, as the total differentiation computes it.
DifferentiationData DifferentiationFromWorkspace(const Workspace& ws);

// Allele frequencies of every population at one locus.
struct AlleleFrequencyData {
    QString title;
    QString locus;
    QStringList names;
    QStringList alleles;       // allele values, ascending
    std::vector<double> freq;  // population × allele, row-major; all 0 for a population without data
    double at(int p, int a) const { return freq[static_cast<size_t>(p) * alleles.size() + a]; }
};
// The original alleles of an imported file: per locus name (UTF-8) the allele of each code.
using AlleleLegend = std::map<std::string, std::map<int, std::string>>;
// l: the l-th selected locus (1 .. AuswahlAnzahl) of the allelic structure. With a legend
// that names the locus, its alleles are shown by their original names, else by their codes.
AlleleFrequencyData AlleleFrequenciesFromWorkspace(const Workspace& ws, int l, const AlleleLegend* legend = nullptr);

// Ha and He of every population (means over the selected loci).
struct HeterozygosityData {
    QString title;
    QStringList names;
    std::vector<double> ha, he;  // negative: no locus with data
    int decimals = 5;
};
HeterozygosityData HeterozygosityFromWorkspace(const Workspace& ws);

// Which results the workspace holds, so that a plot can be offered.
bool HasDistances(const Workspace& ws);
bool HasDifferentiation(const Workspace& ws);
bool HasAlleleFrequencies(const Workspace& ws);
bool HasHeterozygosity(const Workspace& ws);

}  // namespace dv::plots
