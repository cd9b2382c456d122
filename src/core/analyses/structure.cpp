// Allelic and genotypic structure: how often each allele (each genotype) occurs in every
// population at every selected locus, and the two grids that show these counts and
// frequencies side by side for all populations and loci.
#include "analyses/structure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analyses/locus_counts.h"
#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/text_table.h"
#include "genotype_data/errors.h"
#include "genotype_data/memory_budget.h"
#include "genotype_data/fresh_memory.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

int Populations(const Workspace& ws) { return std::max(ws.populationCount(), 0); }
int Loci(const Workspace& ws) { return std::max<int>(ws.AuswahlAnzahl, 0); }

// The names of the selected loci 1..L, kept with a structure table.
std::vector<std::string> LocusNames(const Workspace& ws, int L) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(L));
    for (int l = 1; l <= L; ++l) names.emplace_back(ws.locusName(l));
    return names;
}

// The value of an allele label: the digits read as themselves, anything else goes
// through the general conversion, which refuses it with its message.
double AlleleValue(unsigned char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    const char text[1] = {static_cast<char>(ch)};
    return StrToFloat(std::string_view(text, 1));
}

// The sorted union of the rounded values of a structure table over all populations and
// selected loci, and the column position of each value.
class ValueUnion {
public:
    ValueUnion(const StructureTable& tab, int P, int L) {
        std::vector<char> seen(kDirect, 0);
        std::unordered_map<std::int64_t, int> hashed;
        for (int l = 1; l <= L; ++l)
            for (int p = 1; p <= P; ++p) {
                const int n = EntriesAt(tab, p, l);
                entryTotal_ += static_cast<size_t>(n);
                for (int a = 1; a <= n; ++a) {
                    const std::int64_t v = WholeValue(tab.entry(p, l, a)[0]);
                    if (v >= 0 && v < kDirect) {
                        if (!seen[v]) {
                            seen[v] = 1;
                            values_.push_back(v);
                        }
                    } else if (hashed.emplace(v, 0).second) {
                        values_.push_back(v);
                    }
                }
            }
        std::sort(values_.begin(), values_.end());
        // Room up to the largest value of the direct range met (allele values are digits).
        std::int64_t to = 0;
        for (const std::int64_t v : values_)
            if (v >= 0 && v < kDirect) to = v + 1;
        direct_.assign(static_cast<size_t>(to), -1);
        for (size_t b = 0; b < values_.size(); ++b) {
            const std::int64_t v = values_[b];
            if (v >= 0 && v < kDirect)
                direct_[v] = static_cast<int>(b);
            else
                hashed_.emplace(v, static_cast<int>(b));
        }
    }

    int U() const { return static_cast<int>(values_.size()); }
    // Number of entries over all populations and loci, header entries not counted.
    size_t entryTotal() const { return entryTotal_; }
    std::int64_t value(int b) const { return values_[b]; }
    // Position (0-based) of a value that is in the list.
    int position(std::int64_t v) const {
        if (v >= 0 && v < kDirect) return direct_[v];
        return hashed_.find(v)->second;
    }

    // n of (p, l), limited to the entries there; 0 for a cell the table does not have.
    static int EntriesAt(const StructureTable& tab, int p, int l) {
        if (p > tab.P() || l > tab.L()) return 0;
        return std::clamp(tab.n(p, l), 0, tab.entryCount(p, l) - 1);
    }

private:
    // Allele values and four- or five-digit genotype values are looked up directly.
    static constexpr std::int64_t kDirect = 1 << 17;
    std::vector<std::int64_t> values_;
    std::vector<int> direct_;
    std::unordered_map<std::int64_t, int> hashed_;
    size_t entryTotal_ = 0;
};

