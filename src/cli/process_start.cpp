#include "cli/process_start.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dv::cli {

void PrepareHeap(std::uint64_t inputBytes) {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_ARENA_MAX, 1);
#ifdef MADV_HUGEPAGE
    // Three times the input, and at least 256 MB (the tables of many populations or
    // alleles outgrow a small file by far), but never more than half the machine's memory.
    constexpr std::uint64_t kSeite = std::uint64_t{2} << 20;
    const std::uint64_t dreifach = inputBytes < (std::uint64_t{1} << 60) ? 3 * inputBytes : std::uint64_t{1} << 60;
    std::uint64_t bytes = std::max<std::uint64_t>(std::uint64_t{256} << 20, dreifach);
    const long seiten = ::sysconf(_SC_PHYS_PAGES), seite = ::sysconf(_SC_PAGESIZE);
    if (seiten > 0 && seite > 0)
        bytes = std::min(bytes, static_cast<std::uint64_t>(seiten) * static_cast<std::uint64_t>(seite) / 2);
    if (bytes < 2 * kSeite) return;
    // Taken and freed at once: the heap keeps the room (see the thresholds above), and
    // the tables allocated later are placed in it. The advice is given while the block is
    // still taken, on the whole 2 MB pages inside it.
    void* block = std::malloc(static_cast<size_t>(bytes));
    if (block == nullptr) return;
    const auto anfang = (reinterpret_cast<std::uintptr_t>(block) + kSeite - 1) & ~(kSeite - 1);
    const auto ende = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kSeite - 1);
    if (ende > anfang) ::madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_HUGEPAGE);  // a hint
    std::free(block);
#endif
#else
    (void)inputBytes;
#endif
}

}  // namespace dv::cli
