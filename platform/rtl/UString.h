#pragma once
// Text helpers of the run-time library. The system's texts are UTF-16 (std::u16string); byte strings
// are std::string; UTF-8 is used at the edges (HTTP, files, stderr). Case mapping and case-insensitive
// comparison follow the process's locale through ICU.

#include <string>
#include <string_view>

namespace rtl {

// The two halves of a UTF-16 surrogate pair: the high one (D800-DBFF) comes first. Any int is
// taken, so a parser's -1 for "no unit" is neither.
constexpr bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD; nothing throws.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Upper- and lower-casing under the process's default locale.
std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);

// True when both texts are equal once letter case is ignored under the process's default locale.
bool SameText(std::u16string_view a, std::u16string_view b);

// Removes leading and trailing characters with codes up to 32 (blanks and control characters).
std::u16string Trim(std::u16string_view text);

// True when the text is empty after Trim.
bool IsBlank(std::u16string_view text);

std::u16string IntToStr(long long value);

}  // namespace rtl
