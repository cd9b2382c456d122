/*
 * Carries sums over loci from one block of loci to the next and writes the population and pair
 * summaries from them at the end. Blocks are added in locus order; the first one fixes the
 * populations and the size of all accumulators. Writing only reads the sums: it puts the means
 * into the structures that the ordinary summary writers take and hands over to those.
 */
#include "export/summary_sums.h"

#include <algorithm>
#include <span>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/result_grid.h"
#include "analyses/structure_frequencies.h"
#include "genotype_data/workspace.h"
#include "statistics/diversity.h"

namespace dv {

void SummarySums::add(const Workspace& block, SummaryColumns columns, bool pairs) {
    const int P = std::max(block.populationCount(), 0);
    const int L = block.AuswahlAnzahl;
    if (!started_) {
        started_ = true;
        // Index 0 is the heading row; the accumulators below have the same length, so that p means
        // the same population in all of them.
        populations_.resize(static_cast<size_t>(P) + 1);
        for (int p = 0; p <= P; ++p)
            for (int c = 0; c < 3; ++c) populations_[p][c] = std::string(block.StringGrid2.cell(c, p));
        diversity_.assign(static_cast<size_t>(P) + 1, HarmonicMeanOverLoci{});
        ha_.assign(static_cast<size_t>(P) + 1, MeanOverLoci{});
        he_.assign(static_cast<size_t>(P) + 1, MeanOverLoci{});
        // One slot per unordered pair plus the unused slot 0: four populations give 4 * 3 / 2 + 1
        // = 7. The condition keeps P = 0 from producing -1, which would wrap in unsigned
        // arithmetic.
        pairs_.assign(static_cast<size_t>(P) * (P > 0 ? P - 1 : 0) / 2 + 1, MeanOverLoci{});
    }
    // A later block with more populations than the first must not index past the accumulators.
    const int rows = std::min(P, static_cast<int>(populations_.size()) - 1);

    const StructureTable& s = block.AllelStruktur;
    std::vector<double> room;
    for (int p = 1; p <= rows; ++p) {
        for (int l = 1; l <= L; ++l) {
            // The diversity's harmonic mean sums the homozygosities d, not the diversities
            // 1/d of the grid.
            if (columns.diversity) {
                // A locus without frequencies is still passed on, with false as its mark for
                // having no data.
                const std::span<const double> f = FrequenciesAt(s, p, l, room);
                diversity_[p].add(SumOfSquaredFrequencies(f), !f.empty());
            }
            if (columns.ha) ha_[p].add(block.HaWerte.at(p, l));
            if (columns.he) he_[p].add(block.HeWerte.at(p, l));
        }
    }
    if (pairs) {
        const Matrix& d = block.AbstandDo.d;
        // Limited both by the rows of this block's grid and by the slots made for the first block.
        const int Q = std::min(d.rows() - 1, static_cast<int>(pairs_.size()) - 1);
        for (int q = 1; q <= Q; ++q)
            for (int l = 1; l <= L && l < d.cols(); ++l) pairs_[q].add(d.at(q, l));
    }
}

void SummarySums::writePopulationSummary(TidyWriter& w, SummaryColumns columns, bool heading) const {
    // A workspace holding just what the summary reads: the population table and the means
    // in column 0 of the result tables.
    Workspace ws;
    const int P = populations_.empty() ? 0 : static_cast<int>(populations_.size()) - 1;
    ws.StringGrid2.setColCount(3);
    ws.StringGrid2.setRowCount(P + 1);
    for (int p = 0; p <= P; ++p)
        for (int c = 0; c < 3; ++c) ws.StringGrid2.setCell(c, p, populations_[p][c]);
    // One column is enough, since only the means in column 0 are filled.
    ws.DiversitaetWerte.reset(P + 1, 1);
    ws.HaWerte.reset(P + 1, 1);
    ws.HeWerte.reset(P + 1, 1);
    for (int p = 1; p <= P; ++p) {
        ws.DiversitaetWerte.at(p, 0) = diversity_[p].mean();
        ws.HaWerte.at(p, 0) = ha_[p].mean();
        ws.HeWerte.at(p, 0) = he_[p].mean();
    }
    WritePopulationSummary(w, ws, columns, heading);
}

void SummarySums::writePairSummary(TidyWriter& w, bool heading) const {
    DistanceMatrix m;
    const int P = populations_.empty() ? 0 : static_cast<int>(populations_.size()) - 1;
    const size_t n = static_cast<size_t>(P);
    for (int i = 1; i <= P; ++i) m.names.push_back(populations_[i][0]);
    m.mean.assign(n * n, 0.0);
    m.loci.assign(n * n, 0);
    size_t q = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Slots start at 1, hence the increment before the access. With three populations,
            // slots 1, 2 and 3 are the pairs (1,2), (1,3) and (2,3); the loops must keep this
            // order to match the rows of the distance grid.
            const MeanOverLoci& s = pairs_[++q];
            // Both halves are filled, so the matrix is symmetric; the diagonal keeps its 0.
            m.mean[i * n + j] = m.mean[j * n + i] = s.mean();
            m.loci[i * n + j] = m.loci[j * n + i] = s.loci;
        }
    WritePairSummary(w, m, static_cast<int>(pairs_.size()) - 1, heading);
}

}  // namespace dv
