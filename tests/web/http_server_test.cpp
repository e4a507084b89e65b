// The real server on a free port, spoken to over TCP.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/web/ClientAddress.h"
#include "platform/web/HttpServer.h"
#include "platform/web/Limits.h"
#include "platform/web/Router.h"
#include "platform/web/SessionManager.h"
#include "tests/support/HttpClient.h"

namespace {

using testhttp::Client;
using testhttp::http::verb;

// A server with no application: pages cannot be made, everything else is served.
struct TestServer {
  explicit TestServer(web::ServerLimits limits = {})
      : sessions(u"Test", {}, limits),
        router(sessions, web::StaticFiles("/nonexistent"), {}),
        server(router, sessions, {"Test server", limits}) {
    server.Listen(0);
    server.Start(2);
  }
  ~TestServer() {
    server.Stop();
    sessions.EndAll();
  }
  std::uint16_t Port() const { return server.LocalPort(); }

  web::SessionManager sessions;
  web::Router router;
  web::HttpServer server;
};

class HttpServerTest : public testing::Test {
protected:
  std::uint16_t Port() const { return test_.Port(); }

  TestServer test_;
  web::SessionManager& sessions_ = test_.sessions;
  web::HttpServer& server_ = test_.server;
};

// Whether the server closed the connection within the time, having sent nothing.
bool ClosedWithoutAnswer(testhttp::tcp::socket& socket, std::chrono::milliseconds within) {
  pollfd peer{socket.native_handle(), POLLIN, 0};
  if (::poll(&peer, 1, static_cast<int>(within.count())) <= 0) return false;
  char byte;
  return ::recv(socket.native_handle(), &byte, 1, 0) <= 0;
}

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
  // From another address: the idle ones may take all of theirs.
  Client active(Port(), "127.0.0.2");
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

TEST(ClientAddressTest, CountsIPv4AsItselfAndIPv6ByItsSlash64) {
  const auto of = [](const char* text) { return web::ClientAddress::Of(testhttp::net::ip::make_address(text)); };
  struct Case {
    const char *a, *b;
    bool same;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"::ffff:127.0.0.1", "127.0.0.1", true},
      {"::ffff:10.0.0.1", "10.0.0.2", false},
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
      {"::1", "::2", true},
      {"::1", "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(of(c.a) == of(c.b), c.same) << c.a << " " << c.b;
    if (c.same) {
      EXPECT_EQ(of(c.a).Hash(), of(c.b).Hash()) << c.a;
    }
  }
  EXPECT_EQ(of("::ffff:127.0.0.1").ToString(), "127.0.0.1");
  EXPECT_EQ(of("2001:db8:1:2:3:4:5:6").ToString(), "2001:db8:1:2::/64");
}

TEST_F(HttpServerTest, HeadAllowExpectAndTheServerName) {
  Client client(Port());
  const auto get = client.Get("/runtime/runtime.css");
  ASSERT_EQ(get.status, 200);
  EXPECT_EQ(get.headers[testhttp::http::field::server], "Test server");
  // HEAD: GET's header, Content-Length included, and no body: the next answer on the connection
  // reads cleanly after it.
  EXPECT_EQ(client.Send(verb::head, "/runtime/runtime.css").status, 200);
  const auto head = client.Raw("HEAD /runtime/runtime.css HTTP/1.1\r\nHost: x\r\n\r\n", true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.headers[testhttp::http::field::content_length], std::to_string(get.body.size()));
  EXPECT_EQ(client.Get("/nothing").status, 404);

  struct Case {
    verb method;
    const char* target;
    const char* allow;
  };
  for (const Case& c : {Case{verb::get, "/event", "POST"}, Case{verb::head, "/event", "POST"},
                        Case{verb::delete_, "/", "GET, HEAD"}, Case{verb::put, "/runtime/runtime.js", "GET, HEAD"}}) {
    const auto answer = c.method == verb::head ? client.Raw(std::string("HEAD ") + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n", true)
                                               : client.Send(c.method, c.target);
    EXPECT_EQ(answer.status, 405) << c.target;
    EXPECT_EQ(answer.headers[testhttp::http::field::allow], c.allow) << c.target;
  }

  // A client that asks to be told before it sends the body is told, then answered.
  const std::string body = R"({"session":"feedfeedfeedfeedfeedfeedfeedfeed","seq":1,"event":"OnClick","control":"x"})";
  const auto go = client.Raw("POST /event HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n");
  EXPECT_EQ(go.status, 100);
  EXPECT_EQ(client.Raw(body).status, 410);
}

// Requests sent back to back in one write are answered in order, a HEAD among them.
TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
  Client client(Port());
  const std::string get = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string head = "HEAD /runtime/runtime.css HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string css = "GET /runtime/runtime.css HTTP/1.1\r\nHost: x\r\n\r\n";
  testhttp::net::write(client.Socket(), testhttp::net::buffer(get + head + css + get));
  EXPECT_EQ(client.Read().status, 404);
  const auto headed = client.Read(true);
  EXPECT_EQ(headed.status, 200);
  const auto full = client.Read();
  EXPECT_EQ(full.status, 200);
  EXPECT_EQ(headed.headers[testhttp::http::field::content_length], std::to_string(full.body.size()));
  EXPECT_EQ(client.Read().status, 404);
}

TEST(HttpServerLimitsTest, AFullServerSaysWhenToComeBack) {
  web::ServerLimits limits;
  limits.maxSessions = 0;
  limits.retryAfter = std::chrono::seconds(42);
  TestServer test(limits);
  Client client(test.Port());
  const auto full = client.Get("/");
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.headers["Retry-After"], "42");
}