// The texts of a structure grid, written by the display into the cells of an ordinary
// grid, or read cell by cell as the source of a very large one. It keeps a copy of the
// numbers (cheap: the copy shares them until the table is computed afresh), the names
// and the number format of the run that built it, so it goes on showing that run.
class StructureSource final : public CellSource {
public:
    StructureSource(const Workspace& ws, const StructureTable& tab, std::string_view relPrefix,
                   std::string_view absPrefix)
        : tab_(tab), P_(Populations(ws)), L_(Loci(ws)), frequency_(ws.FormatMuster), absolute_("0") {
        ValueUnion list(tab, P_, L_);
        U_ = list.U();
        rowCount_ = static_cast<int>(std::min<std::int64_t>(1 + static_cast<std::int64_t>(P_) * (1 + L_), INT32_MAX));
        relHeadings_.resize(U_);
        absHeadings_.resize(U_);
        for (int b = 0; b < U_; ++b) {
            const std::string v = IntToStr(list.value(b));
            relHeadings_[b].assign(relPrefix).append(v);
            absHeadings_[b].assign(absPrefix).append(v);
        }
        popNames_.resize(static_cast<size_t>(P_) + 1);
        for (int p = 1; p <= P_; ++p) popNames_[p].assign(ws.StringGrid2.cell(0, p));
        locusNames_.resize(static_cast<size_t>(L_) + 1);
        for (int l = 1; l <= L_; ++l) locusNames_[l].assign(ws.locusName(l));
        list_ = std::make_unique<ValueUnion>(std::move(list));
    }

    int colCount() const override { return 2 * U_ + 1; }
    int rowCount() const override { return rowCount_; }

    void text(int col, int row, std::string& out) const override {
        if (col < 0 || row < 0 || col >= colCount() || row >= rowCount_) return;
        const RowPlace o = rowPlace(row);
        if (col == 0) {
            out += columnZero(o);
            return;
        }
        const bool relative = col <= U_;
        const int b = relative ? col - 1 : col - 1 - U_;
        if (o.l == 0) {
            out += relative ? relHeadings_[b] : absHeadings_[b];
            return;
        }
        formPlacements();
        const Placement* startPos = placements_.data() + start_[run(o)];
        const Placement* endPos = placements_.data() + start_[run(o) + 1];
        const Placement* it = std::lower_bound(startPos, endPos, b, [](const Placement& x, int v) { return x.b < v; });
        if (it == endPos || it->b != b) {
            out += kAbsent;
            return;
        }
        out += tally(tab_.entry(o.p, o.l, it->a), relative);
    }

    // Writes every cell of a row into a grid.
    void writeRow(int row, TextTable& grid) const {
        const RowPlace o = rowPlace(row);
        grid.setCell(0, row, columnZero(o));
        if (o.l == 0) {
            for (int b = 0; b < U_; ++b) {
                grid.setCell(1 + b, row, relHeadings_[b]);
                grid.setCell(1 + U_ + b, row, absHeadings_[b]);
            }
            return;
        }
        formPlacements();
        size_t i = start_[run(o)];
        const size_t endPos = start_[run(o) + 1];
        for (int b = 0; b < U_; ++b) {
            if (i < endPos && placements_[i].b == b) {
                const Entry& e = tab_.entry(o.p, o.l, placements_[i].a);
                grid.setCell(1 + b, row, tally(e, true));
                grid.setCell(1 + U_ + b, row, tally(e, false));
                ++i;
            } else {
                grid.setCell(1 + b, row, kAbsent);
                grid.setCell(1 + U_ + b, row, kAbsent);
            }
        }
    }

private:
    // For every population and locus, the value columns it fills and the entry shown in
    // each, ordered by column; of two entries with one value the later one shows. Formed
    // when the first number cell is read: a grid that is never looked at (the command-line
    // tool's diversity needs the table, not its grid) costs no pass over the table.
    void formPlacements() const {
        std::call_once(placementsFormed_, [this] {
            const ValueUnion& list = *list_;
            start_.reserve(static_cast<size_t>(P_) * L_ + 1);
            placements_.reserve(list.entryTotal());
            start_.push_back(0);
            std::vector<int> entryIn(U_, 0);
            std::vector<int> occupied;
            for (int p = 1; p <= P_; ++p)
                for (int l = 1; l <= L_; ++l) {
                    const int n = ValueUnion::EntriesAt(tab_, p, l);
                    for (int a = 1; a <= n; ++a) {
                        const int b = list.position(WholeValue(tab_.entry(p, l, a)[0]));
                        if (entryIn[b] == 0) occupied.push_back(b);
                        entryIn[b] = a;
                    }
                    std::sort(occupied.begin(), occupied.end());
                    for (int b : occupied) {
                        placements_.push_back(Placement{b, entryIn[b]});
                        entryIn[b] = 0;
                    }
                    occupied.clear();
                    start_.push_back(placements_.size());
                }
            list_.reset();
        });
    }

