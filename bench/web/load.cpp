// The load tool, run by hand against a running server (Release build):
//
//   web_load --port 8077 --pid <server pid> --sessions 1000,2000,5000 --seconds 30 [--creates 200]
//
// For each session count it opens that many pages (each its own kept-alive connection, as a browser
// tab), lets every page tick every 5 s at a staggered moment, and reports the tick latency seen by
// the client (median, p99, max) and the server's resident memory per session. With --creates it then
// has that many of the pages create and join a new room each (the QR image fetched too), spread over
// the run, and reports the server time of those Creates (the Server-Timing the server sends) and the
// round trip. The tick latency is the client's round trip; "server p99" is the server's own time for
// the tick (its Server-Timing), without the network and the wake-ups of both processes. Sessions of
// one step stay open into the next, so the steps add up.
//
//   web_load --before /work/base/build/tessaly --after build-rel/tessaly [--nginx /usr/sbin/nginx]
//            [--seconds 5] [--idle 400] [--connections 256] [--creates 50] [--only creators]
//
// measures the room list's targets on two builds side by side (Targets.h); it starts the servers
// (and nginx) itself.
//
//   web_load --gzip --before /work/base/build/tessaly --after build-rel/tessaly [--rooms 5000]
//            [--replays 300] [--sessions 100] [--rounds 3] [--seconds 5] [--attackers 8]
//
// measures large answers in gzip and their replays on two builds side by side (GzipTargets.h).
//
//   web_load --before /work/base/build/tessaly --after build-rel/tessaly --images 2000 [--rounds 5]
//
// measures the QR picture's cost against the runtime's on the two builds (ImageTargets.h).

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "GzipTargets.h"
#include "ImageTargets.h"
#include "LoadClient.h"
#include "Targets.h"
#include "ToolOptions.h"
#include "app/RoomList.h"

using namespace load;

namespace {

constexpr auto kTick = std::chrono::seconds(5);  // the page's timer

struct Options {
  unsigned short port = 8077;
  int pid = 0;
  std::vector<int> steps{1000};
  int seconds = 30;
  int creates = 0;
  int clientThreads = 4;
};

// Ticks every 5 s from its offset until the deadline; the latency of each tick is recorded while
// `measuring` is set.
awaitable<void> Ticker(std::shared_ptr<Page> page, Clock::duration offset, const std::atomic<bool>& stop,
                       const std::atomic<bool>& measuring, Samples& samples) {
  net::steady_timer timer(co_await net::this_coro::executor);
  auto next = Clock::now() + offset;
  while (!stop.load()) {
    timer.expires_at(next);
    co_await timer.async_wait(use_awaitable);
    if (stop.load()) break;
    const auto start = Clock::now();
    try {
      auto answer = co_await page->Event("UniTimer1", "OnTimer");
      if (measuring.load()) {
        samples.Add(samples.ticks, Ms(Clock::now() - start));
        samples.Add(samples.tickServer, answer.second);
      }
    } catch (const std::exception&) {
      samples.errors++;
      co_return;
    }
    next += kTick;
  }
}

// Creates and joins a new room on its own page, then fetches its QR image.
awaitable<void> Creator(std::shared_ptr<Page> page, std::string name, Clock::duration offset, Samples& samples) {
  net::steady_timer timer(co_await net::this_coro::executor);
  timer.expires_after(offset);
  co_await timer.async_wait(use_awaitable);
  try {
    const auto start = Clock::now();
    boost::json::object values;  // (no braced list inside co_await: GCC 12 cannot take it)
    values["edRoom"] = name;
    auto answer = co_await page->Event("Create", "OnClick", std::move(values));
    const double server = answer.second;
    const std::string image = ImageAddress(answer.first.body());
    if (!image.empty()) {
      co_await page->Request(http::verb::get, image, {});
    } else {
      samples.errors++;
    }
    samples.Add(samples.createTotal, Ms(Clock::now() - start));
    samples.Add(samples.createServer, server);
  } catch (const std::exception&) {
    samples.errors++;
  }
}

Options Parse(int argc, char** argv) {
  const ToolOptions given(argc, argv);
  Options o;
  given.Read("--port", o.port);
  given.Read("--pid", o.pid);
  given.Read("--seconds", o.seconds);
  given.Read("--creates", o.creates);
  given.Read("--threads", o.clientThreads);
  given.Read("--sessions", o.steps);
  return o;
}

// The options of the side-by-side run, when --before and --after are given.
std::optional<TargetOptions> ParseTargets(int argc, char** argv) {
  const ToolOptions given(argc, argv);
  TargetOptions o;
  given.Read("--before", o.before);
  given.Read("--after", o.after);
  given.Read("--nginx", o.nginx);
  given.Read("--seconds", o.seconds);
  given.Read("--idle", o.idleSessions);
  given.Read("--connections", o.connections);
  given.Read("--creates", o.creates);
  given.Read("--threads", o.clientThreads);
  std::string only;
  given.Read("--only", only);
  o.onlyCreators = only == "creators";
  if (o.before.empty() || o.after.empty()) return std::nullopt;
  return o;
}

// Runs a side-by-side measurement; the servers it started are stopped on the way out of a throw.
template <typename Run>
int Reporting(Run run) {
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_load: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsGzipTargets(argc, argv)) return Reporting([&] { return RunGzipTargets(ParseGzipTargets(argc, argv)); });
  if (const auto images = ParseImageTargets(argc, argv)) return Reporting([&] { return RunImageTargets(*images); });
  if (const auto targets = ParseTargets(argc, argv)) return Reporting([&] { return RunTargets(*targets); });
  const Options options = Parse(argc, argv);
  Pool pool(options.clientThreads);

