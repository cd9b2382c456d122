/*
 * Turns genotype cell text into numbers and numbers into text. Both parsers strip blanks first,
 * check the syntax by hand and throw Error quoting the text as it was passed in, so a caller gets
 * either a complete conversion or an exception. The functions keep no state, and the trimming ones
 * return views into the caller's characters, which must outlive them.
 */
#include "genotype_data/genotype_code.h"

#include <charconv>
#include <cmath>

#include "genotype_data/errors.h"

namespace dv {

// The cast matters where char is signed: a byte such as 0xFC would otherwise be negative and be
// dropped as a blank.
std::string_view TrimLeadingBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
    return s.substr(i);
}

std::string_view TrimBlanks(std::string_view s) {
    s = TrimLeadingBlanks(s);
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
    return s.substr(0, n);
}

namespace {
[[noreturn]] void NotAnInteger(std::string_view s) {
    throw Error("'" + PrintableText(s) + "' ist kein g\xfcltiger Integerwert");
}
[[noreturn]] void NotAFloat(std::string_view s) {
    throw Error("'" + PrintableText(s) + "' ist kein g\xfcltiger Gleitkommawert");
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::int32_t StrToInt(std::string_view s) {
    std::string_view t = TrimLeadingBlanks(s);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) NotAnInteger(s);
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) NotAnInteger(s);
        v = v * 10 + (t[i] - '0');
        // Checked after each digit, so v cannot overflow 64 bits however long the text is.
        // 2147483648 passes here for the sake of "-2147483648"; the check after the sign refuses
        // it when positive.
        if (v > 2147483648LL) NotAnInteger(s);
    }
    if (neg) v = -v;
    if (v > 2147483647LL) NotAnInteger(s);
    return static_cast<std::int32_t>(v);
}

double StrToFloat(std::string_view s) {
    std::string_view t = TrimBlanks(s);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Counts the digits on both sides of the point together: "5." and ".5" pass, "." does not.
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) NotAFloat(s);
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) NotAFloat(s);
    }
    if (i != t.size()) NotAFloat(s);
    std::string_view num = t;
    // from_chars accepts a leading minus but no plus.
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(num.data(), num.data() + num.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large for a double: refused like any other bad text; too small gives 0.
        size_t e = num.find_first_of("eE");
        bool underflow = e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-';
        if (!underflow) NotAFloat(s);
        return 0.0;
    }
    if (res.ec != std::errc()) NotAFloat(s);
    return v;
}

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
std::int64_t Round(double x) { return static_cast<std::int64_t>(std::llround(x)); }

std::string IntToStr(std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace dv
