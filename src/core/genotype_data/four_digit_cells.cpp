#include "genotype_data/four_digit_cells.h"

#include <bit>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DV_WITH_AVX2 1
#endif

namespace dv {
namespace {

// "xxxx" read as four bytes in the machine's order.
constexpr std::uint32_t kMissingWord = 0x78787878u;

inline std::uint16_t CellCode(const char* f, const std::uint32_t* direct, std::uint32_t xxxx, bool& allFound) {
    if constexpr (std::endian::native != std::endian::little) {  // the words below are little-endian
        allFound = false;
        return kCellNotFound;
    }
    std::uint32_t v;
    std::memcpy(&v, f, 4);
    std::uint32_t code = 0;
    if (static_cast<unsigned char>(f[4]) <= 32) {
        if (FourDigits(f)) {
            // The digits' offsets from '0' give the direct index in two multiplications.
            const std::uint32_t z = v - 0x30303030u;
            const std::uint32_t t = z * 10 + (z >> 8);  // bytes 0 and 2: two-digit pairs
            code = direct[(t & 0xFF) * 100 + ((t >> 16) & 0xFF)];
        } else if (v == kMissingWord) {
            code = xxxx;
        }
    }
    const bool found = code != 0 && code < kCellNotFound;
    allFound &= found;
    return found ? static_cast<std::uint16_t>(code) : kCellNotFound;
}

#ifdef DV_WITH_AVX2
// Six cells at a time: cells 0-2 in the low half of a register, cells 3-5 in the high
// half, each half checked and turned into indexes of the direct table alike. Every cell
// gets a lane of 32 bits (lanes 0-2 and 4-5): its four bytes' checks side by side, its
// index, its code looked up; lanes 3 and 7 stay empty.
__attribute__((target("avx2"))) bool Avx2(const char* f, int full, const std::uint32_t* direct, std::uint32_t xxxx,
                                          std::uint16_t* out) {
    bool allFound = true;
    const __m256i digitZero = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i blank = _mm256_set1_epi8(32);
    const __m256i x = _mm256_set1_epi8('x');
    const __m256i allOnes = _mm256_set1_epi32(-1);
    // The four bytes of each cell side by side in its lane, then two-digit pairs, then the index.
    const __m256i gather = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                            0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
    // The byte after each cell, four times in its lane.
    const __m256i after = _mm256_setr_epi8(4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, -1, -1, -1, -1,  //
                                            4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, -1, -1, -1, -1);
    const __m256i tenAndOne = _mm256_set1_epi16(0x010A);  // bytes 10, 1
    const __m256i hundredAndOne = _mm256_set1_epi32(0x00010064);  // words 100, 1
    const __m256i missingCode = _mm256_set1_epi32(static_cast<int>(xxxx));
    const __m256i notFound = _mm256_set1_epi32(kCellNotFound);
    const __m256i highest = _mm256_set1_epi32(kCellNotFound - 1);
    // Codes of 16 bits, the first two bytes of each lane, to the low 6 bytes of each half.
    const __m256i pack = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            0, 1, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int k = 0;
    for (; k + 6 <= full; k += 6, f += 30) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 15));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i d = _mm256_sub_epi8(v, digitZero);
        const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d);
        const __m256i isX = _mm256_cmpeq_epi8(v, x);
        const __m256i separator = _mm256_cmpeq_epi8(_mm256_min_epu8(v, blank), v);
        const __m256i digits = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(digit, gather), allOnes);
        const __m256i missing = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(isX, gather), allOnes);
        const __m256i separated = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(separator, after), allOnes);
        const __m256i pairs = _mm256_maddubs_epi16(_mm256_shuffle_epi8(d, gather), tenAndOne);
        // Indexes only where a cell is four digits (0 elsewhere: a lane looked up in vain).
        const __m256i index = _mm256_and_si256(_mm256_madd_epi16(pairs, hundredAndOne), digits);
        alignas(32) std::uint32_t i[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
        const __m256i lookedUp =
            _mm256_setr_epi32(static_cast<int>(direct[i[0]]), static_cast<int>(direct[i[1]]),
                              static_cast<int>(direct[i[2]]), 0, static_cast<int>(direct[i[4]]),
                              static_cast<int>(direct[i[5]]), static_cast<int>(direct[i[6]]), 0);
        __m256i code = _mm256_or_si256(_mm256_and_si256(lookedUp, digits), _mm256_and_si256(missingCode, missing));
        code = _mm256_and_si256(code, separated);
        // Found: a code that is not 0 and below kCellNotFound.
        const __m256i found = _mm256_andnot_si256(_mm256_cmpeq_epi32(code, _mm256_setzero_si256()),
                                               _mm256_cmpeq_epi32(_mm256_min_epu32(code, highest), code));
        allFound &= (_mm256_movemask_ps(_mm256_castsi256_ps(found)) & 0x77) == 0x77;
        const __m256i packed = _mm256_shuffle_epi8(_mm256_blendv_epi8(notFound, code, found), pack);
        const std::uint64_t firstHalf = static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 0));
        const std::uint64_t secondHalf = static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 2));
        std::memcpy(out + k, &firstHalf, 6);
        std::memcpy(out + k + 3, &secondHalf, 6);
    }
    for (; k < full; ++k, f += 5) out[k] = CellCode(f, direct, xxxx, allFound);
    return allFound;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool FindFullCellsOneByOne(const char* f, int full, const std::uint32_t* direct, std::uint32_t xxxx,
                              std::uint16_t* out) {
    bool allFound = true;
    for (int k = 0; k < full; ++k, f += 5) out[k] = CellCode(f, direct, xxxx, allFound);
    return allFound;
}

bool FindFullCells(const char* f, int full, const std::uint32_t* direct, std::uint32_t xxxx, std::uint16_t* out) {
#ifdef DV_WITH_AVX2
    if (kHasAvx2) return Avx2(f, full, direct, xxxx, out);
#endif
    return FindFullCellsOneByOne(f, full, direct, xxxx, out);
}

}  // namespace dv
