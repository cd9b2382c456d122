#pragma once
// The number of processors the machine offers (0 when unknown), asked once per process:
// the standard library asks the system anew on every call (it reads a file of the
// kernel), and the program asks before every step it shares out over the cores.
#include <thread>

namespace dv {

inline unsigned ProcessorCores() {
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores;
}

}  // namespace dv
