// A wave of pages that the reaper ends gives its memory back to the system, not only to the heap.
#include <gtest/gtest.h>

#include <cstddef>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/RoomList.h"
#include "app/ServerModule.h"
#include "platform/web/server/WebServer.h"
#include "tests/support/HttpClient.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(ReapMemory, ReapedPagesGiveTheirMemoryBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory by design";
#endif
  TUniServerModule module;
  module.Prepare({});
  mRoomList = std::make_shared<TRoomList>();
  web::ServerLimits limits;
  limits.maxSessionsPerAddress = limits.maxSessions;
  web::WebServer server(module.Title, module.ServerMessages, limits, web::StaticFiles("/nonexistent"), web::PageSettings{},
                        "Test", testhttp::kRoomyDescriptorBudget);
  web::SessionManager& sessions = server.Sessions();
  server.Listen(0);
  server.Start(2);
  // Pages are made on the server's threads, as a browser's are, so their memory lies in those
  // threads' heaps.
  constexpr int kPages = 4000;
  const long before = ResidentKb();
  std::vector<std::thread> browsers;
  for (int t = 0; t < 2; ++t)
    browsers.emplace_back([&] {
      testhttp::Client client(server.LocalPort());
      for (int i = 0; i < kPages / 2; ++i) ASSERT_EQ(client.Get("/").status, 200);
    });
  for (auto& browser : browsers) browser.join();
  const long peak = ResidentKb();
  ASSERT_GT(peak - before, 8 * 1024) << "the pages should take some megabytes";
  EXPECT_EQ(sessions.ReapIdle(std::chrono::steady_clock::now() + limits.sessionIdle + std::chrono::seconds(1)),
            static_cast<std::size_t>(kPages));
  const long after = ResidentKb();
  // Kept by the heap, the freed pages would leave the resident size at its peak; given back, it
  // falls by most of the rise (nine tenths of it here). A quarter leaves a wide margin for a heap
  // that fragments otherwise on another machine.
  EXPECT_GT(peak - after, (peak - before) / 4) << "before " << before << " kB, peak " << peak << " kB, after " << after;
  server.Stop();
  server.EndSessions();
  mRoomList.reset();
}

}  // namespace
