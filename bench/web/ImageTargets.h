#pragma once
// The QR picture's cost, measured on two builds of the server side by side in one run: each is
// started here on a free port, a page joins a room of 100 CJK characters, and the server's CPU time
// (from /proc/<pid>/stat) is read around n GETs and n HEADs of that room's picture and n GETs of the
// runtime script, one after another on one kept-alive connection, the builds taking turns round by
// round. Reported: the medians per request and the picture's against the runtime's.
//
//   web_load --before OLD --after NEW --images 2000 [--rounds 5]

#include <optional>
#include <string>

namespace load {

struct ImageTargetOptions {
  std::string before, after;  // the two server executables
  int requests = 2000;        // of each kind in one round
  int rounds = 5;
};

// The options when --images is given with --before and --after.
std::optional<ImageTargetOptions> ParseImageTargets(int argc, char** argv);
int RunImageTargets(const ImageTargetOptions& options);

}  // namespace load
