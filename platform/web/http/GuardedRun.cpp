#include "platform/web/http/GuardedRun.h"

#include <cstdio>
#include <exception>

namespace web {

void RunGuarded(boost::asio::io_context& context, const char* work) {
  // A handler's exception leaves run() with the context's other work still queued: running it again
  // carries on from there.
  for (;;) {
    try {
      context.run();
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: a handler failed and was dropped: %s\n", work, e.what());
    } catch (...) {
      std::fprintf(stderr, "%s: a handler failed and was dropped\n", work);
    }
  }
}

}  // namespace web
