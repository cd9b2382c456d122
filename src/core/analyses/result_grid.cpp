#include "analyses/result_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "analyses/locus_counts.h"
#include "analyses/structure.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/short_text.h"
#include "number_format/number_format.h"

namespace dv {

namespace {

constexpr std::uint64_t kZehner[19] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL};

constexpr int kFuenfMax = 27;  // 5^27 < 2^63
constexpr auto kFuenf = [] {
    std::array<std::uint64_t, kFuenfMax + 1> t{};
    t[0] = 1;
    for (int k = 1; k <= kFuenfMax; ++k) t[k] = t[k - 1] * 5;
    return t;
}();

// The two digits of 0 .. 99, one pair after the other.
constexpr auto kZiffernpaare = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The common case of SchnellFormat: |x| * 10^d below 10^9. The product in floating point
// is within 10^-7 of the exact one, and the 18-digit rounding moves it by less than
// 10^-8: so wherever the fraction of the product is more than 10^-6 away from one half,
// the place that is shown rounds the same way as the exact decimal form does, and the
// rounded product is the shown digits. Sets gerundet to them (|x| * 10^d rounded) where
// that holds, d <= 9 and the product is below grenze (at most 10^9); false otherwise.
constexpr double kZehnerD[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

inline bool KurzGerundet(int d, double x, double grenze, std::uint64_t& gerundet) {
    if (d < 0 || d > 9) return false;
    const double a = std::fabs(x);
    if (a != 0.0 && a < std::numeric_limits<double>::min()) return false;  // subnormal
    const double y = a * kZehnerD[d];
    if (!(y < grenze)) return false;  // also not a number
    const auto unten = static_cast<std::uint64_t>(y);  // y >= 0: the whole part
    const double rest = y - static_cast<double>(unten);
    if (std::fabs(rest - 0.5) <= 1e-6) return false;
    gerundet = unten + (rest > 0.5 ? 1 : 0);
    return true;
}

// KurzGerundet's digits as text, written so that it ends at `ende`; returns its length,
// 0 (rarely) where it leaves the value to SchnellFormat.
int KurzFormat(int d, double x, char* ende) {
    std::uint64_t gerundet;
    if (!KurzGerundet(d, x, 1e9, gerundet)) return 0;
    std::uint64_t wert = gerundet;
    char* p = ende;
    int stellen = d;
    for (; stellen >= 2; stellen -= 2) {
        const auto paar = static_cast<size_t>(wert % 100);
        wert /= 100;
        p -= 2;
        p[0] = kZiffernpaare[2 * paar];
        p[1] = kZiffernpaare[2 * paar + 1];
    }
    if (stellen == 1) {
        *--p = static_cast<char>('0' + wert % 10);
        wert /= 10;
    }
    if (d > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + wert % 10);
        wert /= 10;
    } while (wert != 0);
    if (std::signbit(x) && gerundet != 0) *--p = '-';  // no sign on a value shown as zero
    return static_cast<int>(ende - p);
}

// The eight decimal digits of n < 10^8, the first in the lowest byte, as ASCII: each half
// of four digits split into pairs and the pairs into digits, all lanes at once.
inline std::uint64_t AchtZiffern(std::uint64_t n) {
    const std::uint64_t x = (n / 10000) | ((n % 10000) << 32);
    std::uint64_t y = ((x * 10486) >> 20) & 0x0000007F0000007FULL;  // / 100 in each 32-bit lane
    y |= (x - y * 100) << 16;
    std::uint64_t z = ((y * 103) >> 10) & 0x000F000F000F000FULL;  // / 10 in each 16-bit lane
    z |= (y - z * 10) << 8;
    return z + 0x3030303030303030ULL;
}

// The digits w of a word (pos bytes) with the sign put before them and the bytes past
// the end padded (see KurzesWort); false when the sign does not fit.
inline bool WortFertig(std::uint64_t w, int pos, bool minus, std::uint64_t& wort, std::uint32_t& laenge) {
    if (minus) {
        if (pos == 8) return false;
        w = (w << 8) | std::uint64_t{'-'};
        ++pos;
    }
    if (pos < 8) w |= 0x6161616161616161ULL << (8 * pos);
    wort = w;
    laenge = static_cast<std::uint32_t>(pos);
    return true;
}

// The common case of KurzWort: 1 to 6 decimals and one digit before the point (a
// frequency, a distance), all d + 1 digits converted at once and the point put in
// between. False where the general way is needed.
inline bool EinStelligesWort(int d, double x, std::uint64_t& wort, std::uint32_t& laenge) {
    if (d < 1 || d > 6) return false;
    std::uint64_t gerundet;
    if (!KurzGerundet(d, x, kZehnerD[d + 1], gerundet) || gerundet >= kZehner[d + 1]) return false;
    const std::uint64_t ziffern = AchtZiffern(gerundet) >> (8 * (7 - d));  // the d + 1 digits, the first lowest
    std::uint64_t w = (ziffern & 0xFF) | (std::uint64_t{'.'} << 8) | ((ziffern >> 8) << 16);
    return WortFertig(w, d + 2, std::signbit(x) && gerundet != 0, wort, laenge);  // no sign on a value shown as zero
}

// KurzFormat's text of x as a word (see KurzesWort), worked out in registers, where it has
// at most eight bytes; false where it leaves the value to KurzFormat. The same rounding
// as there, so the same text.
bool KurzWort(int d, double x, std::uint64_t& wort, std::uint32_t& laenge) {
    if constexpr (std::endian::native != std::endian::little) return false;  // words in memory order
    if (EinStelligesWort(d, x, wort, laenge)) return true;
    std::uint64_t gerundet;
    if (d > 7 || !KurzGerundet(d, x, 1e8, gerundet)) return false;
    const std::uint64_t ganz = gerundet / kZehner[d];
    int m = 1;  // digits of the whole part
    while (m < 9 && ganz >= kZehner[m]) ++m;
    const bool minus = std::signbit(x) && gerundet != 0;  // no sign on a value shown as zero
    const int n = (minus ? 1 : 0) + m + (d > 0 ? 1 + d : 0);
    if (n > 8) return false;
    std::uint64_t w = AchtZiffern(ganz) >> (8 * (8 - m));
    int pos = m;
    if (d > 0) {
        w |= std::uint64_t{'.'} << (8 * pos);
        ++pos;
        w |= (AchtZiffern(gerundet % kZehner[d]) >> (8 * (8 - d))) << (8 * pos);
        pos += d;
    }
    return WortFertig(w, pos, minus, wort, laenge);
}

// The text that FormatFloatAppend writes for x, computed with integer arithmetic for the
// magnitudes and decimal places that result grids show: x is rounded exactly to 18
// significant digits, and that decimal form is rounded at the last shown place, a 5 in
// the first dropped digit going away from zero. Returns false, writing nothing, where it
// leaves the value to FormatFloatAppend: very small or large magnitudes, 18 or more
// digits shown, values that are not finite, and an exact tie at the 18th digit.
bool SchnellFormat(int d, double x, std::string& out) {
    if (d < 0 || d > 17) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negativ = (bits >> 63) != 0;
    const int ex = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t bruchBits = bits & ((std::uint64_t{1} << 52) - 1);
    if (ex == 0x7FF || (ex == 0 && bruchBits != 0)) return false;
    if (ex == 0) {  // zero, with or without sign: no sign shown
        out += '0';
        if (d > 0) {
            out += '.';
            out.append(static_cast<size_t>(d), '0');
        }
        return true;
    }
    const std::uint64_t m = bruchBits | (std::uint64_t{1} << 52);
    const int e = ex - 1075;  // |x| = m * 2^e
    // Decimal exponent of the leading digit: estimated from the binary one, then
    // corrected by the size of the 18-digit result.
    int exp10 = ((e + 52) * 78913) >> 18;
    for (int versuch = 0; versuch < 3; ++versuch) {
        const int k = 17 - exp10;
        if (k < 0 || k > kFuenfMax) return false;
        const int sh = -(e + k);
        if (sh < 1 || sh > 120) return false;
        // |x| * 10^k = m * 5^k * 2^(e + k), rounded to the nearest integer.
        const unsigned __int128 N = static_cast<unsigned __int128>(m) * kFuenf[k];
        const unsigned __int128 eins = 1;
        unsigned __int128 q = N >> sh;
        const unsigned __int128 rest = N & ((eins << sh) - 1);
        const unsigned __int128 halb = eins << (sh - 1);
        if (rest == halb) return false;
        if (rest > halb) ++q;
        if (q >= kZehner[18]) {
            ++exp10;
            continue;
        }
        if (q < kZehner[17]) {
            --exp10;
            continue;
        }
        const std::uint64_t ziffern = static_cast<std::uint64_t>(q);  // 18 digits, the first at 10^exp10
        const int keep = exp10 + 1 + d;  // digits up to the last shown place
        if (keep >= 18) return false;
        std::uint64_t wert = 0;  // |x| rounded, times 10^d
        if (keep >= 0) {
            wert = ziffern / kZehner[18 - keep];
            if ((ziffern / kZehner[17 - keep]) % 10 >= 5) ++wert;
        }
        if (negativ && wert != 0) out += '-';
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, wert / kZehner[d]);
        out.append(buf, r.ptr);
        if (d > 0) {
            out += '.';
            r = std::to_chars(buf, buf + sizeof buf, wert % kZehner[d]);
            const size_t n = static_cast<size_t>(r.ptr - buf);
            out.append(static_cast<size_t>(d) - n, '0');
            out.append(buf, n);
        }
        return true;
    }
    return false;
}
}  // namespace

