#pragma once
// The square matrix of the mean genetic distance do of every pair of populations over the
// selected loci: the "Mittelwert" column of the distance grid, laid out for the matrix
// outputs, the trees and the heatmap.
#include <cstdint>
#include <string>
#include <vector>

namespace dv {

struct Workspace;

struct DistanceMatrix {
    std::vector<std::string> names;  // population names in file order, as the file holds them (Windows-1252)
    std::vector<double> mean;        // n × n, row-major; diagonal 0; kNoData (-1) for a pair without a mean
    std::vector<std::int32_t> loci;  // n × n: number of loci the mean covers (0 on the diagonal)

    int size() const { return static_cast<int>(names.size()); }
    double at(int i, int j) const { return mean[static_cast<size_t>(i) * names.size() + j]; }
    // A pair has a mean when both populations have data at one selected locus at least.
    bool has(int i, int j) const { return i == j || at(i, j) >= 0.0; }
    int lociOf(int i, int j) const { return loci[static_cast<size_t>(i) * names.size() + j]; }
};

// Built from the workspace's AbstandDo after the distance analysis (populations 0-based);
// pair q of the distance grid is (i, j) with i < j in the order (1,2), (1,3) ... (P-1,P).
DistanceMatrix MeanDistanceMatrix(const Workspace& ws);

}  // namespace dv
