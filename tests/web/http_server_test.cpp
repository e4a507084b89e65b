// The real server on a free port, spoken to over TCP.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <sys/resource.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/web/http/ClientAddress.h"
#include "platform/web/Limits.h"
#include "platform/web/server/WebServer.h"
#include "tests/support/HttpClient.h"
#include "tests/support/WaitFor.h"
#include "tests/web/ConnectionTableTestPeer.h"

namespace {

using testwait::WaitFor;
using testhttp::Client;
using testhttp::http::verb;

// Tightens this process's open-file limit to `spare` descriptors beyond those open now; the old
// limit comes back on Restore, or when the guard goes, however the test ends.
class SpareDescriptors {
public:
  explicit SpareDescriptors(rlim_t spare) {
    if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    rlimit tight = saved_;
    tight.rlim_cur = static_cast<rlim_t>(open) + spare;
    tightened_ = setrlimit(RLIMIT_NOFILE, &tight) == 0;
  }
  SpareDescriptors(const SpareDescriptors&) = delete;
  SpareDescriptors& operator=(const SpareDescriptors&) = delete;
  ~SpareDescriptors() { Restore(); }

  bool Tightened() const { return tightened_; }
  // True when the old limit is in force again.
  bool Restore() {
    if (!tightened_) return true;
    tightened_ = setrlimit(RLIMIT_NOFILE, &saved_) != 0;
    return !tightened_;
  }

private:
  rlimit saved_{};
  bool tightened_ = false;
};

// A server with no application: pages cannot be made, everything else is served.
struct TestServer {
  explicit TestServer(web::ServerLimits limits = {}, std::size_t descriptorBudget = testhttp::kRoomyDescriptorBudget)
      : running(u"Test", {}, limits, web::StaticFiles("/nonexistent"), {}, "Test server", descriptorBudget),
        server(running.Http()),
        sessions(running.Sessions()) {
    running.Listen(0);
    running.Start(2);
  }
  std::uint16_t Port() const { return running.LocalPort(); }

  web::WebServer running;
  const web::HttpServer& server;
  web::SessionManager& sessions;
};

class HttpServerTest : public testing::Test {
protected:
  std::uint16_t Port() const { return test_.Port(); }

