/*
 * Checks that web::JsStringLiteral turns any UTF-16 text into exactly one single-quoted JavaScript
 * literal, escaping quotes, backslashes, angle brackets, control characters and U+2028/U+2029,
 * while other non-ASCII letters pass through unchanged.
 */
#include <gtest/gtest.h>

#include "platform/rtl/UString.h"
#include "platform/web/session/Script.h"

namespace {

TEST(JsStringLiteral, EveryTextStaysOneSingleQuotedString) {
  struct Case {
    std::u16string text;
    std::u16string literal;
  };
  const Case cases[] = {
      {u"https://meet.jit.si/ROOM+A", u"'https://meet.jit.si/ROOM+A'"},
      {u"IT'S", u"'IT\\'S'"},
      {u"');alert(1);('", u"'\\');alert(1);(\\''"},
      {u"a\\", u"'a\\\\'"},
      {u"\"", u"'\\\"'"},
      {u"</script>", u"'\\u003C/script\\u003E'"},
      {u"line\nbreak\r\t", u"'line\\nbreak\\r\\t'"},
      {std::u16string(u"\0\x1f\x7f", 3), u"'\\u0000\\u001F\\u007F'"},
      {u"\u2028\u2029", u"'\\u2028\\u2029'"},
      {u"ÃÉ", u"'ÃÉ'"},
      {u"", u"''"},
  };
  // The failure message prints the input as UTF-8 so a failing case names its text.
  for (const auto& c : cases) EXPECT_EQ(web::JsStringLiteral(c.text), c.literal) << rtl::Utf16ToUtf8(c.text);
}

}  // namespace
