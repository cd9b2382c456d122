#include "genotype_data/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace dv {

void SeitenVorbelegen(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const long s = ::sysconf(_SC_PAGESIZE);
    if (s <= 0) return;
    const auto seite = static_cast<std::uintptr_t>(s);
    const std::uintptr_t anfang = (reinterpret_cast<std::uintptr_t>(p) + seite - 1) & ~(seite - 1);
    const std::uintptr_t ende = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(seite - 1);
    if (ende <= anfang) return;
    ::madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_POPULATE_WRITE);
    // On a virtual machine the host may map a page for the guest only when the program
    // first reaches it, which costs about as much again as the system's own fault. A read
    // of one byte per page takes that here too, and leaves the contents as they were.
    unsigned char summe = 0;
    for (std::uintptr_t a = anfang; a < ende; a += seite) summe ^= *reinterpret_cast<const volatile unsigned char*>(a);
    static_cast<void>(summe);
#else
    (void)p;
    (void)bytes;
#endif
}

bool StueckweiseVorbelegen::einStueck() {
    const std::size_t k = naechstes_.fetch_add(1, std::memory_order_relaxed);
    if (k >= kKeines) return false;
    const std::uintptr_t basis = anfang_ / kStueck * kStueck;
    const std::uintptr_t a = std::max(anfang_, basis + k * kStueck);
    if (a >= ende_) return false;
    const std::uintptr_t e = std::min(ende_, basis + (k + 1) * kStueck);
    SeitenVorbelegen(reinterpret_cast<void*>(a), e - a);
    return true;
}

}  // namespace dv
