#include "genotype_data/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace dv {

void SeitenVorbelegen(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const long s = ::sysconf(_SC_PAGESIZE);
    if (s <= 0) return;
    const auto seite = static_cast<std::uintptr_t>(s);
    const std::uintptr_t anfang = (reinterpret_cast<std::uintptr_t>(p) + seite - 1) & ~(seite - 1);
    const std::uintptr_t ende = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(seite - 1);
    if (ende > anfang) ::madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace dv