  TestServer test_;
  web::SessionManager& sessions_ = test_.sessions;
  const web::HttpServer& server_ = test_.server;
};

// Whether the server closed the connection within the time, having sent nothing. The time is a
// deadline for the server, generous for a loaded machine, or a pace where a test only looks.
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

// The sizes a request may have are the server's: a header block or a body the defaults would take
// is refused beyond the smaller limits the server was made with.
TEST(HttpServerLimitsTest, RequestSizesAreTheServersOwn) {
  web::ServerLimits limits;
  limits.maxHeaderBytes = 1024;
  limits.maxBodyBytes = 1024;
  ASSERT_LT(limits.maxHeaderBytes, web::limits::kMaxHeaderBytes);
  ASSERT_LT(limits.maxBodyBytes, web::limits::kMaxBodyBytes);
  TestServer test(limits);
  {
    Client client(test.Port());
    EXPECT_EQ(client.Raw("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(2048, 'a') + "\r\n\r\n").status, 431);
  }
  {
    Client client(test.Port());
    EXPECT_EQ(client.Post("/event", std::string(2048, 'b')).status, 413);
  }
  {
    // Within both, the same request is read and answered as usual.
    Client client(test.Port());
    EXPECT_EQ(client.Raw("GET /nothing HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(512, 'a') + "\r\n\r\n").status, 404);
    EXPECT_EQ(client.Post("/event", std::string(512, 'b')).status, 400);
  }
}

// An open page's connection sits idle between its ticks: it must cost no thread.
TEST_F(HttpServerTest, AThousandIdleConnectionsDoNotStallTheServer) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // Both ends of each connection live in this process.
  const int count = static_cast<int>(std::min<rlim_t>(1000, (files.rlim_cur - 64) / 2));
  ASSERT_GE(count, 400) << "too few file descriptors for this test";
  testhttp::net::io_context ioc;
  std::vector<testhttp::tcp::socket> idle;
  for (int i = 0; i < count; ++i) {
    idle.emplace_back(ioc);
    idle.back().connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), Port()));
  }
  // From another address: the idle ones may take all of theirs. A server that gave each of them a
  // thread would stall here until the test's time ran out.
  Client active(Port(), "127.0.0.2");
  EXPECT_EQ(active.Get("/runtime/runtime.css").status, 200);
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
TEST(HttpServerLimitsTest, RunningOutOfFileDescriptorsDoesNotSpinAndServesAfterwards) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime needs descriptors of its own (it probes memory through a pipe), so with
  // none left it reports false errors; the plain build runs this test.
  GTEST_SKIP() << "needs a process whose runtime does not use file descriptors";
#endif
  web::ServerLimits limits;
  limits.failedAcceptPause = std::chrono::seconds(1);
  TestServer test(limits);
  SpareDescriptors limit(16);
  ASSERT_TRUE(limit.Tightened());
  // Each try after a failure waits out the pause first, so in any stretch of time the server fails
  // at most once more than the pauses that fit in it, however slow the machine.
  const auto start = std::chrono::steady_clock::now();
  testhttp::net::io_context ioc;
  std::vector<testhttp::tcp::socket> waiting;
  // Connect until this process has no descriptor left: the last ones wait in the server's backlog.
  for (int i = 0; i < 64; ++i) {
    testhttp::tcp::socket socket(ioc);
    boost::system::error_code ec;
    socket.connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), test.Port()), ec);
    if (ec) break;
    waiting.push_back(std::move(socket));
  }
  // The server runs out: its accepts fail.
  EXPECT_TRUE(WaitFor([&] { return test.server.FailedAccepts() > 0; }));
  const auto failed = test.server.FailedAccepts();
  const auto pauses = (std::chrono::steady_clock::now() - start) / limits.failedAcceptPause;
  waiting.clear();
  ASSERT_TRUE(limit.Restore());
  // A loop that tried again at once would have failed thousands of times in that stretch.
  EXPECT_LE(failed, static_cast<std::uint64_t>(pauses) + 1);
  Client client(test.Port());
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
  EXPECT_TRUE(ClosedWithoutAnswer(over.Socket(), std::chrono::seconds(60)));
  EXPECT_EQ(test.server.RefusedConnections(), 1u);
  Client other(test.Port(), "127.0.0.2");
  EXPECT_EQ(other.Get("/nothing").status, 404);
  EXPECT_EQ(test.server.Connections().CountOf(web::ClientAddress::Of(testhttp::net::ip::make_address("127.0.0.1"))), 4u);
  // A place given back is there for the next.
  held.pop_back();
  ASSERT_TRUE(WaitFor([&] { return test.server.Connections().Count() <= 4; }));
  Client next(test.Port());
  EXPECT_EQ(next.Get("/nothing").status, 404);
}

TEST(HttpServerLimitsTest, AHeaderBlockThatTricklesIsClosedAndAnIdleConnectionIsNot) {
  web::ServerLimits limits;
  limits.headerTimeout = std::chrono::milliseconds(300);
  // Only the header's deadline can close a connection within the test.
  limits.firstByteTimeout = std::chrono::hours(1);
  limits.readTimeout = std::chrono::hours(1);
  TestServer test(limits);
  Client idle(test.Port());
  Client slow(test.Port());
  const std::string trickle = "GET /nothing HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a');
  bool closed = false;
  // A byte at a time, looking for the close in between; the block never ends.
  for (char byte : trickle) {
    boost::system::error_code ec;
    testhttp::net::write(slow.Socket(), testhttp::net::buffer(&byte, 1), ec);
    if (ec || ClosedWithoutAnswer(slow.Socket(), std::chrono::milliseconds(30))) {
      closed = true;
      break;
    }
  }
  EXPECT_TRUE(closed || ClosedWithoutAnswer(slow.Socket(), std::chrono::seconds(60)));
  // The keep-alive wait is not the header's deadline: a connection that said nothing yet is served.
  EXPECT_EQ(idle.Get("/nothing").status, 404);
}

