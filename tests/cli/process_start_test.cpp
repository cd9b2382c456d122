// The heap set up for the work on a whole file: large tables allocated afterwards, on
// the calling thread or another, lie in the room grown ahead, advised for 2 MB pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cli/process_start.h"

namespace {

// The flags (VmFlags) of the mapping that holds address a; empty when none does.
std::string FlagsAt(const void* a) {
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= x && x < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

// In a process of its own, as in the tool: threads that ran before take heaps of their
// own, which later threads may share.
[[noreturn]] void TablesInRoomAdvisedForLargePages() {
    dv::cli::PrepareHeap(std::uint64_t{40} << 20);
    constexpr size_t kHier = size_t{96} << 20, kDort = size_t{48} << 20;
    void* hier = std::malloc(kHier);
    void* dort = nullptr;
    std::thread([&] { dort = std::malloc(kDort); }).join();
    if (hier == nullptr || dort == nullptr) std::_Exit(2);
    // The bulk of each table: its middle.
    const std::string flagsHier = FlagsAt(static_cast<char*>(hier) + kHier / 2);
    const std::string flagsDort = FlagsAt(static_cast<char*>(dort) + kDort / 2);
    const bool hierGross = flagsHier.find(" hg") != std::string::npos;
    const bool dortGross = flagsDort.find(" hg") != std::string::npos;
    std::fprintf(stderr, "this thread: %s\nanother thread: %s\n", flagsHier.c_str(), flagsDort.c_str());
    std::_Exit(hierGross && dortGross ? 0 : 1);
}

TEST(PrepareHeap, LargeTablesOfEveryThreadLieInRoomAdvisedForLargePages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer brings its own allocator";
#endif
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "no large pages here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process that runs this test alone
    EXPECT_EXIT(TablesInRoomAdvisedForLargePages(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
