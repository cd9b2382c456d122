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
constexpr size_t kBlockCells = size_t{1} << 18;
// Rows gathered together.
constexpr int kTile = 16;
// From this many codes on, rows are counted into one table instead of four.
constexpr size_t kOneTableFrom = 2048;

// The counting loop of CountRows: the codes of n rows go to the tables v[0..3] in turn
// (all four one table when kTables is 1), so that runs of one code do not wait for each
// other's counts. With smallCodes the codes met are noted as bits of met; otherwise each
// row's code is written to newCodes and kept only when it is new there (seen), and the
// number of codes kept is returned.
template <bool smallCodes, int kTables>
inline std::int64_t TallyRows(const std::uint32_t* z, std::int64_t n, std::uint32_t* const (&v)[4],
                              unsigned char* g, std::uint64_t& met, std::uint32_t* newCodes) {
    std::uint32_t* v0 = v[0];
    std::uint32_t* v1 = kTables == 1 ? v0 : v[1];
    std::uint32_t* v2 = kTables == 1 ? v0 : v[2];
    std::uint32_t* v3 = kTables == 1 ? v0 : v[3];
    std::uint64_t m[4] = {0, 0, 0, 0};  // smallCodes: the codes met, four words in turn
    std::int64_t nNew = 0;              // otherwise: codes met for the first time, in newCodes
    auto note = [&](int i, std::uint32_t c) {
        if constexpr (smallCodes) {
            m[i] |= std::uint64_t{1} << c;
        } else {
            // Written every time, kept only the first time: no branch on the codes.
            newCodes[nNew] = c;
            nNew += 1 - g[c];
            g[c] = 1;
        }
    };
    std::int64_t r = 0;
    for (; r + 4 <= n; r += 4) {
        const std::uint32_t c0 = z[r], c1 = z[r + 1], c2 = z[r + 2], c3 = z[r + 3];
        ++v0[c0];
        ++v1[c1];
        ++v2[c2];
        ++v3[c3];
        note(0, c0);
        note(1, c1);
        note(2, c2);
        note(3, c3);
    }
    for (; r < n; ++r) {
        ++v0[z[r]];
        note(0, z[r]);
    }
    met = m[0] | m[1] | m[2] | m[3];
    return nNew;
}

// Appends to order the codes of met (all below 64) not seen before, in order of first
// appearance down the n rows z, marking them in seen: a walk that stops once every one
// of them is found.
inline void OrderFirstAppearances(const std::uint32_t* z, std::int64_t n, std::uint64_t met, unsigned char* g,
                                  std::vector<std::uint32_t>& order) {
    std::uint64_t pending = 0;  // met here and not in order yet
    for (std::uint64_t b = met; b != 0; b &= b - 1) {
        const int c = std::countr_zero(b);
        if (!g[c]) pending |= std::uint64_t{1} << c;
    }
    for (std::int64_t r = 0; pending != 0 && r < n; ++r) {
        const std::uint32_t c = z[r];
        if ((pending >> c) & 1) {
            pending &= ~(std::uint64_t{1} << c);
            g[c] = 1;
            order.push_back(c);
        }
    }
}

// Adds the tables' counts of the codes in order to counts and clears them for the next run.
template <int kTables>
inline void FoldTables(const std::vector<std::uint32_t>& order, std::uint32_t* const (&v)[4],
                       std::vector<std::int64_t>& counts) {
    for (const std::uint32_t c : order) {
        if constexpr (kTables == 1) {
            counts[c] += v[0][c];
            v[0][c] = 0;
        } else {
            counts[c] += static_cast<std::int64_t>(v[0][c]) + v[1][c] + v[2][c] + v[3][c];
            v[0][c] = v[1][c] = v[2][c] = v[3][c] = 0;
        }
    }
}

