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
void PrefaultPages(void* p, std::size_t bytes);

// The room of a table about to be filled, backed at once where it is large: asking for
// many pages in one call costs a fraction of taking each one's fault as it is first
// written. Below some 16 pages the call saves little.
inline void PrefaultLargeTable(void* p, std::size_t bytes) {
    if (bytes >= (std::size_t{64} << 10)) PrefaultPages(p, bytes);
}
// The same for the room a vector has reserved beyond its elements.
template <class T, class A>
void PrefaultReservedRoom(std::vector<T, A>& v) {
    PrefaultLargeTable(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// A room backed with memory piece by piece by whichever threads have nothing else to do
// at the time: each takePiece() backs the next piece nobody took yet (PrefaultPages of
// the part of the room between two multiples of kPiece), until none is left. Threads
// that share the backing so never wait for one another while pieces are left.
class PiecewisePrefault {
public:
    static constexpr std::size_t kPiece = std::size_t{256} << 10;
    // A new room of pieces; only while no thread takes any.
    void setRoom(void* p, std::size_t bytes) {
        begin_ = reinterpret_cast<std::uintptr_t>(p);
        end_ = begin_ + bytes;
        next_.store(0, std::memory_order_relaxed);
    }
    // Backs the next piece; false when none was left.
    bool takePiece();
    // No more pieces: the rest stays as it is.
    void cancel() { next_.store(kNone, std::memory_order_relaxed); }

private:
    static constexpr std::size_t kNone = std::size_t{1} << 40;  // never reached by counting up
    std::uintptr_t begin_ = 0, end_ = 0;
    std::atomic<std::size_t> next_{0};
};

// An allocator that leaves new elements of a trivial type as they are instead of zeroing
// them: a table that is written cell by cell anyway is then first touched by whoever
// writes it (on all cores), not cleared in one pass beforehand.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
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
