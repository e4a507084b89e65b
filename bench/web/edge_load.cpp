// The load tool of the HTTP edge, run by hand against a running server (Release build). Every mode
// sends to 127.0.0.0/8 only, from loopback source addresses it picks, and ends by itself.
//
//   edge_load isolation --port P [--slow 1000] [--sessions 2000] [--seconds 20]
//     A visitor on 127.0.0.2 opens a page and ticks every 50 ms (its baseline); then 127.0.0.1 opens
//     --sessions pages and keeps --slow connections trickling a header block a byte a second
//     (reconnecting whenever the server closes one), and the visitor opens a new page and ticks
//     again. Reports the visitor's page time and tick latency in both phases and what the attacker got.
//
//   edge_load paced --port P [--pid PID] [--connections 10000] [--seconds 30] [--path /x]
//     Each connection (500 to a source address, 127.0.1.x) opens a page and ticks every 5 s,
//     staggered; reports the tick latency and the server's CPU per tick (with --pid). With --path it
//     fetches that path instead, without a page: the same client against another server (nginx).
//
//   edge_load saturated --port P --pid PID [--connections 64] [--seconds 10]
//     Each connection ticks again as soon as it is answered; reports ticks per second and CPU per tick.
//
//   edge_load expire --port P [--sessions 100000] [--seconds 700]
//     Opens --sessions pages (2,000 to a source address, 127.0.2.x and up) and leaves them; a visitor
//     on 127.0.0.2 ticks every 50 ms for --seconds, through the moment the server reaps the idle
//     sessions. Reports the tick latency of each 10 s window and of the first minute (the baseline).

#include <poll.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "LoadClient.h"
#include "ToolOptions.h"

using namespace load;

