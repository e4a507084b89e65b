// The targets of large answers in gzip, measured on two server builds side by side (see
// GzipTargets.h).

#include "GzipTargets.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "LoadClient.h"
#include "ServerProcess.h"
#include "ToolOptions.h"
#include "app/RoomList.h"
#include "tests/web/Inflate.h"

namespace load {

namespace {

// The sources of the requests: loopback addresses, each its own client to the server's caps.
enum Block { kFillers = 10, kReaders = 20, kAttackers = 30, kHonest = 40 };

std::string EventRequest(const std::string& session, std::int64_t seq, const std::string& body, bool gzip) {
  return "POST /event?session=" + session + "&seq=" + std::to_string(seq) + " HTTP/1.1\r\nHost: localhost\r\n" +
         (gzip ? "Accept-Encoding: gzip\r\n" : "") + "Content-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string TickRequest(const std::string& session, std::int64_t seq, bool gzip) {
  return EventRequest(session, seq, EventBody(session, seq, "UniTimer1", "OnTimer"), gzip);
}

bool InGzip(const testhttp::Reply& reply) { return reply.headers["Content-Encoding"] == "gzip"; }

// A new page's session, opened from the client's address.
std::string OpenSession(Client& client) {
  const testhttp::Reply page = client.Raw("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
  const std::string session = SessionOf(page.body);
  if (page.status != 200 || session.empty()) throw std::runtime_error("no page: " + std::to_string(page.status));
  return session;
}

// Pages opened on the list as it is, each ticked once, from a few client addresses.
std::vector<std::string> OpenTickedSessions(const ServerProcess& server, int n) {
  std::vector<std::string> sessions(static_cast<size_t>(n));
  constexpr int kThreads = 8;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        Client client(server.Port(), SourceAddress(kReaders, t).c_str());
        for (int i = t; i < n; i += kThreads) {
          const std::string session = OpenSession(client);
          if (client.Raw(TickRequest(session, 1, false)).status != 200) throw std::runtime_error("tick refused");
          sessions[static_cast<size_t>(i)] = session;
        }
      } catch (const std::exception&) {
        failed++;
      }
    });
  for (auto& thread : threads) thread.join();
  if (failed) throw std::runtime_error(server.Label() + ": pages failed to open");
  return sessions;
}

// 100 random letters and digits for each room, the same for both builds.
std::vector<std::string> RandomNames(int n) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(24);
  std::vector<std::string> names(static_cast<size_t>(n), std::string(100, ' '));
  for (auto& name : names)
    for (char& c : name) c = alphabet[random() % (sizeof alphabet - 1)];
  return names;
}

// Creates the rooms, each hundred from a page of an address of its own: the server's share of new
// rooms an address refuses none.
void Fill(const ServerProcess& server, const std::vector<std::string>& names) {
  const int fillers = static_cast<int>((names.size() + MaxNewRoomsPerAddress - 1) / MaxNewRoomsPerAddress);
  constexpr int kThreads = 8;
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  // One address's share of the rooms, from a page of its own.
  const auto fillShare = [&](int f) {
    Client client(server.Port(), SourceAddress(kFillers, f).c_str());
    const std::string session = OpenSession(client);
    std::int64_t seq = 0;
    const size_t end = std::min(names.size(), static_cast<size_t>(f + 1) * MaxNewRoomsPerAddress);
    for (size_t i = static_cast<size_t>(f) * MaxNewRoomsPerAddress; i < end; ++i) {
      boost::json::object values;
      values["edRoom"] = names[i];
      ++seq;
      const auto answer = client.Raw(EventRequest(session, seq, EventBody(session, seq, "Create", "OnClick", values), false));
      if (answer.status != 200 || answer.body.find("Too many new rooms") != std::string::npos ||
          answer.body.find("Room list is full") != std::string::npos)
        refused++;
    }
  };
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int f = t; f < fillers; f += kThreads) try {
          fillShare(f);
        } catch (const std::exception&) {
          refused += MaxNewRoomsPerAddress;
        }
    });
  for (auto& thread : threads) thread.join();
  if (refused) std::printf("  %s: %d Creates refused\n", server.Label().c_str(), refused.load());
}

// The whole text as one gzip member at zlib's default level: what a server that compressed the
// answer at once, with the effort kept for shared parts, would send.
size_t DeflatedAtOnce(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  const size_t size = out.size() - stream.avail_out;
  deflateEnd(&stream);
  return size;
}

// One build, its sessions and its big answer.
struct Side {
  std::unique_ptr<ServerProcess> server;
  std::string replayed;              // the session whose second tick carries the new rooms
  std::vector<std::string> readers;  // sessions whose second tick is their first such answer
  size_t nextReader = 0;
  std::string gzip, identity;        // the big answer in both encodings
  std::vector<double> replayGzip, replayPlain, firstGzip, firstPlain;  // CPU an answer, us
  std::atomic<int> mismatches{0};    // answers that were not the first one, or not its text
};

