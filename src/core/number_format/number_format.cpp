#include "number_format/number_format.h"

#include <charconv>
#include <cmath>

#include "genotype_data/workspace.h"

namespace dv {

std::string FormatPatternFor(int decimals) {
    if (decimals <= 0) return "0";
    return "0." + std::string(static_cast<size_t>(decimals), '0');
}

int DecimalPlaces(std::string_view pattern) {
    size_t dot = pattern.find('.');
    if (dot == std::string_view::npos) return 0;
    int d = 0;
    for (size_t i = dot + 1; i < pattern.size(); ++i)
        if (pattern[i] == '0') ++d;
    return d;
}

void FormatFloatAppend(int decimals, double x, std::string& out) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(x)) { out += "NAN"; return; }
    if (std::isinf(x)) { out += x < 0 ? "-INF" : "INF"; return; }

    // The value's decimal form to 18 significant digits: d.ddddddddddddddddde±X.
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
    char digits[20];
    int nd = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    int exp10 = 0;  // the value is d.ddd × 10^exp10; the text has no terminating NUL
    const char* e = p + 1;
    if (e < res.ptr && *e == '+') ++e;
    std::from_chars(e, res.ptr, exp10);
    const int intDigits = exp10 + 1;  // digits before the decimal point (may be <= 0)

    // Keep intDigits + decimals digits of the 18; round the first dropped one away from zero.
    int keep = intDigits + decimals;
    bool roundUp = false;
    if (keep < nd) {
        if (keep >= 0) roundUp = digits[keep] >= '5';
        if (keep < 0) keep = 0;
    } else {
        keep = nd;
    }
    // Kept digits as a small array; a carry may add a leading 1.
    char kept[24];
    int nk = keep;
    for (int i = 0; i < keep; ++i) kept[i] = digits[i];
    int lead = intDigits;  // position of the decimal point within kept[] (counted in digits)
    if (roundUp) {
        int i = nk - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            for (int j = nk; j > 0; --j) kept[j] = kept[j - 1];
            kept[0] = '1';
            ++nk;
            ++lead;
        }
    }
    // Digit at decimal position k (k < 0: fraction), from kept[] placed with `lead`.
    auto digitAt = [&](int idx) -> char { return (idx >= 0 && idx < nk) ? kept[idx] : '0'; };

    bool allZero = true;
    for (int i = 0; i < nk; ++i)
        if (kept[i] != '0') { allZero = false; break; }
    if (x < 0 && !allZero) out += '-';
    if (lead <= 0) {
        out += '0';
    } else {
        for (int i = 0; i < lead; ++i) out += digitAt(i);
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k) out += digitAt(lead + k);
    }
}

std::string FormatFloat(int decimals, double x) {
    std::string s;
    FormatFloatAppend(decimals, x, s);
    return s;
}

std::string SpinEdit1Change(Workspace& ws, int& value) {
    if (value < 0) value = 0;
    ws.FormatMuster = FormatPatternFor(value);
    return ws.FormatMuster;
}

}  // namespace dv

namespace dv {

void AppendMachineNumber(std::string& out, double x, int decimals) {
    if (decimals >= 0) {
        FormatFloatAppend(decimals, x, out);
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    out.append(buf, r.ptr);
}

}  // namespace dv
