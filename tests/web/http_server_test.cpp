// The real server on a free port, spoken to over TCP.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/web/HttpServer.h"
#include "platform/web/Limits.h"
#include "platform/web/Router.h"
#include "platform/web/SessionManager.h"
#include "tests/web/http_client.h"

namespace {

using testhttp::Client;
using testhttp::http::verb;

class HttpServerTest : public testing::Test {
protected:
  HttpServerTest()
      : sessions_(u"Test", {}), router_(sessions_, web::StaticFiles("/nonexistent"), {}), server_(router_, sessions_) {
    server_.Listen(0);
    server_.Start(2);
  }
  ~HttpServerTest() override {
    server_.Stop();
    sessions_.EndAll();
  }
  std::uint16_t Port() const { return server_.LocalPort(); }

  web::SessionManager sessions_;
  web::Router router_;
  web::HttpServer server_;
};

TEST_F(HttpServerTest, AnswersSeveralRequestsOnOneKeptAliveConnection) {
  Client client(Port());
  EXPECT_EQ(client.Get("/runtime/runtime.js").status, 200);
  EXPECT_EQ(client.Get("/nothing").status, 404);
  EXPECT_EQ(client.Get("/event").status, 405);
  const auto unknown = client.Post("/event", R"({"session":"feedfeedfeedfeedfeedfeedfeedfeed","seq":1,"event":"OnClick","control":"x"})");
  EXPECT_EQ(unknown.status, 410);
  EXPECT_EQ(client.Post("/event", "{broken").status, 400);
}

TEST_F(HttpServerTest, OversizedOrMalformedRequestsGetA4xxAndNothingElse) {
  {
    Client client(Port());
    const std::string header(web::limits::kMaxHeaderBytes + 100, 'a');
    EXPECT_EQ(client.Raw("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + header + "\r\n\r\n").status, 431);
  }
  {
    Client client(Port());
    const std::string body(web::limits::kMaxBodyBytes + 1, 'b');
    EXPECT_EQ(client.Post("/event", body).status, 413);
  }
  {
    Client client(Port());
    EXPECT_EQ(client.Raw("THIS IS NOT HTTP\r\n\r\n").status, 400);
  }
  EXPECT_EQ(sessions_.Count(), 0u);
}

// An open page's connection sits idle between its ticks: it must cost no thread.
TEST_F(HttpServerTest, AThousandIdleConnectionsDoNotStallTheServer) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  // Both ends of each connection live in this process.
  const int count = static_cast<int>(std::min<rlim_t>(1000, (files.rlim_cur - 64) / 2));
  ASSERT_GE(count, 400) << "too few file descriptors for this test";
  testhttp::net::io_context ioc;
  std::vector<testhttp::tcp::socket> idle;
  for (int i = 0; i < count; ++i) {
    idle.emplace_back(ioc);
    idle.back().connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), Port()));
  }
  const auto start = std::chrono::steady_clock::now();
  Client active(Port());
  EXPECT_EQ(active.Get("/runtime/runtime.css").status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // An idle one is still served when it speaks.
  const std::string request = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
  testhttp::net::write(idle.back(), testhttp::net::buffer(request));
  testhttp::beast::flat_buffer buffer;
  testhttp::http::response<testhttp::http::string_body> response;
  testhttp::http::read(idle.back(), buffer, response);
  EXPECT_EQ(response.result_int(), 404u);
}

// With every file descriptor in use an accept fails for as long as the connection waits in the
// backlog; the server must wait for descriptors to come back, not spin a thread retrying.
TEST_F(HttpServerTest, RunningOutOfFileDescriptorsDoesNotSpinAndServesAfterwards) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime needs descriptors of its own (it probes memory through a pipe), so with
  // none left it reports false errors; the plain build runs this test.
  GTEST_SKIP() << "needs a process whose runtime does not use file descriptors";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(open + 16);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  testhttp::net::io_context ioc;
  std::vector<testhttp::tcp::socket> waiting;
  // Connect until this process has no descriptor left: the last ones wait in the server's backlog.
  for (int i = 0; i < 64; ++i) {
    testhttp::tcp::socket socket(ioc);
    boost::system::error_code ec;
    socket.connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), Port()), ec);
    if (ec) break;
    waiting.push_back(std::move(socket));
  }
  const auto failedBefore = server_.FailedAccepts();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto failed = server_.FailedAccepts() - failedBefore;
  waiting.clear();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  // The server did run out: its accepts failed. A loop that tries again at once fails thousands
  // of times a second; one that pauses between tries only a handful (fewer still on a busy machine).
  EXPECT_GT(server_.FailedAccepts(), 0u);
  EXPECT_LE(failed, 20u);
  Client client(Port());
  EXPECT_EQ(client.Get("/runtime/runtime.css").status, 200);
}

}  // namespace
