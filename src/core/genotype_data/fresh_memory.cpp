#include "genotype_data/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace dv {

void PrefaultPages(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const long s = ::sysconf(_SC_PAGESIZE);
    if (s <= 0) return;
    const auto pageSize = static_cast<std::uintptr_t>(s);
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(pageSize - 1);
    if (end <= start) return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    // On a virtual machine the host may map a page for the guest only when the program
    // first reaches it, which costs about as much again as the system's own fault. A read
    // of one byte per page takes that here too, and leaves the contents as they were.
    unsigned char sum = 0;
    for (std::uintptr_t a = start; a < end; a += pageSize) sum ^= *reinterpret_cast<const volatile unsigned char*>(a);
    static_cast<void>(sum);
#else
    (void)p;
    (void)bytes;
#endif
}

bool PiecewisePrefault::takePiece() {
    const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
    if (k >= kNone) return false;
    const std::uintptr_t base = begin_ / kPiece * kPiece;
    const std::uintptr_t a = std::max(begin_, base + k * kPiece);
    if (a >= end_) return false;
    const std::uintptr_t e = std::min(end_, base + (k + 1) * kPiece);
    PrefaultPages(reinterpret_cast<void*>(a), e - a);
    return true;
}

}  // namespace dv
