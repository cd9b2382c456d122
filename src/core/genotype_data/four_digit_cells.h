#pragma once
// The codes of a sample line's genotype cells of the common forms, found in one pass: a
// cell of four decimal digits or "xxxx", followed by a byte of code up to 32 (the blank
// or tab before the next cell), whose code is known already.
#include <cstdint>
#include <cstring>

namespace dv {

// Four bytes that are all decimal digits, the common genotype field.
inline bool FourDigits(const char* f) {
    std::uint32_t v;
    std::memcpy(&v, f, 4);
    return (v & 0xF0F0F0F0u) == 0x30303030u && ((v + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u;
}

// Not found: the cell needs the general way.
inline constexpr std::uint16_t kCellNotFound = 0xFFFF;

// Cells 1 .. full of the line whose first cell starts at f, each five bytes (four and the
// byte after them); the bytes up to f[5 * full] may be read (the next one after the
// last cell, which the line or the text it lies in holds). For each cell out[k] gets
// its code: direct[d0 * 1000 + d1 * 100 + d2 * 10 + d3] for four digits, xxxx for
// "xxxx", where that code is not 0 and below kCellNotFound; kCellNotFound otherwise. True
// when every cell got a code. Uses AVX2 where the processor has it.
bool FindFullCells(const char* f, int full, const std::uint32_t* direct, std::uint32_t xxxx, std::uint16_t* out);

// The same, a cell at a time, without AVX2 (the way any processor takes).
bool FindFullCellsOneByOne(const char* f, int full, const std::uint32_t* direct, std::uint32_t xxxx,
                              std::uint16_t* out);

}  // namespace dv
