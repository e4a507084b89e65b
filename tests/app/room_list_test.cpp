// The shared room list: its index finds the same names as the case-insensitive comparison, its cap,
// and names that stay where they are while it grows.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/RoomList.h"
#include "platform/rtl/UString.h"
#include "tests/app/RoomListText.h"

namespace {

// Which names the search takes for one another: the same pairs as rtl::SameText, the comparison the
// list's search has always used.
TEST(RoomListIndex, MatchesTheSamePairsAsTheCaseInsensitiveComparison) {
  struct Case {
    std::u16string stored, searched;
    bool same;
  };
  const Case cases[] = {
      {u"ROOM A", u"room a", true},
      {u"ROOM", u"ROOM1", false},
      {u"ÄÖÜ", u"äöü", true},
      {u"SÃO PAULO", u"são paulo", true},
      {u"ΣΊΣΥΦΟΣ", u"σίσυφος", true},
      {u"ΣΊΣΥΦΟΣ", u"σίσυφοσ", false},  // the final sigma stays apart
      {u"ＡＢＣ", u"ａｂｃ", true},
      {u"\u212A", u"k", true},         // KELVIN SIGN lower-cases to k
      {u"\u01C5", u"\u01C6", true},    // title-case dz with caron
      {u"STRASSE", u"STRAßE", false},  // lower-casing keeps ß
      {u"İ", u"i", false},             // dotted capital I lower-cases to i and a combining dot
      {u"ПРИВЕТ", u"привет", true},
      {u"A B", u"A  B", false},
  };
  for (const Case& c : cases) {
    const std::string label = rtl::Utf16ToUtf8(c.stored) + " / " + rtl::Utf16ToUtf8(c.searched);
    ASSERT_EQ(rtl::SameText(c.stored, c.searched), c.same) << label;
    TRoomList list;
    list.AddIfAbsent(u"OTHER", {});
    list.AddIfAbsent(c.stored, {});
    EXPECT_EQ(list.IndexOf(c.searched), c.same ? 1 : -1) << label;
    EXPECT_EQ(list.AddIfAbsent(c.searched, {}), c.same ? TRoomList::TAddResult::Exists : TRoomList::TAddResult::Added)
        << label;
  }
}

TEST(RoomListIndex, AnEqualNameIsNotAppendedAgain) {
  TRoomList list;
  list.AddIfAbsent(u"a", {});
  EXPECT_EQ(list.AddIfAbsent(u"A", {}), TRoomList::TAddResult::Exists);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOf(u"A"), 0);
  EXPECT_EQ(list.IndexOf(u"a", 0), -1) << "a snapshot of no items holds nothing";
}

TEST(RoomListCap, TheListStopsAtItsCapButStillFindsItsRooms) {
  TRoomList list(TRoomListLimits{.maxNewRoomsPerAddress = MaxRooms + 1});
  for (int i = 0; i < MaxRooms; ++i) ASSERT_EQ(list.AddIfAbsent(u"R" + rtl::IntToStr(i), {}), TRoomList::TAddResult::Added);
  const std::u16string before = RoomListText(list);
  EXPECT_EQ(list.AddIfAbsent(u"ONE MORE", {}), TRoomList::TAddResult::Full);
  EXPECT_EQ(list.AddIfAbsent(u"r9999", {}), TRoomList::TAddResult::Exists);
  EXPECT_EQ(list.IndexOf(u"r9999"), MaxRooms - 1);
  EXPECT_EQ(list.Count(), MaxRooms);
  EXPECT_EQ(RoomListText(list), before);
}

// Readers use the names without the lock while the list grows: a name never moves or changes.
TEST(RoomListSnapshot, PublishedNamesStayPutWhileTheListGrows) {
  auto list = std::make_shared<TRoomList>(TRoomListLimits{.maxNewRoomsPerAddress = MaxRooms});
  list->AddIfAbsent(u"FIRST", {});
  const std::u16string* first = &list->Item(0);
  std::thread writer([&] {
    for (int i = 1; i < 5000; ++i) list->AddIfAbsent(u"ROOM " + rtl::IntToStr(i), {});
  });
  for (int round = 0; round < 200; ++round) {
    const web::TItemsSnapshot snapshot = list->Snapshot();
    ASSERT_GE(snapshot.count, 1);
    const int last = snapshot.count - 1;
    EXPECT_EQ(snapshot.source->Item(last), last == 0 ? u"FIRST" : u"ROOM " + rtl::IntToStr(last));
    EXPECT_EQ(snapshot.source->Utf8(last), rtl::Utf16ToUtf8(snapshot.source->Item(last)));
  }
  writer.join();
  EXPECT_EQ(&list->Item(0), first);
  EXPECT_EQ(list->Count(), 5000);
}

}  // namespace
