/*
 * Computes every population's distance from the pooled others at a locus and the weighted mean of
 * those distances. Differentiation has one ComplementOfOthers refilled by form for each population
 * and reads the result back before the next call. DifferentiationFromCounts calls total once and
 * then takes each complement by subtraction, so the caller's counts array must stay alive and
 * unchanged meanwhile. Both paths hand their sums to DjAgainstComplement, and kNoData stands
 * wherever a population or its complement is empty.
 */
#include "statistics/differentiation.h"

#include <algorithm>

#include "statistics/no_data.h"

namespace dv {

// The stamps start at 0, which no population uses, since form writes j + 1.
ComplementOfOthers::ComplementOfOthers(int K)
    : own_(static_cast<size_t>(K), 0.0), rest_(static_cast<size_t>(K)), listedBy_(static_cast<size_t>(K), 0) {}

// Every allele id must lie below K, and on one object each call needs a j not used before: stamps
// left by an equal j would keep alleles out of the new union list.
void ComplementOfOthers::form(std::span<const PopulationAtLocus> populations, std::span<const double> weights,
                              size_t j) {
    const bool weighted = !weights.empty();
    const PopulationAtLocus& pj = populations[j];
    // Clears just the entries the previous population set; this must precede unionList_.clear(),
    // because the head of that list says which they are.
    for (size_t u = 0; u < ownCount_; ++u) own_[unionList_[u]] = 0.0;
    ownCount_ = pj.alleles.size();
    unionList_.clear();
    for (size_t a = 0; a < pj.alleles.size(); ++a) {
        const int id = pj.alleles[a];
        own_[id] = pj.frequencies[a];
        listedBy_[id] = j + 1;
        unionList_.push_back(id);
    }
    for (double& r : rest_) r = 0.0;
    for (size_t k = 0; k < populations.size(); ++k) {
        if (k == j || !populations[k].hasData()) continue;
        const PopulationAtLocus& pk = populations[k];
        for (size_t a = 0; a < pk.alleles.size(); ++a) {
            const int id = pk.alleles[a];
            rest_[id] = rest_[id] + (weighted ? weights[k] * pk.frequencies[a] : pk.frequencies[a]);
            // An allele met again adds to its sum but is listed once, so DjAgainstComplement does
            // not count it twice.
            if (listedBy_[id] != j + 1) {
                listedBy_[id] = j + 1;
                unionList_.push_back(id);
            }
        }
    }
}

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
    // With one populated entry c is 0 and no complement exists; with none it is -1, but then
    // hasData() already fails for every j.
    const int c = withData - 1;  // the size of every complement
    ComplementOfOthers complement(K);
    for (size_t j = 0; j < P; ++j) {
        if (!populations[j].hasData() || c == 0) {
            out[j] = kNoData;
            continue;
        }
        complement.form(populations, weights, j);
        // Equal weights divide by the number of the others, exactly as an integer count.
        const double divisor = weighted ? total - weights[j] : static_cast<double>(c);
        const double* own = complement.own();
        const double* rest = complement.rest();
        // Example with equal weights: own frequencies 0.5 and 0.5, two others both fixed for the
        // first allele, so rest is 2 and 0, divisor 2, and Dj = (|0.5 - 1| + |0.5 - 0|) / 2 = 0.5.
        out[j] = DjAgainstComplement(
            complement.alleles(), [own](int a) { return own[a]; }, [rest](int a) { return rest[a]; }, divisor);
    }
}

double TotalDifferentiationAtLocus(std::span<const double> dj, std::span<const double> copies, DjWeights weights) {
    double sum = 0.0, total = 0.0;
    int n = 0;
    for (size_t p = 0; p < dj.size(); ++p) {
        if (dj[p] < 0.0) continue;
        ++n;
        // copies is read for size weights only. Dj of 0.2 and 0.4 with 10 and 30 copies give 14 /
        // 40 = 0.35, with equal weights 0.3.
        const double c = weights == DjWeights::Size ? copies[p] : 1.0;
        sum += c * dj[p];
        total += c;
    }
    return n >= 2 && total > 0.0 ? sum / total : kNoData;
}

int ComplementsFromTotal::total(const int* counts, const int* copies, int P, int K, DjWeights weights) {
    counts_ = counts;
    K_ = K;
    bySize_ = weights == DjWeights::Size;
    const size_t k = static_cast<size_t>(K);
    // The buffer only grows, so an object reused over many loci seldom allocates; entries from K
    // on may be left from an earlier locus and are not read.
    if (total_.size() < k) total_.resize(k);
    copies_.resize(static_cast<size_t>(P) + 1);
    std::fill(total_.begin(), total_.begin() + K, 0.0);
    weightSum_ = 0.0;
    int withData = 0;
    copies_[0] = 0.0;
    for (int p = 1; p <= P; ++p) {
        copies_[p] = copies[p];
        // Skipping an untyped population also avoids the division by N = 0 below.
        if (copies[p] == 0) continue;
        ++withData;
        const int* c = counts + static_cast<size_t>(p) * k;
        const double N = copies[p];
        weightSum_ += bySize_ ? N : 1.0;
        for (int a = 0; a < K; ++a) total_[a] += bySize_ ? c[a] : c[a] / N;
    }
    return withData;
}

namespace {

// The alleles 0 .. K - 1 as a list a range-for walks (the counts' dense numbering).
struct FirstAlleles {
    // Offers just the operations a range-for needs; with K = 0 begin equals end and the loop does
    // not run.
    struct Next {
        int a;
        int operator*() const { return a; }
        Next& operator++() {
            ++a;
            return *this;
        }
        bool operator!=(const Next& other) const { return a != other.a; }
    };
    int K;
    Next begin() const { return {0}; }
    Next end() const { return {K}; }
};

}  // namespace

double DifferentiationFromCounts(const int* counts, const int* copies, int P, int K, DjWeights weights,
                                 ComplementsFromTotal& complements, double* dj) {
    // total must run first, as own, rest and divisor read what it stores. A single population
    // would leave a divisor of 0.
    if (complements.total(counts, copies, P, K, weights) < 2) {
        for (int p = 1; p <= P; ++p) dj[p] = kNoData;
        return kNoData;
    }
    const ComplementsFromTotal& x = complements;
    for (int j = 1; j <= P; ++j) {
        if (copies[j] == 0) {
            dj[j] = kNoData;
            continue;
        }
        dj[j] = DjAgainstComplement(
            FirstAlleles{K}, [&x, j](int a) { return x.own(j, a); }, [&x, j](int a) { return x.rest(j, a); },
            x.divisor(j));
    }
    const auto n = static_cast<size_t>(P);
    // Both arrays count populations from 1, so the spans start one further on to leave out entry 0
    // and keep each Dj beside its copies.
    return TotalDifferentiationAtLocus(std::span<const double>(dj + 1, n),
                                       std::span<const double>(complements.copies() + 1, n), weights);
}

}  // namespace dv
