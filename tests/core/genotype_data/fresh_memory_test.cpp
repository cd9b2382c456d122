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
    const auto seite = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kSeiten = 8;
    void* block = ::mmap(nullptr, kSeiten * seite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* b = static_cast<unsigned char*>(block);
    // Page 0 written (in memory), the others untouched.
    for (size_t i = 0; i < seite; ++i) b[i] = static_cast<unsigned char>(i * 7 + 1);
    ASSERT_EQ(Resident(block, kSeiten), std::vector<bool>({true, false, false, false, false, false, false, false}));

    // From the middle of page 0 to the middle of page 6: pages 1 .. 5 are whole inside.
    SeitenVorbelegen(b + seite / 2, 6 * seite);
    EXPECT_EQ(Resident(block, kSeiten), std::vector<bool>({true, true, true, true, true, true, false, false}));
    for (size_t i = 0; i < seite; ++i) ASSERT_EQ(b[i], static_cast<unsigned char>(i * 7 + 1)) << i;
    for (size_t i = seite; i < 6 * seite; ++i) ASSERT_EQ(b[i], 0) << i;
    ::munmap(block, kSeiten * seite);
#endif
}

// The room a vector reserved beyond its elements is backed, its elements stay.
TEST(FreshMemory, ReservedRoomOfAVectorIsBackedAndItsElementsStay) {
    const auto seite = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::vector<std::uint64_t> v(1000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = i * i;
    v.reserve(v.size() + (size_t{4} << 20) / sizeof(std::uint64_t));
    // The whole pages of the room.
    const auto anfang = (reinterpret_cast<std::uintptr_t>(v.data() + v.size()) + seite - 1) & ~(seite - 1);
    const auto ende = reinterpret_cast<std::uintptr_t>(v.data() + v.capacity()) & ~(seite - 1);
    const size_t seiten = (ende - anfang) / seite;
    const std::vector<bool> alle(seiten, true);
    if (Resident(reinterpret_cast<void*>(anfang), seiten) == alle) GTEST_SKIP() << "the room was in memory already";
    RaumVorbelegen(v);
    EXPECT_EQ(Resident(reinterpret_cast<void*>(anfang), seiten), alle);
    ASSERT_EQ(v.size(), 1000u);
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * i) << i;
}

// Two threads that take the pieces of a room until none is left back every whole page
// of it, each piece once; a room given up hands out no more pieces.
TEST(FreshMemory, PiecesOfARoomTakenByTwoThreadsBackItWhole) {
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "the system cannot back pages ahead";
#else
    const auto seite = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kStueck = StueckweiseVorbelegen::kStueck;
    const size_t groesse = 4 * kStueck;
    void* block = ::mmap(nullptr, groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* b = static_cast<unsigned char*>(block);
    // From half a page in to a page and a half before the end: across pieces of the
    // grid of kStueck wherever the block lies.
    unsigned char* anfang = b + seite / 2;
    const size_t bytes = groesse - 2 * seite;
    const auto basis = reinterpret_cast<std::uintptr_t>(anfang) / kStueck * kStueck;
    const size_t stuecke = (reinterpret_cast<std::uintptr_t>(anfang) + bytes - basis + kStueck - 1) / kStueck;

    StueckweiseVorbelegen raum;
    raum.setzen(anfang, bytes);
    int genommen[2] = {0, 0};
    std::thread zweiter([&] {
        while (raum.einStueck()) ++genommen[1];
    });
    while (raum.einStueck()) ++genommen[0];
    zweiter.join();
    EXPECT_EQ(static_cast<size_t>(genommen[0] + genommen[1]), stuecke);
    const size_t seiten = groesse / seite;
    std::vector<bool> erwartet(seiten, true);
    erwartet.front() = false;  // reached into only
    erwartet[seiten - 2] = false;
    erwartet.back() = false;
    EXPECT_EQ(Resident(block, seiten), erwartet);
    for (size_t i = 0; i < groesse; ++i) ASSERT_EQ(b[i], 0) << i;

    raum.setzen(anfang, bytes);
    raum.abbrechen();
    EXPECT_FALSE(raum.einStueck());
    ::munmap(block, groesse);
#endif
}

}  // namespace
}  // namespace dv
