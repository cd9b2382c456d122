#pragma once
// Large tables that several threads fill at once (the do of every pair at every locus, the
// entries of a structure table) get their memory from the system in one call before they
// are filled: page faults of two threads in the same process wait on each other, and one
// call costs less than a fault per page.
#include <cstddef>
#include <vector>

namespace dv {

// Tables from this size on are worth the call.
inline constexpr std::size_t kVorbelegenAb = std::size_t{4} << 20;

// Asks the system to back the whole pages inside [p, p + bytes) with memory now. A request
// only: nothing changes where the system cannot, and the contents stay what they were.
void SeitenVorbelegen(void* p, std::size_t bytes);

// Makes room for n elements in v; a new block of kVorbelegenAb bytes or more is backed
// with memory at once (see SeitenVorbelegen).
template <class T, class A>
void PlatzVorbelegt(std::vector<T, A>& v, std::size_t n) {
    if (n <= v.capacity()) return;
    v.reserve(n);
    if (n * sizeof(T) >= kVorbelegenAb) SeitenVorbelegen(v.data(), n * sizeof(T));
}

}  // namespace dv