ZahlenText::ZahlenText(std::string_view muster, std::int64_t werte)
    : decimals_(DezimalStellen(muster)),
      naechstesWachsen_(werte >= kGrossesRaster ? size_t{1} << kSlotBits : static_cast<size_t>(-1)),
      schluessel_(size_t{1} << kSlotBits),
      laenge_(size_t{1} << kSlotBits, 0),
      texte_(size_t{1} << kSlotBits) {
    buf_.reserve(64);
}

void ZahlenText::wachsen() {
    neue_ = 0;
    gefragt_ = 0;
    if (slotBits_ >= kSlotBitsGross) {
        naechstesWachsen_ = static_cast<size_t>(-1);
        return;
    }
    slotBits_ += 2;
    const size_t n = size_t{1} << slotBits_;
    naechstesWachsen_ = n;
    // Made afresh: what the old tables held is not taken along.
    schluessel_ = decltype(schluessel_)(n);
    laenge_.assign(n, 0);
    texte_ = decltype(texte_)(n);
}

std::string_view ZahlenText::neu(size_t i, std::uint64_t bits, double x) {
    Text& t = texte_[i];
    // The common case straight into the slot, ending at its end: at most 9 + 1 + 9 + 1
    // bytes. KurzFormat writes nothing where it leaves the value to the general way.
    if (const int n = KurzFormat(decimals_, x, t.text + sizeof t.text); n > 0) {
        t.start = static_cast<std::uint8_t>(sizeof t.text - n);
        laenge_[i] = static_cast<std::uint8_t>(n);
        schluessel_[i] = {bits, n <= 8 ? KurzesWort(t.text + t.start, static_cast<size_t>(n)) : 0};
        return {t.text + t.start, static_cast<size_t>(n)};
    }
    buf_.clear();
    if (!SchnellFormat(decimals_, x, buf_)) FormatFloatAppend(decimals_, x, buf_);
    if (!buf_.empty() && buf_.size() <= sizeof t.text) {
        t.start = 0;
        std::memcpy(t.text, buf_.data(), buf_.size());
        laenge_[i] = static_cast<std::uint8_t>(buf_.size());
        schluessel_[i] = {bits, buf_.size() <= 8 ? KurzesWort(t.text, buf_.size()) : 0};
    } else {
        laenge_[i] = 0;  // the slot's old value is gone
    }
    return buf_;
}