    static constexpr std::string_view kAbsent = "   -";
    struct Placement {
        std::int32_t b;  // value column, from 0
        std::int32_t a;  // entry shown there
    };
    // Row 0: p = 0; the heading row of population p: l = 0; else its l-th locus.
    struct RowPlace {
        int p;
        int l;
    };
    RowPlace rowPlace(int row) const {
        if (row == 0) return {0, 0};
        return {(row - 1) / (1 + L_) + 1, (row - 1) % (1 + L_)};
    }
    size_t run(const RowPlace& o) const { return static_cast<size_t>(o.p - 1) * L_ + (o.l - 1); }
    std::string_view columnZero(const RowPlace& o) const {
        if (o.p == 0) return "Pop./Loci";
        return o.l == 0 ? std::string_view(popNames_[o.p]) : std::string_view(locusNames_[o.l]);
    }
    std::string_view tally(const Entry& e, bool relative) const {
        return relative ? frequency_(e[2]) : absolute_(e[1]);
    }

    StructureTable tab_;
    int P_, L_, U_ = 0, rowCount_ = 1;
    std::vector<std::string> relHeadings_, absHeadings_, popNames_, locusNames_;
    mutable std::unique_ptr<ValueUnion> list_;  // until the places are formed
    mutable std::once_flag placementsFormed_;
    mutable std::vector<size_t> start_;  // entries of (p, l) in placements_: [start_[k], start_[k + 1])
    mutable std::vector<Placement> placements_;
    mutable NumberText frequency_;  // FormatMuster of this run
    mutable NumberText absolute_;   // pattern "0"
};

}  // namespace

void ShowStructure(Workspace& ws, const StructureTable& tab, TextTable& grid, std::string_view relPrefix,
                   std::string_view absPrefix, const char* pages, std::int64_t heldUpTo) {
    auto source = std::make_shared<const StructureSource>(ws, tab, relPrefix, absPrefix);
    const int columns = source->colCount(), totalRows = source->rowCount();
    if (static_cast<std::int64_t>(columns) * totalRows > CellsHeldUpTo(ws, heldUpTo, kStructureCellsHeld)) {
        grid.setSource(std::move(source));
    } else {
        if (grid.hasSource()) grid.clear();  // from now on the grid holds its texts again
        grid.setColCount(columns);
        grid.reserveRows(totalRows);
        for (int row = 0; row < totalRows; ++row) source->writeRow(row, grid);
        grid.setRowCount(totalRows);
    }
    ws.viewState.upperPage = pages;
}

