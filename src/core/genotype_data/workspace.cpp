#include "genotype_data/workspace.h"

#include "genotype_data/genotype_code.h"

namespace dv {

void StrukturTabelle::reset(int P, int L) {
    P_ = P < 0 ? 0 : P;
    L_ = L < 0 ? 0 : L;
    d_ = std::make_shared<Daten>();
    d_->entries.assign(1, Eintrag{0, 0, 0});  // shared (0, 0, 0) of every untouched cell
    d_->cells.assign(static_cast<size_t>(P_ + 1) * (L_ + 1), Run{});
}

int StrukturTabelle::nGerundet(double x) { return static_cast<int>(Runde(x)); }

void StrukturTabelle::allocate(int p, int l, int count) {
    eigen();
    Run& r = d_->cells[index(p, l)];
    r.start = d_->entries.size();
    r.count = count;
    d_->entries.resize(d_->entries.size() + count, Eintrag{0, 0, 0});
}

Workspace::Workspace() = default;

std::array<TextTable*, 9> Workspace::grids() {
    return {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5,
            &StringGrid6, &StringGrid7, &StringGrid8, &StringGrid9};
}

std::string_view Workspace::lokusName(int l) const {
    if (l < 1 || static_cast<size_t>(l) >= AuswahlLoci.size()) return {};
    int idx = AuswahlLoci[l].c - 2;
    if (idx < 0 || static_cast<size_t>(idx) >= LociNamen.size()) return {};
    return LociNamen[idx];
}

void Saubern(Workspace& ws) {
    for (TextTable* g : ws.grids()) g->clear();
}

}  // namespace dv
