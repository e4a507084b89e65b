#include "platform/web/session/Script.h"

#include "platform/rtl/Ascii.h"

namespace web {

std::u16string JsStringLiteral(std::u16string_view text) {
  std::u16string out = u"'";
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\'': out += u"\\'"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      default:
        // Control characters, the two line separators JavaScript ends lines at, and the characters
        // of markup are written as \uXXXX.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == u'<' || c == u'>' || c == u'&') {
          out += u"\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += rtl::UpperHexDigit(c >> shift);
        } else {
          out += c;
        }
    }
  }
  out += u'\'';
  return out;
}

}  // namespace web