namespace {

// One locus of a structure table: where its entries lie (entry 0 first, populations 1,
// 2, ... up to the first whose conversion fails there) in the list of its run of loci,
// and the text that fails.
struct LocusStructure {
    int run = 0;  // the first locus of its run: the list is runs[run]
    size_t startPos = 0, endPos = 0;
    int failingPop = std::numeric_limits<int>::max();
    std::string failingText;
};

// What a cell's counting may also find out on the way: the population's genotypes
// (missing ones left out) and its heterozygous ones, for Ha.
struct HaCounts {
    std::int64_t N = 0, H = 0;
    bool counted = false;
};

// The cells of every locus counted into the lists of the runs of loci (runs[l0] for the
// run starting at l0), and where each locus' entries lie (loci[l]). fillCell as for
// FillStructure; withHa: Ha written to ws.HaPrecounted on the way.
template <class CellFn>
void CountCells(Workspace& ws, const GenotypeCounter& counter, CellFn& fillCell, bool withHa,
                std::vector<LocusStructure>& loci, std::vector<std::vector<ShortEntry>>& runs) {
    ParallelOverLoci(counter.L(), [&](int l0, int l1) {
        std::vector<ShortEntry>& list = runs[static_cast<size_t>(l0)];
        counter.countLoci(l0, l1, [&](int l, const LocusGenotypes& g) {
            LocusStructure& e = loci[l];
            e.run = l0;
            e.startPos = list.size();
            int haUpTo = 0;  // Ha is written for populations 1 .. haUpTo
            for (int p = 1; p <= counter.P(); ++p) {
                HaCounts ha;
                if (!fillCell(counter.codes(), g.begin(p), g.end(p), list, e.failingText, ha)) {
                    e.failingPop = p;
                    break;
                }
                if (withHa && ha.counted && haUpTo == p - 1) {
                    ws.HaPrecounted.at(p, l) = HaFrom(ha.N, ha.H);
                    haUpTo = p;
                }
            }
            // The populations whose cells did not count Ha (after a failing one, for one).
            if (withHa) HaAtLocus(counter.codes(), g, counter.P(), l, ws.HaPrecounted, haUpTo + 1);
            e.endPos = list.size();
            // Room for the run's other loci, taken to be like its first.
            if (l == l0) {
                list.reserve(list.size() * static_cast<size_t>(l1 - l0) + list.size() / 8 + 16);
                PrefaultReservedRoom(list);
            }
        });
    });
}

// The first cell whose text is no number, in the order of a run population by
// population, locus by locus: its population (INT_MAX for none) and locus (0 for none).
struct FailingCell {
    int p = std::numeric_limits<int>::max();
    int l = 0;
};
FailingCell FirstFailingCell(const std::vector<LocusStructure>& loci) {
    FailingCell first;
    for (int l = 1; l < static_cast<int>(loci.size()); ++l)
        if (loci[l].failingPop < first.p) first = FailingCell{loci[l].failingPop, l};
    return first;
}

// The lists of the runs become pieces of the table, and every cell that a run
// population by population, locus by locus reaches before the first failing cell (every
// cell when none fails) points to its entries there.
void AdoptRuns(StructureTable& tab, std::vector<std::vector<ShortEntry>>& runs,
               const std::vector<LocusStructure>& loci, FailingCell failing) {
    auto keep = [&](size_t p, int l) {
        return static_cast<int>(p) < failing.p || (static_cast<int>(p) == failing.p && l < failing.l);
    };
    std::vector<std::uint32_t> pieceOf(runs.size(), 0);
    for (size_t run = 1; run < runs.size(); ++run)
        if (!runs[run].empty()) pieceOf[run] = tab.adopt(std::move(runs[run]));
    for (int l = 1; l < static_cast<int>(loci.size()); ++l) {
        const LocusStructure& e = loci[l];
        if (e.endPos == e.startPos) continue;  // no entries (its run failed at once)
        const std::uint32_t s = pieceOf[static_cast<size_t>(e.run)];
        const ShortEntry* a = tab.pieceStart(s);
        for (size_t i = e.startPos, p = 1; i < e.endPos; ++p) {
            const int count = static_cast<int>(a[i].value) + 1;
            if (keep(p, l)) tab.setRun(static_cast<int>(p), l, s, i, count);
            i += static_cast<size_t>(count);
        }
    }
}

// Raises the conversion's message for the failing cell's text, if there is one.
void RaiseFailingCell(const Workspace& ws, const std::vector<LocusStructure>& loci, FailingCell failing) {
    if (failing.l == 0) return;
    const std::string& text = loci[failing.l].failingText;
    try {
        StrToFloat(text);  // raises the conversion's message
    } catch (Error& e) {
        // The second line names the population, the first sample with that genotype
        // and the locus.
        e.setPlace(ws.samplePlace(failing.p, failing.l, ws.rowWithGenotype(failing.p, failing.l, text)));
        throw;
    }
}

// Fills a structure table from the genotype counts, locus by locus on all cores.
// fillCell(counts, p, entries, failing text, ha) appends the entries of population p or
// returns false when a text there is no number; it may count ha on the way. The cells are
// filled exactly as far as a run population by population, locus by locus would get
// before its first failure, which is then raised by converting that text again. withHa:
// Ha is worked out from the same counts on the way and kept in the workspace for the
// heterozygosity (when the counts are the reader's codes).
template <class CellFn>
void FillStructure(Workspace& ws, StructureTable& tab, CellFn fillCell, bool withHa = false) {
    const int P = Populations(ws);
    const int L = Loci(ws);
    tab.reset(P, L);
    tab.setLocusNames(LocusNames(ws, L));
    const GenotypeCounter counter(ws);
    CountOrigin origin;
    if (withHa) {
        ws.HaPrecountedOrigin = CountOrigin{};
        origin = counter.origin();
        withHa = origin.matrix != 0;
        if (withHa) ws.HaPrecounted.reset(P + 1, L + 1);
    }
    std::vector<LocusStructure> loci(static_cast<size_t>(L) + 1);
    // The entries of a run of loci go into one list, its loci one after another: a few
    // large blocks of memory rather than one per locus, which the threads would take from
    // the heap in turn.
    std::vector<std::vector<ShortEntry>> runs(static_cast<size_t>(L) + 1);
    CountCells(ws, counter, fillCell, withHa, loci, runs);
    if (withHa) ws.HaPrecountedOrigin = std::move(origin);
    const FailingCell failing = FirstFailingCell(loci);
    AdoptRuns(tab, runs, loci, failing);
    RaiseFailingCell(ws, loci, failing);
    counter.throwPopulationError();
}

}  // namespace

