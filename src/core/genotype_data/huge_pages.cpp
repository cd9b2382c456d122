/*
 * Narrows a memory range to whole 2 MB pages and passes them to madvise.
 */
#include "genotype_data/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace dv {

void GrosseSeitenErbitten(const void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kSeite = std::uintptr_t{2} << 20;
    // Start rounds up, end rounds down: 3 MB to 7 MB becomes 4 to 6.
    const auto anfang = (reinterpret_cast<std::uintptr_t>(p) + kSeite - 1) & ~(kSeite - 1);
    const auto ende = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kSeite - 1);
    if (ende > anfang) ::madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace dv
