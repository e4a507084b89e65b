// The room list's targets, measured on two server builds side by side in one run (see Targets.h).

#include "Targets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "LoadClient.h"
#include "ServerProcess.h"
#include "app/RoomList.h"

namespace load {

namespace fs = std::filesystem;

namespace {

// nginx serving one 12-byte file with the given number of workers.
class Nginx {
public:
  Nginx(const std::string& binary, int workers) : port_(FreePort()) {
    const fs::path& folder = folder_.Path();
    // nginx's workers drop root: they must be able to read the file.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(folder / "www");
    std::ofstream(folder / "www" / "hello.txt") << "Hello world\n";
    const std::string dir = folder.string();
    std::ofstream(folder / "nginx.conf")
        << "worker_processes " << workers << ";\ndaemon off;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log;\n"
        << "events { worker_connections 4096; }\n"
        << "http { access_log off; keepalive_requests 100000000; keepalive_timeout 600s;\n"
        << "  server { listen 127.0.0.1:" << port_ << "; root " << dir << "/www; } }\n";
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{binary, "-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"}, "/usr/bin:/bin");
    if (!process_->WaitUntilListening(port_)) throw std::runtime_error("nginx did not start");
  }
  unsigned short Port() const { return port_; }

private:
  unsigned short port_;
  TempFolder folder_;
  std::unique_ptr<ChildProcess> process_;
};

// A page and the client thread it belongs to.
struct Tab {
  std::shared_ptr<Page> page;
  size_t thread = 0;
  Page* operator->() const { return page.get(); }
};
using Pages = std::vector<Tab>;

size_t ThreadOf(const Pages& pages, int i) { return pages[static_cast<size_t>(i)].thread; }

// A room name of exactly 100 characters, different for every i.
std::string RoomName(const std::string& prefix, int i) {
  std::string name = prefix + std::to_string(i) + " ";
  name.resize(100, 'X');
  return name;
}

Pages OpenPages(Pool& pool, const ServerProcess& server, int n, bool tickOnce) {
  Pages pages(static_cast<size_t>(n));
  const int failed = pool.Run(n, [&](int i) -> awaitable<void> {
    // A few hundred pages to a loopback source address, each page a place of its own: the server's
    // caps per client address never refuse the pages of a measurement.
    static std::atomic<int> pagesOpened{0};
    auto page = std::make_shared<Page>(pool.Context(static_cast<size_t>(i)).get_executor(), server.Port(),
                                       SourceAddress(3, pagesOpened++ / 500));
    pages[static_cast<size_t>(i)] = Tab{page, static_cast<size_t>(i)};
    co_await page->Open();
    if (tickOnce) co_await page->Event("UniTimer1", "OnTimer");
  });
  if (failed) std::printf("  %s: %d pages failed to open\n", server.Label().c_str(), failed);
  return pages;
}

// A loopback source address that no page that creates rooms used before.
std::string FreshCreatorAddress() {
  static std::atomic<int> used{0};
  return SourceAddress(5, used++);
}

// Creates the rooms [from, to): each page makes no more than one client address may, from an
// address of its own.
void Fill(Pool& pool, const ServerProcess& server, int from, int to) {
  const int fillers = (to - from + MaxNewRoomsPerAddress - 1) / MaxNewRoomsPerAddress;
  pool.Run(fillers, [&](int f) -> awaitable<void> {
    Page page(pool.Context(static_cast<size_t>(f)).get_executor(), server.Port(), FreshCreatorAddress());
    co_await page.Open();
    for (int i = from + f * MaxNewRoomsPerAddress; i < std::min(to, from + (f + 1) * MaxNewRoomsPerAddress); ++i) {
      boost::json::object values;
      values["edRoom"] = RoomName("ROOM ", i);
      co_await page.Event("Create", "OnClick", std::move(values));
    }
  });
}

// The median server time of n Creates of new names, one after another.
// Each hundred from a page of a fresh address, so the server's share of new rooms refuses none.
double CreateMs(Pool& pool, const ServerProcess& server, const std::string& prefix, int n) {
  std::vector<double> times;
  pool.Run(1, [&](int) -> awaitable<void> {
    std::shared_ptr<Page> page;
    for (int i = 0; i < n; ++i) {
      if (i % MaxNewRoomsPerAddress == 0) {
        page = std::make_shared<Page>(pool.Context(0).get_executor(), server.Port(), FreshCreatorAddress());
        co_await page->Open();
      }
      boost::json::object values;
      values["edRoom"] = RoomName(prefix, i);
      times.push_back((co_await page->Event("Create", "OnClick", std::move(values))).second);
    }
  });
  return Percentile(times, 0.5);
}

// Resident KiB per idle page: n pages opened and ticked once, after a warm-up of a few.
double KiBPerIdleSession(Pool& pool, const ServerProcess& server, int n, Pages& keep) {
  keep = OpenPages(pool, server, 16, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long before = ResidentKiB(server.Pid());
  Pages pages = OpenPages(pool, server, n, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long after = ResidentKiB(server.Pid());
  keep.insert(keep.end(), pages.begin(), pages.end());
  return static_cast<double>(after - before) / n;
}

struct TickRun {
  double perSecond = 0;
  double cpuMicroseconds = 0;  // server CPU per tick
};

// Every page ticks back to back for the time given.
TickRun SaturatedTicks(Pool& pool, const ServerProcess& server, const Pages& pages, int seconds) {
  std::atomic<long> ticks{0};
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  const double cpuBefore = CpuSeconds(server.Pid());
  const auto start = Clock::now();
  pool.Run(static_cast<int>(pages.size()), [&](int i) -> awaitable<void> {
    while (Clock::now() < deadline) {
      co_await pages[static_cast<size_t>(i)]->Event("UniTimer1", "OnTimer");
      ticks++;
    }
  }, [&](int i) { return ThreadOf(pages, i); });
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds(server.Pid()) - cpuBefore;
  return {static_cast<double>(ticks) / elapsed, ticks ? cpu * 1e6 / static_cast<double>(ticks) : 0};
}

double NginxRequestsPerSecond(Pool& pool, const Nginx& nginx, int connections, int seconds) {
  Pages pages(static_cast<size_t>(connections));
  pool.Run(connections, [&](int i) -> awaitable<void> {
    pages[static_cast<size_t>(i)] =
        Tab{std::make_shared<Page>(pool.Context(static_cast<size_t>(i)).get_executor(), nginx.Port()), static_cast<size_t>(i)};
    co_await pages[static_cast<size_t>(i)]->Connect();
  });
  std::atomic<long> requests{0};
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  const auto start = Clock::now();
  pool.Run(connections, [&](int i) -> awaitable<void> {
    while (Clock::now() < deadline) {
      co_await pages[static_cast<size_t>(i)]->Request(http::verb::get, "/hello.txt", {});
      requests++;
    }
  }, [&](int i) { return ThreadOf(pages, i); });
  return static_cast<double>(requests) / std::chrono::duration<double>(Clock::now() - start).count();
}

struct TickLatency {
  double p99 = 0, serverP99 = 0;
};

// One page ticks every 10 ms for the time given, while `creators` other pages create new rooms of
// 100 characters back to back, on a server whose list starts empty.
TickLatency TickUnderCreates(Pool& pool, const ServerProcess& server, int creators, int seconds, const std::string& prefix) {
  Pages pages = OpenPages(pool, server, creators + 1, true);
  // Each creator's pages, opened before anything is timed, one of an address of its own for each
  // share of new rooms, enough for the whole list: no Create is refused for its address and no page
  // is loaded while the ticks are timed. A creator moves on to its next page after a share.
  const int pagesEach = creators > 0 ? (MaxRooms / creators + MaxNewRoomsPerAddress - 1) / MaxNewRoomsPerAddress + 1 : 0;
  std::vector<std::vector<std::shared_ptr<Page>>> creatorPages(static_cast<size_t>(creators),
                                                               std::vector<std::shared_ptr<Page>>(static_cast<size_t>(pagesEach)));
  if (creators > 0) {
    const int failed = pool.Run(creators * pagesEach, [&](int k) -> awaitable<void> {
      const int c = k / pagesEach;
      auto page = std::make_shared<Page>(pool.Context(ThreadOf(pages, c + 1)).get_executor(), server.Port(),
                                         FreshCreatorAddress());
      co_await page->Open();
      creatorPages[static_cast<size_t>(c)][static_cast<size_t>(k % pagesEach)] = std::move(page);
    }, [&](int k) { return ThreadOf(pages, k / pagesEach + 1); });
    if (failed) std::printf("  %s: %d creators' pages failed to open\n", server.Label().c_str(), failed);
  }
  std::atomic<bool> stop{false};
  std::vector<double> latency, serverTime;
  std::atomic<int> created{0}, refused{0}, overQuota{0};
  // The creators stop at the room cap: the ticks are measured while rooms are really being made.
  std::atomic<int> creating{creators};
  std::thread ticker([&] {
    pool.Run(1, [&](int) -> awaitable<void> {
      net::steady_timer timer(co_await net::this_coro::executor);
      auto next = Clock::now();
      const auto deadline = next + std::chrono::seconds(seconds);
      while (Clock::now() < deadline && (creators == 0 || creating.load() > 0)) {
        next += std::chrono::milliseconds(10);
        timer.expires_at(next);
        co_await timer.async_wait(use_awaitable);
        const auto start = Clock::now();
        const double server = (co_await pages[0]->Event("UniTimer1", "OnTimer")).second;
        latency.push_back(Ms(Clock::now() - start));
        serverTime.push_back(server);
      }
    }, [&](int) { return ThreadOf(pages, 0); });
    stop = true;
  });
  if (creators > 0) {
    pool.Run(creators, [&](int c) -> awaitable<void> {
      const auto& own = creatorPages[static_cast<size_t>(c)];
      for (int i = 0; !stop.load(); ++i) {
        const size_t share = static_cast<size_t>(i / MaxNewRoomsPerAddress);
        if (share >= own.size() || !own[share]) break;
        boost::json::object values;
        values["edRoom"] = RoomName(prefix + std::to_string(c) + " ", i);
        const auto answer = co_await own[share]->Event("Create", "OnClick", std::move(values));
        if (answer.first.body().find("Room list is full") != std::string::npos) {
          refused++;
          break;
        }
        // Never expected: each page stays within its address's share.
        if (answer.first.body().find("Too many new rooms") != std::string::npos) {
          overQuota++;
          continue;
        }
        created++;
      }
      creating--;
    }, [&](int c) { return ThreadOf(pages, c + 1); });
  }
  ticker.join();
  if (creators > 0)
    std::printf("  %s: %d rooms created, %d Creates refused (list full), %d over an address's share, %zu ticks measured\n",
                server.Label().c_str(), created.load(), refused.load(), overQuota.load(), latency.size());
  return {Percentile(latency, 0.99), Percentile(serverTime, 0.99)};
}

void Row(const char* what, double before, double after, const char* unit) {
  std::printf("%-66s %12.2f %12.2f %s\n", what, before, after, unit);
  std::fflush(stdout);
}

}  // namespace

int RunTargets(const TargetOptions& options) {
  Pool pool(options.clientThreads);
  std::printf("%-66s %12s %12s\n", "", "before", "after");
  struct Side {
    std::string binary;
    std::unique_ptr<ServerProcess> server;
    double cpu0 = 0, cpu10k = 0, mem0 = 0, mem100 = 0, mem10k = 0, create10 = 0, create10k = 0, ticks100 = 0;
    TickLatency alone, underCreates;
  };
  Side sides[2];
  const std::string binaries[2] = {options.before, options.after};
  const char* labels[2] = {"before", "after"};
  auto both = [&](const std::function<void(Side&)>& step) {
    for (Side& side : sides) step(side);
  };
  for (int s = 0; s < 2; ++s) sides[s].binary = binaries[s];
  for (int s = 0; s < 2; ++s) sides[s].server = std::make_unique<ServerProcess>(binaries[s], labels[s]);

  if (!options.onlyCreators) {
  // 0 rooms: idle memory.
  both([&](Side& side) {
    Pages pages;
    side.mem0 = KiBPerIdleSession(pool, *side.server, options.idleSessions, pages);
  });
  Row("idle session, 0 rooms", sides[0].mem0, sides[1].mem0, "KiB");

  // 10 rooms: Create's server time (the list grows from 10 to 10 + creates).
  both([&](Side& side) {
    Fill(pool, *side.server, 0, 10);
    side.create10 = CreateMs(pool, *side.server, "SMALL ", options.creates);
  });
  Row("Create server time, 10 rooms (median)", sides[0].create10, sides[1].create10, "ms");

  // 100 rooms: idle memory, and ticks per second over the connections; nginx's requests per second
  // with the same client before, between and after them (the machine's noise moves both).
  // nginx's own default of one worker, and as many workers as the server has I/O threads (one a core).
  const int kWorkers[2] = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};
  std::unique_ptr<Nginx> nginx[2];
  std::vector<double> nginxRates[2];
  if (!options.nginx.empty())
    for (int n = 0; n < 2; ++n) nginx[n] = std::make_unique<Nginx>(options.nginx, kWorkers[n]);
  auto yardstick = [&] {
    for (int n = 0; n < 2; ++n)
      if (nginx[n]) nginxRates[n].push_back(NginxRequestsPerSecond(pool, *nginx[n], options.connections, options.seconds));
  };
  yardstick();
  both([&](Side& side) {
    Fill(pool, *side.server, 10 + options.creates, 100 + options.creates);
    Pages idle;
    side.mem100 = KiBPerIdleSession(pool, *side.server, options.idleSessions, idle);
    idle.clear();
    Pages pages = OpenPages(pool, *side.server, options.connections, true);
    side.ticks100 = SaturatedTicks(pool, *side.server, pages, options.seconds).perSecond;
    yardstick();
  });
  for (auto& n : nginx) n.reset();
  Row("ticks/s, 100 rooms", sides[0].ticks100, sides[1].ticks100, "/s");
  for (int n = 0; n < 2 && !nginxRates[n].empty(); ++n) {
    const double rps = Percentile(nginxRates[n], 0.5);
    const std::string what = "nginx, 12-byte file, " + std::to_string(kWorkers[n]) + " worker(s)";
    std::printf("%-66s %12.0f /s (median of %.0f, %.0f, %.0f)\n", what.c_str(), rps, nginxRates[n][0],
                nginxRates[n][1], nginxRates[n][2]);
    Row("  ticks/s divided by it (target >= 0.3)", sides[0].ticks100 / rps, sides[1].ticks100 / rps, "");
  }

  // 10,000 rooms of 100 characters: Create's time for the last ones, idle memory; then CPU per tick
  // on those pages and on as many of a fresh, empty server, runs taken in turn, medians.
  both([&](Side& side) {
    const int count = 100 + 2 * options.creates;  // what the list holds by now
    Fill(pool, *side.server, count, MaxRooms - options.creates);
    side.create10k = CreateMs(pool, *side.server, "LARGE ", options.creates);
    Pages full, empty;
    side.mem10k = KiBPerIdleSession(pool, *side.server, options.idleSessions, full);
    ServerProcess fresh(side.binary, side.server->Label());
    KiBPerIdleSession(pool, fresh, options.idleSessions, empty);
    std::vector<double> cpu0, cpu10k;
    for (int run = 0; run < 3; ++run) {
      cpu10k.push_back(SaturatedTicks(pool, *side.server, full, options.seconds).cpuMicroseconds);
      cpu0.push_back(SaturatedTicks(pool, fresh, empty, options.seconds).cpuMicroseconds);
    }
    side.cpu0 = Percentile(cpu0, 0.5);
    side.cpu10k = Percentile(cpu10k, 0.5);
  });
  Row("Create server time, 10,000 rooms (median)", sides[0].create10k, sides[1].create10k, "ms");
  Row("  ratio to 10 rooms (target <= 2)", sides[0].create10k / sides[0].create10, sides[1].create10k / sides[1].create10, "");
  Row("idle session, 100 rooms", sides[0].mem100, sides[1].mem100, "KiB");
  Row("idle session, 10,000 rooms", sides[0].mem10k, sides[1].mem10k, "KiB");
  Row("server CPU per tick, 0 rooms (median of 3)", sides[0].cpu0, sides[1].cpu0, "us");
  Row("server CPU per tick, 10,000 rooms of 100 characters (median of 3)", sides[0].cpu10k, sides[1].cpu10k, "us");
  Row("  ratio to 0 rooms (target <= 1.5)", sides[0].cpu10k / sides[0].cpu0, sides[1].cpu10k / sides[1].cpu0, "");
  }

  // A page's tick alone, then while four sessions create new rooms as fast as they can, on fresh
  // servers that start empty.
  for (Side& side : sides) side.server.reset();
  for (int s = 0; s < 2; ++s) sides[s].server = std::make_unique<ServerProcess>(binaries[s], labels[s]);
  both([&](Side& side) {
    side.alone = TickUnderCreates(pool, *side.server, 0, options.seconds, "");
    side.underCreates = TickUnderCreates(pool, *side.server, 4, options.seconds, "FAST ");
  });
  Row("tick p99 alone (round trip)", sides[0].alone.p99, sides[1].alone.p99, "ms");
  Row("tick p99 with four sessions creating (round trip)", sides[0].underCreates.p99, sides[1].underCreates.p99, "ms");
  Row("  ratio (target <= 3)", sides[0].underCreates.p99 / sides[0].alone.p99,
      sides[1].underCreates.p99 / sides[1].alone.p99, "");
  Row("tick p99 alone (server time)", sides[0].alone.serverP99, sides[1].alone.serverP99, "ms");
  Row("tick p99 with four sessions creating (server time)", sides[0].underCreates.serverP99,
      sides[1].underCreates.serverP99, "ms");
  return 0;
}

}  // namespace load