namespace {

struct Options {
  std::string mode;
  unsigned short port = 8077;
  int pid = 0;
  int slow = 1000;
  int sessions = 2000;
  int connections = 10000;
  int seconds = 20;
  std::string path;
  int clientThreads = 4;
};

Options Parse(int argc, char** argv) {
  // The mode comes first, then the pairs.
  const ToolOptions given(argc, argv, 2);
  Options o;
  if (argc > 1) o.mode = argv[1];
  given.Read("--port", o.port);
  given.Read("--pid", o.pid);
  given.Read("--slow", o.slow);
  given.Read("--sessions", o.sessions);
  given.Read("--connections", o.connections);
  given.Read("--seconds", o.seconds);
  given.Read("--path", o.path);
  given.Read("--threads", o.clientThreads);
  return o;
}


void Summary(const char* label, std::vector<double> values) {
  std::printf("  %-28s n=%-7zu p50 %8.3f ms  p99 %8.3f ms  max %8.3f ms\n", label, values.size(), Percentile(values, 0.5),
              Percentile(values, 0.99), Percentile(values, 1.0));
}

// Opens pages, at most `parallel` at a time; returns how many opened (the rest were refused or failed).
// Unless keep, each page's connection closes once it is open (its session stays).
int OpenPages(Pool& pool, std::vector<std::shared_ptr<Page>>& pages, int parallel, std::map<std::string, int>* failures = nullptr,
              bool keep = true) {
  std::atomic<int> opened{0}, failed{0};
  std::mutex mutex;
  for (size_t i = 0; i < pages.size(); ++i) {
    net::co_spawn(pool.Next(), pages[i]->Open(), [&, i, keep](std::exception_ptr e) {
      if (!keep) pages[i].reset();
      if (!e) return void(opened++);
      if (failures) {
        try {
          std::rethrow_exception(e);
        } catch (const std::exception& error) {
          std::lock_guard lock(mutex);
          (*failures)[error.what()]++;
        }
      }
      failed++;
    });
    while (opened + failed + parallel < static_cast<int>(i)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (opened + failed < static_cast<int>(pages.size())) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return opened;
}

// Ticks one page every `every` until stop; records (time since `origin`, latency) per tick.
awaitable<void> Ticker(std::shared_ptr<Page> page, Clock::duration offset, Clock::duration every, const std::atomic<bool>& stop,
                       const std::atomic<bool>& measuring, Samples& samples, std::vector<std::pair<double, double>>* timeline,
                       Clock::time_point origin, std::string path) {
  net::steady_timer timer(co_await net::this_coro::executor);
  auto next = Clock::now() + offset;
  while (!stop.load()) {
    if (every.count() > 0) {
      timer.expires_at(next);
      co_await timer.async_wait(use_awaitable);
      next += every;
      if (stop.load()) break;
    }
    const auto start = Clock::now();
    double server = -1;
    try {
      if (path.empty()) {
        server = (co_await page->Event("UniTimer1", "OnTimer")).second;
      } else {
        co_await page->Request(http::verb::get, path, {});
      }
    } catch (const std::exception&) {
      samples.errors++;
      co_return;
    }
    const double ms = Ms(Clock::now() - start);
    if (measuring.load()) {
      samples.Add(samples.ticks, ms);
      if (server >= 0) samples.Add(samples.tickServer, server);
      if (timeline) {
        std::lock_guard lock(samples.mutex);
        timeline->emplace_back(std::chrono::duration<double>(start - origin).count(), ms);
      }
    }
  }
}

// A connection that sends a header block a byte a second and never finishes it; when the server
// closes it, it connects again.
awaitable<void> SlowHeader(unsigned short port, const std::atomic<bool>& stop, std::atomic<int>& open,
                           std::atomic<int>& connects, std::atomic<int>& closedByServer) {
  auto executor = co_await net::this_coro::executor;
  net::steady_timer timer(executor);
  const std::string header = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
  while (!stop.load()) {
    tcp::socket socket(executor);
    bool wasOpen = false;
    try {
      socket.open(tcp::v4());
      socket.bind(tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
      co_await socket.async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), use_awaitable);
      connects++;
      open++;
      wasOpen = true;
      co_await net::async_write(socket, net::buffer(header), use_awaitable);
      while (!stop.load()) {
        timer.expires_after(std::chrono::seconds(1));
        co_await timer.async_wait(use_awaitable);
        // A closed connection shows as readable (end of stream) before a write fails.
        if (socket.available() > 0) break;
        pollfd peer{socket.native_handle(), POLLIN, 0};
        if (::poll(&peer, 1, 0) > 0) break;
        co_await net::async_write(socket, net::buffer("a", 1), use_awaitable);
      }
    } catch (const std::exception&) {
    }
    if (wasOpen) {
      open--;
      if (!stop.load()) closedByServer++;
    }
    // A moment before the next try, as a client that is told no would.
    timer.expires_after(std::chrono::milliseconds(20));
    co_await timer.async_wait(net::as_tuple(use_awaitable));
  }
}

int Isolation(const Options& o) {
  Pool pool(o.clientThreads);
  const auto phase = std::chrono::seconds(o.seconds);
  auto tickPhase = [&](const char* label) {
    auto visitor = std::make_shared<Page>(pool.Next().get_executor(), o.port, "127.0.0.2");
    const auto start = Clock::now();
    std::map<std::string, int> failures;
    std::vector<std::shared_ptr<Page>> one{visitor};
    const bool opened = OpenPages(pool, one, 1, &failures) == 1;
    std::printf("  %s: the visitor's page %s in %.2f ms\n", label, opened ? "came" : "FAILED", Ms(Clock::now() - start));
    if (!opened) return std::vector<double>{};
    Samples samples;
    std::atomic<bool> stop{false}, measuring{true};
    std::atomic<bool> done{false};
    net::co_spawn(pool.Next(),
                  Ticker(visitor, {}, std::chrono::milliseconds(50), stop, measuring, samples, nullptr, Clock::now(), {}),
                  [&](std::exception_ptr) { done = true; });
    std::this_thread::sleep_for(phase);
    stop = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (samples.errors) std::printf("  %s: %d tick errors\n", label, samples.errors.load());
    Summary(label, samples.ticks);
    return samples.ticks;
  };

  std::printf("isolation: port %u, attacker 127.0.0.1 with %d sessions and %d slow-header connections\n", o.port,
              o.sessions, o.slow);
  const auto baseline = tickPhase("baseline");

  std::vector<std::shared_ptr<Page>> pages;
  for (int i = 0; i < o.sessions; ++i) pages.push_back(std::make_shared<Page>(pool.Next().get_executor(), o.port, "127.0.0.1"));
  std::map<std::string, int> failures;
  const int opened = OpenPages(pool, pages, 100, &failures, false);
  std::printf("  attacker pages: %d opened", opened);
  for (const auto& [what, count] : failures) std::printf(", %d %s", count, what.c_str());
  std::printf("\n");

  std::atomic<bool> stop{false};
  std::atomic<int> open{0}, connects{0}, closed{0}, running{0};
  for (int i = 0; i < o.slow; ++i) {
    running++;
    net::co_spawn(pool.Next(), SlowHeader(o.port, stop, open, connects, closed), [&](std::exception_ptr) { running--; });
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  std::printf("  slow-header connections open after 3 s: %d (connects %d, closed by the server %d)\n", open.load(),
              connects.load(), closed.load());
  const auto attacked = tickPhase("under attack");
  std::printf("  slow-header connections open at the end: %d (connects %d, closed by the server %d)\n", open.load(),
              connects.load(), closed.load());
  stop = true;
  while (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!baseline.empty() && !attacked.empty())
    std::printf("  p99 under attack / baseline: %.2f\n", Percentile(attacked, 0.99) / Percentile(baseline, 0.99));
  return 0;
}

// Ticks `count` pages (or plain fetches of path) for the time; every > 0 paces each, 0 saturates.
int Ticking(const Options& o, Clock::duration every) {
  Pool pool(o.clientThreads);
  std::vector<std::shared_ptr<Page>> pages;
  for (int i = 0; i < o.connections; ++i)
    pages.push_back(std::make_shared<Page>(pool.Next().get_executor(), o.port, SourceAddress(1, i / 500)));
  int opened = 0;
  if (o.path.empty()) {
    opened = OpenPages(pool, pages, 200);
  } else {
    std::atomic<int> connected{0}, failed{0};
    for (auto& page : pages) net::co_spawn(pool.Next(), page->Connect(), [&](std::exception_ptr e) { (e ? failed : connected)++; });
    while (connected + failed < o.connections) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    opened = connected;
  }
  std::printf("%s: port %u, %d of %d connections open, %s\n", every.count() ? "paced" : "saturated", o.port, opened,
              o.connections, o.path.empty() ? "ticking" : ("fetching " + o.path).c_str());
  Samples samples;
  std::atomic<bool> stop{false}, measuring{false};
  std::atomic<int> running{0};
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto offset = every.count() ? std::chrono::duration_cast<Clock::duration>(every * (static_cast<double>(i) / pages.size()))
                                      : Clock::duration{};
    running++;
    net::co_spawn(pool.Next(), Ticker(pages[i], offset, every, stop, measuring, samples, nullptr, Clock::now(), o.path),
                  [&](std::exception_ptr) { running--; });
  }
  std::this_thread::sleep_for(every.count() ? every : Clock::duration(std::chrono::seconds(2)));  // warm up
  const double cpuBefore = o.pid ? CpuSeconds(o.pid) : 0;
  const auto start = Clock::now();
  measuring = true;
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  measuring = false;
  const double cpu = o.pid ? CpuSeconds(o.pid) - cpuBefore : 0;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  while (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::lock_guard lock(samples.mutex);
  Summary("ticks", samples.ticks);
  if (!samples.tickServer.empty()) Summary("server's own time (Server-Timing)", samples.tickServer);
  const double rate = static_cast<double>(samples.ticks.size()) / seconds;
  std::printf("  %.0f ticks/s, errors %d", rate, samples.errors.load());
  if (o.pid && !samples.ticks.empty())
    std::printf(", server CPU %.2f s = %.1f us per tick", cpu, cpu * 1e6 / static_cast<double>(samples.ticks.size()));
  std::printf("\n");
  return 0;
}

int Expire(const Options& o) {
  Pool pool(o.clientThreads);
  const auto origin = Clock::now();
  auto visitor = std::make_shared<Page>(pool.Next().get_executor(), o.port, "127.0.0.2");
  std::vector<std::shared_ptr<Page>> one{visitor};
  if (OpenPages(pool, one, 1) != 1) return std::printf("the visitor's page failed\n"), 1;
  {
    std::vector<std::shared_ptr<Page>> pages;
    for (int i = 0; i < o.sessions; ++i)
      pages.push_back(std::make_shared<Page>(pool.Next().get_executor(), o.port, SourceAddress(2, i / 2000)));
    std::map<std::string, int> failures;
    const int opened = OpenPages(pool, pages, 200, &failures, false);
    std::printf("expire: port %u, %d of %d idle sessions opened in %.1f s", o.port, opened, o.sessions,
                std::chrono::duration<double>(Clock::now() - origin).count());
    for (const auto& [what, count] : failures) std::printf(", %d %s", count, what.c_str());
    std::printf("\n");
  }
  Samples samples;
  std::vector<std::pair<double, double>> timeline;
  const double tickStart = std::chrono::duration<double>(Clock::now() - origin).count();
  std::atomic<bool> stop{false}, measuring{true}, done{false};
  net::co_spawn(pool.Next(),
                Ticker(visitor, {}, std::chrono::milliseconds(50), stop, measuring, samples, &timeline, origin, {}),
                [&](std::exception_ptr) { done = true; });
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  stop = true;
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::lock_guard lock(samples.mutex);
  std::map<int, std::vector<double>> windows;
  for (const auto& [at, ms] : timeline) windows[static_cast<int>(at / 10)].push_back(ms);
  std::vector<double> firstMinute;
  for (const auto& [at, ms] : timeline)
    if (at < tickStart + 60) firstMinute.push_back(ms);
  double worstP99 = 0;
  for (const auto& [window, values] : windows) {
    worstP99 = std::max(worstP99, Percentile(values, 0.99));
    std::printf("  %4d-%4d s: n=%4zu p50 %7.3f p99 %8.3f max %8.3f ms\n", window * 10, window * 10 + 10, values.size(),
                Percentile(values, 0.5), Percentile(values, 0.99), Percentile(values, 1.0));
  }
  std::printf("  errors %d\n", samples.errors.load());
  Summary("all ticks", samples.ticks);
  Summary("first minute of ticking", firstMinute);
  std::printf("  worst 10 s window p99 / first minute p99: %.2f\n", worstP99 / Percentile(firstMinute, 0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both ends of thousands of connections: as many descriptors as the system lets this process have.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  const Options options = Parse(argc, argv);
  if (options.mode == "isolation") return Isolation(options);
  if (options.mode == "paced") return Ticking(options, std::chrono::seconds(5));
  if (options.mode == "saturated") return Ticking(options, Clock::duration{});
  if (options.mode == "expire") return Expire(options);
  std::fprintf(stderr, "usage: edge_load isolation|paced|saturated|expire --port P [options]; see the top of edge_load.cpp\n");
  return 2;
}
