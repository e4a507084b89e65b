// A session's numbered events over real connections: a refused event keeps its place in the order,
// and no event is left without an answer when its session is reaped or the server stops.
#include <gtest/gtest.h>

#include <filesystem>

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/RoomList.h"
#include "app/ServerModule.h"
#include "platform/web/Limits.h"
#include "platform/web/server/WebServer.h"
#include "platform/web/session/Session.h"
#include "tests/support/HttpClient.h"
#include "tests/support/WaitFor.h"
#include "tests/web/EventSequencerTestPeer.h"

namespace json = boost::json;

namespace {

class EventOrderTest : public testing::Test {
protected:
  explicit EventOrderTest(web::ServerLimits limits = {}, std::size_t descriptorBudget = testhttp::kRoomyDescriptorBudget)
      : limits_(limits) {
    module_.Prepare({});
    mRoomList = std::make_shared<TRoomList>();
    server_ = std::make_unique<web::WebServer>(module_.Title, module_.ServerMessages, limits_, web::StaticFiles("/nonexistent"),
                                               web::PageSettings{}, "Test", descriptorBudget);
    sessions_ = &server_->Sessions();
    server_->Listen(0);
    // One thread: a test that holds it up holds up every connection.
    server_->Start(1);
  }
  ~EventOrderTest() override {
    server_->Stop();
    server_->EndSessions();
    mRoomList.reset();
  }

  std::unique_ptr<testhttp::Client> Connect() { return std::make_unique<testhttp::Client>(server_->LocalPort()); }

