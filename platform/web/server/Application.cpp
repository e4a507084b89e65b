/*
 * Keeps the process's one application object. The calls go in order: Initialize keeps the
 * arguments without the program's name, then CreateServerModule's Start prepares and starts the
 * module and records any failure. Run then either shuts a failed module down and returns 1, or
 * waits for a stop signal first.
 */
#include "platform/web/server/Application.h"

#include <cstdio>
#include <exception>

#include "platform/web/server/ProcessSetup.h"

namespace web {

bool ReportMemoryLeaksOnShutdown = false;

namespace {

TApplication application;

}  // namespace

TApplication* const Application = &application;

void TApplication::Initialize(int argc, char** argv) {
  arguments_.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void TApplication::Start(std::unique_ptr<TUniGUIServerModule> module) {
  module_ = std::move(module);
  try {
    module_->Prepare(arguments_);
    module_->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The server could not start on port %u: %s\n", unsigned(module_->GetTcpPort()), e.what());
    failed_ = true;
  }
}

int TApplication::Run() {
  if (!module_ || failed_) {
    // A module whose start-up threw may already hold a server, so it is still shut down.
    if (module_) module_->Shutdown();
    module_.reset();
    return 1;
  }
  const sigset_t signals = StopSignals();
  int signal = 0;
  // sigwait returns an error number rather than 0 when it fails, and the wait then starts again.
  while (sigwait(&signals, &signal) != 0) {
  }
  module_->Shutdown();
  module_.reset();
  return 0;
}

}  // namespace web
