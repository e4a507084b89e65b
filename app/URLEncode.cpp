/*
 * Percent-encodes UTF-16 text for an address segment. Each unit is kept, turned into "+", or
 * written as one %XX byte; otherwise it is converted to UTF-8, together with its surrogate
 * partner, and each byte is written as %XX.
 */
#include "app/URLEncode.h"

#include <string>

#include "platform/rtl/Ascii.h"
#include "platform/rtl/UString.h"

namespace {

bool StaysAsItIs(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
  return std::u16string_view(u"!$'()*-._@").find(c) != std::u16string_view::npos;
}

void AppendPercentByte(std::u16string& out, unsigned char byte) {
  out += u'%';
  out += rtl::UpperHexDigit(byte >> 4);
  out += rtl::UpperHexDigit(byte);
}

}  // namespace

std::u16string URLEncode(std::u16string_view text) {
  // Text after the first NUL is dropped, so u"ab\0cd" encodes as "ab".
  text = text.substr(0, text.find(u'\0'));
  std::u16string out;
  // A hint only: three units cover any ASCII input, but one unit encoding to three UTF-8 bytes
  // gives nine.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (StaysAsItIs(c)) {
      out += c;
    } else if (c == u' ') {
      out += u'+';
    } else if (c < 128) {
      AppendPercentByte(out, static_cast<unsigned char>(c));
    } else {
      // Utf16ToUtf8 turns a lone surrogate into U+FFFD, so only a whole pair is taken together.
      const size_t units = rtl::IsHighSurrogate(c) && i + 1 < text.size() && rtl::IsLowSurrogate(text[i + 1]) ? 2 : 1;
      for (unsigned char byte : rtl::Utf16ToUtf8(text.substr(i, units))) AppendPercentByte(out, byte);
      // Skips the low surrogate already encoded; the loop's ++i then moves past the pair.
      i += units - 1;
    }
  }
  return out;
}
