#include "statistics/differentiation.h"

#include <cmath>
#include <vector>

#include "statistics/no_data.h"

namespace dv {

void Differentiation(std::span<const PopulationAtLocus> populations, int K, std::span<const double> weights,
                     std::span<double> out) {
    const bool weighted = !weights.empty();
    const size_t P = populations.size();
    int withData = 0;
    double total = 0.0;  // Σ w over the populations with data
    for (size_t p = 0; p < P; ++p)
        if (populations[p].hasData()) {
            ++withData;
            if (weighted) total += weights[p];
        }
    const int c = withData - 1;  // the size of every complement
    std::vector<double> rest(static_cast<size_t>(K));
    std::vector<size_t> listedBy(static_cast<size_t>(K));  // allele -> j + 1 whose union list holds it
    std::vector<int> unionList;
    for (size_t j = 0; j < P; ++j) {
        const PopulationAtLocus& pj = populations[j];
        if (!pj.hasData() || c == 0) {
            out[j] = kNoData;
            continue;
        }
        unionList.clear();
        for (const int id : pj.alleles) {
            listedBy[id] = j + 1;
            unionList.push_back(id);
        }
        for (double& r : rest) r = 0.0;
        for (size_t k = 0; k < P; ++k) {
            if (k == j || !populations[k].hasData()) continue;
            const PopulationAtLocus& pk = populations[k];
            for (size_t a = 0; a < pk.alleles.size(); ++a) {
                const int id = pk.alleles[a];
                rest[id] = rest[id] + (weighted ? weights[k] * pk.frequencies[a] : pk.frequencies[a]);
                if (listedBy[id] != j + 1) {
                    listedBy[id] = j + 1;
                    unionList.push_back(id);
                }
            }
        }
        // Equal weights divide by the number of the others, exactly as an integer count.
        const double divisor = weighted ? total - weights[j] : static_cast<double>(c);
        double s = 0.0;
        for (size_t a = 0; a < pj.alleles.size(); ++a)
            s = s + std::fabs(pj.frequencies[a] - rest[pj.alleles[a]] / divisor);
        for (size_t u = pj.alleles.size(); u < unionList.size(); ++u)
            s = s + std::fabs(0.0 - rest[unionList[u]] / divisor);
        out[j] = s / 2;
    }
}

double TotalDifferentiationAtLocus(std::span<const double> dj, std::span<const double> copies, DjWeights weights) {
    double sum = 0.0, total = 0.0;
    int n = 0;
    for (size_t p = 0; p < dj.size(); ++p) {
        if (dj[p] < 0.0) continue;
        ++n;
        const double c = weights == DjWeights::Size ? copies[p] : 1.0;
        sum += c * dj[p];
        total += c;
    }
    return n >= 2 && total > 0.0 ? sum / total : kNoData;
}

}  // namespace dv
