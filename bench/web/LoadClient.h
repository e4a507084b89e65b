#pragma once
// What the load tools share: the pages of the tests' HTTP client, a pool of threads that runs them,
// latency samples and their percentiles, the picture's address in a Create's answer, and the
// server's resident memory and CPU time read from /proc.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/HttpClient.h"

namespace load {

// The client's names: the load tools speak Asio and Beast through them.
using namespace testhttp;
using Clock = std::chrono::steady_clock;
using net::awaitable;
using net::use_awaitable;

struct Samples {
  std::mutex mutex;
  std::vector<double> ticks, tickServer, createServer, createTotal;
  std::atomic<int> errors{0};
  void Add(std::vector<double>& into, double ms) {
    std::lock_guard lock(mutex);
    into.push_back(ms);
  }
};

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

inline long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The QR picture's address in a Create's answer, or "".
inline std::string ImageAddress(const std::string& body) {
  std::smatch match;
  return std::regex_search(body, match, std::regex("\"src\":\"(/image/[^\"]+)\"")) ? std::string(match[1]) : std::string();
}

// Source address number n of a block: 127.<block>.x.y, from 1.
inline std::string SourceAddress(int block, int n) {
  return "127." + std::to_string(block + n / 254) + "." + std::to_string(n % 254 + 1) + ".1";
}

// The client's threads, each running a context of its own; a page stays on the thread that opened it.
class Pool {
public:
  explicit Pool(int threads) {
    for (int i = 0; i < threads; ++i) contexts_.push_back(std::make_unique<net::io_context>());
    for (auto& ioc : contexts_) work_.push_back(net::make_work_guard(*ioc));
    for (auto& ioc : contexts_) threads_.emplace_back([&ioc] { ioc->run(); });
  }
  ~Pool() {
    work_.clear();
    for (auto& ioc : contexts_) ioc->stop();
    for (auto& thread : threads_) thread.join();
  }
  net::io_context& Context(size_t i) { return *contexts_[i % contexts_.size()]; }
  // The threads' contexts in turn.
  net::io_context& Next() { return Context(next_++); }

  // Runs job(i) for i in [0, n), job i on thread place(i) (by default i), and waits for all;
  // returns the failures.
  int Run(int n, const std::function<awaitable<void>(int)>& job, const std::function<size_t(int)>& place = {}) {
    std::latch done(n);
    std::atomic<int> failed{0};
    for (int i = 0; i < n; ++i)
      net::co_spawn(Context(place ? place(i) : static_cast<size_t>(i)), job(i), [&](std::exception_ptr e) {
        if (e) failed++;
        done.count_down();
      });
    done.wait();
    return failed.load();
  }

private:
  std::vector<std::unique_ptr<net::io_context>> contexts_;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  size_t next_ = 0;
};

// The process's CPU time (user and system) in seconds, from /proc/<pid>/stat.
inline double CpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU time of every thread of the process, in ns, from the scheduler's own count
// (/proc/<pid>/task/*/schedstat): finer than the clock ticks of /proc/<pid>/stat, which a few hundred
// answers of a fraction of a millisecond would not move far.
inline double CpuNs(int pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0;
    if (stat >> ns) total += ns;
  }
  return total;
}

}  // namespace load
