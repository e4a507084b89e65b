/*
 * Checks the runtime library's string list, UTF-16 text helpers, ASCII hex and letter helpers, and
 * exception messages against fixed cases. Each test builds its own values and needs no shared
 * state or order.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Ascii.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UString.h"

using namespace rtl;

// Every item is followed by CR LF, the last one included, so the text has 6 + 2 + 1 + 2 = 11
// units.
TEST(StringList, TextGivesEveryItemWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), u"");
  list.Add(u"ROOM A");
  list.Add(u"B");
  EXPECT_EQ(list.Text(), u"ROOM A\r\nB\r\n");
  EXPECT_EQ(list.Text().size(), 11u);
}

// SetText drops the earlier "old" item. CR LF, a lone CR and a lone LF each end a line, and a
// final break adds no empty item. LF followed by CR counts as two breaks, so "A\n\r" gives "A" and
// one empty item.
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

// The match is on whole strings with case ignored, non-ASCII letters included. The first match
// wins, so "room1" gives 0, not 2. A prefix or an empty string finds nothing and gives -1.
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
  // Both sides out of range raise the error, negative indexes included.
  EXPECT_THROW(list[1], ERangeError);
  EXPECT_THROW(list[-1], ERangeError);
}

// Tab, CR, LF, 0x01 and 0x1f all count as blanks, while the no-break space U+00A0 does not.
TEST(UString, TrimAndBlankTreatControlCharactersAsBlanks) {
  EXPECT_EQ(Trim(u" \t\r\nAB C\x1f "), u"AB C");
  EXPECT_TRUE(IsBlank(u""));
  EXPECT_TRUE(IsBlank(u" \t\x01 "));
  EXPECT_FALSE(IsBlank(u" a "));
  EXPECT_FALSE(IsBlank(u"\u00a0"));
}

TEST(UString, UpperCaseMapsBeyondAscii) {
  // ß becomes two letters, so the result is longer than the input.
  EXPECT_EQ(UpperCase(u"são paulo ß"), u"SÃO PAULO SS");
}

TEST(UString, Utf8RoundTripAndIllFormedInput) {
  const std::u16string text = u"A\u00c3\u20ac\U0001F600";
  EXPECT_EQ(Utf16ToUtf8(text), "A\xC3\x83\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  // A lone surrogate is written as U+FFFD (EF BF BD). An ill-formed byte decodes to U+FFFD, and
  // the text after it is still read.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("\xFF" "A"), u"\uFFFDA");
}

TEST(UString, SurrogateHalvesAreTheirRangesAndNothingElse) {
  struct Case {
    int unit;
    bool high, low;
  };
  // The high range is D800 to DBFF and the low range is DC00 to DFFF. Values outside 16 bits, such
  // as 0x1D800 or -1, are no surrogates, even where their low 16 bits fall in range.
  const Case cases[] = {
      {0xD7FF, false, false}, {0xD800, true, false},  {0xDBFF, true, false},  {0xDC00, false, true},
      {0xDFFF, false, true},  {0xE000, false, false}, {-1, false, false},     {0x1D800, false, false},
      {'A', false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsHighSurrogate(c.unit), c.high) << std::hex << c.unit;
    EXPECT_EQ(IsLowSurrogate(c.unit), c.low) << std::hex << c.unit;
  }
  // A UTF-16 text's units are taken as they are.
  const std::u16string pair = u"\U0001F600";
  EXPECT_TRUE(IsHighSurrogate(pair[0]));
  EXPECT_TRUE(IsLowSurrogate(pair[1]));
}

TEST(Ascii, HexDigitsWrittenAreReadBackInBothCases) {
  for (unsigned value = 0; value < 16; ++value) {
    // Each digit, written in upper or lower case, must read back as the same value.
    EXPECT_EQ(HexDigit(UpperHexDigit(value)), static_cast<int>(value));
    EXPECT_EQ(HexDigit(LowerHexDigit(value)), static_cast<int>(value));
    // Only the low four bits count.
    EXPECT_EQ(UpperHexDigit(value + 0x30), UpperHexDigit(value));
  }
  EXPECT_EQ(std::string({UpperHexDigit(0xA), UpperHexDigit(0xF), LowerHexDigit(0xA), LowerHexDigit(0xF)}), "AFaf");
  EXPECT_EQ(HexDigit('g'), -1);
  EXPECT_EQ(HexDigit('/'), -1);
}

TEST(Ascii, SameAsciiTextFoldsOnlyTheAsciiLetters) {
  struct Case {
    std::u16string a, b;
    bool same;
  };
  const Case cases[] = {
      {u"", u"", true},
      {u"Room a", u"ROOM A", true},
      {u"room-1", u"ROOM-1", true},
      {u"ROOM", u"ROOM ", false},
      // Letters beyond ASCII must match exactly, unlike SameText.
      {u"S\u00E3o", u"S\u00C3O", false},
      {u"\u00C3", u"\u00C3", true},
      {u"STRASSE", u"stra\u00DFe", false},
      // Neighbours of the letters in the code table are no letters.
      {u"@[`{", u"@[`{", true},
      {u"@", u"`", false},
      {u"[", u"{", false},
      // A unit whose low byte is an ASCII letter is not that letter.
      {u"\u0141", u"a", false},
      {u"\u0161", u"A", false},
  };
  // Every case is checked in both argument orders, so the comparison must be symmetric.
  for (const auto& c : cases) {
    EXPECT_EQ(SameAsciiText(c.a, c.b), c.same) << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
    EXPECT_EQ(SameAsciiText(c.b, c.a), c.same) << Utf16ToUtf8(c.b) << " / " << Utf16ToUtf8(c.a);
  }
}

TEST(Exception, MessageIsKeptAsTextAndAsUtf8) {
  const ERangeError error(u"5 is not within the valid range of 0..1024");
  EXPECT_EQ(error.Message(), u"5 is not within the valid range of 0..1024");
  // what() must give the same message in UTF-8.
  EXPECT_STREQ(error.what(), "5 is not within the valid range of 0..1024");
}
