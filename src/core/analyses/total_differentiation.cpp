// Total differentiation δ: the weighted mean of the populations' Dj at a locus, each Dj
// taken against the complement under the same weights.
#include "analyses/total_differentiation.h"

#include "analyses/allele_index.h"
#include "analyses/differentiation_locus.h"
#include "analyses/result_grid.h"

namespace dv {

// Sums the absolute counts in slot 1 of each entry, with alleles numbered from 1; a population
// without alleles at the locus gives 0.
double AlleleCopies(const StrukturTabelle& s, int p, int l) {
    double n = 0.0;
    for (int a = 1, k = AlleleAnzahl(s, p, l); a <= k; ++a) n += s.entry(p, l, a)[1];
    return n;
}

double DeltaAtLocus(const double* dj, const double* copies, int P, DjWeights weights) {
    double sum = 0.0, total = 0.0;
    int n = 0;
    for (int p = 1; p <= P; ++p) {
        if (dj[p] < 0.0) continue;
        ++n;
        const double c = weights == DjWeights::Size ? copies[p] : 1.0;
        sum += c * dj[p];
        total += c;
    }
    // The test on total keeps size weights that are all zero from dividing by zero.
    return n >= 2 && total > 0.0 ? sum / total : kKeineDaten;
}

// Zero is a valid value and counts towards the mean; only negative entries are left out.
double MeanOfPresent(const double* v, int n) {
    double sum = 0.0;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] >= 0.0) {
            sum += v[i];
            ++m;
        }
    return m > 0 ? sum / m : kKeineDaten;
}

TotalDifferentiation GesamtDifferenzierung(Workspace& ws, DjWeights weights) {
    // Has to come first, since the loop below reads ws.AllelStruktur.
    StrukturAktualisieren(ws);
    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl > 0 ? ws.AuswahlAnzahl : 0;
    TotalDifferentiation r;
    r.weights = weights;
    r.dj.reset(P + 1, L + 1);
    r.delta.assign(static_cast<size_t>(L) + 1, kKeineDaten);

    LocusAllele loc;
    DjAmLocus kernel;
    std::vector<double> column(static_cast<size_t>(P) + 1), copies(static_cast<size_t>(P) + 1, 0.0);
    for (int l = 1; l <= L; ++l) {
        loc.lade(ws.AllelStruktur, P, l, false);
        for (int p = 1; p <= P; ++p) copies[p] = AlleleCopies(ws.AllelStruktur, p, l);
        // The null pointer stands for equal weights, matching the choice DeltaAtLocus makes from
        // the same column.
        kernel.rechne(loc, P, weights == DjWeights::Size ? copies.data() : nullptr, column.data());
        for (int p = 1; p <= P; ++p) r.dj.at(p, l) = column[p];
        r.delta[l] = DeltaAtLocus(column.data(), copies.data(), P, weights);
    }
    r.meanDj.assign(static_cast<size_t>(P) + 1, kKeineDaten);
    // The + 1 skips the unused column 0, so the L values start at locus 1.
    for (int p = 1; p <= P; ++p) r.meanDj[p] = MeanOfPresent(r.dj.row(p) + 1, L);
    // Each locus with a δ counts once here, however many copies were typed, even under size
    // weights.
    r.meanDelta = MeanOfPresent(r.delta.data() + 1, L);
    return r;
}

}  // namespace dv
