/*
 * Converts text between UTF-16 and UTF-8 and maps letter case by copying it into an ICU
 * UnicodeString and back through ToIcu and FromIcu. Trimming, the blank test and integer
 * formatting work on the UTF-16 units directly, without ICU.
 */
#include "platform/rtl/UString.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace rtl {
namespace {

icu::UnicodeString ToIcu(std::u16string_view text) {
  return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
}

std::u16string FromIcu(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

// Every code from 0 through 32 counts as blank, so tab, CR, LF and space are all trimmed.
bool IsBlankChar(char16_t c) { return c <= u' '; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  ToIcu(text).toUTF8String(out);
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  return FromIcu(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

std::u16string UpperCase(std::u16string_view text) {
  return FromIcu(ToIcu(text).toUpper(icu::Locale::getDefault()));
}

std::u16string LowerCase(std::u16string_view text) {
  return FromIcu(ToIcu(text).toLower(icu::Locale::getDefault()));
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  // Equal texts return at once and skip two ICU case mappings.
  if (a == b) return true;
  return LowerCase(a) == LowerCase(b);
}

std::u16string Trim(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlankChar(text[first])) ++first;
  while (last > first && IsBlankChar(text[last - 1])) --last;
  // For an empty or all-blank text, first reaches last, so the result is empty.
  return std::u16string(text.substr(first, last - first));
}

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsBlankChar(c)) return false;
  return true;
}

std::u16string IntToStr(long long value) {
  std::string digits = std::to_string(value);
  // The digits and the minus sign are ASCII, so widening each byte keeps its value. For example,
  // -42 becomes u"-42".
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace rtl
