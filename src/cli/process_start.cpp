#include "cli/process_start.h"

#include <cstdlib>  // defines __GLIBC__ where the GNU C library is used

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace dv::cli {

void PrepareHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace dv::cli
