#pragma once
// Memory backed ahead of its first use, on a thread that has nothing else to do: the
// thread that fills a table then takes no page faults there (a fault costs more than
// clearing the page), and two threads that fill one table do not fault on the same pages.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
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

// A room backed with memory piece by piece by whichever threads have nothing else to do
// at the time: each einStueck() backs the next piece nobody took yet (SeitenVorbelegen of
// the part of the room between two multiples of kStueck), until none is left. Threads
// that share the backing so never wait for one another while pieces are left.
class StueckweiseVorbelegen {
public:
    static constexpr std::size_t kStueck = std::size_t{256} << 10;
    // A new room of pieces; only while no thread takes any.
    void setzen(void* p, std::size_t bytes) {
        anfang_ = reinterpret_cast<std::uintptr_t>(p);
        ende_ = anfang_ + bytes;
        naechstes_.store(0, std::memory_order_relaxed);
    }
    // Backs the next piece; false when none was left.
    bool einStueck();
    // No more pieces: the rest stays as it is.
    void abbrechen() { naechstes_.store(kKeines, std::memory_order_relaxed); }

private:
    static constexpr std::size_t kKeines = std::size_t{1} << 40;  // never reached by counting up
    std::uintptr_t anfang_ = 0, ende_ = 0;
    std::atomic<std::size_t> naechstes_{0};
};

// An allocator that leaves new elements of a trivial type as they are instead of zeroing
// them: a table that is written cell by cell anyway is then first touched by whoever
// writes it (on all cores), not cleared in one pass beforehand.
template <class T>
struct OhneNullen : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = OhneNullen<U>;
    };
    OhneNullen() = default;
    template <class U>
    OhneNullen(const OhneNullen<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

}  // namespace dv
