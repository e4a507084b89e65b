#pragma once
// The room list's targets, measured on two builds of the server side by side in one run: each is
// started here on a free port (and nginx, when given, for the static-file yardstick), then every
// step runs on one and then on the other:
//   idle session memory at 0, 100 and 10,000 rooms; server CPU per tick at 0 and 10,000 rooms of 100
//   characters; ticks per second over many connections at 100 rooms against nginx's requests per
//   second for a 12-byte file with the same client; Create's server time at 10 and 10,000 rooms;
//   a page's tick p99 alone and while four sessions create new rooms back to back.

#include <string>

namespace load {

struct TargetOptions {
  std::string before, after;  // the two server executables
  std::string nginx;          // nginx's executable, or "" to skip it
  int seconds = 5;            // each timed run
  int idleSessions = 400;     // pages opened for the memory figures
  int connections = 256;      // for the ticks per second and nginx
  int creates = 50;           // Creates timed at each size
  int clientThreads = 4;
  bool onlyCreators = false;  // the last step alone
};

int RunTargets(const TargetOptions& options);

}  // namespace load