void ZahlenText::neuesWort(size_t i, std::uint64_t bits, double x, ZellQuelle::Leser::Wort& out) {
    std::uint64_t w;
    std::uint32_t n;
    if (KurzWort(decimals_, x, w, n)) {
        schluessel_[i] = {bits, w};
        laenge_[i] = static_cast<std::uint8_t>(n) | kNurWort;
        out.bytes = w;
        out.laenge = n;
        out.passt = true;
        return;
    }
    const std::string_view t = neu(i, bits, x);
    if (!(laenge_[i] != 0 && schluessel_[i].bits == bits)) {  // too long for a slot
        out.bytes = 0;
        out.laenge = static_cast<std::uint32_t>(t.size());
        out.passt = false;
        return;
    }
    out.bytes = schluessel_[i].wort;
    out.laenge = laenge_[i];
    out.passt = laenge_[i] <= 8;
}

std::string_view GanzzahlText::operator()(std::int64_t v) {
    auto r = std::to_chars(buf_, buf_ + sizeof buf_, v);
    return {buf_, static_cast<size_t>(r.ptr - buf_)};
}

namespace {

// The texts of a result grid: row 0 the headings; below it, text columns on the left (a
// population's name, or a pair's number and the names of its two populations), then the
// numbers of a table [row][col], and for pairs their means in the column before. It holds
// on to the numbers of the run that built it (shared with the workspace's table until
// that is computed afresh), so it goes on showing that run.
class ZahlenQuelle final : public ZellQuelle {
public:
    struct Aufbau {
        std::vector<std::string> kopf;              // row 0, every column
        std::vector<std::string> namen;             // population names, [p] from 1
        std::vector<std::array<int, 2>> paare;      // pair rows: (i, j) of row q; empty: population rows
        std::vector<double> mittel;                 // pair rows: the number of column 3, [q]
        std::shared_ptr<const Zahlen> werte;
        int werteSpalten = 0;                       // columns of the table
        int versatz = 0;                            // a number column c shows table column c - versatz
        int zeilen = 1;
        std::string muster;
    };

