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
// half, each half checked and turned into indexes of the direct table alike.
__attribute__((target("avx2"))) bool Avx2(const char* f, int voll, const std::uint32_t* direkt, std::uint32_t xxxx,
                                          std::uint16_t* ziel) {
    bool alle = true;
    const __m256i null = _mm256_set1_epi8('0');
    const __m256i neun = _mm256_set1_epi8(9);
    const __m256i leer = _mm256_set1_epi8(32);
    const __m256i x = _mm256_set1_epi8('x');
    // The four digits of each cell side by side, then two-digit pairs, then the index.
    const __m256i ordnen = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                            0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
    const __m256i zehnEins = _mm256_set1_epi16(0x010A);  // bytes 10, 1
    const __m256i hundertEins = _mm256_set1_epi32(0x00010064);  // words 100, 1
    int k = 0;
    for (; k + 6 <= voll; k += 6, f += 30) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 15));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        const __m256i d = _mm256_sub_epi8(v, null);
        const auto ziffer = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, neun), d)));
        const auto istX = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, x)));
        const auto trenner = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, leer), v)));
        const __m256i paare = _mm256_maddubs_epi16(_mm256_shuffle_epi8(d, ordnen), zehnEins);
        alignas(32) std::uint32_t index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_madd_epi16(paare, hundertEins));
        for (int i = 0; i < 6; ++i) {
            const int b = 5 * (i % 3) + 16 * (i / 3);  // the cell's first byte in the register
            const bool ziffern = ((ziffer >> b) & 0xF) == 0xF;
            const bool fehlend = ((istX >> b) & 0xF) == 0xF;
            const bool getrennt = (trenner >> (b + 4)) & 1;
            const std::uint32_t j = ziffern ? index[i % 3 + 4 * (i / 3)] : 0;
            std::uint32_t code = ziffern ? direkt[j] : fehlend ? xxxx : 0;
            code = getrennt ? code : 0;
            const bool da = code != 0 && code < kZelleOffen;
            alle &= da;
            ziel[k + i] = da ? static_cast<std::uint16_t>(code) : kZelleOffen;
        }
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
