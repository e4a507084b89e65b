/*
 * Checks URLEncode against fixed pairs of UTF-16 input and expected output. A space becomes '+',
 * ASCII letters, digits and the listed punctuation pass unchanged, and every other character
 * becomes its UTF-8 bytes, each percent-escaped. The input ends at the first NUL.
 */
#include <gtest/gtest.h>

#include "app/URLEncode.h"
#include "platform/rtl/UString.h"

namespace {

TEST(URLEncode, WritesEachCharacterByTheTable) {
  struct Case {
    std::u16string text;
    std::u16string encoded;
  };
  // For example, "Ã" is U+00C3, whose UTF-8 bytes are C3 83, so "SÃO" gives S%C3%83O.
  const Case cases[] = {
      {u"MY ROOM", u"MY+ROOM"},
      {u"A~B", u"A%7EB"},
      {u"SÃO", u"S%C3%83O"},
      {u"IT'S@HOME", u"IT'S@HOME"},
      {u"!$'()*-.@_", u"!$'()*-.@_"},
      {u"azAZ09", u"azAZ09"},
      {u"\"#%&+,/:;<=>?[\\]^`{|}", u"%22%23%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D"},
      {std::u16string(u"\x01\x1f\x7f\t", 4), u"%01%1F%7F%09"},
      {u"€", u"%E2%82%AC"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(URLEncode(c.text), c.encoded) << rtl::Utf16ToUtf8(c.text);
}

TEST(URLEncode, StopsAtTheFirstNul) {
  EXPECT_EQ(URLEncode(std::u16string(u"AB\0CD", 5)), u"AB");
  // A leading NUL gives empty output.
  EXPECT_EQ(URLEncode(std::u16string(u"\0X", 2)), u"");
}

TEST(URLEncode, CharacterOutsideTheBasicPlaneGivesItsOwnUtf8Bytes) {
  // The surrogate pair is joined into one code point and written as its four UTF-8 bytes.
  EXPECT_EQ(URLEncode(u"A\U0001F600B"), u"A%F0%9F%98%80B");
  // A surrogate without its partner is no character: it is written as U+FFFD.
  EXPECT_EQ(URLEncode(std::u16string{u'A', char16_t(0xD83D), u'B'}), u"A%EF%BF%BDB");
  EXPECT_EQ(URLEncode(std::u16string{char16_t(0xDE00)}), u"%EF%BF%BD");
}

}  // namespace
