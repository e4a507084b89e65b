#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>

extern char** environ;

namespace load {

namespace fs = std::filesystem;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// A fresh io_context and a blocking connect each call; any connect error counts as not listening.
bool Listens(unsigned short port) {
  net::io_context ioc;
  tcp::socket socket(ioc);
  boost::system::error_code ec;
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
  return !ec;
}

}  // namespace

unsigned short FreePort() {
  // The ports from 20000 to 31999, from a place of this process's own: two tools started together
  // seldom probe the same ports.
  static std::atomic<unsigned> next{static_cast<unsigned>(getpid()) % 12000};
  net::io_context ioc;
  for (;;) {
    // For example, pid 12345 starts at 12345 % 12000 = 345, so the first probe is port 20345.
    const auto port = static_cast<unsigned short>(next++ % 12000 + 20000);
    boost::system::error_code ec;
    tcp::acceptor probe(ioc);
    probe.open(tcp::v6(), ec);
    if (!ec) probe.set_option(net::ip::v6_only(false), ec);
    if (!ec) {
      probe.bind(tcp::endpoint(tcp::v6(), port), ec);
    } else {
      // The failed IPv6 socket is closed before the same acceptor reopens as IPv4.
      if (probe.is_open()) probe.close();
      probe.open(tcp::v4(), ec);
      if (!ec) probe.bind(tcp::endpoint(tcp::v4(), port), ec);
    }
    // The probe acceptor closes at the end of the iteration, so the port is only free at this
    // moment.
    if (!ec) return port;
  }
}

TempFolder::TempFolder() {
  char name[] = "/tmp/web-load-XXXXXX";
  // mkdtemp fills in the XXXXXX of name in place.
  if (!mkdtemp(name)) throw std::runtime_error(std::string("no folder for the load tool: ") + std::strerror(errno));
  path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& path, const std::string& log) {
  // Everything the child needs is made before the fork: the load tool's threads are running, and
  // between fork and exec the child does only what cannot take a lock.
  std::vector<char*> args;
  // These pointers borrow argv's strings, which live until execve copies them.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string pathVariable = "PATH=" + path;
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "PATH=", 5) != 0) environment.push_back(*variable);
  environment.push_back(const_cast<char*>(pathVariable.c_str()));
  environment.push_back(nullptr);
  std::fflush(stdout);  // or the child writes it again
  pid_ = fork();
  if (pid_ == 0) {
    const int nothing = open("/dev/null", O_WRONLY);
    const int errors = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (nothing >= 0) dup2(nothing, STDOUT_FILENO);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    execve(args[0], args.data(), environment.data());
    // Reached only when execve fails; _exit skips the parent's atexit handlers and stdio buffers.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool ChildProcess::Exited() {
  int status = 0;
  // Once reaped, pid_ becomes -1 so the destructor never signals a reused pid.
  if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ <= 0;
}

bool ChildProcess::WaitUntilListening(unsigned short port) {
  // 600 polls of 50 ms give the 30 s limit.
  for (int i = 0; i < 600 && !Exited(); ++i) {
    if (Listens(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

ServerProcess::ServerProcess(const std::string& binary, std::string label) : label_(std::move(label)) {
  // The folder comes first in the child's PATH, so this script is found as xdg-open.
  const fs::path opener = folder_.Path() / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
  fs::permissions(opener, fs::perms::owner_all);
  const std::string log = (folder_.Path() / "stderr.txt").string();
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{binary, "/port=" + std::to_string(port_)},
                                              folder_.Path().string() + ":/usr/bin:/bin", log);
    if (process_->WaitUntilListening(port_)) return;
    process_.reset();
  }
  // The log is truncated on each attempt, so only the last attempt's stderr is printed.
  std::ifstream in(log);
  std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  throw std::runtime_error(binary + " did not start");
}

}  // namespace load
