#pragma once
// Memory backed ahead of its first use, on a thread that has nothing else to do: the
// thread that fills a table then takes no page faults there (a fault costs more than
// clearing the page), and two threads that fill one table do not fault on the same pages.
#include <cstddef>
#include <vector>

namespace dv {

// Asks the system to back the whole pages inside [p, p + bytes) with memory now, and
// reads a byte of each, so that a host under a virtual machine maps them now too. A
// request only: the contents stay what they were, and nothing changes where the system
// cannot.
void SeitenVorbelegen(void* p, std::size_t bytes);

// The room of a table about to be filled, backed at once where it is large: asking for
// many pages in one call costs a fraction of taking each one's fault as it is first
// written. Below some 16 pages the call saves little.
inline void GrosseTabelleVorbelegen(void* p, std::size_t bytes) {
    if (bytes >= (std::size_t{64} << 10)) SeitenVorbelegen(p, bytes);
}
// The same for the room a vector has reserved beyond its elements.
template <class T, class A>
void RaumVorbelegen(std::vector<T, A>& v) {
    GrosseTabelleVorbelegen(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

}  // namespace dv
