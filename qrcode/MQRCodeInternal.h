#pragma once
// What only the encoder's own steps use: the module bytes of the pattern tables, the character
// classes of the segmentation, module positions, the byte-block routines, the shared version table
// and the bit-packed rows of the mask choice. The application includes qrcode/MQRCode.h alone.

#include <array>
#include <cstdint>

#include "qrcode/MQRCode.h"

namespace qrcode {

constexpr int QR_LINE_WORDS = (QR_DIM_MAX + 63) / 64;  // 64-bit words of one bit-packed row

constexpr int NAV = 0;
constexpr std::uint8_t PADWORD1 = 0xEC;
constexpr std::uint8_t PADWORD2 = 0x11;
constexpr std::uint8_t F0 = QR_MM_FUNC;                // light function module
constexpr std::uint8_t F1 = QR_MM_FUNC + QR_MM_BLACK;  // dark function module

// Character classes of the segmentation; they share the mode numbers.
constexpr std::int8_t EN = 0;  // digit
constexpr std::int8_t EA = 1;  // alphanumeric character that is no digit
constexpr std::int8_t E8 = 2;  // any other byte
constexpr std::int8_t EK = 3;  // Kanji lead byte

// A module position; a negative value counts from the far edge (-1 is the last row or column).
struct COORD {
  std::int32_t ypos;
  std::int32_t xpos;
};

// The version table, record 0 all zero, built at compile time: every TQRCode reads this one copy.
extern const std::array<QR_VERTABLE, QR_VER_MAX + 1> versiontable;

// Byte-block routines of the unit; the blocks never overlap.
void CopyMemory(void* Destination, const void* Source, std::uint32_t Length);
void ZeroMemory(void* Destination, std::uint32_t Length);

// The byte values that may follow a Shift-JIS lead byte: 0x40-0x7E and 0x80-0xFC.
bool InKanji2Data(std::uint8_t b);

// Lead bytes of a double-byte code page, one bit per byte value.
struct TLeadBytes {
  std::uint64_t bits[4] = {0, 0, 0, 0};
  bool Has(std::uint8_t b) const { return (bits[b >> 6] >> (b & 63)) & 1u; }
  void Add(std::uint8_t b) { bits[b >> 6] |= std::uint64_t{1} << (b & 63); }
};

// The module matrix packed for the penalty, one bit a module: bit j % 64 of word j / 64 of row i is
// module (i, j). `base` holds what a module shows when no mask toggles it, `free` the modules a mask
// toggles; bits from the symbol's dimension on are 0. Only the rows of the symbol are written.
struct TQRPackedRows {
  std::uint64_t base[QR_DIM_MAX][QR_LINE_WORDS];
  std::uint64_t free[QR_DIM_MAX][QR_LINE_WORDS];
};

// The mask choice's two halves: the placed dim x dim matrix packed with every non-function module
// free to toggle, and the penalty of that packing under one of the eight masks.
void qrPackMaskSource(const std::uint8_t (*symbol)[QR_DIM_MAX], std::int32_t dim, TQRPackedRows& packed);
std::int32_t qrScoreMask(const TQRPackedRows& packed, std::int32_t dim, std::int32_t mask);

}  // namespace qrcode
