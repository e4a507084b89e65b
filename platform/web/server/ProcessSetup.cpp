#include "platform/web/server/ProcessSetup.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

namespace web {

namespace {

// What the budget is taken as when the limit cannot be read or is unlimited: the kernel's default
// ceiling for descriptors of one process.
constexpr std::size_t kFallbackOpenFiles = 1024;
constexpr std::size_t kUnlimitedOpenFiles = 1024 * 1024;

void RaiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

void SetUpProcess() {
  // Every thread made later inherits the mask, so only TApplication::Run's sigwait sees them.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Every open page holds a connection, and a connection a descriptor.
  RaiseOpenFileLimit();
}

std::size_t OpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return kFallbackOpenFiles;
  if (files.rlim_cur == RLIM_INFINITY) return kUnlimitedOpenFiles;
  return static_cast<std::size_t>(std::min<rlim_t>(files.rlim_cur, kUnlimitedOpenFiles));
}

}  // namespace web
