#pragma once
// Short cell texts as machine words: most cells of the grids (genotype codes, sample
// numbers, formatted frequencies) are at most eight bytes long and are checked and
// copied as one word.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dv {

// The n <= 8 bytes from p in a word, in memory order, 'a' in the bytes past them: copies of
// fixed size, so that no call to a general copy is made for each short cell.
inline std::uint64_t ShortWord(const char* p, size_t n) {
    std::uint64_t v = 0x6161616161616161ull;
    switch (n) {
        case 8: std::memcpy(&v, p, 8); break;
        case 7: std::memcpy(&v, p, 7); break;
        case 6: std::memcpy(&v, p, 6); break;
        case 5: std::memcpy(&v, p, 5); break;
        case 4: std::memcpy(&v, p, 4); break;
        case 3: std::memcpy(&v, p, 3); break;
        case 2: std::memcpy(&v, p, 2); break;
        case 1: std::memcpy(&v, p, 1); break;
        default: break;
    }
    return v;
}

}  // namespace dv
