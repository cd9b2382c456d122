#include "analyses/result_grid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "analyses/locus_counts.h"
#include "analyses/structure.h"
#include "genotype_data/genotype_code.h"
#include "number_format/number_format.h"

namespace dv {

namespace {
constexpr int kSlotBits = 12;  // 4096 remembered values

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
// rounded product is the shown digits. Writes the text so that it ends at `ende` and
// returns its length; 0 (rarely) where it leaves the value to SchnellFormat.
int KurzFormat(int d, double x, char* ende) {
    static constexpr double kZehnerD[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (d < 0 || d > 9) return 0;
    const double a = std::fabs(x);
    if (a != 0.0 && a < std::numeric_limits<double>::min()) return 0;  // subnormal
    const double y = a * kZehnerD[d];
    if (!(y < 1e9)) return 0;  // also not a number
    const auto unten = static_cast<std::uint64_t>(y);  // y >= 0: the whole part
    const double rest = y - static_cast<double>(unten);
    if (std::fabs(rest - 0.5) <= 1e-6) return 0;
    const std::uint64_t gerundet = unten + (rest > 0.5 ? 1 : 0);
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

ZahlenText::ZahlenText(std::string_view muster)
    : decimals_(DezimalStellen(muster)), slots_(static_cast<size_t>(1) << kSlotBits) {
    buf_.reserve(64);
}

std::string_view ZahlenText::operator()(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    Slot& s = slots_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
    if (s.used && s.bits == bits) return {s.text, s.len};
    // The common case straight into the slot: at most 9 + 1 + 9 + 1 bytes.
    char kurz[24];
    if (const int n = KurzFormat(decimals_, x, kurz + sizeof kurz); n > 0) {
        s.used = true;
        s.bits = bits;
        s.len = static_cast<std::uint8_t>(n);
        std::memcpy(s.text, kurz + sizeof kurz - n, static_cast<size_t>(n));
        return {s.text, s.len};
    }
    buf_.clear();
    if (!SchnellFormat(decimals_, x, buf_)) FormatFloatAppend(decimals_, x, buf_);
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
    for (int l = 1; l <= L; ++l) grid.setCell(l + versatz, 0, ws.lokusName(l));
    // The locus columns shared out over the cores.
    ZahlenParallel(grid, ws.FormatMuster, L, [&](int l0, int l1, const ZahlSchreiber& schreibe) {
        for (int l = l0; l < l1; ++l)
            for (int p = 1; p <= P; ++p) schreibe(l + versatz, p, werte.at(p, l));
    });
    grid.setRowCount(P + 1);
    grid.setColCount(L + 1 + versatz);
}

void ZahlenParallel(TextTable& grid, std::string_view muster, int L,
                    const std::function<void(int, int, const ZahlSchreiber&)>& fuellen) {
    // A cell whose text does not fit the block as it is gets its text on this thread
    // afterwards.
    std::vector<std::vector<ZahlSchreiber::Spaeter>> spaeter(static_cast<size_t>(std::max(L, 0)) + 2);
    ParallelUeberLoci(L, [&](int l0, int l1) { fuellen(l0, l1, ZahlSchreiber(grid, muster, spaeter[l0])); });
    for (const auto& rest : spaeter)
        for (const auto& s : rest) grid.setCell(s.col, s.row, s.text);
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