  static std::string Target(const std::string& session, std::int64_t seq) {
    return "/event?session=" + session + "&seq=" + std::to_string(seq);
  }
  static std::string Tick(const std::string& session, std::int64_t seq) {
    return json::serialize(json::object{{"session", session}, {"seq", seq}, {"control", "UniTimer1"}, {"event", "OnTimer"},
                                        {"values", json::object()}});
  }
  static std::string Post(const std::string& target, const std::string& body, const std::string& extraHeaders = {}) {
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  web::ServerLimits limits_;
  TUniServerModule module_;
  std::unique_ptr<web::WebServer> server_;
  web::SessionManager* sessions_ = nullptr;
};

TEST_F(EventOrderTest, ARefusedEventKeepsItsNumberAndTheNextRunsAtOnce) {
  struct Case {
    const char* what;
    std::string (*request)(const std::string& target, const std::string& session);
    int status;
  };
  const Case cases[] = {
      {"a body over the limit",
       [](const std::string& target, const std::string&) {
         return "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(web::limits::kMaxBodyBytes + 1) + "\r\n\r\n{";
       },
       413},
      {"a chunked body the parser refuses",
       [](const std::string& target, const std::string&) {
         return "POST " + target + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n";
       },
       400},
      {"a body that is not JSON", [](const std::string& target, const std::string&) { return Post(target, "{broken"); }, 400},
      {"a body whose number is not the target's",
       [](const std::string& target, const std::string& session) { return Post(target, Tick(session, 2)); }, 400},
      {"a body of another session",
       [](const std::string& target, const std::string&) { return Post(target, Tick(web::NewSessionId(), 1)); }, 400},
  };
  for (const Case& c : cases) {
    const auto session = sessions_->Create();
    ASSERT_NE(session, nullptr);
    const std::string id = session->Id();
    {
      auto refused = Connect();
      EXPECT_EQ(refused->Raw(c.request(Target(id, 1), id)).status, c.status) << c.what;
    }
    // The next event is answered now, not after its predecessor's wait runs out.
    auto next = Connect();
    const auto answer = next->Raw(Post(Target(id, 2), Tick(id, 2)));
    EXPECT_EQ(answer.status, 200) << c.what << ": " << answer.body;
    EXPECT_TRUE(answer.contentType.starts_with("application/json")) << c.what;
    // A late retry of the refused number is not run: it gets the answer after it.
    EXPECT_EQ(next->Raw(Post(Target(id, 1), Tick(id, 1))).status, 409) << c.what;
  }
}

TEST_F(EventOrderTest, ARetriedRefusedEventGetsItsRefusalAgain) {
  const auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto client = Connect();
  EXPECT_EQ(client->Raw(Post(Target(session->Id(), 1), "{broken")).status, 400);
  EXPECT_EQ(client->Raw(Post(Target(session->Id(), 1), Tick(session->Id(), 1))).status, 400);
}

// Sends an event ahead of its predecessor and returns once it waits.
void Park(web::TUniGUISession& session, testhttp::Client& client, const std::string& request) {
  testhttp::net::write(client.Socket(), testhttp::net::buffer(request));
  ASSERT_TRUE(testwait::WaitFor([&] { return web::EventSequencerTestPeer::Waiting(session.Sequencer()) > 0; }));
}

TEST_F(EventOrderTest, AWaitingEventIsAnswered410WhenItsSessionIsReaped) {
  auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto client = Connect();
  Park(*session, *client, Post(Target(session->Id(), 2), Tick(session->Id(), 2)));
  session.reset();
  sessions_->ReapIdle(std::chrono::steady_clock::now() + limits_.sessionIdle + std::chrono::seconds(1));
  EXPECT_EQ(sessions_->Count(), 0u);
  EXPECT_EQ(client->Read().status, 410);
}

TEST_F(EventOrderTest, StopAnswersAWaitingEvent503AndTellsWhenToComeBack) {
  auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto client = Connect();
  Park(*session, *client, Post(Target(session->Id(), 2), Tick(session->Id(), 2)));
  server_->Stop();
  // Answered by the stop itself, not left for the sessions' end.
  ASSERT_GT(client->Socket().available(), 0u);
  const auto answer = client->Read();
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.headers["Retry-After"], std::to_string(web::limits::kRetryAfter.count()));
  EXPECT_EQ(answer.headers[testhttp::http::field::connection], "close");
}

// Ending many sessions at once spreads them over several threads: each still ends exactly once,
// its waiting event answered 503, and none is left alive.
TEST_F(EventOrderTest, EndingManySessionsEndsEachAndAnswersEachWaitingEvent) {
  constexpr int kSessions = 6000;  // more than one thread ends
  std::vector<std::shared_ptr<web::TUniGUISession>> sessions;
  std::atomic<int> stopping{0}, other{0};
  for (int i = 0; i < kSessions; ++i) {
    const auto client = web::ClientAddress::Of(boost::asio::ip::make_address_v4(0x0a000000u + static_cast<unsigned>(i)));
    auto session = sessions_->Create(client);
    ASSERT_NE(session, nullptr);
    session->Sequencer().Submit(2, [] { return web::HttpResponse::Text(200, "ran"); },
                                [&](web::HttpResponse response) { ++(response.status == 503 ? stopping : other); });
    sessions.push_back(std::move(session));
  }
  sessions_->EndAll();
  EXPECT_EQ(sessions_->Count(), 0u);
  EXPECT_EQ(stopping.load(), kSessions);
  EXPECT_EQ(other.load(), 0);
  for (const auto& session : sessions) ASSERT_TRUE(session->Ended());
}

class EventOrderRetryAfterTest : public EventOrderTest {
protected:
  static web::ServerLimits WithRetryAfter(std::chrono::seconds seconds) {
    web::ServerLimits limits;
    limits.retryAfter = seconds;
    return limits;
  }
  EventOrderRetryAfterTest() : EventOrderTest(WithRetryAfter(std::chrono::seconds(42))) {}
};

// Mended: the stop's 503 took its Retry-After from a constant, the full server's from its limits.
TEST_F(EventOrderRetryAfterTest, TheStopTellsTheServersOwnWaitAsTheFullServerDoes) {
  auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto client = Connect();
  Park(*session, *client, Post(Target(session->Id(), 2), Tick(session->Id(), 2)));
  server_->Stop();
  const auto answer = client->Read();
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.headers["Retry-After"], "42");
}

class EventOrderParkingTest : public EventOrderTest {
protected:
  static web::ServerLimits WithOneWaiting() {
    web::ServerLimits limits;
    limits.maxParkedEvents = 1;
    return limits;
  }
  EventOrderParkingTest() : EventOrderTest(WithOneWaiting()) {}
};

// The sessions the server makes wait for as many events as the server's limits say.
TEST_F(EventOrderParkingTest, ASessionsWaitingEventsAreBoundByTheServersLimits) {
  ASSERT_GT(web::limits::kMaxParkedEvents, 1u) << "the defaults would let the third wait";
  auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  // Shared with the job and the reply: one kept waiting would be answered after the test.
  const auto ran = std::make_shared<bool>(false);
  const auto status = std::make_shared<std::optional<int>>();
  session->Sequencer().Submit(3, [ran] { *ran = true; return web::HttpResponse::Text(200, "ran"); },
                              [status](web::HttpResponse r) { *status = r.status; });
  // Refused at once, not kept waiting for 1 and 2.
  EXPECT_EQ(*status, 409);
  EXPECT_FALSE(*ran);
  EXPECT_EQ(web::EventSequencerTestPeer::Waiting(session->Sequencer()), 0u);
  auto client = Connect();
  EXPECT_EQ(client->Raw(Post(Target(session->Id(), 1), Tick(session->Id(), 1))).status, 200);
}

TEST_F(EventOrderTest, StopAnswersARequestThatArrivedBeforeIt) {
  const auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto busy = Connect();
  auto idle = Connect();
  EXPECT_EQ(idle->Get("/nothing").status, 404);  // now waiting for its next request
  std::thread stopping;
  std::atomic<bool> told{false};  // the stop has reached the sessions
  // An event that waits for its predecessor: the stop answers it 503 once it has told every
  // connection and reaches the sessions.
  const auto probe = sessions_->Create();
  ASSERT_NE(probe, nullptr);
  probe->Sequencer().Submit(2, [] { return web::HttpResponse{}; },
                            [&told](web::HttpResponse response) { told = response.status == 503; });
  session->Sequencer().Locked([&] {
    // The server's one thread runs this event and waits for the session's lock held here.
    const auto seen = session->LastSeen();
    testhttp::net::write(busy->Socket(), testhttp::net::buffer(Post(Target(session->Id(), 1), Tick(session->Id(), 1))));
    ASSERT_TRUE(testwait::WaitFor([&] { return session->LastSeen() != seen; }));
    // A request arrives that the server has not looked at yet, and the stop begins.
    testhttp::net::write(idle->Socket(), testhttp::net::buffer(std::string("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")));
    stopping = std::thread([this] { server_->Stop(); });
    while (!told) std::this_thread::yield();
  });
  stopping.join();
  EXPECT_EQ(busy->Read().status, 200);
  const auto answer = idle->Read();  // throws, failing the test, when the connection closed unanswered
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.headers[testhttp::http::field::connection], "close");
}

