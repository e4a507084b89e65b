#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UString.h"

using namespace rtl;

TEST(StringList, TextGivesEveryItemWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), u"");
  list.Add(u"ROOM A");
  list.Add(u"B");
  EXPECT_EQ(list.Text(), u"ROOM A\r\nB\r\n");
  EXPECT_EQ(list.Text().size(), 11u);
}

TEST(StringList, SetTextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> items;
  };
  const Case cases[] = {
      {u"", {}},
      {u"A\r\nB\r\n", {u"A", u"B"}},
      {u"A\rB\nC", {u"A", u"B", u"C"}},
      {u"A\r\n\r\nB", {u"A", u"", u"B"}},
      {u"\n", {u""}},
      {u"A\n\r", {u"A", u""}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.Add(u"old");
    list.SetText(c.text);
    EXPECT_EQ(list.Items(), c.items) << Utf16ToUtf8(c.text);
  }
}

TEST(StringList, IndexOfIgnoresLetterCaseBeyondAscii) {
  TStringList list;
  list.Add(u"ROOM1");
  list.Add(u"SÃO");
  list.Add(u"room1");
  EXPECT_EQ(list.IndexOf(u"room1"), 0);
  EXPECT_EQ(list.IndexOf(u"são"), 1);
  EXPECT_EQ(list.IndexOf(u"ROOM"), -1);
  EXPECT_EQ(list.IndexOf(u""), -1);
}

TEST(StringList, IndexOutsideTheListRaisesRangeError) {
  TStringList list;
  list.Add(u"A");
  EXPECT_EQ(list[0], u"A");
  EXPECT_THROW(list[1], ERangeError);
  EXPECT_THROW(list[-1], ERangeError);
}

TEST(UString, TrimAndBlankTreatControlCharactersAsBlanks) {
  EXPECT_EQ(Trim(u" \t\r\nAB C\x1f "), u"AB C");
  EXPECT_TRUE(IsBlank(u""));
  EXPECT_TRUE(IsBlank(u" \t\x01 "));
  EXPECT_FALSE(IsBlank(u" a "));
  EXPECT_FALSE(IsBlank(u"\u00a0"));
}

TEST(UString, UpperCaseMapsBeyondAscii) {
  EXPECT_EQ(UpperCase(u"são paulo ß"), u"SÃO PAULO SS");
}

TEST(UString, Utf8RoundTripAndIllFormedInput) {
  const std::u16string text = u"A\u00c3\u20ac\U0001F600";
  EXPECT_EQ(Utf16ToUtf8(text), "A\xC3\x83\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("\xFF" "A"), u"\uFFFDA");
}

TEST(Exception, MessageIsKeptAsTextAndAsUtf8) {
  const ERangeError error(u"5 is not within the valid range of 0..1024");
  EXPECT_EQ(error.Message(), u"5 is not within the valid range of 0..1024");
  EXPECT_STREQ(error.what(), "5 is not within the valid range of 0..1024");
}
