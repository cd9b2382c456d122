#pragma once
// Genotype counts per population and selected locus, counted from the codes of the sample
// table, and the running of per-locus work on all processor cores.
//
// Loci are independent of each other: the work is shared out as contiguous runs of loci
// (concurrency/parallel_for.h), every result written to its own place (its locus), so
// sums over loci are formed afterwards in locus order and every number keeps its bits,
// however many threads ran.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "concurrency/parallel_for.h"
#include "genotype_data/genotype_matrix.h"
#include "genotype_data/workspace.h"

namespace dv {

// Calls f(l0, l1) for contiguous runs [l0, l1) covering the loci 1 .. L, on all threads, and waits
// for all; a failure in a run is raised afterwards (the first run's first).
inline void ParallelOverLoci(int L, const std::function<void(int l0, int l1)>& f) { ParallelFor(1, L + 1, f); }

// The genotypes of every population at one locus, in order of first appearance down the
// population's rows, each with the number of its rows. A genotype is the code of a
// text without its leading blanks (GenotypeCodes::info(code).genotype); missing ones
// ("xxxx") are listed like the others.
class LocusGenotypes {
public:
    struct Genotype {
        std::uint32_t code;
        std::int64_t count;
    };
    const Genotype* begin(int p) const { return entries_.data() + start_[p]; }
    const Genotype* end(int p) const { return entries_.data() + start_[p + 1]; }

private:
    friend class GenotypeCounter;
    std::vector<Genotype> entries_;
    std::vector<size_t> start_;  // population p: entries_[start_[p], start_[p + 1])
};

// The genotype cells of the selected loci with the rows of every population, ready to be
// counted locus by locus. Uses the codes the reader stored while the sample table shows
// them unchanged; otherwise (a table edited or built cell by cell) codes the table's
// texts afresh, with the same result.
class GenotypeCounter {
public:
    explicit GenotypeCounter(const Workspace& ws);

    // Populations 1 .. P(): those before the first whose rows in the population table are
    // no integers. That failure, if any, is kept to be raised once the populations before
    // it are done, as the row-by-row computation would.
    int P() const { return P_; }
    int L() const { return static_cast<int>(column_.size()) - 1; }
    void throwPopulationError() const {
        if (popError_) std::rethrow_exception(popError_);
    }
    const GenotypeCodes& codes() const { return matrix_->codes(); }

    // Counts every selected locus 1 .. L() and calls f(l, counts) for it, loci in
    // parallel; f runs on several threads at once, for different loci.
    void forEachLocus(const std::function<void(int l, const LocusGenotypes&)>& f) const;
    // Counts loci l0 .. l1 - 1 in order on the calling thread and calls f(l, counts) for
    // each: for callers that share the loci out themselves (ParallelOverLoci) and keep
    // something per run of loci.
    void countLoci(int l0, int l1, const std::function<void(int l, const LocusGenotypes&)>& f) const;

    // What this counting counts; its matrix number is 0 when the table was coded afresh.
    CountOrigin origin() const;

private:
    int P_ = 0;
    std::exception_ptr popError_;
    std::vector<std::int64_t> r1_, r2_;  // rows of population p (from 1)
    std::vector<int> column_;            // stored column of selected locus l (from 1); -1: none
    const GenotypeCodeMatrix* matrix_ = nullptr;
    std::unique_ptr<GenotypeCodeMatrix> own_;  // codes of an edited table
};

// Lets go of the genotype codes the reader stored for the sample table, for a run that
// counts no genotypes any more (the structure is computed, and what is left to run reads
// it, or Ha counted with it): their memory then serves the tables computed later instead
// of fresh pages. The sample table shows no rows afterwards, and counting genotypes again
// fails (a logic error). False, with nothing changed, where the table does not show the
// reader's codes.
bool ReleaseGenotypeCodes(Workspace& ws);

// Ha of populations from .. to at selected locus l from the locus' counts, written to
// values.at(p, l): the heterozygous genotypes over all genotypes (missing ones left out),
// kNoData where a population has none.
void HaAtLocus(const GenotypeCodes& codes, const LocusGenotypes& g, int to, int l, Matrix& values, int from = 1);
// The same from the numbers of genotypes (N, missing ones left out) and of heterozygous
// ones (H) of a population.
inline double HaFrom(std::int64_t N, std::int64_t H) {
    return N == 0 ? kNoData : static_cast<double>(H) / static_cast<double>(N);
}

}  // namespace dv