    explicit ZahlenQuelle(Aufbau a) : a_(std::move(a)), textSpalten_(a_.paare.empty() ? 1 : 3) {}

    int colCount() const override { return static_cast<int>(a_.kopf.size()); }
    int rowCount() const override { return a_.zeilen; }
    void text(int col, int row, std::string& out) const override {
        if (col < 0 || row < 0 || col >= colCount() || row >= rowCount()) return;
        std::call_once(eigenerGebildet_, [this] { eigener_ = std::make_unique<Lesen>(*this); });
        out += eigener_->text(col, row);
    }
    std::unique_ptr<ZellQuelle::Leser> leser() const override { return std::make_unique<Lesen>(*this); }

private:
    class Lesen final : public ZellQuelle::Leser {
    public:
        explicit Lesen(const ZahlenQuelle& q)
            : q_(q.a_),
              textSpalten_(q.textSpalten_),
              zahl_(q.a_.muster, static_cast<std::int64_t>(q.a_.zeilen) * q.a_.werteSpalten) {}
        std::string_view text(int col, int row) override {
            if (row == 0) return q_.kopf[col];
            if (col < textSpalten_) {
                if (q_.paare.empty()) return q_.namen[row];
                if (col == 0) return ganz_(row);
                return q_.namen[q_.paare[row][col - 1]];
            }
            if (col == textSpalten_ && !q_.paare.empty()) return zahl_(q_.mittel[row]);
            return zahl_((*q_.werte)[static_cast<size_t>(row) * q_.werteSpalten + (col - q_.versatz)]);
        }
        void woerter(int row, int c0, int n, Wort* out) override {
            // The heading, names, pair numbers and means (few) one by one.
            const int ersteZahl = textSpalten_ + (q_.paare.empty() ? 0 : 1);
            int i = 0;
            for (; i < n && (row == 0 || c0 + i < ersteZahl); ++i) Leser::woerter(row, c0 + i, 1, out + i);
            // The numbers of the row: a run of the table's row.
            if (i == n) return;
            const double* w =
                q_.werte->data() + static_cast<size_t>(row) * q_.werteSpalten + (c0 + i - q_.versatz);
            zahl_.woerter(w, n - i, out + i);
        }

    private:
        const Aufbau& q_;
        int textSpalten_;
        ZahlenText zahl_;
        GanzzahlText ganz_;
    };

