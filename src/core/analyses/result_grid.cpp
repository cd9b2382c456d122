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

constexpr std::uint64_t kPowersOfTen[19] = {1ULL,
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

constexpr int kPowersOfFiveMax = 27;  // 5^27 < 2^63
constexpr auto kPowersOfFive = [] {
    std::array<std::uint64_t, kPowersOfFiveMax + 1> t{};
    t[0] = 1;
    for (int k = 1; k <= kPowersOfFiveMax; ++k) t[k] = t[k - 1] * 5;
    return t;
}();

// The two digits of 0 .. 99, one pair after the other.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The common case of FastFormat: |x| * 10^d below 10^9. The product in floating point
// is within 10^-7 of the exact one, and the 18-digit rounding moves it by less than
// 10^-8: so wherever the fraction of the product is more than 10^-6 away from one half,
// the place that is shown rounds the same way as the exact decimal form does, and the
// rounded product is the shown digits. Sets rounded to them (|x| * 10^d rounded) where
// that holds, d <= 9 and the product is below limit (at most 10^9); false otherwise.
constexpr double kPowersOfTenD[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

inline bool ShortRounded(int d, double x, double limit, std::uint64_t& rounded) {
    if (d < 0 || d > 9) return false;
    const double a = std::fabs(x);
    if (a != 0.0 && a < std::numeric_limits<double>::min()) return false;  // subnormal
    const double y = a * kPowersOfTenD[d];
    if (!(y < limit)) return false;  // also not a number
    const auto wholePart = static_cast<std::uint64_t>(y);  // y >= 0: the whole part
    const double rest = y - static_cast<double>(wholePart);
    if (std::fabs(rest - 0.5) <= 1e-6) return false;
    rounded = wholePart + (rest > 0.5 ? 1 : 0);
    return true;
}

// ShortRounded's digits as text, written so that it ends at `endPos`; returns its length,
// 0 (rarely) where it leaves the value to FastFormat.
int ShortFormat(int d, double x, char* endPos) {
    std::uint64_t rounded;
    if (!ShortRounded(d, x, 1e9, rounded)) return 0;
    std::uint64_t value = rounded;
    char* p = endPos;
    int places = d;
    for (; places >= 2; places -= 2) {
        const auto twoDigits = static_cast<size_t>(value % 100);
        value /= 100;
        p -= 2;
        p[0] = kDigitPairs[2 * twoDigits];
        p[1] = kDigitPairs[2 * twoDigits + 1];
    }
    if (places == 1) {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    if (d > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (std::signbit(x) && rounded != 0) *--p = '-';  // no sign on a value shown as zero
    return static_cast<int>(endPos - p);
}

// The eight decimal digits of n < 10^8, the first in the lowest byte, as ASCII: each half
// of four digits split into pairs and the pairs into digits, all lanes at once.
inline std::uint64_t EightDigits(std::uint64_t n) {
    const std::uint64_t x = (n / 10000) | ((n % 10000) << 32);
    std::uint64_t y = ((x * 10486) >> 20) & 0x0000007F0000007FULL;  // / 100 in each 32-bit lane
    y |= (x - y * 100) << 16;
    std::uint64_t z = ((y * 103) >> 10) & 0x000F000F000F000FULL;  // / 10 in each 16-bit lane
    z |= (y - z * 10) << 8;
    return z + 0x3030303030303030ULL;
}

// The digits w of a word (pos bytes) with the sign put before them and the bytes past
// the end padded (see ShortWord); false when the sign does not fit.
inline bool FinishWord(std::uint64_t w, int pos, bool minus, std::uint64_t& word, std::uint32_t& length) {
    if (minus) {
        if (pos == 8) return false;
        w = (w << 8) | std::uint64_t{'-'};
        ++pos;
    }
    if (pos < 8) w |= 0x6161616161616161ULL << (8 * pos);
    word = w;
    length = static_cast<std::uint32_t>(pos);
    return true;
}

// The common case of NumberAsShortWord: 1 to 6 decimals and one digit before the point (a
// frequency, a distance), all d + 1 digits converted at once and the point put in
// between. False where the general way is needed.
inline bool OneDigitWord(int d, double x, std::uint64_t& word, std::uint32_t& length) {
    if (d < 1 || d > 6) return false;
    std::uint64_t rounded;
    if (!ShortRounded(d, x, kPowersOfTenD[d + 1], rounded) || rounded >= kPowersOfTen[d + 1]) return false;
    const std::uint64_t digits = EightDigits(rounded) >> (8 * (7 - d));  // the d + 1 digits, the first lowest
    std::uint64_t w = (digits & 0xFF) | (std::uint64_t{'.'} << 8) | ((digits >> 8) << 16);
    return FinishWord(w, d + 2, std::signbit(x) && rounded != 0, word, length);  // no sign on a value shown as zero
}

// ShortFormat's text of x as a word (see ShortWord), worked out in registers, where it has
// at most eight bytes; false where it leaves the value to ShortFormat. The same rounding
// as there, so the same text.
bool NumberAsShortWord(int d, double x, std::uint64_t& word, std::uint32_t& length) {
    if constexpr (std::endian::native != std::endian::little) return false;  // words in memory order
    if (OneDigitWord(d, x, word, length)) return true;
    std::uint64_t rounded;
    if (d > 7 || !ShortRounded(d, x, 1e8, rounded)) return false;
    const std::uint64_t whole = rounded / kPowersOfTen[d];
    int m = 1;  // digits of the whole part
    while (m < 9 && whole >= kPowersOfTen[m]) ++m;
    const bool minus = std::signbit(x) && rounded != 0;  // no sign on a value shown as zero
    const int n = (minus ? 1 : 0) + m + (d > 0 ? 1 + d : 0);
    if (n > 8) return false;
    std::uint64_t w = EightDigits(whole) >> (8 * (8 - m));
    int pos = m;
    if (d > 0) {
        w |= std::uint64_t{'.'} << (8 * pos);
        ++pos;
        w |= (EightDigits(rounded % kPowersOfTen[d]) >> (8 * (8 - d))) << (8 * pos);
        pos += d;
    }
    return FinishWord(w, pos, minus, word, length);
}

// Zero with d decimal places, with or without sign: no sign shown.
inline void AppendZero(int d, std::string& out) {
    out += '0';
    if (d > 0) {
        out += '.';
        out.append(static_cast<size_t>(d), '0');
    }
}

// |x| = m * 2^e rounded exactly to 18 significant digits: digits (from 10^17 up to
// 10^18 - 1), the first at 10^exp10. False for magnitudes out of reach and for an exact
// tie at the 18th digit.
inline bool EighteenDigits(std::uint64_t m, int e, std::uint64_t& digits, int& exp10) {
    // Decimal exponent of the leading digit: estimated from the binary one, then
    // corrected by the size of the 18-digit result.
    exp10 = ((e + 52) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 17 - exp10;
        if (k < 0 || k > kPowersOfFiveMax) return false;
        const int sh = -(e + k);
        if (sh < 1 || sh > 120) return false;
        // |x| * 10^k = m * 5^k * 2^(e + k), rounded to the nearest integer.
        const unsigned __int128 N = static_cast<unsigned __int128>(m) * kPowersOfFive[k];
        const unsigned __int128 one = 1;
        unsigned __int128 q = N >> sh;
        const unsigned __int128 rest = N & ((one << sh) - 1);
        const unsigned __int128 half = one << (sh - 1);
        if (rest == half) return false;
        if (rest > half) ++q;
        if (q >= kPowersOfTen[18]) {
            ++exp10;
            continue;
        }
        if (q < kPowersOfTen[17]) {
            --exp10;
            continue;
        }
        digits = static_cast<std::uint64_t>(q);
        return true;
    }
    return false;
}

// The 18 digits of EighteenDigits rounded at the d-th decimal place, a 5 in the first
// dropped digit going away from zero, and written with d decimal places. False, writing
// nothing, where 18 digits or more would be shown.
inline bool AppendRounded(std::uint64_t digits, int exp10, int d, bool negative, std::string& out) {
    const int keep = exp10 + 1 + d;  // digits up to the last shown place
    if (keep >= 18) return false;
    std::uint64_t value = 0;  // |x| rounded, times 10^d
    if (keep >= 0) {
        value = digits / kPowersOfTen[18 - keep];
        if ((digits / kPowersOfTen[17 - keep]) % 10 >= 5) ++value;
    }
    if (negative && value != 0) out += '-';
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value / kPowersOfTen[d]);
    out.append(buf, r.ptr);
    if (d > 0) {
        out += '.';
        r = std::to_chars(buf, buf + sizeof buf, value % kPowersOfTen[d]);
        const size_t n = static_cast<size_t>(r.ptr - buf);
        out.append(static_cast<size_t>(d) - n, '0');
        out.append(buf, n);
    }
    return true;
}

// The text that FormatFloatAppend writes for x, computed with integer arithmetic for the
// magnitudes and decimal places that result grids show: x is rounded exactly to 18
// significant digits, and that decimal form is rounded at the last shown place, a 5 in
// the first dropped digit going away from zero. Returns false, writing nothing, where it
// leaves the value to FormatFloatAppend: very small or large magnitudes, 18 or more
// digits shown, values that are not finite, and an exact tie at the 18th digit.
bool FastFormat(int d, double x, std::string& out) {
    if (d < 0 || d > 17) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int ex = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fractionBits = bits & ((std::uint64_t{1} << 52) - 1);
    if (ex == 0x7FF || (ex == 0 && fractionBits != 0)) return false;
    if (ex == 0) {
        AppendZero(d, out);
        return true;
    }
    const std::uint64_t m = fractionBits | (std::uint64_t{1} << 52);
    const int e = ex - 1075;  // |x| = m * 2^e
    std::uint64_t digits = 0;
    int exp10 = 0;
    return EighteenDigits(m, e, digits, exp10) && AppendRounded(digits, exp10, d, negative, out);
}
}  // namespace

NumberText::NumberText(std::string_view pattern, std::int64_t values)
    : decimals_(DecimalPlaces(pattern)),
      nextGrowth_(values >= kLargeGrid ? size_t{1} << kSlotBits : static_cast<size_t>(-1)),
      keys_(size_t{1} << kSlotBits),
      lengths_(size_t{1} << kSlotBits, 0),
      texts_(size_t{1} << kSlotBits) {
    buf_.reserve(64);
}

void NumberText::grow() {
    fresh_ = 0;
    asked_ = 0;
    if (slotBits_ >= kSlotBitsLarge) {
        nextGrowth_ = static_cast<size_t>(-1);
        return;
    }
    slotBits_ += 2;
    const size_t n = size_t{1} << slotBits_;
    nextGrowth_ = n;
    // Made afresh: what the old tables held is not taken along.
    keys_ = decltype(keys_)(n);
    lengths_.assign(n, 0);
    texts_ = decltype(texts_)(n);
}

std::string_view NumberText::formatNew(size_t i, std::uint64_t bits, double x) {
    Text& t = texts_[i];
    // The common case straight into the slot, ending at its end: at most 9 + 1 + 9 + 1
    // bytes. ShortFormat writes nothing where it leaves the value to the general way.
    if (const int n = ShortFormat(decimals_, x, t.text + sizeof t.text); n > 0) {
        t.start = static_cast<std::uint8_t>(sizeof t.text - n);
        lengths_[i] = static_cast<std::uint8_t>(n);
        keys_[i] = {bits, n <= 8 ? ShortWord(t.text + t.start, static_cast<size_t>(n)) : 0};
        return {t.text + t.start, static_cast<size_t>(n)};
    }
    buf_.clear();
    if (!FastFormat(decimals_, x, buf_)) FormatFloatAppend(decimals_, x, buf_);
    if (!buf_.empty() && buf_.size() <= sizeof t.text) {
        t.start = 0;
        std::memcpy(t.text, buf_.data(), buf_.size());
        lengths_[i] = static_cast<std::uint8_t>(buf_.size());
        keys_[i] = {bits, buf_.size() <= 8 ? ShortWord(t.text, buf_.size()) : 0};
    } else {
        lengths_[i] = 0;  // the slot's old value is gone
    }
    return buf_;
}

void NumberText::formatNewWord(size_t i, std::uint64_t bits, double x, CellSource::Reader::Word& out) {
    std::uint64_t w;
    std::uint32_t n;
    if (NumberAsShortWord(decimals_, x, w, n)) {
        keys_[i] = {bits, w};
        lengths_[i] = static_cast<std::uint8_t>(n) | kWordOnly;
        out.bytes = w;
        out.length = n;
        out.fits = true;
        return;
    }
    const std::string_view t = formatNew(i, bits, x);
    if (!(lengths_[i] != 0 && keys_[i].bits == bits)) {  // too long for a slot
        out.bytes = 0;
        out.length = static_cast<std::uint32_t>(t.size());
        out.fits = false;
        return;
    }
    out.bytes = keys_[i].word;
    out.length = lengths_[i];
    out.fits = lengths_[i] <= 8;
}

std::string_view IntegerText::operator()(std::int64_t v) {
    auto r = std::to_chars(buf_, buf_ + sizeof buf_, v);
    return {buf_, static_cast<size_t>(r.ptr - buf_)};
}

namespace {

// The texts of a result grid: row 0 the headings; below it, text columns on the left (a
// population's name, or a pair's number and the names of its two populations), then the
// numbers of a table [row][col], and for pairs their means in the column before. It holds
// on to the numbers of the run that built it (shared with the workspace's table until
// that is computed afresh), so it goes on showing that run.
class NumberSource final : public CellSource {
public:
    struct Layout {
        std::vector<std::string> headings;              // row 0, every column
        std::vector<std::string> names;             // population names, [p] from 1
        std::vector<std::array<int, 2>> pairs;      // pair rows: (i, j) of row q; empty: population rows
        std::vector<double> means;                 // pair rows: the number of column 3, [q]
        std::shared_ptr<const ValueVector> values;
        int valueColumns = 0;                       // columns of the table
        int offset = 0;                            // a number column c shows table column c - offset
        int totalRows = 1;
        std::string pattern;
    };

    explicit NumberSource(Layout a) : a_(std::move(a)), textColumns_(a_.pairs.empty() ? 1 : 3) {}

    int colCount() const override { return static_cast<int>(a_.headings.size()); }
    int rowCount() const override { return a_.totalRows; }
    void text(int col, int row, std::string& out) const override {
        if (col < 0 || row < 0 || col >= colCount() || row >= rowCount()) return;
        std::call_once(ownReaderMade_, [this] { ownReader_ = std::make_unique<NumberReader>(*this); });
        out += ownReader_->text(col, row);
    }
    std::unique_ptr<CellSource::Reader> reader() const override { return std::make_unique<NumberReader>(*this); }

private:
    class NumberReader final : public CellSource::Reader {
    public:
        explicit NumberReader(const NumberSource& q)
            : q_(q.a_),
              textColumns_(q.textColumns_),
              number_(q.a_.pattern, static_cast<std::int64_t>(q.a_.totalRows) * q.a_.valueColumns) {}
        std::string_view text(int col, int row) override {
            if (row == 0) return q_.headings[col];
            if (col < textColumns_) {
                if (q_.pairs.empty()) return q_.names[row];
                if (col == 0) return integer_(row);
                return q_.names[q_.pairs[row][col - 1]];
            }
            if (col == textColumns_ && !q_.pairs.empty()) return number_(q_.means[row]);
            return number_((*q_.values)[static_cast<size_t>(row) * q_.valueColumns + (col - q_.offset)]);
        }
        void words(int row, int c0, int n, Word* out) override {
            // The heading, names, pair numbers and means (few) one by one.
            const int firstNumberColumn = textColumns_ + (q_.pairs.empty() ? 0 : 1);
            int i = 0;
            for (; i < n && (row == 0 || c0 + i < firstNumberColumn); ++i) Reader::words(row, c0 + i, 1, out + i);
            // The numbers of the row: a run of the table's row.
            if (i == n) return;
            const double* w =
                q_.values->data() + static_cast<size_t>(row) * q_.valueColumns + (c0 + i - q_.offset);
            number_.words(w, n - i, out + i);
        }

    private:
        const Layout& q_;
        int textColumns_;
        NumberText number_;
        IntegerText integer_;
    };

    Layout a_;
    int textColumns_;
    mutable std::once_flag ownReaderMade_;
    mutable std::unique_ptr<NumberReader> ownReader_;  // for text(), read on one thread
};

// Shows a result grid: as the source's cells written into the grid, or as the source
// itself when the grid has more than heldUpTo cells.
void ShowNumbers(TextTable& grid, std::shared_ptr<const NumberSource> source, std::int64_t heldUpTo) {
    const int C = source->colCount(), R = source->rowCount();
    if (static_cast<std::int64_t>(C) * R > heldUpTo) {
        grid.setSource(std::move(source));
        return;
    }
    if (grid.hasSource()) grid.clear();  // from now on the grid holds its texts again
    // Column by column: each column of the grid is filled from top to bottom.
    grid.reserve(C, R);
    const auto reader = source->reader();
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < R; ++r) grid.setCell(c, r, reader->text(c, r));
    grid.setRowCount(R);
    grid.setColCount(C);
}

}  // namespace

void ShowPopulationTable(const Workspace& ws, TextTable& grid, const Matrix& values, bool withMean,
                             std::int64_t heldUpTo) {
    const int P = values.rows() > 0 ? values.rows() - 1 : 0;
    const int L = values.cols() > 0 ? values.cols() - 1 : 0;
    NumberSource::Layout a;
    a.headings.emplace_back("Population");
    if (withMean) a.headings.emplace_back("Mittelwert");
    for (int l = 1; l <= L; ++l) a.headings.emplace_back(ws.locusName(l));
    a.names.resize(static_cast<size_t>(P) + 1);
    for (int p = 1; p <= P; ++p) a.names[p].assign(ws.StringGrid2.cell(0, p));
    a.values = values.sharedValues();
    a.valueColumns = values.cols();
    a.offset = withMean ? 1 : 0;  // column of locus l is l + offset
    a.totalRows = P + 1;
    a.pattern = ws.FormatMuster;
    ShowNumbers(grid, std::make_shared<const NumberSource>(std::move(a)),
                 CellsHeldUpTo(ws, heldUpTo, kNumberCellsHeld));
}

void ShowPairTable(const Workspace& ws, TextTable& grid, const Matrix& values, const std::vector<double>& means,
                      std::int64_t heldUpTo) {
    const int Q = values.rows() > 0 ? values.rows() - 1 : 0;
    const int L = values.cols() > 0 ? values.cols() - 1 : 0;
    int P = 1;  // the number of populations that gives Q pairs
    while (static_cast<std::int64_t>(P) * (P - 1) / 2 < Q) ++P;

    NumberSource::Layout a;
    a.headings = {"Paar", "Population_i", "Population_j", "Mittelwert"};
    for (int l = 1; l <= L; ++l) a.headings.emplace_back(ws.locusName(l));
    a.names.resize(static_cast<size_t>(P) + 1);
    for (int p = 1; p <= P; ++p) a.names[p].assign(ws.StringGrid2.cell(0, p));
    a.pairs.resize(static_cast<size_t>(Q) + 1);
    a.means.assign(static_cast<size_t>(Q) + 1, 0.0);
    int q = 0;
    for (int i = 1; i < P && q < Q; ++i)
        for (int j = i + 1; j <= P && q < Q; ++j) {
            ++q;
            a.pairs[q] = {i, j};
            a.means[q] = q < static_cast<int>(means.size()) ? means[q] : 0.0;
        }
    a.values = values.sharedValues();
    a.valueColumns = values.cols();
    a.offset = 3;  // column of locus l is l + 3
    a.totalRows = Q + 1;
    a.pattern = ws.FormatMuster;
    ShowNumbers(grid, std::make_shared<const NumberSource>(std::move(a)),
                 CellsHeldUpTo(ws, heldUpTo, kNumberCellsHeld));
}

int AlleleCount(const StructureTable& s, int p, int l) {
    if (p < 1 || l < 1 || p > s.P() || l > s.L()) return 0;
    const int n = s.n(p, l);
    if (n <= 0) return 0;
    const int present = s.entryCount(p, l) - 1;
    return n < present ? n : present;
}

void UpdateStructure(Workspace& ws) {
    if (ws.RechenStand != kStructureCurrent) allelischeStruktur1Click(ws);
}

}  // namespace dv
