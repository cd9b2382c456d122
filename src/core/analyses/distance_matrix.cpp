/*
 * Lays the per-pair means of the distance table out as a symmetric square matrix, working the
 * population count back from the number of pairs.
 */
#include "analyses/distance_matrix.h"

#include "genotype_data/workspace.h"

namespace dv {

DistanceMatrix MeanDistanceMatrix(const Workspace& ws) {
    DistanceMatrix m;
    const DistanceTable& t = ws.AbstandDo;
    const int Q = t.d.rows() > 0 ? t.d.rows() - 1 : 0;
    const int L = t.d.cols() > 0 ? t.d.cols() - 1 : 0;
    // For Q = 3, P = 2 gives 1 pair, too few; P = 3 gives 3 and the loop stops.
    int P = Q > 0 ? 2 : 0;  // the number of populations that gives Q pairs
    while (static_cast<std::int64_t>(P) * (P - 1) / 2 < Q) ++P;
    // Without pairs the count comes from the workspace, so a lone population still gets its name
    // and zero diagonal.
    if (P == 0) P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const size_t n = static_cast<size_t>(P);
    m.names.reserve(n);
    for (int i = 1; i <= P; ++i) m.names.emplace_back(ws.StringGrid2.cell(0, i));
    m.mean.assign(n * n, 0.0);
    m.loci.assign(n * n, 0);
    int q = 0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            ++q;
            const double v = q < static_cast<int>(t.means.size()) ? t.means[q] : kNoData;
            std::int32_t covered = 0;
            for (int l = 1; l <= L; ++l) covered += t.d.at(q, l) >= 0.0;
            m.mean[i * n + j] = m.mean[j * n + i] = v;
            m.loci[i * n + j] = m.loci[j * n + i] = covered;
        }
    }
    return m;
}

}  // namespace dv
