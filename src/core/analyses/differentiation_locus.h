#pragma once
// Dj of every population at one locus: the distance of population j from its complement,
// the other populations with data at the locus. With equal weights each of the others
// counts once whatever its size; with weights w_k the complement's frequency of an allele
// is Σ w_k p_k / Σ w_k over the others. A template over the locus' allele view, so that
// the analysis on the allelic structure and the resampling on permuted samples run the
// same arithmetic.
#include <algorithm>
#include <cmath>
#include <vector>

#include "genotype_data/workspace.h"

namespace dv {

// Locus: K(), hatDaten(p), anzahl(p), ids(p), freqs(p), dicht(p) as LocusAllele has them.
class DjAmLocus {
public:
    // out[p] for p = 1 .. P: Dj, or kKeineDaten where p has no data or no other population
    // has. gewicht: nullptr for equal weights, else gewicht[p] for p = 1 .. P.
    template <class Locus>
    void rechne(const Locus& loc, int P, const double* gewicht, double* out) {
        const int K = loc.K();
        marke_.assign(static_cast<size_t>(K), 0);
        rest_.assign(static_cast<size_t>(K), 0.0);
        mitDaten_.clear();
        double summe = 0.0;  // Σ w over the populations with data
        for (int p = 1; p <= P; ++p)
            if (loc.hatDaten(p)) {
                mitDaten_.push_back(p);
                if (gewicht) summe += gewicht[p];
            }
        const int c = static_cast<int>(mitDaten_.size()) - 1;  // size of every complement
        if (!gewicht && K <= kDichtBis) {
            gleicheGewichte(loc, P, c, out);
            return;
        }

        for (int j = 1; j <= P; ++j) {
            if (!loc.hatDaten(j) || c == 0) {  // no data, or nothing to compare with
                out[j] = kKeineDaten;
                continue;
            }
            // U: j's alleles in entry order, then those of the others in row order and
            // entry order. The complement sums run over the others in row order.
            liste_.clear();
            for (int a = 0, n = loc.anzahl(j); a < n; ++a) {
                const int id = loc.ids(j)[a];
                marke_[id] = static_cast<unsigned>(j);
                liste_.push_back(id);
            }
            for (int id = 0; id < K; ++id) rest_[id] = 0.0;
            for (int k : mitDaten_) {
                if (k == j) continue;
                const int* ids = loc.ids(k);
                const double* fs = loc.freqs(k);
                const double w = gewicht ? gewicht[k] : 1.0;
                for (int a = 0, n = loc.anzahl(k); a < n; ++a) {
                    const int id = ids[a];
                    rest_[id] = rest_[id] + (gewicht ? w * fs[a] : fs[a]);
                    if (marke_[id] != static_cast<unsigned>(j)) {
                        marke_[id] = static_cast<unsigned>(j);
                        liste_.push_back(id);
                    }
                }
            }
            // Equal weights divide by the number of the others, exactly as an integer count.
            const double teiler = gewicht ? summe - gewicht[j] : static_cast<double>(c);
            const double* fjDicht = loc.dicht(j);
            double s = 0.0;
            for (int id : liste_) s = s + std::fabs(fjDicht[id] - rest_[id] / teiler);
            out[j] = s / 2;
        }
    }

private:
    // Loci with up to this many allele values take the dense way below.
    static constexpr int kDichtBis = 64;

