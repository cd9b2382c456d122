/*
 * Sets up the cell and entry storage of the structure tables, and turns population, locus and
 * sample numbers into names and rows by way of the grids. A table is reset first, then filled by
 * allocate or by adopt followed by setRun. The lookups give an empty name or row 0 for numbers out
 * of range.
 */
#include "genotype_data/workspace.h"

#include <algorithm>

#include "genotype_data/genotype_code.h"

namespace dv {

void StructureTable::reset(int P, int L) {
    P_ = P < 0 ? 0 : P;
    L_ = L < 0 ? 0 : L;
    // Fresh storage also drops the locus names and adopted lists, so names have to be set after
    // the reset.
    d_ = std::make_shared<Storage>();
    const size_t n = static_cast<size_t>(P_ + 1) * (L_ + 1);
    d_->cells.reserve(n);
    PrefaultReservedRoom(d_->cells);
    // A default Run points to the zero entry at the start of piece 0, which untouched cells share.
    d_->cells.assign(n, Run{});
}

int StructureTable::nRounded(double x) { return static_cast<int>(Round(x)); }

void StructureTable::allocate(int p, int l, int count) {
    makeOwn();
    std::vector<Entry>& piece = d_->piece0;
    // The start is the size before the resize: after a reset, a count of 3 gives start 1, and the
    // next run starts at 4.
    d_->cells[index(p, l)] = Run{piece.size(), count, 0};
    piece.resize(piece.size() + count, Entry{0, 0, 0});
}

std::uint32_t StructureTable::adopt(std::vector<ShortEntry>&& entries) {
    makeOwn();
    d_->shortLists.push_back(std::move(entries));
    // The size after the push is the piece number, counted from 1 because 0 means piece0.
    return static_cast<std::uint32_t>(d_->shortLists.size());
}

Workspace::Workspace() = default;

std::array<TextTable*, 9> Workspace::grids() {
    return {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5,
            &StringGrid6, &StringGrid7, &StringGrid8, &StringGrid9};
}

std::string_view Workspace::locusName(int l) const {
    if (l < 1 || static_cast<size_t>(l) >= AuswahlLoci.size()) return {};
    // Column 3 gives LociNamen[1], the first locus.
    int idx = AuswahlLoci[l].c - 2;
    if (idx < 0 || static_cast<size_t>(idx) >= LociNamen.size()) return {};
    return LociNamen[idx];
}

std::string Workspace::samplePlace(int p, int l, std::int64_t r) const {
    std::string place = "Population ";
    if (p >= 1 && p < StringGrid2.rowCount()) place += StringGrid2.cell(0, p);
    if (r >= 1 && r < StringGrid1.rowCount()) {
        place += ", Probe ";
        place += StringGrid1.cell(2, static_cast<int>(r));
    }
    if (l >= 1) {
        place += ", Locus ";
        place += locusName(l);
    }
    return place;
}

std::int64_t Workspace::rowWithGenotype(int p, int l, std::string_view text) const {
    if (p < 1 || p >= StringGrid2.rowCount()) return 0;
    std::int64_t firstRow = 0, lastRow = -1;
    try {
        firstRow = StrToInt(StringGrid2.cell(1, p));
        lastRow = StrToInt(StringGrid2.cell(2, p));
    } catch (const std::exception&) {
        return 0;
    }
    const int c = locusColumn(l);
    for (std::int64_t r = std::max<std::int64_t>(firstRow, 1); r <= lastRow && r < StringGrid1.rowCount(); ++r)
    {
        const std::string_view cellText = TrimLeadingBlanks(StringGrid1.cell(c, static_cast<int>(r)));
        // A one-character text matches anywhere in the cell, so "A" finds "BA"; longer texts must
        // equal the whole cell.
        if (cellText == text || (text.size() == 1 && cellText.find(text[0]) != std::string_view::npos)) return r;
    }
    return 0;
}

void Saubern(Workspace& ws) {
    for (TextTable* g : ws.grids()) g->clear();
}

}  // namespace dv
