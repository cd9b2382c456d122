#include "analyses/locus_counts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

// Rows of a transposed block: codes of this many cells (4 bytes each) are gathered at a
// time, so that the block stays in the cache while its loci are counted.
constexpr size_t kBlockZellen = size_t{1} << 18;
// Rows gathered together.
constexpr int kKachel = 16;
// From this many codes on, rows are counted into one table instead of four.
constexpr size_t kEineTafelAb = 2048;

// Counts the codes of n rows into zahl, appending to folge the codes met for the first
// time (gesehen marks the codes in folge). Rows go to four tables in turn, so that runs
// of one code do not wait for each other's counts.
//
// With kleineCodes (every code below 64) the rows are counted without noting first
// appearances on the way, which keeps the loop free of branches that depend on the codes:
// the codes met are known from a bit mask, and their order of first appearance comes from
// a walk down the rows that stops once every one of them is found. With more codes each
// row's code is written to neue (room for n + 1) and kept only when it is new there, which
// is as free of branches: the first appearances of a population with many genotypes
// follow no pattern a branch could learn.
template <bool kleineCodes, int kTafeln = 4>
void ZaehleZeilen(const std::uint32_t* z, std::int64_t n, std::vector<std::int64_t>& zahl,
                  std::array<std::vector<std::uint32_t>, 4>& viertel, std::vector<unsigned char>& gesehen,
                  std::vector<std::uint32_t>& folge, std::uint32_t* neue) {
    std::uint32_t* v0 = viertel[0].data();
    std::uint32_t* v1 = viertel[1].data();
    std::uint32_t* v2 = viertel[2].data();
    std::uint32_t* v3 = viertel[3].data();
    unsigned char* g = gesehen.data();
    std::uint64_t m[4] = {0, 0, 0, 0};  // kleineCodes: the codes met, four words in turn
    std::int64_t nNeu = 0;              // otherwise: codes met for the first time, in neue
    auto neu = [&](int i, std::uint32_t c) {
        if constexpr (kleineCodes) {
            m[i] |= std::uint64_t{1} << c;
        } else {
            // Written every time, kept only the first time: no branch on the codes.
            neue[nNeu] = c;
            nNeu += 1 - g[c];
            g[c] = 1;
        }
    };
    if constexpr (kTafeln == 1) v1 = v2 = v3 = v0;
    std::int64_t r = 0;
    for (; r + 4 <= n; r += 4) {
        const std::uint32_t c0 = z[r], c1 = z[r + 1], c2 = z[r + 2], c3 = z[r + 3];
        ++v0[c0];
        ++v1[c1];
        ++v2[c2];
        ++v3[c3];
        neu(0, c0);
        neu(1, c1);
        neu(2, c2);
        neu(3, c3);
    }
    for (; r < n; ++r) {
        ++v0[z[r]];
        neu(0, z[r]);
    }
    if constexpr (kleineCodes) {
        std::uint64_t offen = 0;  // met here and not in folge yet
        for (std::uint64_t b = m[0] | m[1] | m[2] | m[3]; b != 0; b &= b - 1) {
            const int c = std::countr_zero(b);
            if (!g[c]) offen |= std::uint64_t{1} << c;
        }
        for (r = 0; offen != 0 && r < n; ++r) {
            const std::uint32_t c = z[r];
            if ((offen >> c) & 1) {
                offen &= ~(std::uint64_t{1} << c);
                g[c] = 1;
                folge.push_back(c);
            }
        }
    } else {
        folge.insert(folge.end(), neue, neue + nNeu);
    }
    for (const std::uint32_t c : folge) {
        if constexpr (kTafeln == 1) {
            zahl[c] += v0[c];
            v0[c] = 0;
        } else {
            zahl[c] += static_cast<std::int64_t>(v0[c]) + v1[c] + v2[c] + v3[c];
            v0[c] = v1[c] = v2[c] = v3[c] = 0;
        }
    }
}

}  // namespace

