// Input bytes: the tilde escapes, the division into pieces (with and without a double-byte lead-byte
// set), the consistency check with its messages, the parity and Offset[].

#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/Exception.h"
#include "tests/qrcode/QRCodeTestPeer.h"

using namespace qrcode;

namespace {

// Each test gets a fresh TQRCode, and the peer reads and writes its internal fields directly.
class InputTest : public ::testing::Test {
protected:
  std::unique_ptr<TQRCode> q = std::make_unique<TQRCode>();
  TQRCodeTestPeer peer{*q};

  // Memory holds the decoded bytes followed by four zero bytes, so only the first Len bytes are
  // data.
  std::string Data() const { return {peer.Memory().begin(), peer.Memory().begin() + q->Len()}; }
  std::vector<int> Offsets() {
    std::vector<int> out;
    // Count pieces have Count + 1 boundaries, so the loop runs from 0 to Count inclusive.
    for (int i = 0; i <= q->Count(); ++i) out.push_back(peer.Offsets(i));
    return out;
  }
};

// With escapes on, ~hh…~ turns hex pairs into bytes and ~~ gives a single tilde. In these cases
// Binary becomes true for the bytes 00, 1B and 1F, but not for tab, CR, LF, 7F or E9.
TEST_F(InputTest, EscapesGiveTheirBytes) {
  struct Case {
    std::string code, bytes;
    bool binary;
  };
  const Case cases[] = {
      {"~~", "~", false},          {"x~~y", "x~y", false},        {"~41~~42~", "AB", false},
      {"a~41~b", "aAb", false},    {"~e9~", "\xE9", false},       {"~E9~", "\xE9", false},
      {"abc", "abc", false},       {"~414243~", "ABC", false},    {std::string("~00~"), std::string(1, '\0'), true},
      {"~1b~x", "\x1B" "x", true}, {"~0D0A~", "\r\n", false},     {"~7F~", "\x7F", false},
      {"~09~", "\t", false},       {"~1F~", "\x1F", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Escapes are switched on before every SetCode, so each case is decoded with them.
    q->SetBinaryOperation(true);
    q->SetCode(c.code);
    EXPECT_EQ(Data(), c.bytes);
    EXPECT_EQ(q->Len(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(q->Binary(), c.binary);
    EXPECT_TRUE(q->BinaryOperation());
    // the buffer ends in four zero bytes
    ASSERT_EQ(peer.Memory().size(), c.bytes.size() + 4);
    // The padding after the data must be zero in every one of the four positions.
    for (size_t i = c.bytes.size(); i < peer.Memory().size(); ++i) EXPECT_EQ(peer.Memory()[i], 0);
  }
}

// Each text here has a lone tilde, an odd number of hex digits, a non-hex character or an unclosed
// escape. The whole text is then kept byte for byte, and BinaryOperation turns itself off.
TEST_F(InputTest, MalformedEscapesFallBackToRawBytesAndSwitchEscapesOff) {
  for (const std::string code : {"~", "abc~", "~1~", "~414~", "~4G~", "~ 1~", "~~41~", "~00~~"}) {
    SCOPED_TRACE(code);
    q->SetBinaryOperation(true);
    q->SetCode(code);
    EXPECT_EQ(Data(), code);
    EXPECT_FALSE(q->BinaryOperation());
    EXPECT_FALSE(q->Binary());
  }
  // Switching escapes on while Code holds such a text leaves them off.
  q->SetBinaryOperation(true);
  // The setter parses Code again, meets the malformed "~00~~" and stays off.
  EXPECT_FALSE(q->BinaryOperation());
  EXPECT_EQ(Data(), "~00~~");
}

// Escapes start switched off, so "~41~" stays four literal bytes.
TEST_F(InputTest, WithoutEscapesTheBytesStayAsWritten) {
  q->SetCode("~41~");
  EXPECT_EQ(Data(), "~41~");
  EXPECT_FALSE(q->Binary());
  // An empty Code leaves BinaryOperation as it was.
  q->SetBinaryOperation(true);
  q->SetCode("");
  EXPECT_EQ(q->Len(), 0);
  EXPECT_TRUE(q->BinaryOperation());
  // Even empty data keeps the four trailing zero bytes.
  EXPECT_EQ(peer.Memory().size(), 4u);
}

// CPos returns the 1-based position of the first match at or after the start index. It returns 0
// when nothing is found, when the start is 0 or past the end, and for an empty string.
TEST(CPos, FindsFromAOneBasedIndex) {
  const std::string s = "a~b~";
  EXPECT_EQ(TQRCodeTestPeer::CPos('~', s, 1), 2);
  EXPECT_EQ(TQRCodeTestPeer::CPos('~', s, 3), 4);
  EXPECT_EQ(TQRCodeTestPeer::CPos('~', s, 5), 0);
  EXPECT_EQ(TQRCodeTestPeer::CPos('~', s, 0), 0);
  EXPECT_EQ(TQRCodeTestPeer::CPos('z', s, 1), 0);
  EXPECT_EQ(TQRCodeTestPeer::CPos('~', "", 1), 0);
}

// In these cases, all pieces but the last have the same size and the last takes the rest. Count
// shrinks when there are fewer bytes than pieces (3 bytes in 5 gives 3). The mode becomes
// qrConnect for 2 to 16 pieces, qrPlus for 20, and qrSingle for one piece. A qrPlus division stays
// qrPlus.
TEST_F(InputTest, WorkedDivisions) {
  struct Case {
    int len, count;
    TQRMode modeBefore;
    std::vector<int> offsets;
    TQRMode modeAfter;
  };
  std::vector<int> seventeen;
  for (int i = 0; i <= 15; ++i) seventeen.push_back(i);
  seventeen.push_back(17);
  std::vector<int> thousand;
  for (int i = 0; i <= 1000; i += 50) thousand.push_back(i);
  const Case cases[] = {
      {10, 4, qrSingle, {0, 3, 6, 9, 10}, qrConnect}, {9, 4, qrSingle, {0, 2, 4, 6, 9}, qrConnect},
      {6, 4, qrSingle, {0, 1, 2, 3, 6}, qrConnect},   {11, 3, qrSingle, {0, 4, 8, 11}, qrConnect},
      {100, 3, qrSingle, {0, 34, 68, 100}, qrConnect}, {17, 16, qrSingle, seventeen, qrConnect},
      {3, 5, qrSingle, {0, 1, 2, 3}, qrConnect},      {1000, 20, qrSingle, thousand, qrPlus},
      {1000, 20, qrConnect, thousand, qrPlus},        {0, 5, qrConnect, {0, 0}, qrSingle},
      {9, 3, qrPlus, {0, 3, 6, 9}, qrPlus},           {1, 2, qrConnect, {0, 1}, qrSingle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.len) + " bytes in " + std::to_string(c.count));
    peer.SetData(std::string(static_cast<size_t>(c.len), 'x'));
    peer.Count() = c.count;
    peer.Mode() = c.modeBefore;
    peer.CheckOffset();
    EXPECT_EQ(Offsets(), c.offsets);
    EXPECT_EQ(q->Count(), static_cast<int>(c.offsets.size()) - 1);
    EXPECT_EQ(q->Mode(), c.modeAfter);
    // Whatever CheckOffset produces must pass the consistency check.
    EXPECT_NO_THROW(peer.CheckParity());
  }
}

// With 0x82 as a lead byte, a cut that would split a lead and its trail moves past the trail. So
// "A\x82\xA0" in 2 cuts at 1, not 2, and "\x82\xA0" cannot be cut at all, leaving one piece in
// qrSingle.
TEST_F(InputTest, DoubleByteCutsMoveOffTrailBytes) {
  TLeadBytes shiftJis;
  shiftJis.Add(0x82);
  struct Case {
    std::string bytes;
    int count;
    std::vector<int> withLead, singleByte;
  };
  const Case cases[] = {
      {"\x41\x82\xA0", 2, {0, 1, 3}, {0, 2, 3}},
      {"\x82\xA0\x42\x43", 4, {0, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {"\x82\xA0", 2, {0, 2}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    peer.SetData(c.bytes);
    peer.Count() = c.count;
    peer.Mode() = qrSingle;
    peer.CheckOffset(shiftJis);
    EXPECT_EQ(Offsets(), c.withLead);
    EXPECT_EQ(q->Mode(), c.withLead.size() == 2 ? qrSingle : qrConnect);
    peer.Count() = c.count;
    peer.Mode() = qrSingle;
    peer.CheckOffset();  // the system's set is empty on Linux
    EXPECT_EQ(Offsets(), c.singleByte);
  }
}

// Each case starts from 20 bytes in 4 pieces with Column 16, spoils one field, and expects
// CheckParity to throw rtl::Exception naming the first rule broken. The rules are Len ≥ 0, Count
// in 1..1024 and not above Len, Mode one of three, Column nonzero, qrSingle with Count 1,
// qrConnect with at most 16, Offset[0] = 0 and Offset[Count] = Len.
TEST_F(InputTest, ConsistencyCheckNamesTheFirstViolation) {
  struct Case {
    const char* name;
    std::function<void(TQRCodeTestPeer&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"negative Len", [](TQRCodeTestPeer& p) { p.Len() = -1; }, "Illegal Len : -1"},
      {"Count 0", [](TQRCodeTestPeer& p) { p.Count() = 0; }, "Illegal Count : 0"},
      {"Count 1025", [](TQRCodeTestPeer& p) { p.Count() = 1025; }, "Illegal Count : 1025"},
      {"Mode 3", [](TQRCodeTestPeer& p) { p.Mode() = static_cast<TQRMode>(3); }, "Illegal Mode : 3"},
      {"Column 0", [](TQRCodeTestPeer& p) { p.Column() = 0; }, "Illegal Column : 0"},
      {"Count above Len", [](TQRCodeTestPeer& p) { p.Count() = 21; }, "Illegal Count : 21"},
      {"qrSingle with 4", [](TQRCodeTestPeer& p) { p.Mode() = qrSingle; }, "Illegal Count : 4"},
      {"qrConnect with 17",
       [](TQRCodeTestPeer& p) {
         p.Count() = 17;
         p.Mode() = qrConnect;
       },
       "Illegal Count : 17"},
      {"first boundary", [](TQRCodeTestPeer& p) { p.Offsets(0) = 1; }, "Illegal Offset[0] : 1"},
      {"last boundary", [](TQRCodeTestPeer& p) { p.Offsets(4) = 19; }, "Illegal Offset[4] : 19"},
      {"falling boundary", [](TQRCodeTestPeer& p) { p.Offsets(3) = 17; p.Offsets(4) = 20; p.Offsets(2) = 17; },
       "Illegal Offset[3] : 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.SetData(std::string(20, 'x'));
    peer.Count() = 4;
    peer.Column() = 16;
    peer.Mode() = qrSingle;
    peer.CheckOffset();  // 0, 5, 10, 15, 20
    c.spoil(peer);
    try {
      peer.CheckParity();
      ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // With no data only one empty piece passes.
  peer.SetData("");
  peer.Count() = 1;
  peer.Mode() = qrSingle;
  peer.CheckOffset();
  peer.Offsets(1) = 2;
  EXPECT_THROW(
      {
        try {
          peer.CheckParity();
        } catch (const rtl::Exception& e) {
          EXPECT_STREQ(e.what(), "Illegal Offset[1] : 2");
          throw;
        }
      },
      rtl::Exception);
}

// For structured append, the parity is the XOR of all data bytes: 0x61 ^ 0x62 ^ 0x63 = 0x60.
// GetOffset accepts 0..Count and throws ERangeError outside that range.
TEST_F(InputTest, ParityCoversAllDataInStructuredAppendOnly) {
  q->SetCode("abc");
  q->SetMode(qrConnect);
  q->SetCount(2);
  EXPECT_EQ(q->Parity(), 0x60);
  EXPECT_EQ(q->GetOffset(1), 2);
  EXPECT_EQ(q->GetOffset(2), 3);
  for (int bad : {3, -1}) {
    try {
      q->GetOffset(bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const rtl::ERangeError& e) {
      EXPECT_EQ(std::string(e.what()), std::to_string(bad) + " is not within the valid range of 0..2");
    }
  }
  // qrPlus pieces are independent: the parity is left as it was.
  q->SetMode(qrPlus);
  q->SetCode("xyz");
  q->SetCount(3);
  EXPECT_EQ(q->Mode(), qrPlus);
  EXPECT_EQ(q->Count(), 3);
  EXPECT_EQ(q->Parity(), 0x60);
}

}  // namespace