    Aufbau a_;
    int textSpalten_;
    mutable std::once_flag eigenerGebildet_;
    mutable std::unique_ptr<Lesen> eigener_;  // for text(), read on one thread
};

// Shows a result grid: as the source's cells written into the grid, or as the source
// itself when the grid has more than gespeichertBis cells.
void ZahlenZeigen(TextTable& grid, std::shared_ptr<const ZahlenQuelle> quelle, std::int64_t gespeichertBis) {
    const int C = quelle->colCount(), R = quelle->rowCount();
    if (static_cast<std::int64_t>(C) * R > gespeichertBis) {
        grid.setQuelle(std::move(quelle));
        return;
    }
    if (grid.hatQuelle()) grid.clear();  // from now on the grid holds its texts again
    // Column by column: each column of the grid is filled from top to bottom.
    grid.reserve(C, R);
    const auto leser = quelle->leser();
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r) grid.setCell(c, r, leser->text(c, r));
    grid.setRowCount(R);
    grid.setColCount(C);
}

}  // namespace

void ZeigePopulationsTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, bool mitMittel,
                             std::int64_t gespeichertBis) {
    const int P = werte.rows() > 0 ? werte.rows() - 1 : 0;
    const int L = werte.cols() > 0 ? werte.cols() - 1 : 0;
    ZahlenQuelle::Aufbau a;
    a.kopf.emplace_back("Population");
    if (mitMittel) a.kopf.emplace_back("Mittelwert");
    for (int l = 1; l <= L; ++l) a.kopf.emplace_back(ws.lokusName(l));
    a.namen.resize(static_cast<size_t>(P) + 1);
    for (int p = 1; p <= P; ++p) a.namen[p].assign(ws.StringGrid2.cell(0, p));
    a.werte = werte.geteilt();
    a.werteSpalten = werte.cols();
    a.versatz = mitMittel ? 1 : 0;  // column of locus l is l + versatz
    a.zeilen = P + 1;
    a.muster = ws.FormatMuster;
    ZahlenZeigen(grid, std::make_shared<const ZahlenQuelle>(std::move(a)),
                 GespeichertBis(ws, gespeichertBis, kZahlenZellenGespeichert));
}

void ZeigePaarTabelle(const Workspace& ws, TextTable& grid, const Matrix& werte, const std::vector<double>& mittel,
                      std::int64_t gespeichertBis) {
    const int Q = werte.rows() > 0 ? werte.rows() - 1 : 0;
    const int L = werte.cols() > 0 ? werte.cols() - 1 : 0;
    int P = 1;  // the number of populations that gives Q pairs
    while (static_cast<std::int64_t>(P) * (P - 1) / 2 < Q) ++P;

    ZahlenQuelle::Aufbau a;
    a.kopf = {"Paar", "Population_i", "Population_j", "Mittelwert"};
    for (int l = 1; l <= L; ++l) a.kopf.emplace_back(ws.lokusName(l));
    a.namen.resize(static_cast<size_t>(P) + 1);
    for (int p = 1; p <= P; ++p) a.namen[p].assign(ws.StringGrid2.cell(0, p));
    a.paare.resize(static_cast<size_t>(Q) + 1);
    a.mittel.assign(static_cast<size_t>(Q) + 1, 0.0);
    int q = 0;
    for (int i = 1; i < P && q < Q; ++i)
        for (int j = i + 1; j <= P && q < Q; ++j) {
            ++q;
            a.paare[q] = {i, j};
            a.mittel[q] = q < static_cast<int>(mittel.size()) ? mittel[q] : 0.0;
        }
    a.werte = werte.geteilt();
    a.werteSpalten = werte.cols();
    a.versatz = 3;  // column of locus l is l + 3
    a.zeilen = Q + 1;
    a.muster = ws.FormatMuster;
    ZahlenZeigen(grid, std::make_shared<const ZahlenQuelle>(std::move(a)),
                 GespeichertBis(ws, gespeichertBis, kZahlenZellenGespeichert));
}

int AlleleAnzahl(const StrukturTabelle& s, int p, int l) {
    if (p < 1 || l < 1 || p > s.P() || l > s.L()) return 0;
    const int n = s.n(p, l);
    if (n <= 0) return 0;
    const int vorhanden = s.entryCount(p, l) - 1;
    return n < vorhanden ? n : vorhanden;
}

void StrukturAktualisieren(Workspace& ws) {
    if (ws.RechenStand != kStrukturAktuell) allelischeStruktur1Click(ws);
}

}  // namespace dv