// Counts the codes of n rows into counts, appending to order the codes met for the first
// time (seen marks the codes in order).
//
// With smallCodes (every code below 64) the rows are counted without noting first
// appearances on the way, which keeps the loop free of branches that depend on the codes:
// the codes met are known from a bit mask, and their order of first appearance comes from
// a walk down the rows. With more codes each row's code is written to newCodes (room for
// n + 1) and kept only when it is new there, which is as free of branches: the first
// appearances of a population with many genotypes follow no pattern a branch could learn.
template <bool smallCodes, int kTables = 4>
void CountRows(const std::uint32_t* z, std::int64_t n, std::vector<std::int64_t>& counts,
               std::array<std::vector<std::uint32_t>, 4>& quarters, std::vector<unsigned char>& seen,
               std::vector<std::uint32_t>& order, std::uint32_t* newCodes) {
    std::uint32_t* const v[4] = {quarters[0].data(), quarters[1].data(), quarters[2].data(), quarters[3].data()};
    std::uint64_t met = 0;
    const std::int64_t nNew = TallyRows<smallCodes, kTables>(z, n, v, seen.data(), met, newCodes);
    if constexpr (smallCodes)
        OrderFirstAppearances(z, n, met, seen.data(), order);
    else
        order.insert(order.end(), newCodes, newCodes + nNew);
    FoldTables<kTables>(order, v, counts);
}

// How the codes are counted: every code a bit of one word (at most 64 codes); four
// tables; or, with many codes, one table, four would not stay in the cache (and with many
// genotypes at a locus, runs of one code down the rows are rare).
enum class CodeLayout { Small, FourTables, OneTable };

// What the counting of a run of loci works with, sized once for the run: the counts of
// every code, the tables and marks CountRows counts with, and the codes met in order.
struct CountScratch {
    CountScratch(size_t codeCount, int rows)
        : counts(codeCount, 0),
          genotypeCount(codeCount, 0),
          seen(codeCount, 0),
          newCodes(static_cast<size_t>(rows) + 1),  // room for CountRows
          layout(codeCount <= 64 ? CodeLayout::Small : codeCount > kOneTableFrom ? CodeLayout::OneTable
                                                                                  : CodeLayout::FourTables) {
        for (auto& v : quarters) v.assign(layout == CodeLayout::OneTable ? 0 : codeCount, 0);
        quarters[0].resize(codeCount, 0);
    }

    // Counts n empty cells (code 0); first (before the stored rows) or after them.
    void countEmpty(std::int64_t n) {
        if (!seen[0]) {
            seen[0] = 1;
            order.push_back(0);
        }
        counts[0] += n;
    }

    std::vector<std::int64_t> counts, genotypeCount;
    std::vector<std::uint32_t> order, genotypeOrder;
    std::array<std::vector<std::uint32_t>, 4> quarters;
    std::vector<unsigned char> seen;
    std::vector<std::uint32_t> newCodes;
    CodeLayout layout;
};

// Counts the rows z[0, n) into the scratch with the CountRows of the layout.
inline void CountCodes(CountScratch& s, CodeLayout layout, const std::uint32_t* z, std::int64_t n) {
    if (layout == CodeLayout::Small)
        CountRows<true>(z, n, s.counts, s.quarters, s.seen, s.order, s.newCodes.data());
    else if (layout == CodeLayout::OneTable)
        CountRows<false, 1>(z, n, s.counts, s.quarters, s.seen, s.order, s.newCodes.data());
    else
        CountRows<false>(z, n, s.counts, s.quarters, s.seen, s.order, s.newCodes.data());
}

// Counts the rows r1 .. r2 of one locus' column of codes (the stored rows firstRow ..
// endPos - 1; rows before and after them are empty cells) into the scratch.
inline void CountPopulation(CountScratch& s, CodeLayout layout, const std::uint32_t* column, std::int64_t r1,
                            std::int64_t r2, std::int64_t firstRow, std::int64_t endPos) {
    if (r1 > r2) return;
    const std::int64_t a = std::clamp(r1, firstRow, endPos), e = std::clamp(r2 + 1, firstRow, endPos);
    const std::int64_t before = std::min(r2 + 1, firstRow) - r1;
    const std::int64_t after = r2 + 1 - std::max(r1, endPos);
    if (before > 0) s.countEmpty(before);
    if (e > a) CountCodes(s, layout, column + (a - firstRow), e - a);
    if (after > 0) s.countEmpty(after);
}

