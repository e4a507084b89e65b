#pragma once
// TApplication: the process's application object. It owns the server module; on the main thread it
// waits in sigwait for SIGINT or SIGTERM and then shuts the server down in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/web/server/ServerModule.h"

namespace web {

// Asks for a report of memory still allocated at exit. The sanitizer build's LeakSanitizer makes that
// report at exit whatever this says; the plain build has no leak checker, and the flag does nothing.
extern bool ReportMemoryLeaksOnShutdown;

class TApplication {
public:
  // Keeps the arguments.
  void Initialize(int argc, char** argv);

  // Makes the server module of class T, owned by the application, and runs its start-up. A failure
  // of the framework's own start-up (the port in use) is reported on stderr and Run then returns 1.
  template <class T>
  T* CreateServerModule() {
    auto module = std::make_unique<T>();
    T* raw = module.get();
    Start(std::move(module));
    return raw;
  }

  // Waits in sigwait for SIGINT or SIGTERM (held by SetUpProcess), shuts the server down and returns
  // 0; returns 1 at once when start-up failed.
  int Run();

private:
  void Start(std::unique_ptr<TUniGUIServerModule> module);

  std::vector<std::string> arguments_;
  std::unique_ptr<TUniGUIServerModule> module_;
  bool failed_ = false;
};

extern TApplication* const Application;

}  // namespace web
