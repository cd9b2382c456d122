// Memory backed ahead of its first use: the whole pages inside the range are in memory
// afterwards, the pages it only reaches into are left alone, and no byte changes.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "genotype_data/fresh_memory.h"

namespace dv {
namespace {

// Which of the n pages from p are in memory.
std::vector<bool> Resident(void* p, size_t n) {
    std::vector<unsigned char> v(n);
    EXPECT_EQ(::mincore(p, n * static_cast<size_t>(::sysconf(_SC_PAGESIZE)), v.data()), 0);
    std::vector<bool> r(n);
    for (size_t i = 0; i < n; ++i) r[i] = (v[i] & 1) != 0;
    return r;
}

TEST(FreshMemory, WholePagesInsideAreBackedAndNothingChanges) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot back pages ahead";
#else
    const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kPages = 8;
    void* block = ::mmap(nullptr, kPages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* b = static_cast<unsigned char*>(block);
    // Page 0 written (in memory), the others untouched.
    for (size_t i = 0; i < pageSize; ++i) b[i] = static_cast<unsigned char>(i * 7 + 1);
    ASSERT_EQ(Resident(block, kPages), std::vector<bool>({true, false, false, false, false, false, false, false}));

    // From the middle of page 0 to the middle of page 6: pages 1 .. 5 are whole inside.
    PrefaultPages(b + pageSize / 2, 6 * pageSize);
    EXPECT_EQ(Resident(block, kPages), std::vector<bool>({true, true, true, true, true, true, false, false}));
    for (size_t i = 0; i < pageSize; ++i) ASSERT_EQ(b[i], static_cast<unsigned char>(i * 7 + 1)) << i;
    for (size_t i = pageSize; i < 6 * pageSize; ++i) ASSERT_EQ(b[i], 0) << i;
    ::munmap(block, kPages * pageSize);
#endif
}

// The room a vector reserved beyond its elements is backed, its elements stay.
TEST(FreshMemory, ReservedRoomOfAVectorIsBackedAndItsElementsStay) {
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::vector<std::uint64_t> v(1000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = i * i;
    v.reserve(v.size() + (size_t{4} << 20) / sizeof(std::uint64_t));
    // The whole pages of the room.
    const auto start = (reinterpret_cast<std::uintptr_t>(v.data() + v.size()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity()) & ~(pageSize - 1);
    const size_t pageCount = (end - start) / pageSize;
    const std::vector<bool> allResident(pageCount, true);
    if (Resident(reinterpret_cast<void*>(start), pageCount) == allResident) GTEST_SKIP() << "the room was in memory already";
    PrefaultReservedRoom(v);
    EXPECT_EQ(Resident(reinterpret_cast<void*>(start), pageCount), allResident);
    ASSERT_EQ(v.size(), 1000u);
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * i) << i;
}

// Two threads that take the pieces of a room until none is left back every whole page
// of it, each piece once; a room given up hands out no more pieces.
TEST(FreshMemory, PiecesOfARoomTakenByTwoThreadsBackItWhole) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot back pages ahead";
#else
    const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kPiece = PiecewisePrefault::kPiece;
    const size_t roomSize = 4 * kPiece;
    void* block = ::mmap(nullptr, roomSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* b = static_cast<unsigned char*>(block);
    // From half a page in to a page and a half before the end: across pieces of the
    // grid of kPiece wherever the block lies.
    unsigned char* start = b + pageSize / 2;
    const size_t bytes = roomSize - 2 * pageSize;
    const auto base = reinterpret_cast<std::uintptr_t>(start) / kPiece * kPiece;
    const size_t pieces = (reinterpret_cast<std::uintptr_t>(start) + bytes - base + kPiece - 1) / kPiece;

    PiecewisePrefault room;
    room.setRoom(start, bytes);
    int taken[2] = {0, 0};
    std::thread secondThread([&] {
        while (room.takePiece()) ++taken[1];
    });
    while (room.takePiece()) ++taken[0];
    secondThread.join();
    EXPECT_EQ(static_cast<size_t>(taken[0] + taken[1]), pieces);
    const size_t pageCount = roomSize / pageSize;
    std::vector<bool> expected(pageCount, true);
    expected.front() = false;  // reached into only
    expected[pageCount - 2] = false;
    expected.back() = false;
    EXPECT_EQ(Resident(block, pageCount), expected);
    for (size_t i = 0; i < roomSize; ++i) ASSERT_EQ(b[i], 0) << i;

    room.setRoom(start, bytes);
    room.cancel();
    EXPECT_FALSE(room.takePiece());
    ::munmap(block, roomSize);
#endif
}

}  // namespace
}  // namespace dv