// Appends the genotypes the scratch counted to entries, in order of first appearance,
// and clears the scratch for the next population. Texts that differ only in leading
// blanks are one genotype, met where the first of them is met.
inline void TakeGenotypes(const GenotypeCodes& codes, bool leadingBlanks, CountScratch& s,
                          std::vector<LocusGenotypes::Genotype>& entries) {
    if (!leadingBlanks) {  // every code is a genotype of its own
        for (std::uint32_t c : s.order) {
            entries.push_back(LocusGenotypes::Genotype{c, s.counts[c]});
            s.counts[c] = 0;
            s.seen[c] = 0;
        }
        s.order.clear();
        return;
    }
    for (std::uint32_t c : s.order) {
        const std::uint32_t g = codes.genotype(c);
        if (s.genotypeCount[g] == 0) s.genotypeOrder.push_back(g);
        s.genotypeCount[g] += s.counts[c];
        s.counts[c] = 0;
        s.seen[c] = 0;
    }
    s.order.clear();
    for (std::uint32_t g : s.genotypeOrder) {
        entries.push_back(LocusGenotypes::Genotype{g, s.genotypeCount[g]});
        s.genotypeCount[g] = 0;
    }
    s.genotypeOrder.clear();
}

// Writes the codes of the loci with stored columns columns[0, bn) into block, locus after
// locus (rows apart), gathered in tiles of rows: the rows of a tile stay in the cache
// while their codes go to the loci one after the other. A column of -1 gives empty cells.
void GatherBlock(const GenotypeCodeMatrix& m, const int* columns, int bn, std::uint32_t* block) {
    const int Z = m.rows();
    int maxColumn = -1;  // the last stored column of the block's loci
    for (int b = 0; b < bn; ++b) maxColumn = std::max(maxColumn, columns[b]);
    for (int i0 = 0; i0 < Z; i0 += kTile) {
        const int i1 = std::min(Z, i0 + kTile);
        // Rows long enough for every column of the block, and every code 16 bits: the
        // codes are taken as they stand.
        const std::uint16_t* rows[kTile];
        bool direct = !m.hasLarge();
        for (int i = i0; i < i1; ++i) {
            rows[i - i0] = m.rowCodes(i);
            direct &= maxColumn < m.length(i);
        }
        if (direct) {
            for (int b = 0; b < bn; ++b) {
                const int j = columns[b];
                std::uint32_t* target = block + static_cast<size_t>(b) * Z + i0;
                if (j < 0) {
                    std::fill(target, target + (i1 - i0), 0u);
                    continue;
                }
                for (int i = 0; i < i1 - i0; ++i) target[i] = rows[i][j];
            }
            continue;
        }
        for (int b = 0; b < bn; ++b) {
            const int j = columns[b];
            std::uint32_t* target = block + static_cast<size_t>(b) * Z;
            for (int i = i0; i < i1; ++i) {
                std::uint32_t c = 0;
                if (j >= 0 && j < m.length(i)) {
                    c = m.rowCodes(i)[j];
                    if (c == GenotypeCodeMatrix::kLarge) c = m.largeCode(i, j);
                }
                target[i] = c;
            }
        }
    }
}

}  // namespace

GenotypeCounter::GenotypeCounter(const Workspace& ws) {
    // The rows of each population, as the population table names them.
    const int P = std::max(ws.populationCount(), 0);
    r1_.assign(static_cast<size_t>(P) + 1, 0);
    r2_.assign(static_cast<size_t>(P) + 1, 0);
    for (int p = 1; p <= P; ++p) {
        try {
            r1_[p] = StrToInt(ws.StringGrid2.cell(1, p));
            r2_[p] = StrToInt(ws.StringGrid2.cell(2, p));
        } catch (...) {
            popError_ = std::current_exception();
            break;
        }
        P_ = p;
    }

    const int L = std::max<int>(ws.AuswahlAnzahl, 0);
    std::vector<int> columns(static_cast<size_t>(L) + 1, 0);
    for (int l = 1; l <= L; ++l) columns[l] = ws.locusColumn(l);

    // The reader's codes serve while the table shows them unchanged, every selected locus
    // is a genotype column and no population reaches into the heading row.
    const auto* table = dynamic_cast<const SampleTable*>(ws.StringGrid1.unchangedSource());
    bool fast = table != nullptr;
    for (int l = 1; l <= L && fast; ++l) fast = columns[l] >= 3;
    for (int p = 1; p <= P_ && fast; ++p) fast = r1_[p] > r2_[p] || r1_[p] >= 1;
    column_.assign(static_cast<size_t>(L) + 1, -1);
    if (fast) {
        matrix_ = &table->matrix();
        for (int l = 1; l <= L; ++l) column_[l] = columns[l] - 3;
        return;
    }
    std::vector<int> list;  // the distinct columns, each stored once
    for (int l = 1; l <= L; ++l) {
        const auto it = std::find(list.begin(), list.end(), columns[l]);
        column_[l] = static_cast<int>(it - list.begin());
        if (it == list.end()) list.push_back(columns[l]);
    }
    own_ = GenotypeCodeMatrix::fromTable(ws.StringGrid1, list);
    matrix_ = own_.get();
}