GenotypZaehlung::GenotypZaehlung(const Workspace& ws) {
    // The rows of each population, as the population table names them.
    const int P = std::max(ws.populationCount(), 0);
    r1_.assign(static_cast<size_t>(P) + 1, 0);
    r2_.assign(static_cast<size_t>(P) + 1, 0);
    for (int p = 1; p <= P; ++p) {
        try {
            r1_[p] = StrToInt(ws.StringGrid2.cell(1, p));
            r2_[p] = StrToInt(ws.StringGrid2.cell(2, p));
        } catch (...) {
            popFehler_ = std::current_exception();
            break;
        }
        P_ = p;
    }

    const int L = std::max<int>(ws.AuswahlAnzahl, 0);
    std::vector<int> spalten(static_cast<size_t>(L) + 1, 0);
    for (int l = 1; l <= L; ++l) spalten[l] = ws.lokusSpalte(l);

    // The reader's codes serve while the table shows them unchanged, every selected locus
    // is a genotype column and no population reaches into the heading row.
    const auto* tabelle = dynamic_cast<const ProbenTabelle*>(ws.StringGrid1.unveraenderteQuelle());
    bool schnell = tabelle != nullptr;
    for (int l = 1; l <= L && schnell; ++l) schnell = spalten[l] >= 3;
    for (int p = 1; p <= P_ && schnell; ++p) schnell = r1_[p] > r2_[p] || r1_[p] >= 1;
    spalte_.assign(static_cast<size_t>(L) + 1, -1);
    if (schnell) {
        matrix_ = &tabelle->matrix();
        for (int l = 1; l <= L; ++l) spalte_[l] = spalten[l] - 3;
        return;
    }
    std::vector<int> liste;  // the distinct columns, each stored once
    for (int l = 1; l <= L; ++l) {
        const auto it = std::find(liste.begin(), liste.end(), spalten[l]);
        spalte_[l] = static_cast<int>(it - liste.begin());
        if (it == liste.end()) liste.push_back(spalten[l]);
    }
    eigene_ = GenotypMatrix::ausTabelle(ws.StringGrid1, liste);
    matrix_ = eigene_.get();
}

bool GenotypCodesFreigeben(Workspace& ws) {
    const auto* tabelle = dynamic_cast<const ProbenTabelle*>(ws.StringGrid1.unveraenderteQuelle());
    if (tabelle == nullptr) return false;
    // The reader made the table as a table it may change; the sample table holds it as
    // a source it only reads.
    const_cast<ProbenTabelle*>(tabelle)->matrix().zellenFreigeben();
    return true;
}

ZaehlHerkunft GenotypZaehlung::herkunft() const {
    ZaehlHerkunft h;
    h.matrix = eigene_ ? 0 : matrix_->kennung();
    h.r1.assign(r1_.begin(), r1_.begin() + P_ + 1);
    h.r2.assign(r2_.begin(), r2_.begin() + P_ + 1);
    h.spalten = spalte_;
    return h;
}

void HaAmLocus(const GenotypCodes& codes, const LocusGenotypen& g, int bis, int l, Matrix& werte, int von) {
    for (int p = von; p <= bis; ++p) {
        std::int64_t N = 0, H = 0;  // genotypes, heterozygous ones
        for (const auto* e = g.begin(p); e != g.end(p); ++e) {
            const GenotypInfo& info = codes.info(e->code);
            if (info.fehlend) continue;
            N += e->anzahl;
            if (info.heterozygot) H += e->anzahl;
        }
        werte.at(p, l) = HaAus(N, H);
    }
}

void GenotypZaehlung::fuerJedenLocus(const std::function<void(int, const LocusGenotypen&)>& f) const {
    ParallelUeberLoci(L(), [&](int l0, int l1) { zaehlen(l0, l1, f); });
}

