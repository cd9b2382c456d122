// Total differentiation δ: the weighted mean of the populations' Dj at a locus, each Dj
// taken against the complement under the same weights.
#include "analyses/total_differentiation.h"

#include <span>

#include "analyses/allele_index.h"
#include "analyses/differentiation_locus.h"
#include "analyses/result_grid.h"
#include "statistics/mean_over_loci.h"

namespace dv {

double AlleleCopies(const StructureTable& s, int p, int l) {
    double n = 0.0;
    // Field 1 of an entry is the absolute count, field 2 the relative frequency; a population
    // without alleles at l gives 0.
    for (int a = 1, k = AlleleCount(s, p, l); a <= k; ++a) n += s.entry(p, l, a)[1];
    return n;
}

double DeltaAtLocus(const double* dj, const double* copies, int P, DjWeights weights) {
    // A negative P becomes 0 here, since the cast to size_t would turn it into a huge length.
    const auto n = static_cast<size_t>(P > 0 ? P : 0);
    // The arrays count from 1 and spans from 0, hence the + 1: with P = 3 the span covers dj[1] to
    // dj[3].
    return TotalDifferentiationAtLocus(std::span<const double>(dj + 1, n),
                                       copies ? std::span<const double>(copies + 1, n) : std::span<const double>(), weights);
}

TotalDifferentiation ComputeTotalDifferentiation(Workspace& ws, DjWeights weights) {
    // Has to come first: the loop below reads ws.AllelStruktur.
    UpdateStructure(ws);
    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl > 0 ? ws.AuswahlAnzahl : 0;
    TotalDifferentiation r;
    r.weights = weights;
    r.dj.reset(P + 1, L + 1);
    r.delta.assign(static_cast<size_t>(L) + 1, kNoData);

    LocusAllele loc;
    DjAtLocus kernel;
    // Both buffers serve one locus at a time, so the Dj must be copied into r.dj before the next
    // pass.
    std::vector<double> column(static_cast<size_t>(P) + 1), copies(static_cast<size_t>(P) + 1, 0.0);
    for (int l = 1; l <= L; ++l) {
        loc.load(ws.AllelStruktur, P, l, false);
        for (int p = 1; p <= P; ++p) copies[p] = AlleleCopies(ws.AllelStruktur, p, l);
        kernel.compute(loc, P, weights == DjWeights::Size ? copies.data() : nullptr, column.data());
        for (int p = 1; p <= P; ++p) r.dj.at(p, l) = column[p];
        r.delta[l] = DeltaAtLocus(column.data(), copies.data(), P, weights);
    }
    r.meanDj.assign(static_cast<size_t>(P) + 1, kNoData);
    for (int p = 1; p <= P; ++p) r.meanDj[p] = MeanOfPresent(r.dj.row(p) + 1, L);
    // Averages the δ values themselves, so a locus with many copies typed counts no more than one
    // with few.
    r.meanDelta = MeanOfPresent(r.delta.data() + 1, L);
    return r;
}

}  // namespace dv
