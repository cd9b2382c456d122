/*
 * Turns cell texts into small codes and keeps those codes row after row in one vector. A text is
 * looked up by its shape in one of three tables; a new one goes through neu, which stores it and
 * works out its meaning once. A row is opened by neueZeile or zeileImRaum, then kept by fertig or
 * dropped by verwerfen before the next begins. ProbenTabelle::text goes the other way, from column
 * and row back to text.
 */
#include "genotype_data/genotype_matrix.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "genotype_data/errors.h"
#include "genotype_data/four_digit_cells.h"
#include "genotype_data/genotype_code.h"

namespace dv {
namespace {

constexpr std::uint64_t kLeer = ~std::uint64_t{0};  // length byte 0xFF: no text

// A text of up to seven bytes as one key: its bytes and its length.
std::uint64_t Pack(std::string_view t) {
    std::uint64_t key = 0;
    if (!t.empty()) std::memcpy(&key, t.data(), t.size());
    if constexpr (std::endian::native == std::endian::big) key >>= 8 * (8 - t.size());
    // The length in the top byte separates texts differing only in trailing zero bytes; being at
    // most 7, it keeps any key from equalling kLeer.
    return key | (static_cast<std::uint64_t>(t.size()) << 56);
}

// What the analyses make of a cell text: they look at it without its leading blanks.
GenotypInfo Deuten(std::string_view text) {
    const std::string_view t = TrimLeadingBlanks(text);
    GenotypInfo g;
    g.fehlend = IstFehlend(t);
    g.heterozygot = IstHeterozygot(t);
    try {
        g.wert = StrToFloat(t);
        g.wertGueltig = true;
    } catch (const Fehler&) {
        // The genotypic structure converts the text again where it meets it, and fails there.
    }
    // Stops at the first copy that is no digit: "12a4" gives 2, with only the first two labels
    // filled, as character codes.
    g.allelFehler = -1;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<size_t>(i) >= t.size() || t[i] < '0' || t[i] > '9') {
            g.allelFehler = static_cast<std::int8_t>(i);
            break;
        }
        g.allele[i] = static_cast<unsigned char>(t[i]);
    }
    return g;
}

std::atomic<std::uint64_t> letzteKennung{0};

}  // namespace

GenotypMatrix::GenotypMatrix(int ersteZeile, int ersteSpalte)
    : ersteZeile_(ersteZeile), ersteSpalte_(ersteSpalte), kennung_(++letzteKennung) {}

// 1024 slots match the initial shift_ of 64 - 10. The empty text must come first: it takes code 0,
// so 0 can mean "not met" in direkt_ and "empty" in a cell.
GenotypCodes::GenotypCodes() : slots_(1024, Slot{kLeer, 0}), direkt_(10000, 0) {
    start_.push_back(0);
    code(std::string_view{});
}

std::uint32_t GenotypCodes::code(std::string_view text) {
    if (text.size() == 4 && VierZiffern(text.data())) return vierZiffern(text.data());
    if (text.size() > 7) {
        auto it = lang_.find(std::string(text));
        if (it != lang_.end()) return it->second;
        const std::uint32_t c = neu(text);
        lang_.emplace(std::string(text), c);
        return c;
    }
    const std::uint64_t key = Pack(text);
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].key == key) return slots_[i].code;
        if (slots_[i].key == kLeer) break;
    }
    const std::uint32_t c = neu(text);
    // At most half full: 1024 slots take 512 texts and the 513th doubles them, so a probe always
    // meets a free slot.
    if (2 * (belegt_ + 1) > slots_.size()) wachsen();
    // The slot is sought again because neu may have entered the trimmed text, and wachsen changes
    // shift_ and moves the entries.
    i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[i].key != kLeer) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{key, c};
    ++belegt_;
    return c;
}

// All tables get entry c before the trimmed text is coded, so the nested call takes the next
// number: " 12" as 5 makes a new "12" 6. The nesting ends there, as a trimmed text has no leading
// blanks.
std::uint32_t GenotypCodes::neu(std::string_view text) {
    const auto c = static_cast<std::uint32_t>(info_.size());
    pool_.append(text);
    start_.push_back(pool_.size());
    info_.push_back(Deuten(text));
    info_[c].genotyp = c;
    genotyp_.push_back(c);
    const std::string_view t = TrimLeadingBlanks(text);
    if (t.size() != text.size()) {
        const std::uint32_t g = code(std::string(t));  // the pool may move while t is added
        info_[c].genotyp = g;
        genotyp_[c] = g;
        mitLeerzeichen_ = true;
    }
    return c;
}

