#pragma once
// ASCII-only character helpers for protocol text (HTTP header values, command-line names,
// hexadecimal escapes, session ids), where the process's locale must not change the result.

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// The value of a hexadecimal digit of either case, or -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The hexadecimal digit of value's low four bits: 0-9, then A-F or a-f.
constexpr char UpperHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }
constexpr char LowerHexDigit(unsigned value) { return "0123456789abcdef"[value & 0xF]; }

// A-Z become a-z; every other byte stays as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// True when both texts are equal once A-Z and a-z are taken for one another; every other
// character, an accented letter too, must match exactly.
constexpr bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i], y = b[i];
    if (x == y) continue;
    if (x > 0x7F || y > 0x7F || AsciiLower(static_cast<char>(x)) != AsciiLower(static_cast<char>(y))) return false;
  }
  return true;
}

}  // namespace rtl
