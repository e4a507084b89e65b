// The QR picture's cost on two server builds side by side (see ImageTargets.h).

#include "ImageTargets.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "LoadClient.h"

namespace load {

namespace fs = std::filesystem;

namespace {

// A port below the kernel's ephemeral range that no local address holds now.
unsigned short UnusedPort() {
  static unsigned next = 32000 + static_cast<unsigned>(getpid()) % 1000;
  net::io_context ioc;
  for (;;) {
    const auto port = static_cast<unsigned short>(next++ % 8000 + 24000);
    boost::system::error_code ec;
    tcp::acceptor probe(ioc);
    // Bound as the server binds: IPv6 taking IPv4 too, or IPv4 alone.
    probe.open(tcp::v6(), ec);
    if (!ec) probe.set_option(net::ip::v6_only(false), ec);
    if (!ec) {
      probe.bind(tcp::endpoint(tcp::v6(), port), ec);
    } else {
      if (probe.is_open()) probe.close();
      probe.open(tcp::v4(), ec);
      if (!ec) probe.bind(tcp::endpoint(tcp::v4(), port), ec);
    }
    if (!ec) return port;
  }
}

// A server build on a port of its own, its start page given to a stand-in opener; stopped with
// SIGTERM when this goes.
class RunningServer {
public:
  explicit RunningServer(const std::string& binary) {
    char name[] = "/tmp/web-load-images-XXXXXX";
    folder_ = mkdtemp(name);
    std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    for (int attempt = 0; attempt < 5 && !start(binary); ++attempt) {
    }
    if (pid_ <= 0) throw std::runtime_error(binary + " did not start");
  }
  ~RunningServer() {
    stop();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  int Pid() const { return pid_; }
  unsigned short Port() const { return port_; }

private:
  // Starts the server on an unused port and waits until it listens; false when it exited (another
  // process took the port first, say).
  bool start(const std::string& binary) {
    port_ = UnusedPort();
    const std::string portArg = "/port=" + std::to_string(port_), path = folder_.string() + ":/usr/bin:/bin";
    const std::string log = (folder_ / "stderr.txt").string();
    std::fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("PATH", path.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen(log.c_str(), "w", stderr);
      execl(binary.c_str(), binary.c_str(), portArg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      net::io_context ioc;
      tcp::socket socket(ioc);
      boost::system::error_code ec;
      socket.connect(Loopback(port_), ec);
      if (!ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  fs::path folder_;
  unsigned short port_ = 0;
  int pid_ = -1;
};

// 100 CJK characters, as UTF-8.
std::string CjkRoomName() {
  std::string name;
  for (unsigned i = 0; i < 100; ++i) {
    const unsigned c = 0x4E00 + i * 37;
    name += static_cast<char>(0xE0 | (c >> 12));
    name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    name += static_cast<char>(0x80 | (c & 0x3F));
  }
  return name;
}

// The three kinds of request measured, in the order of a round.
enum Kind { kRuntimeGet, kPictureGet, kPictureHead, kKinds };
const char* const kKindNames[kKinds] = {"GET of the runtime", "GET of the picture", "HEAD of the picture"};

struct Side {
  const char* label;
  std::unique_ptr<RunningServer> server;
  std::unique_ptr<Client> client;
  std::string picture;                  // the picture's address
  std::size_t pictureBytes = 0;
  std::vector<double> microseconds[kKinds];  // the server's CPU per request, one a round
};

// Opens a page on the side's server, joins the room and fetches its picture once.
void Prepare(Side& side) {
  side.client = std::make_unique<Client>(side.server->Port());
  const Reply page = side.client->Get("/");
  const std::string session = SessionOf(page.body);
  if (session.empty()) throw std::runtime_error(std::string(side.label) + ": no session");
  boost::json::object values;
  values["edRoom"] = CjkRoomName();
  const Reply created = side.client->Post("/event", EventBody(session, 1, "Create", "OnClick", std::move(values)));
  std::smatch match;
  if (!std::regex_search(created.body, match, std::regex("\"src\":\"(/image/[^\"]+)\"")))
    throw std::runtime_error(std::string(side.label) + ": no picture in " + created.body.substr(0, 200));
  side.picture = match[1];
  const Reply picture = side.client->Get(side.picture);
  if (picture.status != 200) throw std::runtime_error(std::string(side.label) + ": picture status " + std::to_string(picture.status));
  side.pictureBytes = picture.body.size();
  side.client->Get("/runtime/runtime.js");
}

// The server's CPU per request, in microseconds, for n requests of that kind.
double Measure(Side& side, Kind kind, int n) {
  const double before = CpuSeconds(side.server->Pid());
  for (int i = 0; i < n; ++i) {
    const Reply reply = kind == kRuntimeGet    ? side.client->Get("/runtime/runtime.js")
                        : kind == kPictureGet ? side.client->Get(side.picture)
                                              : side.client->Send(http::verb::head, side.picture);
    if (reply.status != 200) throw std::runtime_error(std::string(side.label) + ": status " + std::to_string(reply.status));
  }
  return (CpuSeconds(side.server->Pid()) - before) * 1e6 / n;
}

}  // namespace

std::optional<ImageTargetOptions> ParseImageTargets(int argc, char** argv) {
  ImageTargetOptions o;
  bool images = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--before") o.before = value;
    else if (key == "--after") o.after = value;
    else if (key == "--images") images = true, o.requests = std::stoi(value);
    else if (key == "--rounds") o.rounds = std::stoi(value);
  }
  if (!images || o.before.empty() || o.after.empty() || o.requests < 1 || o.rounds < 1) return std::nullopt;
  return o;
}

int RunImageTargets(const ImageTargetOptions& options) {
  Side sides[2] = {{"before", {}, {}, {}, 0, {}}, {"after", {}, {}, {}, 0, {}}};
  sides[0].server = std::make_unique<RunningServer>(options.before);
  sides[1].server = std::make_unique<RunningServer>(options.after);
  for (Side& side : sides) Prepare(side);
  std::printf("%d requests of each kind a round, %d rounds; the picture of a room of 100 CJK characters: %zu and %zu bytes\n",
              options.requests, options.rounds, sides[0].pictureBytes, sides[1].pictureBytes);
  for (int round = 0; round < options.rounds; ++round)
    for (int kind = 0; kind < kKinds; ++kind)
      for (Side& side : sides)
        side.microseconds[kind].push_back(Measure(side, static_cast<Kind>(kind), options.requests));

  std::printf("%-44s %12s %12s\n", "server CPU per request (median)", "before", "after");
  double median[2][kKinds];
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int s = 0; s < 2; ++s) median[s][kind] = Percentile(sides[s].microseconds[kind], 0.5);
    std::printf("%-44s %9.1f us %9.1f us\n", kKindNames[kind], median[0][kind], median[1][kind]);
  }
  for (const Kind kind : {kPictureGet, kPictureHead}) {
    const std::string row = std::string(kKindNames[kind]) + " / GET of the runtime";
    const auto ratio = [&](int s) { return median[s][kRuntimeGet] > 0 ? median[s][kind] / median[s][kRuntimeGet] : 0.0; };
    std::printf("%-44s %11.2fx %11.2fx\n", row.c_str(), ratio(0), ratio(1));
  }
  return 0;
}

}  // namespace load