  std::atomic<bool> stop{false}, measuring{false};
  std::vector<std::shared_ptr<Page>> pages;
  const long baseline = options.pid ? ResidentKiB(options.pid) : 0;
  std::printf("server resident at start: %ld KiB\n", baseline);
  std::printf("%9s %10s %10s %10s %14s %8s %14s\n", "sessions", "p50 ms", "p99 ms", "max ms", "server p99 ms",
              "errors", "KiB/session");
  int created = 0;

  for (int target : options.steps) {
    Samples samples;
    // Open the new pages, a few hundred at a time.
    std::atomic<int> opened{0}, failed{0};
    const int adding = target - static_cast<int>(pages.size());
    for (int i = 0; i < adding; ++i) {
      auto& ioc = pool.Context(pages.size());
      auto page = std::make_shared<Page>(ioc.get_executor(), options.port);
      pages.push_back(page);
      net::co_spawn(ioc, page->Open(), [&](std::exception_ptr e) { (e ? failed : opened)++; });
      while (opened + failed + 200 < i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (opened + failed < adding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (failed) std::printf("  %d pages failed to open\n", failed.load());

    // Every page ticks every 5 s, staggered evenly over the 5 s.
    stop = false;
    std::atomic<int> running{0};
    for (size_t i = 0; i < pages.size(); ++i) {
      auto& ioc = pool.Context(i);
      const auto offset = std::chrono::duration_cast<Clock::duration>(kTick * (static_cast<double>(i) / pages.size()));
      running++;
      net::co_spawn(ioc, Ticker(pages[i], offset, stop, measuring, samples), [&](std::exception_ptr) { running--; });
    }
    std::this_thread::sleep_for(kTick);  // one round to warm up
    measuring = true;
    if (options.creates > 0) {
      // The Creates run on pages of their own, spread over the measured time.
      for (int c = 0; c < options.creates; ++c) {
        auto& ioc = pool.Context(static_cast<size_t>(c));
        // An address's share of rooms from each address: the server's cap of new rooms refuses none.
        const int room = created++;
        auto page = std::make_shared<Page>(ioc.get_executor(), options.port, SourceAddress(6, room / MaxNewRoomsPerAddress));
        const auto offset = std::chrono::duration_cast<Clock::duration>(
            std::chrono::seconds(options.seconds) * (static_cast<double>(c) / options.creates));
        const std::string name = "LOAD ROOM " + std::to_string(room + 1);
        net::co_spawn(ioc, [page, name, offset, &samples]() -> awaitable<void> {
          co_await page->Open();
          co_await Creator(page, name, offset, samples);
        }, net::detached);
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    measuring = false;
    stop = true;
    while (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const long resident = options.pid ? ResidentKiB(options.pid) : 0;
    std::lock_guard lock(samples.mutex);
    std::printf("%9zu %10.2f %10.2f %10.2f %14.3f %8d %14.1f\n", pages.size(), Percentile(samples.ticks, 0.5),
                Percentile(samples.ticks, 0.99), Percentile(samples.ticks, 1.0), Percentile(samples.tickServer, 0.99),
                samples.errors.load(),
                pages.empty() ? 0.0 : static_cast<double>(resident - baseline) / static_cast<double>(pages.size()));
    if (!samples.createServer.empty())
      std::printf("          creates %zu: server median %.2f ms, p99 %.2f ms; round trip with image median %.2f ms, p99 %.2f ms\n",
                  samples.createServer.size(), Percentile(samples.createServer, 0.5), Percentile(samples.createServer, 0.99),
                  Percentile(samples.createTotal, 0.5), Percentile(samples.createTotal, 0.99));
    std::fflush(stdout);
  }
  return 0;
}