    // Equal weights, the same numbers bit for bit as the list-driven way above, in
    // O(P * K) per population instead of a walk over the others' entries:
    // - a complement sum adds the others' frequencies in row order; adding the frequency
    //   0.0 of an allele a population lacks leaves a sum of non-negative terms exactly as
    //   it is, so every population may add its whole dense row. The others before j add
    //   up to the running sum of the rows before j, which is formed once; those after j
    //   are added to a copy of it.
    // - the union list is j's alleles in entry order, then the others' alleles that j
    //   lacks in order of first appearance among the others. An allele j lacks first
    //   appears among the others where it first appears at all, and dense numbers are
    //   given in that order, so those alleles follow in ascending number.
    template <class Locus>
    void gleicheGewichte(const Locus& loc, int P, int c, double* out) {
        const int K = loc.K();
        const int m = static_cast<int>(mitDaten_.size());
        // The dense rows of the populations with data, each padded with zeros to a width W
        // that is a multiple of four, so that the sums below run over a fixed width.
        const int W = (K + 3) & ~3;
        const size_t w = static_cast<size_t>(W);
        zeilen_.assign(static_cast<size_t>(m) * w, 0.0);
        for (int t = 0; t < m; ++t) {
            const double* zeile = loc.dicht(mitDaten_[t]);
            std::copy(zeile, zeile + K, zeilen_.begin() + static_cast<std::ptrdiff_t>(t * w));
        }
        vorher_.assign(static_cast<size_t>(m + 1) * w, 0.0);  // row t: sum of the first t rows
        for (int t = 0; t < m; ++t) {
            const double* __restrict zeile = zeilen_.data() + static_cast<size_t>(t) * w;
            const double* __restrict alt = vorher_.data() + static_cast<size_t>(t) * w;
            double* __restrict neu = vorher_.data() + static_cast<size_t>(t + 1) * w;
            for (int id = 0; id < W; ++id) neu[id] = alt[id] + zeile[id];
        }
        rest_.resize(std::max(rest_.size(), w));
        const double teiler = static_cast<double>(c);
        int t = 0;  // position of j among the populations with data
        for (int j = 1; j <= P; ++j) {
            if (!loc.hatDaten(j)) {
                out[j] = kKeineDaten;
                continue;
            }
            if (c == 0) {
                out[j] = kKeineDaten;
                ++t;
                continue;
            }
            double* rest = rest_.data();
            const double* bisJ = vorher_.data() + static_cast<size_t>(t) * w;
            std::copy(bisJ, bisJ + W, rest);
            switch (W) {
                case 4: Dazu<4>(rest, zeilen_.data(), t + 1, m); break;
                case 8: Dazu<8>(rest, zeilen_.data(), t + 1, m); break;
                case 12: Dazu<12>(rest, zeilen_.data(), t + 1, m); break;
                case 16: Dazu<16>(rest, zeilen_.data(), t + 1, m); break;
                default:
                    for (int u = t + 1; u < m; ++u) {
                        const double* zeile = zeilen_.data() + static_cast<size_t>(u) * w;
                        for (int id = 0; id < W; ++id) rest[id] = rest[id] + zeile[id];
                    }
            }
            const double* fjDicht = loc.dicht(j);
            const int* idsJ = loc.ids(j);
            double s = 0.0;
            for (int a = 0, n = loc.anzahl(j); a < n; ++a) {
                const int id = idsJ[a];
                marke_[id] = static_cast<unsigned>(j);
                s = s + std::fabs(fjDicht[id] - rest[id] / teiler);
            }
            for (int id = 0; id < K; ++id)
                if (marke_[id] != static_cast<unsigned>(j)) s = s + std::fabs(fjDicht[id] - rest[id] / teiler);
            out[j] = s / 2;
            ++t;
        }
    }

    // Adds rows von .. bis - 1 of a matrix W wide to rest, row after row, in registers.
    template <int W>
    static void Dazu(double* __restrict rest, const double* __restrict zeilen, int von, int bis) {
        double r[W];
        for (int id = 0; id < W; ++id) r[id] = rest[id];
        for (int u = von; u < bis; ++u) {
            const double* z = zeilen + static_cast<size_t>(u) * W;
            for (int id = 0; id < W; ++id) r[id] = r[id] + z[id];
        }
        for (int id = 0; id < W; ++id) rest[id] = r[id];
    }

    std::vector<double> zeilen_;   // dense rows of the populations with data, padded
    std::vector<double> vorher_;   // running sums of the dense rows of the populations with data
    std::vector<int> liste_;       // union list U as dense allele numbers, in list order
    std::vector<unsigned> marke_;  // dense number -> population j whose list holds it
    std::vector<double> rest_;     // dense number -> complement sum of its (weighted) frequencies
    std::vector<int> mitDaten_;    // populations with data at the locus, in row order
};

}  // namespace dv