TEST(HttpServerLimitsTest, OneAddressHoldsAtMostItsShareOfConnections) {
  web::ServerLimits limits;
  limits.maxConnectionsPerAddress = 4;
  TestServer test(limits);
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<Client>(test.Port()));
    EXPECT_EQ(held.back()->Get("/nothing").status, 404);
  }
  // One more from the same address is closed at once, one from elsewhere is served.
  Client over(test.Port());
  EXPECT_TRUE(ClosedWithoutAnswer(over.Socket(), std::chrono::seconds(5)));
  EXPECT_EQ(test.server.RefusedConnections(), 1u);
  Client other(test.Port(), "127.0.0.2");
  EXPECT_EQ(other.Get("/nothing").status, 404);
  EXPECT_EQ(test.server.Connections().CountOf(web::ClientAddress::Of(testhttp::net::ip::make_address("127.0.0.1"))), 4u);
  // A place given back is there for the next.
  held.pop_back();
  while (test.server.Connections().Count() > 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Client next(test.Port());
  EXPECT_EQ(next.Get("/nothing").status, 404);
}

TEST(HttpServerLimitsTest, AHeaderBlockThatTricklesIsClosedAndAnIdleConnectionIsNot) {
  web::ServerLimits limits;
  limits.headerTimeout = std::chrono::milliseconds(300);
  TestServer test(limits);
  Client idle(test.Port());
  Client slow(test.Port());
  const auto start = std::chrono::steady_clock::now();
  const std::string trickle = "GET /nothing HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a');
  bool closed = false;
  for (char byte : trickle) {
    boost::system::error_code ec;
    testhttp::net::write(slow.Socket(), testhttp::net::buffer(&byte, 1), ec);
    if (ec || ClosedWithoutAnswer(slow.Socket(), std::chrono::milliseconds(30))) {
      closed = true;
      break;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(closed);
  EXPECT_GE(took, std::chrono::milliseconds(300));
  // Closed by the header's deadline, long before the keep-alive wait of a minute.
  EXPECT_LT(took, std::chrono::seconds(30));
  // The keep-alive wait is not the header's deadline: a connection that said nothing yet is served.
  EXPECT_EQ(idle.Get("/nothing").status, 404);
}

TEST(HttpServerLimitsTest, StopClosesTheIdleAndRefusesNewConnections) {
  web::ServerLimits limits;
  limits.stopDrain = std::chrono::minutes(2);
  TestServer test(limits);
  const auto port = test.Port();
  Client idle(port);
  EXPECT_EQ(idle.Get("/nothing").status, 404);
  const auto start = std::chrono::steady_clock::now();
  test.server.Stop();
  // Nothing was in flight: the stop does not wait out its drain time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, limits.stopDrain / 2);
  EXPECT_TRUE(ClosedWithoutAnswer(idle.Socket(), std::chrono::seconds(1)));
  testhttp::net::io_context ioc;
  testhttp::tcp::socket late(ioc);
  boost::system::error_code ec;
  late.connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), port), ec);
  EXPECT_TRUE(ec);
}

}  // namespace