// Server CPU per replay of the big answer, over one connection.
double ReplayUs(Side& side, int replays, bool gzip) {
  Client client(side.server->Port(), SourceAddress(kReaders, 100).c_str());
  const std::string request = TickRequest(side.replayed, 2, gzip);
  const double before = CpuNs(side.server->Pid());
  for (int i = 0; i < replays; ++i) {
    const testhttp::Reply answer = client.Raw(request);
    if (answer.status != 200 || InGzip(answer) != gzip || answer.body != (gzip ? side.gzip : side.identity)) side.mismatches++;
  }
  return (CpuNs(side.server->Pid()) - before) / 1e3 / replays;
}

// Server CPU per first answer carrying the new rooms, of sessions not yet sent them.
double FirstAnswersUs(Side& side, int sessions, bool gzip) {
  Client client(side.server->Port(), SourceAddress(kReaders, 101).c_str());
  std::vector<std::string> requests;
  for (int i = 0; i < sessions; ++i) requests.push_back(TickRequest(side.readers.at(side.nextReader++), 2, gzip));
  const double before = CpuNs(side.server->Pid());
  for (const auto& request : requests) {
    const testhttp::Reply answer = client.Raw(request);
    if (answer.status != 200 || InGzip(answer) != gzip || answer.body != (gzip ? side.gzip : side.identity)) side.mismatches++;
  }
  return (CpuNs(side.server->Pid()) - before) / 1e3 / sessions;
}

struct Latency {
  double p50 = 0, p99 = 0, serverP99 = 0;
  double attackReplaysPerSecond = 0;
};

// An honest page, up to date with the list, ticks every 10 ms for the time given, in gzip as a
// browser asks; meanwhile `attackers` connections of one address replay the big answer in gzip
// back to back, reading each.
Latency HonestTicks(Side& side, int seconds, int attackers) {
  Client honest(side.server->Port(), SourceAddress(kHonest, 0).c_str());
  const std::string session = OpenSession(honest);
  std::atomic<bool> stop{false};
  std::atomic<long> replays{0};
  std::vector<std::thread> threads;
  for (int a = 0; a < attackers; ++a)
    threads.emplace_back([&] {
      try {
        Client client(side.server->Port(), SourceAddress(kAttackers, 0).c_str());
        const std::string request = TickRequest(side.replayed, 2, true);
        while (!stop.load()) {
          if (client.Raw(request).status != 200) side.mismatches++;
          replays++;
        }
      } catch (const std::exception&) {  // the server closed the connection
        side.mismatches++;
      }
    });
  std::vector<double> latency, server;
  const auto start = Clock::now();
  auto next = start;
  for (std::int64_t seq = 1; Clock::now() - start < std::chrono::seconds(seconds); ++seq) {
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
    const auto sent = Clock::now();
    const testhttp::Reply answer = honest.Raw(TickRequest(session, seq, true));
    latency.push_back(Ms(Clock::now() - sent));
    server.push_back(ServerTimeMs(answer.headers));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (auto& thread : threads) thread.join();
  return {Percentile(latency, 0.5), Percentile(latency, 0.99), Percentile(server, 0.99), static_cast<double>(replays) / elapsed};
}

void Row(const char* what, double before, double after, const char* unit) {
  std::printf("%-72s %12.2f %12.2f %s\n", what, before, after, unit);
  std::fflush(stdout);
}

}  // namespace

bool WantsGzipTargets(int argc, char** argv) { return ToolOptions(argc, argv, 1, {"--gzip"}).Has("--gzip"); }

GzipTargetOptions ParseGzipTargets(int argc, char** argv) {
  const ToolOptions given(argc, argv, 1, {"--gzip"});
  GzipTargetOptions o;
  given.Read("--before", o.before);
  given.Read("--after", o.after);
  given.Read("--rooms", o.rooms);
  given.Read("--replays", o.replays);
  given.Read("--sessions", o.sessions);
  given.Read("--rounds", o.rounds);
  given.Read("--seconds", o.seconds);
  given.Read("--attackers", o.attackers);
  if (o.before.empty() || o.after.empty()) throw std::runtime_error("--gzip needs --before and --after");
  return o;
}