TEST(HttpServerLimitsTest, StopClosesTheIdleAndRefusesNewConnections) {
  web::ServerLimits limits;
  // Nothing is in flight, so the stop returns at once: one that waited out its drain time would
  // not return within the test's time.
  limits.stopDrain = std::chrono::hours(1);
  TestServer test(limits);
  const auto port = test.Port();
  Client idle(port);
  EXPECT_EQ(idle.Get("/nothing").status, 404);
  test.running.Stop();
  EXPECT_TRUE(ClosedWithoutAnswer(idle.Socket(), std::chrono::seconds(60)));
  testhttp::net::io_context ioc;
  testhttp::tcp::socket late(ioc);
  boost::system::error_code ec;
  late.connect(testhttp::tcp::endpoint(testhttp::net::ip::make_address("127.0.0.1"), port), ec);
  EXPECT_TRUE(ec);
}


namespace edge {

using testhttp::net::ip::make_address;

// Whether the connection is still open and served: one request on it is answered.
bool StillServed(testhttp::tcp::socket& socket) {
  boost::system::error_code ec;
  const std::string request = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
  testhttp::net::write(socket, testhttp::net::buffer(request), ec);
  if (ec) return false;
  testhttp::beast::flat_buffer buffer;
  testhttp::http::response<testhttp::http::string_body> response;
  testhttp::http::read(socket, buffer, response, ec);
  return !ec && response.result_int() == 404;
}

// A connection from the given loopback address that has sent nothing.
testhttp::tcp::socket Silent(testhttp::net::io_context& ioc, std::uint16_t port, const char* source) {
  testhttp::tcp::socket socket(ioc);
  socket.open(testhttp::tcp::v4());
  socket.bind(testhttp::tcp::endpoint(make_address(source), 0));
  socket.connect(testhttp::tcp::endpoint(make_address("127.0.0.1"), port));
  return socket;
}

// Requests that parse but whose end, or whose target host, a proxy in front could read otherwise.
// Each is followed by a request that must never be answered when the first is refused.
TEST(HttpServerParsingTest, AmbiguousRequestsAreRefusedAndTheConnectionClosed) {
  TestServer test;
  const std::string smuggled = "GET /runtime/runtime.css HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* name;
    std::string head;  // request line and fields, without the blank line
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"coding not ending in chunked", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked", "", 400},
      {"identity coding", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity", "", 400},
      {"chunked then identity", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity", "0\r\n\r\n", 400},
      {"chunked on one line, identity on the next",
       "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity", "0\r\n\r\n", 400},
      {"an empty coding", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: ", "", 400},
      {"length, then a coding", "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: identity", "hello", 400},
      {"length, then chunked", "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked", "0\r\n\r\n", 400},
      {"chunked, then a length", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5", "0\r\n\r\n", 400},
      {"HTTP/1.1 without Host", "GET /nothing HTTP/1.1", "", 400},
      {"HTTP/1.1 with two Hosts", "GET /nothing HTTP/1.1\r\nHost: x\r\nHost: y", "", 400},
  };
  for (const Case& c : cases) {
    Client client(test.Port());
    const auto answer = client.Raw(c.head + "\r\n\r\n" + c.body + smuggled);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_EQ(answer.headers[testhttp::http::field::connection], "close") << c.name;
    EXPECT_TRUE(ClosedWithoutAnswer(client.Socket(), std::chrono::seconds(60))) << c.name;
  }
}

TEST(HttpServerParsingTest, WellFormedRequestsAreServedAndTheConnectionKept) {
  TestServer test;
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"HTTP/1.0 without Host", "GET /nothing HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"},
      {"chunked body", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
      {"chunked in capitals", "POST /nothing HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: CHUNKED\r\n\r\n0\r\n\r\n"},
      {"a length", "POST /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"},
      {"an empty Host", "GET /nothing HTTP/1.1\r\nHost:\r\n\r\n"},
  };
  for (const Case& c : cases) {
    Client client(test.Port());
    const auto answer = client.Raw(c.request);
    EXPECT_NE(answer.status, 400) << c.name;
    EXPECT_EQ(client.Get("/nothing").status, 404) << c.name;
  }
}

// A connection that never speaks is closed after the first-byte wait; one that has been answered
// waits for its next request as long as the keep-alive wait allows.
TEST(HttpServerLimitsTest, ASilentNewConnectionIsClosedAndAKeptAliveOneIsNot) {
  web::ServerLimits limits;
  limits.firstByteTimeout = std::chrono::milliseconds(200);
  TestServer test(limits);
  Client kept(test.Port());
  EXPECT_EQ(kept.Get("/nothing").status, 404);
  testhttp::net::io_context ioc;
  auto silent = Silent(ioc, test.Port(), "127.0.0.1");
  EXPECT_TRUE(ClosedWithoutAnswer(silent, std::chrono::seconds(60)));
  // Idle for longer than the first-byte wait by now.
  EXPECT_EQ(kept.Get("/nothing").status, 404);
}

// Descriptors run short: the oldest idle connections (a kept-alive one, silent new ones) are closed
// to make room, the newest idle ones and one in the middle of its request are not, and a visitor
// from another address is served.
TEST(HttpServerLimitsTest, UnderDescriptorPressureTheOldestIdleConnectionsMakeRoom) {
  web::ServerLimits limits;
  // Only the pressure may close a connection here.
  limits.firstByteTimeout = std::chrono::minutes(10);
  limits.headerTimeout = std::chrono::minutes(10);
  const auto open = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
  // The server, this test's ends of the connections and the server's share one process.
  TestServer test(limits, open + 100);
  testhttp::net::io_context ioc;
  const auto port = test.Port();
  // Until that many connections are idle on the server's side, counting those it closed for room
  // and those it refused: the order in which they turned idle is then the order made here.
  const auto idle = [&](std::size_t count) {
    const auto& server = test.server;
    return WaitFor([&] {
      return server.Connections().OldestIdle(SIZE_MAX).size() + server.ClosedForDescriptors() +
                 server.RefusedConnections() >= count;
    });
  };

  auto reading = Silent(ioc, port, "127.0.0.6");
  ASSERT_TRUE(idle(1));
  testhttp::net::write(reading, testhttp::net::buffer(std::string("GET /nothing HTTP/1.1\r\n")));
  // Its first bytes are in: it is reading a request, not idle.
  ASSERT_TRUE(WaitFor([&] { return test.server.Connections().OldestIdle(1).empty(); }));
  Client kept(port, "127.0.0.7");
  ASSERT_EQ(kept.Get("/nothing").status, 404);
  ASSERT_TRUE(idle(1));

  const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  std::vector<testhttp::tcp::socket> silent;
  // Until the two oldest idle ones are closed, when the server keeps its reserve as this goes on.
  while (test.server.ClosedForDescriptors() < 2) {
    ASSERT_LT(silent.size(), 200u) << "the server never ran short of descriptors";
    silent.push_back(Silent(ioc, port, sources[silent.size() % 4]));
    ASSERT_TRUE(idle(1 + silent.size()));
  }
  ASSERT_GE(silent.size(), 10u);

  Client visitor(port, "127.0.0.9");
  EXPECT_EQ(visitor.Get("/nothing").status, 404);

  EXPECT_TRUE(ClosedWithoutAnswer(kept.Socket(), std::chrono::seconds(60)));
  EXPECT_TRUE(ClosedWithoutAnswer(silent.front(), std::chrono::seconds(60)));
  EXPECT_TRUE(StillServed(silent.back()));
  // The request begun before the pressure is answered.
  testhttp::net::write(reading, testhttp::net::buffer(std::string("Host: x\r\n\r\n")));
  testhttp::beast::flat_buffer buffer;
  testhttp::http::response<testhttp::http::string_body> response;
  testhttp::http::read(reading, buffer, response);
  EXPECT_EQ(response.result_int(), 404u);
}

// The share of descriptors kept free is the server's own: with all of them to be kept free, the
// next connection finds too few and an idle one is closed for it, in a budget far from its end.
TEST(HttpServerLimitsTest, TheFreeDescriptorShareIsTheServersOwn) {
  web::ServerLimits limits;
  limits.freeDescriptorsPercent = 100;
  limits.firstByteTimeout = std::chrono::minutes(10);
  TestServer test(limits);
  ASSERT_LT(web::limits::kFreeDescriptorsPercent * testhttp::kRoomyDescriptorBudget / 100,
            testhttp::kRoomyDescriptorBudget / 2) << "the defaults would close it too";
  Client kept(test.Port(), "127.0.0.7");
  ASSERT_EQ(kept.Get("/nothing").status, 404);
  ASSERT_TRUE(WaitFor([&] { return test.server.Connections().OldestIdle(SIZE_MAX).size() == 1; }));
  testhttp::net::io_context ioc;
  auto newcomer = Silent(ioc, test.Port(), "127.0.0.8");
  EXPECT_TRUE(ClosedWithoutAnswer(kept.Socket(), std::chrono::seconds(60)));
  // Counted on the connection's own strand, which may come to it after the visitor saw the close.
  EXPECT_TRUE(WaitFor([&] { return test.server.ClosedForDescriptors() >= 1; }));
}

// With every descriptor in use, accepts fail while visitors wait in the backlog: the idle
// connections that hold the descriptors are closed, oldest first, and a visitor is served.
TEST(HttpServerLimitsTest, OutOfDescriptorsIdleConnectionsGiveWayToAVisitor) {
#ifdef __SANITIZE_ADDRESS__
  // As above: the sanitizers' runtime reports false errors with no descriptor left.
  GTEST_SKIP() << "needs a process whose runtime does not use file descriptors";
#endif
  web::ServerLimits limits;
  limits.firstByteTimeout = std::chrono::minutes(10);
  // The budget is left roomy, so only a failed accept tells the server that descriptors ran out.
  TestServer test(limits);
  testhttp::net::io_context ioc;
  // The visitor's descriptor is taken while there are some.
  testhttp::tcp::socket visitor(ioc);
  visitor.open(testhttp::tcp::v4());
  visitor.bind(testhttp::tcp::endpoint(make_address("127.0.0.9"), 0));

  SpareDescriptors limit(24);
  ASSERT_TRUE(limit.Tightened());
  const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  std::vector<testhttp::tcp::socket> silent;
  std::size_t made = 0;
  // A silent connection from one of the addresses, or an error when this process has no descriptor.
  const auto connectSilent = [&](boost::system::error_code& ec) {
    testhttp::tcp::socket socket(ioc);
    socket.open(testhttp::tcp::v4(), ec);
    if (!ec) socket.bind(testhttp::tcp::endpoint(make_address(sources[made % 4]), 0), ec);
    if (!ec) socket.connect(testhttp::tcp::endpoint(make_address("127.0.0.1"), test.Port()), ec);
    if (!ec) {
      silent.push_back(std::move(socket));
      ++made;
    }
  };
  // Each is taken by the server before the next is made, and this process's ends of the connections
  // the server has closed give their descriptors back at once (all but the oldest, looked at last):
  // piled up, they would leave the server no descriptor and nothing idle to close.
  bool taken = true;
  for (int i = 0; i < 64 && taken; ++i) {
    boost::system::error_code ec;
    connectSilent(ec);
    if (ec) break;
    taken = WaitFor([&] { return test.server.Connections().Count() + test.server.ClosedForDescriptors() >= made; });
    for (auto it = std::next(silent.begin()); it != silent.end();)
      it = ClosedWithoutAnswer(*it, std::chrono::milliseconds(0)) ? silent.erase(it) : std::next(it);
  }
  // The visitor's accept must find an idle connection to close: one made after the server last
  // closed them all, if none is left.
  if (taken) {
    const std::size_t madeBefore = made;
    taken = WaitFor([&] {
      if (!test.server.Connections().OldestIdle(1).empty()) return true;
      // Tried again until the descriptors the server gave back are there.
      boost::system::error_code ec;
      if (made == madeBefore) connectSilent(ec);
      return false;
    });
  }
  // What is left goes too, so that the visitor's accept finds no descriptor.
  std::vector<int> fillers;
  for (int fd; fillers.size() < 64 && (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
  // Waits in the backlog.
  boost::system::error_code ec;
  visitor.connect(testhttp::tcp::endpoint(make_address("127.0.0.1"), test.Port()), ec);
  const std::string request = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
  if (!ec) testhttp::net::write(visitor, testhttp::net::buffer(request), ec);
  pollfd answer{visitor.native_handle(), POLLIN, 0};
  const bool answered = !ec && ::poll(&answer, 1, 120000) == 1;
  for (const int fd : fillers) ::close(fd);
  ASSERT_TRUE(limit.Restore());
  ASSERT_TRUE(taken);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(answered);
  testhttp::beast::flat_buffer buffer;
  testhttp::http::response<testhttp::http::string_body> response;
  testhttp::http::read(visitor, buffer, response);
  EXPECT_EQ(response.result_int(), 404u);
  EXPECT_GT(test.server.FailedAccepts(), 0u);
  EXPECT_GT(test.server.ClosedForDescriptors(), 0u);
  EXPECT_TRUE(ClosedWithoutAnswer(silent.front(), std::chrono::seconds(60)));
}

// Whether a request sent on the socket is answered within the time, a deadline for the server.
bool AnsweredWithin(testhttp::tcp::socket& socket, std::chrono::milliseconds within) {
  boost::system::error_code ec;
  testhttp::net::write(socket, testhttp::net::buffer(std::string("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")), ec);
  pollfd answer{socket.native_handle(), POLLIN, 0};
  if (ec || ::poll(&answer, 1, static_cast<int>(within.count())) != 1) return false;
  testhttp::beast::flat_buffer buffer;
  testhttp::http::response<testhttp::http::string_body> response;
  testhttp::http::read(socket, buffer, response, ec);
  return !ec && response.result_int() == 404;
}

// Mended: a step after an accept that threw (out of memory while the connection was taken in) went
// past the next accept: the thread lived on, but the server never accepted again and said nothing.
TEST(HttpServerLimitsTest, AStepThatThrowsAfterAnAcceptIsReportedAndTheNextConnectionIsServed) {
  // So few descriptors that every accept finds them short and looks for idle connections first, so
  // every step runs for every connection; an address may still hold two.
  constexpr std::size_t kTinyBudget = 8;
  for (const char* step : {"Reserve", "OldestIdle", "Track"}) {
    SCOPED_TRACE(step);
    TestServer test({}, kTinyBudget);
    testhttp::net::io_context ioc;
    web::ConnectionTableTestPeer::FailOnce(test.server.Connections(), step);
    testing::internal::CaptureStderr();
    auto failed = Silent(ioc, test.Port(), "127.0.0.1");
    EXPECT_TRUE(ClosedWithoutAnswer(failed, std::chrono::seconds(60)));
    // Its place is given back.
    EXPECT_TRUE(WaitFor([&] { return test.server.Connections().Count() == 0; }));
    auto next = Silent(ioc, test.Port(), "127.0.0.1");
    const bool answered = AnsweredWithin(next, std::chrono::seconds(60));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answered);
    EXPECT_NE(log.find("accepting connections: a handler failed and was dropped: std::bad_alloc"), std::string::npos) << log;
  }
}

}  // namespace edge

}  // namespace
