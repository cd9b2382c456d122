/*
 * Manages the storage behind the structure tables and answers lookups that lead from a population
 * and a selected locus back to the sample table. A structure table is filled after reset(), either
 * through allocate() or by handing over finished lists with aufnehmen(). The lookups read the grid
 * texts, where row 0 belongs to no population or sample.
 */
#include "genotype_data/workspace.h"

#include <algorithm>

#include "genotype_data/genotype_code.h"

namespace dv {

void StrukturTabelle::reset(int P, int L) {
    P_ = P < 0 ? 0 : P;
    L_ = L < 0 ? 0 : L;
    d_ = std::make_shared<Daten>();
    const size_t n = static_cast<size_t>(P_ + 1) * (L_ + 1);
    d_->cells.reserve(n);
    RaumVorbelegen(d_->cells);
    // A default Run is one entry at start 0 of piece 0, the shared (0, 0, 0), so untouched cells
    // need no entries of their own.
    d_->cells.assign(n, Run{});
}

int StrukturTabelle::nGerundet(double x) { return static_cast<int>(Runde(x)); }

void StrukturTabelle::allocate(int p, int l, int count) {
    // Must come before the reference below is taken, as it may replace d_.
    eigen();
    std::vector<Eintrag>& stueck = d_->stueck0;
    // The start is the size before growing: on a fresh table, count 3 gives start 1 and leaves 4
    // entries.
    d_->cells[index(p, l)] = Run{stueck.size(), count, 0};
    stueck.resize(stueck.size() + count, Eintrag{0, 0, 0});
}

std::uint32_t StrukturTabelle::aufnehmen(std::vector<KurzEintrag>&& liste) {
    eigen();
    d_->kurz.push_back(std::move(liste));
    // The size after the push numbers lists from 1; 0 stays reserved for stueck0.
    return static_cast<std::uint32_t>(d_->kurz.size());
}

Workspace::Workspace() = default;

std::array<TextTable*, 9> Workspace::grids() {
    return {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5,
            &StringGrid6, &StringGrid7, &StringGrid8, &StringGrid9};
}

std::string_view Workspace::lokusName(int l) const {
    if (l < 1 || static_cast<size_t>(l) >= AuswahlLoci.size()) return {};
    // Column 3 gives entry 1, the first locus.
    int idx = AuswahlLoci[l].c - 2;
    if (idx < 0 || static_cast<size_t>(idx) >= LociNamen.size()) return {};
    return LociNamen[idx];
}

std::string Workspace::probenOrt(int p, int l, std::int64_t r) const {
    std::string ort = "Population ";
    if (p >= 1 && p < StringGrid2.rowCount()) ort += StringGrid2.cell(0, p);
    if (r >= 1 && r < StringGrid1.rowCount()) {
        ort += ", Probe ";
        ort += StringGrid1.cell(2, static_cast<int>(r));
    }
    if (l >= 1) {
        ort += ", Locus ";
        ort += lokusName(l);
    }
    return ort;
}

std::int64_t Workspace::zeileMitGenotyp(int p, int l, std::string_view text) const {
    if (p < 1 || p >= StringGrid2.rowCount()) return 0;
    std::int64_t erste = 0, letzte = -1;
    try {
        erste = StrToInt(StringGrid2.cell(1, p));
        letzte = StrToInt(StringGrid2.cell(2, p));
    } catch (const std::exception&) {
        return 0;
    }
    const int c = lokusSpalte(l);
    for (std::int64_t r = std::max<std::int64_t>(erste, 1); r <= letzte && r < StringGrid1.rowCount(); ++r)
    {
        const std::string_view zelle = TrimLeadingBlanks(StringGrid1.cell(c, static_cast<int>(r)));
        // A one-character text matches anywhere in the cell, so "B" finds "AB"; longer texts must
        // equal the whole cell.
        if (zelle == text || (text.size() == 1 && zelle.find(text[0]) != std::string_view::npos)) return r;
    }
    return 0;
}

void Saubern(Workspace& ws) {
    for (TextTable* g : ws.grids()) g->clear();
}

}  // namespace dv