// The descriptors this process holds now.
std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

class DescriptorDrainTest : public EventOrderTest {
protected:
  // The server, this test's ends of the connections and the server's share one process.
  DescriptorDrainTest() : EventOrderTest({}, OpenDescriptors() + 60) {}
};

// Mended: the drain closed a waiting connection whose request had arrived but was not yet read, and
// counted it closed even when it was not.
TEST_F(DescriptorDrainTest, ARequestWaitingInItsSocketIsNotDroppedByTheDrain) {
  auto session = sessions_->Create();
  ASSERT_NE(session, nullptr);
  auto waiting = Connect();
  ASSERT_EQ(waiting->Get("/nothing").status, 404);
  // Kept alive and idle: the oldest idle connection.
  ASSERT_TRUE(testwait::WaitFor([&] { return !server_->Http().Connections().OldestIdle(SIZE_MAX).empty(); }));
  auto busy = Connect();
  testhttp::net::io_context ioc;  // outlives its sockets
  std::vector<testhttp::tcp::socket> crowd;
  // The session's lock held here keeps the server's one thread in a tick: nothing is read meanwhile.
  session->Sequencer().Locked([&] {
    const auto unheard = std::chrono::steady_clock::time_point{};
    session->Touch(unheard);
    testhttp::net::write(busy->Socket(), testhttp::net::buffer(Post(Target(session->Id(), 1), Tick(session->Id(), 1))));
    ASSERT_TRUE(testwait::WaitFor([&] { return session->LastSeen() != unheard; }));
    // The whole request is in the waiting connection's socket, unread.
    testhttp::net::write(waiting->Socket(), testhttp::net::buffer(std::string("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n")));
    // New connections until the acceptor, short of descriptors, has picked the idle one to close.
    while (!server_->Http().Connections().OldestIdle(SIZE_MAX).empty()) {
      ASSERT_LT(crowd.size(), 200u) << "the server never ran short of descriptors";
      crowd.emplace_back(ioc);
      // From several addresses: one address's share of connections is a quarter of the budget.
      const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
      testhttp::BindSource(crowd.back(), sources[crowd.size() % 4]);
      crowd.back().connect(testhttp::Loopback(server_->LocalPort()));
      // Each is accepted before the next is made: the acceptor may lag behind this thread, and no
      // accept may find the descriptors short after the server's thread runs again.
      ASSERT_TRUE(testwait::WaitFor([&] {
        return server_->Http().Connections().Count() + server_->Http().RefusedConnections() >= 2 + crowd.size();
      }));
    }
  });
  EXPECT_EQ(busy->Read().status, 200);
  EXPECT_EQ(waiting->Read().status, 404);
  EXPECT_EQ(server_->Http().ClosedForDescriptors(), 0u);
}

}  // namespace
