/*
 * Copies a text byte by byte and spells out its control bytes in hex.
 */
#include "genotype_data/errors.h"

namespace dv {

std::string PrintableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, 0xE4 would be negative and fail the test below.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 32 && b != 127) {
            s += c;
            continue;
        }
        s += "\\x";
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

}  // namespace dv
