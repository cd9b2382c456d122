#pragma once
// Memory backed ahead of its first use, on a thread that has nothing else to do: the
// thread that fills a table then takes no page faults there (a fault costs more than
// clearing the page), and two threads that fill one table do not fault on the same pages.
#include <cstddef>

namespace dv {

// Asks the system to back the whole pages inside [p, p + bytes) with memory now. A
// request only: the contents stay what they were, and nothing changes where the system
// cannot.
void SeitenVorbelegen(void* p, std::size_t bytes);

}  // namespace dv