bool ReleaseGenotypeCodes(Workspace& ws) {
    const auto* table = dynamic_cast<const SampleTable*>(ws.StringGrid1.unchangedSource());
    if (table == nullptr) return false;
    // The reader made the table as a table it may change; the sample table holds it as
    // a source it only reads.
    const_cast<SampleTable*>(table)->matrix().releaseCells();
    return true;
}

CountOrigin GenotypeCounter::origin() const {
    CountOrigin h;
    h.matrix = own_ ? 0 : matrix_->serial();
    h.r1.assign(r1_.begin(), r1_.begin() + P_ + 1);
    h.r2.assign(r2_.begin(), r2_.begin() + P_ + 1);
    h.columns = column_;
    return h;
}

void HaAtLocus(const GenotypeCodes& codes, const LocusGenotypes& g, int to, int l, Matrix& values, int from) {
    for (int p = from; p <= to; ++p) {
        std::int64_t N = 0, H = 0;  // genotypes, heterozygous ones
        for (const auto* e = g.begin(p); e != g.end(p); ++e) {
            const GenotypeInfo& info = codes.info(e->code);
            if (info.missing) continue;
            N += e->count;
            if (info.heterozygous) H += e->count;
        }
        values.at(p, l) = HaFrom(N, H);
    }
}

void GenotypeCounter::forEachLocus(const std::function<void(int, const LocusGenotypes&)>& f) const {
    ParallelOverLoci(L(), [&](int l0, int l1) { countLoci(l0, l1, f); });
}

void GenotypeCounter::countLoci(int l0, int l1, const std::function<void(int, const LocusGenotypes&)>& f) const {
    const GenotypeCodeMatrix& m = *matrix_;
    if (m.released()) throw std::logic_error("the genotype codes of the sample table were let go of");
    const GenotypeCodes& codes = m.codes();
    const int Z = m.rows();
    const std::int64_t firstRow = m.firstRow();
    const std::int64_t endPos = firstRow + Z;  // rows from here on are empty

    CountScratch scratch(codes.count(), Z);
    const CodeLayout layout = scratch.layout;
    const bool leadingBlanks = codes.hasLeadingBlanks();
    LocusGenotypes counted;
    counted.start_.assign(static_cast<size_t>(P_) + 2, 0);

    const int B = std::min(l1 - l0, static_cast<int>(std::clamp<size_t>(kBlockCells / std::max<size_t>(Z, 1), 1, 256)));
    // Written before it is read: not cleared beforehand.
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> block(static_cast<size_t>(B) * static_cast<size_t>(Z));
    for (int b0 = l0; b0 < l1; b0 += B) {
        const int bn = std::min(B, l1 - b0);
        GatherBlock(m, column_.data() + b0, bn, block.data());
        for (int b = 0; b < bn; ++b) {
            const std::uint32_t* column = block.data() + static_cast<size_t>(b) * Z;
            counted.entries_.clear();
            for (int p = 1; p <= P_; ++p) {
                counted.start_[p] = counted.entries_.size();
                CountPopulation(scratch, layout, column, r1_[p], r2_[p], firstRow, endPos);
                TakeGenotypes(codes, leadingBlanks, scratch, counted.entries_);
            }
            counted.start_[static_cast<size_t>(P_) + 1] = counted.entries_.size();
            f(b0 + b, counted);
        }
    }
}

}  // namespace dv
