/*
 * Tests the start page's address, how the module hands it to whatever xdg-open is first on PATH,
 * the room list's text, search and append alone and from many threads, and the stored error pages.
 * LocalTime builds the broken-down times the address is made from, and PathScope swaps PATH for
 * the length of one block so a test can hide the opener or put a recording one in its place. Each
 * test builds its own list or folder and removes what it made, so the tests depend on no order
 * among themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/ErrorTemplates.h"
#include "app/ServerModule.h"
#include "platform/rtl/UString.h"
#include "tests/app/RoomListText.h"
#include "tests/support/OpenerRecord.h"

namespace fs = std::filesystem;

namespace {

// tm_year counts from 1900 and tm_mon from 0: 2024-03-26 becomes year 124, month 2.
std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// Fields are zero-padded to two digits, the year to four: 9:05:07 on 2025-02-01 gives
// 20250201090507.
TEST(StartPage, AddressHoldsThePortAndTheLocalStartTimeAsFourteenDigits) {
  EXPECT_EQ(StartPageAddress(8077, LocalTime(2024, 3, 26, 14, 30, 5)),
            u"http://localhost:8077?RefreshTime=20240326143005");
  EXPECT_EQ(StartPageAddress(9090, LocalTime(2025, 2, 1, 9, 5, 7)), u"http://localhost:9090?RefreshTime=20250201090507");
  EXPECT_EQ(StartPageAddress(1, LocalTime(2000, 12, 31, 23, 59, 59)), u"http://localhost:1?RefreshTime=20001231235959");
}

// PATH set to a folder for the length of a test.
class PathScope {
public:
  // An unset PATH is saved as empty, and the destructor puts it back as empty, not unset.
  explicit PathScope(const fs::path& folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", folder.c_str(), 1);
  }
  ~PathScope() { setenv("PATH", saved_.c_str(), 1); }

private:
  std::string saved_;
};

TEST(StartPage, AMissingOpenerReachesTheOperatorAndAWorkingOneSaysNothing) {
  // The pid in the name keeps test processes running at once from sharing one folder.
  const fs::path folder = fs::temp_directory_path() / ("tessaly-opener-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    // With PATH holding only the empty folder no opener is found, and the error must reach stderr.
    PathScope path(folder);
    testing::internal::CaptureStderr();
    ExploreWeb(u"http://localhost:8077?RefreshTime=20240326143005");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: File not found"), std::string::npos);
  }
  const fs::path opened = folder / "opened.txt";
  std::ofstream(folder / "xdg-open") << "#!/bin/sh\n" << testopener::RecordingScript(opened);
  // owner_all makes the script executable.
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  {
    // The folder comes first so its xdg-open is the one found; /usr/bin and /bin let the script
    // run its own commands.
    PathScope path(std::string(folder) + ":/usr/bin:/bin");
    testing::internal::CaptureStderr();
    ExploreWeb(u"http://localhost:8077?RefreshTime=20240326143005");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The opener gets the whole address, query included.
  EXPECT_EQ(testopener::WaitForRecord(opened), "http://localhost:8077?RefreshTime=20240326143005");
  fs::remove_all(folder);
}

TEST(RoomList, TextSearchAndAppendKeepTheirOrder) {
  TRoomList list;
  EXPECT_EQ(RoomListText(list), u"");
  list.AddIfAbsent(u"ROOM A", {});
  list.AddIfAbsent(u"B", {});
  EXPECT_EQ(RoomListText(list), u"ROOM A\r\nB\r\n");
  // 8 units for "ROOM A\r\n" plus 3 for "B\r\n".
  EXPECT_EQ(RoomListText(list).size(), 11u);
  EXPECT_EQ(list.IndexOf(u"room a"), 0);
  EXPECT_EQ(list.IndexOf(u"ROOM"), -1);
  EXPECT_EQ(list.AddIfAbsent(u"b", {}), TRoomList::TAddResult::Exists);
  EXPECT_EQ(list.AddIfAbsent(u"C", {}), TRoomList::TAddResult::Added);
  EXPECT_EQ(list.Count(), 3);
}

TEST(RoomList, ReadsSearchesAndAppendsFromManyThreadsNeverOverlap) {
  TRoomList list(TRoomListLimits{.maxNewRoomsPerAddress = MaxRooms});
  constexpr int kThreads = 8, kRooms = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&list, t] {
      for (int i = 0; i < kRooms; ++i) {
        // Every thread tries every name: each must end up in the list exactly once.
        list.AddIfAbsent(u"ROOM " + rtl::IntToStr((i + t * 17) % kRooms), {});
        const std::u16string text = RoomListText(list);
        // A reader running while others append must always see whole lines.
        ASSERT_TRUE(text.empty() || text.ends_with(u"\r\n"));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(list.Count(), kRooms);
  for (int i = 0; i < kRooms; ++i) EXPECT_GE(list.IndexOf(u"ROOM " + rtl::IntToStr(i)), 0);
}

TEST(ErrorPages, ThirtyFiveLinesThatDifferOnlyInTitleAndHeading) {
  const web::TServerMessages messages = StoredServerMessages();
  EXPECT_EQ(messages.ExceptionTemplate, messages.InvalidSessionTemplate);
  auto lines = [](const std::u16string& page) {
    std::vector<std::u16string> result;
    size_t start = 0;
    // Splits on CRLF; whatever follows the last CRLF is dropped, so start must reach the page's
    // end.
    for (size_t end; (end = page.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
      result.push_back(page.substr(start, end - start));
    EXPECT_EQ(start, page.size());
    return result;
  };
  const auto exception = lines(messages.ExceptionTemplate);
  const auto terminate = lines(messages.TerminateTemplate);
  ASSERT_EQ(exception.size(), 35u);
  ASSERT_EQ(terminate.size(), 35u);
  for (size_t i = 0; i < 35; ++i) {
    if (i == 1 || i == 19) EXPECT_NE(exception[i], terminate[i]) << i;
    else EXPECT_EQ(exception[i], terminate[i]) << i;
  }
  EXPECT_EQ(rtl::Trim(exception[20]), u"<h3class=\"text-inverse\">[###message###]</h3>");
  EXPECT_EQ(rtl::Trim(exception[19]), u"<h1 class=\"text-inverse\">MEU APP </h1>");
  EXPECT_EQ(rtl::Trim(terminate[19]), u"<h1 class=\"text-inverse\">MEU APP</h1>");
  EXPECT_TRUE(exception[1].starts_with(u"<html><head><title> "));
  EXPECT_TRUE(terminate[1].starts_with(u"<html><head><title>www"));
  EXPECT_NE(exception[3].find(u"content=\"15;url="), std::u16string::npos);
  // The pages begin with a CRLF, so their first line is empty.
  EXPECT_EQ(exception[0], u"");
  EXPECT_EQ(exception[34], u"</html>");
}

}  // namespace