void GenotypZaehlung::zaehlen(int l0, int l1, const std::function<void(int, const LocusGenotypen&)>& f) const {
    const GenotypMatrix& m = *matrix_;
    if (m.freigegeben()) throw std::logic_error("the genotype codes of the sample table were let go of");
    const GenotypCodes& codes = m.codes();
    const int Z = m.zeilen();
    const std::int64_t erste = m.ersteZeile();
    const std::int64_t ende = erste + Z;  // rows from here on are empty

    std::vector<std::int64_t> zahl(codes.anzahl(), 0), genotypZahl(codes.anzahl(), 0);
    std::vector<std::uint32_t> folge, genotypFolge;
    std::array<std::vector<std::uint32_t>, 4> viertel;
    // Many codes: one table, four would not stay in the cache (and with many genotypes
    // at a locus, runs of one code down the rows are rare).
    const bool eineTafel = codes.anzahl() > kEineTafelAb;
    for (auto& v : viertel) v.assign(eineTafel ? 0 : codes.anzahl(), 0);
    viertel[0].resize(codes.anzahl(), 0);
    std::vector<unsigned char> gesehen(codes.anzahl(), 0);
    std::vector<std::uint32_t> neue(static_cast<size_t>(Z) + 1);  // room for ZaehleZeilen
    const bool klein = codes.anzahl() <= 64;  // every code a bit of one word
    LocusGenotypen ergebnis;
    ergebnis.start_.assign(static_cast<size_t>(P_) + 2, 0);

    const int B = std::min(l1 - l0, static_cast<int>(std::clamp<size_t>(kBlockZellen / std::max<size_t>(Z, 1), 1, 256)));
    // Written before it is read: not cleared beforehand.
    std::vector<std::uint32_t, OhneNullen<std::uint32_t>> block(static_cast<size_t>(B) * static_cast<size_t>(Z));
    for (int b0 = l0; b0 < l1; b0 += B) {
        const int bn = std::min(B, l1 - b0);
        // The codes of the block's loci, locus after locus, gathered in tiles of rows: the
        // rows of a tile stay in the cache while their codes go to the loci one after
        // the other.
        int spalteMax = -1;  // the last stored column of the block's loci
        for (int b = 0; b < bn; ++b) spalteMax = std::max(spalteMax, spalte_[b0 + b]);
        for (int i0 = 0; i0 < Z; i0 += kKachel) {
            const int i1 = std::min(Z, i0 + kKachel);
            // Rows long enough for every column of the block, and every code 16 bits: the
            // codes are taken as they stand.
            const std::uint16_t* zeilen[kKachel];
            bool direkt = !m.hatGrosse();
            for (int i = i0; i < i1; ++i) {
                zeilen[i - i0] = m.zeile(i);
                direkt &= spalteMax < m.laenge(i);
            }
            if (direkt) {
                for (int b = 0; b < bn; ++b) {
                    const int j = spalte_[b0 + b];
                    std::uint32_t* ziel = block.data() + static_cast<size_t>(b) * Z + i0;
                    if (j < 0) {
                        std::fill(ziel, ziel + (i1 - i0), 0u);
                        continue;
                    }
                    for (int i = 0; i < i1 - i0; ++i) ziel[i] = zeilen[i][j];
                }
                continue;
            }
            for (int b = 0; b < bn; ++b) {
                const int j = spalte_[b0 + b];
                std::uint32_t* ziel = block.data() + static_cast<size_t>(b) * Z;
                for (int i = i0; i < i1; ++i) {
                    std::uint32_t c = 0;
                    if (j >= 0 && j < m.laenge(i)) {
                        c = m.zeile(i)[j];
                        if (c == GenotypMatrix::kGross) c = m.grosserCode(i, j);
                    }
                    ziel[i] = c;
                }
            }
        }
        for (int b = 0; b < bn; ++b) {
            const std::uint32_t* spalte = block.data() + static_cast<size_t>(b) * Z;
            ergebnis.eintraege_.clear();
            for (int p = 1; p <= P_; ++p) {
                ergebnis.start_[p] = ergebnis.eintraege_.size();
                const std::int64_t r1 = r1_[p], r2 = r2_[p];
                if (r1 <= r2) {
                    // Rows before the stored ones and after them are empty cells.
                    const std::int64_t a = std::clamp(r1, erste, ende), e = std::clamp(r2 + 1, erste, ende);
                    const std::int64_t vorher = std::min(r2 + 1, erste) - r1;
                    const std::int64_t nachher = r2 + 1 - std::max(r1, ende);
                    if (vorher > 0) {
                        zahl[0] += vorher;
                        gesehen[0] = 1;
                        folge.push_back(0);
                    }
                    if (e > a) {
                        if (klein)
                            ZaehleZeilen<true>(spalte + (a - erste), e - a, zahl, viertel, gesehen, folge, neue.data());
                        else if (eineTafel)
                            ZaehleZeilen<false, 1>(spalte + (a - erste), e - a, zahl, viertel, gesehen, folge,
                                                   neue.data());
                        else
                            ZaehleZeilen<false>(spalte + (a - erste), e - a, zahl, viertel, gesehen, folge, neue.data());
                    }
                    if (nachher > 0) {
                        if (!gesehen[0]) {
                            gesehen[0] = 1;
                            folge.push_back(0);
                        }
                        zahl[0] += nachher;
                    }
                }
                if (!codes.mitLeerzeichen()) {  // every code is a genotype of its own
                    for (std::uint32_t c : folge) {
                        ergebnis.eintraege_.push_back(LocusGenotypen::Genotyp{c, zahl[c]});
                        zahl[c] = 0;
                        gesehen[c] = 0;
                    }
                    folge.clear();
                    continue;
                }
                // Texts that differ only in leading blanks are one genotype, met where the
                // first of them is met.
                for (std::uint32_t c : folge) {
                    const std::uint32_t g = codes.genotyp(c);
                    if (genotypZahl[g] == 0) genotypFolge.push_back(g);
                    genotypZahl[g] += zahl[c];
                    zahl[c] = 0;
                    gesehen[c] = 0;
                }
                folge.clear();
                for (std::uint32_t g : genotypFolge) {
                    ergebnis.eintraege_.push_back(LocusGenotypen::Genotyp{g, genotypZahl[g]});
                    genotypZahl[g] = 0;
                }
                genotypFolge.clear();
            }
            ergebnis.start_[static_cast<size_t>(P_) + 1] = ergebnis.eintraege_.size();
            f(b0 + b, ergebnis);
        }
    }
}

}  // namespace dv