namespace {

// Allele counting by genotype: what each genotype text adds to the allele counts of a
// population, worked out once per text. Lanes 0..9 hold how many of the four copies carry
// the label '0'..'9' (valid labels are digits), lanes kOrder and kOrder + 1 the four
// labels in copy order as digits of four bits, lane kKind what kind of text it is, lane
// kHeterozygous 1 for a heterozygous genotype, lanes kMask and kMask + 1 the set of its
// labels as bits 0..9.
using ByteLanes = std::uint8_t __attribute__((vector_size(16)));
using HalfLanes = std::uint16_t __attribute__((vector_size(16)));  // lanes 0..7 or 8..15 widened
constexpr int kOrder = 10, kKind = 12, kHeterozygous = 13, kMask = 14;
constexpr std::uint8_t kValid = 0, kMissingCode = 1, kAlleleError = 2;
// A run of genotypes adds at most this many copies to a lane of 16 bits before the lanes
// are carried over into the counts: 4 * 16383 < 2^16.
constexpr std::int64_t kRunLimit = 16383;

// The lanes 0..7 (upper: 8..15) of a genotype's record, widened to 16 bits.
inline HalfLanes LowerHalf(ByteLanes r) {
    return reinterpret_cast<HalfLanes>(__builtin_shufflevector(r, ByteLanes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline HalfLanes UpperHalf(ByteLanes r) {
    return reinterpret_cast<HalfLanes>(
        __builtin_shufflevector(r, ByteLanes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Carries the lanes of a run into the counts (the registers written out once, so that
// the lanes are not looked at one by one where they are summed).
inline void CarryLanes(HalfLanes lower, HalfLanes upper, std::array<std::int64_t, 10>& tally) {
    std::uint16_t lanes[16];
    std::memcpy(lanes, &lower, sizeof lower);
    std::memcpy(lanes + 8, &upper, sizeof upper);
    for (int d = 0; d < 10; ++d) tally[d] += lanes[d];
}

std::vector<ByteLanes> AllelesPerGenotype(const GenotypeCodes& codes) {
    std::vector<ByteLanes> v(codes.count());
    for (std::uint32_t c = 0; c < codes.count(); ++c) {
        const GenotypeInfo& info = codes.info(c);
        ByteLanes r{};
        if (info.missing) {
            r[kKind] = kMissingCode;
        } else if (info.firstBadAllele >= 0) {
            r[kKind] = kAlleleError;
        } else {
            unsigned mask = 0, order = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = info.allele[i] - '0';
                ++r[d];
                mask |= 1u << d;
                order |= static_cast<unsigned>(d) << (4 * i);
            }
            r[kHeterozygous] = info.heterozygous ? 1 : 0;
            r[kOrder] = static_cast<std::uint8_t>(order);
            r[kOrder + 1] = static_cast<std::uint8_t>(order >> 8);
            r[kMask] = static_cast<std::uint8_t>(mask);
            r[kMask + 1] = static_cast<std::uint8_t>(mask >> 8);
        }
        v[c] = r;
    }
    return v;
}

// Notes the labels of a genotype (bytes: its record) not in seen yet, in copy order, as
// labels n, n + 1, ... of the cell.
inline void NoteNewLabels(const std::uint8_t* bytes, unsigned& seen, std::array<unsigned char, 10>& label, int& n) {
    const unsigned order = bytes[kOrder] | static_cast<unsigned>(bytes[kOrder + 1]) << 8;
    for (int i = 0; i < 4; ++i) {
        const unsigned d = (order >> (4 * i)) & 15;
        if (!(seen & (1u << d))) {
            seen |= 1u << d;
            label[n++] = static_cast<unsigned char>('0' + d);
        }
    }
}

// The entries of an allelic cell: the number of labels over 4 G (G genotypes), then each
// label's value and count, in order of first appearance.
void AppendAlleleEntries(std::vector<ShortEntry>& out, const std::array<std::int64_t, 10>& tally,
                         const std::array<unsigned char, 10>& label, int n, std::int64_t G) {
    out.push_back(ShortEntry{static_cast<double>(n), 4.0 * static_cast<double>(G)});
    for (int k = 0; k < n; ++k) {
        const double count = static_cast<double>(tally[label[k] - '0']);
        out.push_back(ShortEntry{AlleleValue(label[k]), count});
    }
}

// The text of a genotype's first copy that is no digit (or the empty label past the end
// of a short code), which the allele counting fails on.
void BadAlleleText(const GenotypeCodes& codes, std::uint32_t code, std::string& badText) {
    const GenotypeInfo& info = codes.info(code);
    const std::string_view text = codes.text(code);
    const auto i = static_cast<size_t>(info.firstBadAllele);
    badText.clear();
    if (i < text.size()) badText.push_back(text[i]);
}

// The allelic structure cell of one population from its genotypes [startPos, endPos),
// table: AllelesPerGenotype of the codes. Appends the entries to out and counts Ha on the
// way, or returns false with the text that is no allele.
bool CountAlleleCell(const GenotypeCodes& codes, const ByteLanes* table, const LocusGenotypes::Genotype* startPos,
                 const LocusGenotypes::Genotype* endPos, std::vector<ShortEntry>& out, std::string& badText,
                 HaCounts& ha) {
    // The copies of each label, summed in the lanes of a register over a run of genotypes
    // and then carried into tally; the labels in order of first appearance (genotype after
    // genotype, copy after copy). Locals of this loop, so that they stay in registers.
    std::array<std::int64_t, 10> tally{};
    std::array<unsigned char, 10> label{};
    int n = 0;
    unsigned seen = 0;
    HalfLanes lower{}, upper{};  // digits 0..7, then 8 and 9
    std::int64_t inRun = 0;
    std::int64_t G = 0, H = 0;  // genotypes (not missing), heterozygous ones
    for (const auto* g = startPos; g != endPos; ++g) {
        // Kind and labels read as bytes from the table, not from the register.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(table + g->code);
        const std::uint8_t kind = bytes[kKind];
        if (kind != kValid) {
            if (kind == kMissingCode) continue;
            BadAlleleText(codes, g->code, badText);
            return false;
        }
        G += g->count;
        H += g->count & -static_cast<std::int64_t>(bytes[kHeterozygous]);
        const unsigned mask = bytes[kMask] | static_cast<unsigned>(bytes[kMask + 1]) << 8;
        if (mask & ~seen) NoteNewLabels(bytes, seen, label, n);
        if (g->count > kRunLimit) {  // a population of many samples
            for (int d = 0; d < 10; ++d) tally[d] += bytes[d] * g->count;
            continue;
        }
        if (inRun + g->count > kRunLimit) {
            CarryLanes(lower, upper, tally);
            lower = upper = HalfLanes{};
            inRun = 0;
        }
        inRun += g->count;
        const ByteLanes r = table[g->code];
        const auto a = static_cast<std::uint16_t>(g->count);
        lower += LowerHalf(r) * a;
        upper += UpperHalf(r) * a;
    }
    CarryLanes(lower, upper, tally);
    ha = HaCounts{G, H, true};
    AppendAlleleEntries(out, tally, label, n, G);  // the frequencies: each count over 4 G
    return true;
}

}  // namespace

void allelischeStruktur1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::AllelStruktur);
    // Worked out on the first cell, from the codes every cell is counted with.
    std::once_flag built;
    std::vector<ByteLanes> perGenotype;
    FillStructure(
        ws, ws.AllelStruktur,
        [&](const GenotypeCodes& codes, const LocusGenotypes::Genotype* startPos, const LocusGenotypes::Genotype* endPos,
            std::vector<ShortEntry>& out, std::string& badText, HaCounts& ha) {
            std::call_once(built, [&] { perGenotype = AllelesPerGenotype(codes); });
            return CountAlleleCell(codes, perGenotype.data(), startPos, endPos, out, badText, ha);
        },
        true);
    ws.RechenStand = kStructureCurrent;
    ZeigenFreqAS(ws);
}

void ZeigenFreqAS(Workspace& ws) {
    ShowStructure(ws, ws.AllelStruktur, ws.StringGrid4, "Allel_", "   ", pages::AlleleStructure);
}

void genotypischeStruktur1Click(Workspace& ws) {
    CheckAnalysisSize(ws, MenuAnalysis::GenotypStruktur);
    FillStructure(ws, ws.GenotypStruktur,
                    [](const GenotypeCodes& codes, const LocusGenotypes::Genotype* startPos,
                       const LocusGenotypes::Genotype* endPos, std::vector<ShortEntry>& out, std::string& badText, HaCounts&) {
                        std::int64_t G = 0;
                        int n = 0;
                        for (const auto* g = startPos; g != endPos; ++g) {
                            const GenotypeInfo& info = codes.info(g->code);
                            if (info.missing) continue;
                            G += g->count;
                            ++n;
                            if (!info.hasValue) {
                                badText.assign(codes.text(g->code));
                                return false;
                            }
                        }
                        // The frequencies: each count over G.
                        out.push_back(ShortEntry{static_cast<double>(n), static_cast<double>(G)});
                        for (const auto* g = startPos; g != endPos; ++g) {
                            const GenotypeInfo& info = codes.info(g->code);
                            if (info.missing) continue;
                            out.push_back(ShortEntry{info.value, static_cast<double>(g->count)});
                        }
                        return true;
                    });
    ZeigenFreqGS(ws);
}

void ZeigenFreqGS(Workspace& ws) {
    ShowStructure(ws, ws.GenotypStruktur, ws.StringGrid3, "Gtyp_", "    ", pages::GenotypeStructure);
}

}  // namespace dv