void GenotypCodes::wachsen() {
    std::vector<Slot> alt;
    alt.swap(slots_);
    slots_.assign(alt.size() * 2, Slot{kLeer, 0});
    // Twice the slots need one more hash bit: 2048 slots go with a shift of 53.
    --shift_;
    for (const Slot& s : alt) {
        if (s.key == kLeer) continue;
        size_t i = static_cast<size_t>((s.key * 0x9E3779B97F4A7C15ull) >> shift_);
        while (slots_[i].key != kLeer) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
    }
}

void GenotypMatrix::reserve(std::uint64_t zellen) { zellen_.reserve(zellen); }

void GenotypMatrix::neueZeile(int spalten) {
    offen_ = zellen_.size();
    benutzt_ = 0;
    zellen_.resize(offen_ + static_cast<std::uint64_t>(spalten > 0 ? spalten : 0), 0);
}

void GenotypMatrix::neueZeile(const std::uint16_t* codes, int spalten) {
    offen_ = zellen_.size();
    benutzt_ = spalten > 0 ? spalten : 0;
    zellen_.insert(zellen_.end(), codes, codes + benutzt_);
}

// The bounds check ensures that the resize stays within capacity; a reallocation would lose codes
// written past the stored cells.
void GenotypMatrix::zeileImRaum(std::uint64_t ab, int spalten) {
    offen_ = zellen_.size();
    benutzt_ = spalten > 0 ? spalten : 0;
    if (ab < offen_ || ab + static_cast<std::uint64_t>(benutzt_) > zellen_.capacity())
        throw std::logic_error("a row's codes outside the room of the genotype cells");
    zellen_.resize(offen_ + static_cast<std::uint64_t>(benutzt_));  // cells kept as they are
    // Source and target may overlap: five codes at 103 move to 100 when 100 cells are stored.
    if (ab != offen_)
        std::memmove(zellen_.data() + offen_, zellen_.data() + ab, static_cast<size_t>(benutzt_) * sizeof(std::uint16_t));
}

void GenotypMatrix::zellenFreigeben() {
    // Swapping with empty containers releases the memory, which clear() would not; start_ keeps
    // its 0 so that zeilen() gives 0.
    decltype(zellen_)().swap(zellen_);
    std::vector<std::uint64_t>{0}.swap(start_);
    std::unordered_map<std::uint64_t, std::uint32_t>().swap(gross_);
    offen_ = 0;
    benutzt_ = 0;
    freigegeben_ = true;
}

void GenotypMatrix::fertig() {
    // Cuts the row after its last used column: ten opened, column 3 set last, four kept.
    zellen_.resize(offen_ + static_cast<std::uint64_t>(benutzt_));
    start_.push_back(zellen_.size());
}

void GenotypMatrix::verwerfen() {
    // Large codes are keyed by cell, so those of the dropped row must go before its cells are
    // reused.
    for (auto it = gross_.begin(); it != gross_.end();) it = it->first >= offen_ ? gross_.erase(it) : std::next(it);
    zellen_.resize(offen_);
    benutzt_ = 0;
}

std::unique_ptr<GenotypMatrix> GenotypMatrix::ausTabelle(const TextTable& t, const std::vector<int>& spalten) {
    auto m = std::make_unique<GenotypMatrix>(0, 0);
    std::vector<TextTable::Spalte> quellen;
    quellen.reserve(spalten.size());
    for (int c : spalten) quellen.push_back(t.spalte(c));
    const int n = static_cast<int>(spalten.size());
    for (int r = 0; r < t.rowCount(); ++r) {
        m->neueZeile(n);
        for (int j = 0; j < n; ++j) {
            const std::string_view text = quellen[j][r];
            if (!text.empty()) m->set(j, m->codes_.code(text));
        }
        m->fertig();
    }
    return m;
}

void ProbenTabelle::text(int col, int row, std::string& out) const {
    if (col < 0 || row < 0) return;
    if (row == 0) {
        if (static_cast<size_t>(col) < kopf_.size()) out += kopf_[col];
        return;
    }
    const int i = row - 1;
    // A row shown but not yet stored, such as the spare one while reading, adds nothing.
    if (i >= matrix_.zeilen()) return;
    switch (col) {
        case 0: out += IntToStr(row); return;
        case 1: out += namen_[pop_[i]]; return;
        case 2: out += IntToStr(probe_[i]); return;
        default: out += matrix_.codes().text(matrix_.code(i, col - 3));
    }
}

}  // namespace dv
