#pragma once
// The genotype code of a sample at a locus, and the text-to-number conversions the
// analyses and the reader rely on (decimal point always ".", messages in German).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dv {

// Removes leading characters with codes up to 32 (blanks, tabs, control characters).
std::string_view TrimLeadingBlanks(std::string_view s);
// Removes such characters on both sides.
std::string_view TrimBlanks(std::string_view s);

// A genotype is missing when, after its leading blanks, it is exactly "xxxx".
inline bool IsMissing(std::string_view trimmedCode) { return trimmedCode == "xxxx"; }

// Copy i (0..3) of a trimmed genotype code as a one-character text; empty past the end.
inline std::string_view AlleleCopy(std::string_view trimmedCode, int i) {
    return static_cast<size_t>(i) < trimmedCode.size() ? trimmedCode.substr(i, 1) : std::string_view{};
}

// A genotype counts as heterozygous unless its four copies (as one-character texts,
// empty past the end) are all the same. Only the first four characters are looked at:
// a code of one to three characters mixes characters with empty texts, an empty code is
// four empty texts, and four characters are compared as one 32-bit word, since this runs
// for every genotype cell.
inline bool IsHeterozygous(std::string_view trimmedCode) {
    if (trimmedCode.size() >= 4) {
        std::uint32_t v;
        std::memcpy(&v, trimmedCode.data(), 4);
        return v != (v & 0xFFu) * 0x01010101u;
    }
    return !trimmedCode.empty();
}

// Text to 32-bit signed integer: optional blanks, optional sign, decimal digits.
// Throws Error("'%s' ist kein gültiger Integerwert") with the text as given.
std::int32_t StrToInt(std::string_view s);

// Text to a 64-bit floating-point number: optional surrounding blanks, optional sign,
// digits with an optional "." fraction and an optional exponent. Throws
// Error("'%s' ist kein gültiger Gleitkommawert") with the text as given.
double StrToFloat(std::string_view s);

// Rounds a whole number held as a floating-point value to the nearest integer.
std::int64_t Round(double x);

// Decimal text of an integer, no sign for positive values, no leading zeros.
std::string IntToStr(std::int64_t v);

}  // namespace dv