int RunGzipTargets(const GzipTargetOptions& options) {
  Side sides[2];
  const std::string binaries[2] = {options.before, options.after};
  const char* labels[2] = {"before", "after"};
  const std::vector<std::string> names = RandomNames(options.rooms);
  std::printf("%-72s %12s %12s\n", "", "before", "after");

  for (int s = 0; s < 2; ++s) {
    Side& side = sides[s];
    side.server = std::make_unique<ServerProcess>(binaries[s], labels[s]);
    // Opened on the empty list and ticked once; the next tick carries every new room.
    auto opened = OpenTickedSessions(*side.server, 1 + 2 * options.rounds * options.sessions);
    side.replayed = opened.front();
    side.readers.assign(opened.begin() + 1, opened.end());
    Fill(*side.server, names);
    Client client(side.server->Port(), SourceAddress(kReaders, 102).c_str());
    // The first answer in gzip makes what later ones share; the replay without gzip is its text.
    const testhttp::Reply first = client.Raw(TickRequest(side.replayed, 2, true));
    const testhttp::Reply plain = client.Raw(TickRequest(side.replayed, 2, false));
    side.gzip = first.body;
    side.identity = plain.body;
    if (first.status != 200 || !InGzip(first) || testgzip::Gunzip(side.gzip).value_or("?") != side.identity)
      throw std::runtime_error(std::string(labels[s]) + ": the gzip answer is not its text");
  }
  Row("big answer, identity bytes", static_cast<double>(sides[0].identity.size()), static_cast<double>(sides[1].identity.size()), "B");
  Row("big answer, gzip bytes", static_cast<double>(sides[0].gzip.size()), static_cast<double>(sides[1].gzip.size()), "B");
  const double atOnce[2] = {static_cast<double>(DeflatedAtOnce(sides[0].identity)), static_cast<double>(DeflatedAtOnce(sides[1].identity))};
  Row("  ratio to the whole answer deflated at once (target <= 1.5)", static_cast<double>(sides[0].gzip.size()) / atOnce[0],
      static_cast<double>(sides[1].gzip.size()) / atOnce[1], "");

  // (a) and (b), each round on one build and then the other.
  for (int round = 0; round < options.rounds; ++round)
    for (Side& side : sides) {
      side.replayGzip.push_back(ReplayUs(side, options.replays, true));
      side.replayPlain.push_back(ReplayUs(side, options.replays, false));
      side.firstGzip.push_back(FirstAnswersUs(side, options.sessions, true));
      side.firstPlain.push_back(FirstAnswersUs(side, options.sessions, false));
    }
  auto median = [](const std::vector<double>& v) { return Percentile(v, 0.5); };
  const std::string replays = std::to_string(options.replays), sessions = std::to_string(options.sessions);
  Row(("(a) server CPU a replay, " + replays + " replays in gzip (median)").c_str(), median(sides[0].replayGzip), median(sides[1].replayGzip), "us");
  Row(("(a) server CPU a replay, " + replays + " replays without gzip (median)").c_str(), median(sides[0].replayPlain), median(sides[1].replayPlain), "us");
  Row("    ratio gzip / without (target <= 3)", median(sides[0].replayGzip) / median(sides[0].replayPlain),
      median(sides[1].replayGzip) / median(sides[1].replayPlain), "");
  Row(("(b) server CPU a first answer, " + sessions + " sessions in gzip (median)").c_str(), median(sides[0].firstGzip), median(sides[1].firstGzip), "us");
  Row(("(b) server CPU a first answer, " + sessions + " sessions without gzip (median)").c_str(), median(sides[0].firstPlain), median(sides[1].firstPlain), "us");
  Row("    ratio gzip / without (target <= 3)", median(sides[0].firstGzip) / median(sides[0].firstPlain),
      median(sides[1].firstGzip) / median(sides[1].firstPlain), "");

  // (c) an honest page's tick alone, then under the replays.
  Latency alone[2], attacked[2];
  for (int s = 0; s < 2; ++s) {
    alone[s] = HonestTicks(sides[s], options.seconds, 0);
    attacked[s] = HonestTicks(sides[s], options.seconds, options.attackers);
  }
  Row("(c) honest tick p50 alone (round trip)", alone[0].p50, alone[1].p50, "ms");
  Row("(c) honest tick p99 alone (round trip)", alone[0].p99, alone[1].p99, "ms");
  const std::string attackers = std::to_string(options.attackers);
  Row(("(c) honest tick p50, one address replaying on " + attackers + " connections").c_str(), attacked[0].p50, attacked[1].p50, "ms");
  Row(("(c) honest tick p99, one address replaying on " + attackers + " connections").c_str(), attacked[0].p99, attacked[1].p99, "ms");
  Row("(c) honest tick p99 server time, alone", alone[0].serverP99, alone[1].serverP99, "ms");
  Row("(c) honest tick p99 server time, under the replays", attacked[0].serverP99, attacked[1].serverP99, "ms");
  Row("(c) replays answered a second", attacked[0].attackReplaysPerSecond, attacked[1].attackReplaysPerSecond, "/s");
  for (const Side& side : sides)
    if (side.mismatches) std::printf("  %s: %d answers were not the big answer\n", side.server->Label().c_str(), side.mismatches.load());
  return 0;
}

}  // namespace load
