#pragma once
// The targets of large answers in gzip, measured on two builds of the server side by side in one
// run: each is started here on a free port, a session opened on an empty list ticks once, 5,000 new
// rooms of 100 random letters and digits are made, and its next tick carries them all. Then:
//   (a) that kept answer replayed 300 times in gzip and 300 times without: server CPU a replay, and
//       the gzip answer's size against the whole answer deflated at once;
//   (b) the first such answers of 100 sessions in gzip and of 100 without: server CPU an answer;
//   (c) an honest page's tick (p50, p99) alone and while one address replays the big answer on 8
//       connections back to back.
// Medians of a few rounds taken in turn, and ratios; no pass or fail.

#include <string>

namespace load {

struct GzipTargetOptions {
  std::string before, after;  // the two server executables
  int rooms = 5000;           // new rooms the big answer carries
  int replays = 300;          // (a) replays in each encoding
  int sessions = 100;         // (b) first answers in each encoding
  int rounds = 3;             // (a) and (b) are taken this many times, in turn; medians
  int seconds = 5;            // (c) each timed run
  int attackers = 8;          // (c) connections replaying
};

// Whether the command line asks for this run ("--gzip"), and its options.
bool WantsGzipTargets(int argc, char** argv);
GzipTargetOptions ParseGzipTargets(int argc, char** argv);

int RunGzipTargets(const GzipTargetOptions& options);

}  // namespace load
