// The heap set up for the work on a whole file: large tables allocated afterwards, on
// the calling thread or another, lie in the one heap of the process, and memory freed
// there is kept for the tables that follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cli/process_start.h"

namespace {

// The name of the mapping that holds address a ("[heap]" for the heap grown by brk);
// empty when it has none or none holds a.
std::string MappingOf(const void* a) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream in(line);
        if (!(in >> std::hex >> from >> dash >> to) || dash != '-' || x < from || x >= to) continue;
        std::string perms, offset, dev, inode, name;
        in >> perms >> offset >> dev >> inode >> name;
        return name;
    }
    return {};
}

// In a process of its own, as in the tool: threads that ran before take heaps of their
// own, which later threads may share.
[[noreturn]] void TablesOfEveryThreadInTheOneHeap() {
    dv::cli::PrepareHeap();
    constexpr size_t kHere = size_t{96} << 20, kThere = size_t{48} << 20;
    auto* here = static_cast<volatile unsigned char*>(std::malloc(kHere));
    void* there = nullptr;
    std::thread([&] { there = std::malloc(kThere); }).join();
    if (here == nullptr || there == nullptr) std::_Exit(2);
    const std::string hereIn = MappingOf(const_cast<unsigned char*>(here)), thereIn = MappingOf(there);
    // Freed and taken again by another thread: the same memory, with what was written
    // there (memory given back to the system would come back cleared).
    here[kHere / 2] = 0xA5;
    std::free(const_cast<unsigned char*>(here));
    volatile unsigned char* again = nullptr;
    std::thread([&] { again = static_cast<volatile unsigned char*>(std::malloc(kHere)); }).join();
    const bool reused = again == here && again[kHere / 2] == 0xA5;
    std::fprintf(stderr, "this thread: '%s', another thread: '%s', kept: %d\n", hereIn.c_str(), thereIn.c_str(),
                 reused);
    std::_Exit(hereIn == "[heap]" && thereIn == "[heap]" && reused ? 0 : 1);
}

TEST(PrepareHeap, LargeTablesOfEveryThreadLieInTheOneHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer brings its own allocator";
#endif
#ifndef __GLIBC__
    GTEST_SKIP() << "the heap is set up with the GNU C library only";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process that runs this test alone
    EXPECT_EXIT(TablesOfEveryThreadInTheOneHeap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
