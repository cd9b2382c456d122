#pragma once
// Large tables that are filled once from start to end (the genotype codes of a file, the
// do of every pair at every locus) are asked to be backed by 2 MB pages: filling them
// then costs one page fault per 2 MB instead of one per 4 KB.
#include <cstddef>
#include <vector>

namespace dv {

// Tables from this size on are worth the request.
inline constexpr std::size_t kGrosseSeitenAb = std::size_t{4} << 20;

// Asks the system to back the whole 2 MB pages inside [p, p + bytes) with huge pages when
// they are first touched. A hint only: nothing changes where the system has none or
// refuses, and the memory stays what it was for every other purpose.
void GrosseSeitenErbitten(const void* p, std::size_t bytes);

// Makes room for n elements in v; a new block of kGrosseSeitenAb bytes or more is asked
// for 2 MB pages before its free part is first touched.
template <class T, class A>
void PlatzMitGrossenSeiten(std::vector<T, A>& v, std::size_t n) {
    if (n <= v.capacity()) return;
    v.reserve(n);
    if (n * sizeof(T) >= kGrosseSeitenAb) GrosseSeitenErbitten(v.data(), n * sizeof(T));
}

}  // namespace dv
