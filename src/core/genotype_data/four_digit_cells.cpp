#include "genotype_data/four_digit_cells.h"

#include <bit>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DV_MIT_AVX2 1
#endif

namespace dv {
namespace {

// "xxxx" read as four bytes in the machine's order.
constexpr std::uint32_t kFehlendWort = 0x78787878u;

inline std::uint16_t Zelle(const char* f, const std::uint32_t* direkt, std::uint32_t xxxx, bool& alle) {
    if constexpr (std::endian::native != std::endian::little) {  // the words below are little-endian
        alle = false;
        return kZelleOffen;
    }
    std::uint32_t v;
    std::memcpy(&v, f, 4);
    std::uint32_t code = 0;
    if (static_cast<unsigned char>(f[4]) <= 32) {
        if (VierZiffern(f)) {
            // The digits' offsets from '0' give the direct index in two multiplications.
            const std::uint32_t z = v - 0x30303030u;
            const std::uint32_t t = z * 10 + (z >> 8);  // bytes 0 and 2: two-digit pairs
            code = direkt[(t & 0xFF) * 100 + ((t >> 16) & 0xFF)];
        } else if (v == kFehlendWort) {
            code = xxxx;
        }
    }
    const bool da = code != 0 && code < kZelleOffen;
    alle &= da;
    return da ? static_cast<std::uint16_t>(code) : kZelleOffen;
}

#ifdef DV_MIT_AVX2
// Six cells at a time: cells 0-2 in the low half of a register, cells 3-5 in the high
// half, each half checked and turned into indexes of the direct table alike. Every cell
// gets a lane of 32 bits (lanes 0-2 and 4-5): its four bytes' checks side by side, its
// index, its code looked up; lanes 3 and 7 stay empty.
__attribute__((target("avx2"))) bool Avx2(const char* f, int voll, const std::uint32_t* direkt, std::uint32_t xxxx,
                                          std::uint16_t* ziel) {
    bool alle = true;
    const __m256i null = _mm256_set1_epi8('0');
    const __m256i neun = _mm256_set1_epi8(9);
    const __m256i leer = _mm256_set1_epi8(32);
    const __m256i x = _mm256_set1_epi8('x');
    const __m256i eins = _mm256_set1_epi32(-1);
    // The four bytes of each cell side by side in its lane, then two-digit pairs, then the index.
    const __m256i ordnen = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                            0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
    // The byte after each cell, four times in its lane.
    const __m256i danach = _mm256_setr_epi8(4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, -1, -1, -1, -1,  //
                                            4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, -1, -1, -1, -1);
    const __m256i zehnEins = _mm256_set1_epi16(0x010A);  // bytes 10, 1
    const __m256i hundertEins = _mm256_set1_epi32(0x00010064);  // words 100, 1
    const __m256i fehlendCode = _mm256_set1_epi32(static_cast<int>(xxxx));
    const __m256i offen = _mm256_set1_epi32(kZelleOffen);
    const __m256i hoechster = _mm256_set1_epi32(kZelleOffen - 1);
    // Codes of 16 bits, the first two bytes of each lane, to the low 6 bytes of each half.
    const __m256i packen = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            0, 1, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int k = 0;
    for (; k + 6 <= voll; k += 6, f += 30) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 15));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i d = _mm256_sub_epi8(v, null);
        const __m256i ziffer = _mm256_cmpeq_epi8(_mm256_min_epu8(d, neun), d);
        const __m256i istX = _mm256_cmpeq_epi8(v, x);
        const __m256i trenner = _mm256_cmpeq_epi8(_mm256_min_epu8(v, leer), v);
        const __m256i ziffern = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(ziffer, ordnen), eins);
        const __m256i fehlend = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(istX, ordnen), eins);
        const __m256i getrennt = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(trenner, danach), eins);
        const __m256i paare = _mm256_maddubs_epi16(_mm256_shuffle_epi8(d, ordnen), zehnEins);
        // Indexes only where a cell is four digits (0 elsewhere: a lane looked up in vain).
        const __m256i index = _mm256_and_si256(_mm256_madd_epi16(paare, hundertEins), ziffern);
        alignas(32) std::uint32_t i[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
        const __m256i nachgeschlagen =
            _mm256_setr_epi32(static_cast<int>(direkt[i[0]]), static_cast<int>(direkt[i[1]]),
                              static_cast<int>(direkt[i[2]]), 0, static_cast<int>(direkt[i[4]]),
                              static_cast<int>(direkt[i[5]]), static_cast<int>(direkt[i[6]]), 0);
        __m256i code = _mm256_or_si256(_mm256_and_si256(nachgeschlagen, ziffern), _mm256_and_si256(fehlendCode, fehlend));
        code = _mm256_and_si256(code, getrennt);
        // Found: a code that is not 0 and below kZelleOffen.
        const __m256i da = _mm256_andnot_si256(_mm256_cmpeq_epi32(code, _mm256_setzero_si256()),
                                               _mm256_cmpeq_epi32(_mm256_min_epu32(code, hoechster), code));
        alle &= (_mm256_movemask_ps(_mm256_castsi256_ps(da)) & 0x77) == 0x77;
        const __m256i gepackt = _mm256_shuffle_epi8(_mm256_blendv_epi8(offen, code, da), packen);
        const std::uint64_t erste = static_cast<std::uint64_t>(_mm256_extract_epi64(gepackt, 0));
        const std::uint64_t zweite = static_cast<std::uint64_t>(_mm256_extract_epi64(gepackt, 2));
        std::memcpy(ziel + k, &erste, 6);
        std::memcpy(ziel + k + 3, &zweite, 6);
    }
    for (; k < voll; ++k, f += 5) ziel[k] = Zelle(f, direkt, xxxx, alle);
    return alle;
}

const bool kHatAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool VolleZellenFindenEinzeln(const char* f, int voll, const std::uint32_t* direkt, std::uint32_t xxxx,
                              std::uint16_t* ziel) {
    bool alle = true;
    for (int k = 0; k < voll; ++k, f += 5) ziel[k] = Zelle(f, direkt, xxxx, alle);
    return alle;
}

bool VolleZellenFinden(const char* f, int voll, const std::uint32_t* direkt, std::uint32_t xxxx, std::uint16_t* ziel) {
#ifdef DV_MIT_AVX2
    if (kHatAvx2) return Avx2(f, voll, direkt, xxxx, ziel);
#endif
    return VolleZellenFindenEinzeln(f, voll, direkt, xxxx, ziel);
}

}  // namespace dv
