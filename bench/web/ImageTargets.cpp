// The QR picture's cost on two server builds side by side (see ImageTargets.h).

#include "ImageTargets.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "LoadClient.h"
#include "ServerProcess.h"
#include "ToolOptions.h"

namespace load {

namespace {

// 100 CJK characters, as UTF-8.
std::string CjkRoomName() {
  // Builds the UTF-8 by hand. Each code point is 0x4E00 + 37·i, at most 0x4E00 + 3663 = 0x5C4F,
  // which lies in the three-byte range, so a lead byte 1110xxxx and two continuation bytes
  // suffice; i = 0 gives E4 B8 80.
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
// Indexed by Kind. kKinds doubles as the count, so a new kind goes before it and needs its name
// here.
const char* const kKindNames[kKinds] = {"GET of the runtime", "GET of the picture", "HEAD of the picture"};

// One server build with its client and the picture address that Prepare finds; Prepare must run
// before Measure, which uses both.
struct Side {
  const char* label;
  std::unique_ptr<ServerProcess> server;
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
  // The Create answer must carry the room's picture address; an empty address from ImageAddress
  // ends the run below.
  const Reply created = side.client->Post("/event", EventBody(session, 1, "Create", "OnClick", std::move(values)));
  side.picture = ImageAddress(created.body);
  if (side.picture.empty()) throw std::runtime_error(std::string(side.label) + ": no picture in " + created.body.substr(0, 200));
  const Reply picture = side.client->Get(side.picture);
  if (picture.status != 200) throw std::runtime_error(std::string(side.label) + ": picture status " + std::to_string(picture.status));
  side.pictureBytes = picture.body.size();
  // The runtime and the picture are each fetched once before timing, so no timed request is the
  // first of its kind.
  side.client->Get("/runtime/runtime.js");
}

// The server's CPU per request, in microseconds, for n requests of that kind.
double Measure(Side& side, Kind kind, int n) {
  // Counts the server process's CPU, not wall time, so the client's own work is left out: 0.002 s
  // over 1000 requests gives 2 µs each.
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
  const ToolOptions given(argc, argv);
  ImageTargetOptions o;
  given.Read("--before", o.before);
  given.Read("--after", o.after);
  given.Read("--images", o.requests);
  given.Read("--rounds", o.rounds);
  // Returns nullopt when --images is absent, when either executable is missing, or when a count is
  // below 1.
  if (!given.Has("--images") || o.before.empty() || o.after.empty() || o.requests < 1 || o.rounds < 1) return std::nullopt;
  return o;
}

int RunImageTargets(const ImageTargetOptions& options) {
  // Aggregate order: label, server, client, picture, pictureBytes, samples.
  Side sides[2] = {{"before", {}, {}, {}, 0, {}}, {"after", {}, {}, {}, 0, {}}};
  sides[0].server = std::make_unique<ServerProcess>(options.before, sides[0].label);
  sides[1].server = std::make_unique<ServerProcess>(options.after, sides[1].label);
  for (Side& side : sides) Prepare(side);
  std::printf("%d requests of each kind a round, %d rounds; the picture of a room of 100 CJK characters: %zu and %zu bytes\n",
              options.requests, options.rounds, sides[0].pictureBytes, sides[1].pictureBytes);
  // Rounds run outermost and the two builds alternate within each kind, so drift over the run
  // falls on both alike.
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
  // For each build, the picture's cost over the runtime's; a runtime median of 0 gives 0 instead
  // of a division by zero.
  for (const Kind kind : {kPictureGet, kPictureHead}) {
    const std::string row = std::string(kKindNames[kind]) + " / GET of the runtime";
    const auto ratio = [&](int s) { return median[s][kRuntimeGet] > 0 ? median[s][kind] / median[s][kRuntimeGet] : 0.0; };
    std::printf("%-44s %11.2fx %11.2fx\n", row.c_str(), ratio(0), ratio(1));
  }
  return 0;
}

}  // namespace load
