/*
 * Turns computed numbers into grid text and gives the analyses shared access to the allele
 * structure. The formatters hand out views of their own storage, which the table filler passes
 * straight to the grid. Analyses bring the structure up to date first, then read its entries.
 */
#include "analyses/result_grid.h"

#include <charconv>
#include <cstring>

#include "analyses/structure.h"
#include "genotype_data/genotype_code.h"
#include "main_window/number_format.h"

namespace dv {

namespace {
constexpr int kSlotBits = 12;  // 4096 remembered values
}

ZahlenText::ZahlenText(std::string_view muster)
    : decimals_(DezimalStellen(muster)), slots_(static_cast<size_t>(1) << kSlotBits) {
    buf_.reserve(64);
}

// The view points into a slot or buf_, so a later call may overwrite it.
std::string_view ZahlenText::operator()(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The product's top 12 bits pick one of 4096 slots; a colliding value simply replaces the
    // earlier one.
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (s.used && s.bits == bits) return {s.text, s.len};
    buf_.clear();
    FormatFloatAppend(decimals_, x, buf_);
    // Text too long for a slot is not remembered and gets formatted again each time.
    if (buf_.size() <= sizeof s.text) {
        s.used = true;
        s.bits = bits;
        s.len = static_cast<std::uint8_t>(buf_.size());
        std::memcpy(s.text, buf_.data(), buf_.size());
    }
    return buf_;
}

std::string_view GanzzahlText::operator()(std::int64_t v) {
    auto r = std::to_chars(buf_, buf_ + sizeof buf_, v);
    return {buf_, static_cast<size_t>(r.ptr - buf_)};
}

void ZeigePopulationsTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, bool mitMittel) {
    const int P = werte.rows() > 0 ? werte.rows() - 1 : 0;
    const int L = werte.cols() > 0 ? werte.cols() - 1 : 0;
    // With means, locus 1 lands in column 2, otherwise in column 1.
    const int versatz = mitMittel ? 1 : 0;  // column of locus l is l + versatz
    ZahlenText zahl(ws.FormatMuster);

    // Column by column: each column of the grid is filled from top to bottom.
    grid.reserve(L + 1 + versatz, P + 1);
    grid.setCell(0, 0, "Population");
    for (int p = 1; p <= P; ++p) grid.setCell(0, p, ws.StringGrid2.cell(0, p));
    if (mitMittel) {
        grid.setCell(1, 0, "Mittelwert");
        for (int p = 1; p <= P; ++p) grid.setCell(1, p, zahl(werte.at(p, 0)));
    }
    for (int l = 1; l <= L; ++l) {
        grid.setCell(l + versatz, 0, ws.lokusName(l));
        for (int p = 1; p <= P; ++p) grid.setCell(l + versatz, p, zahl(werte.at(p, l)));
    }
    grid.setRowCount(P + 1);
    grid.setColCount(L + 1 + versatz);
}

int AlleleAnzahl(const StrukturTabelle& s, int p, int l) {
    if (p < 1 || l < 1 || p > s.P() || l > s.L()) return 0;
    const int n = s.n(p, l);
    if (n <= 0) return 0;
    // Entry 0 is the header, so 5 entries cap n at 4.
    const int vorhanden = s.entryCount(p, l) - 1;
    return n < vorhanden ? n : vorhanden;
}

// A recalculation also refills StringGrid4 and switches the upper page.
void StrukturAktualisieren(Workspace& ws) {
    if (ws.RechenStand != kStrukturAktuell) allelischeStruktur1Click(ws);
}

}  // namespace dv
