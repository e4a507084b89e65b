// The server threads' last resort: a handler that throws is reported and the thread carries on.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "platform/web/http/GuardedRun.h"

namespace {

namespace net = boost::asio;

// Mended: nothing stood around the threads' run(), so one escaping exception ended the process.
TEST(GuardedRun, AThrowingHandlerIsReportedAndTheThreadGoesOnWithTheRest) {
  net::io_context context;
  auto work = net::make_work_guard(context);
  testing::internal::CaptureStderr();
  std::thread thread([&] { web::RunGuarded(context, "serving test requests"); });
  net::post(context, [] { throw std::runtime_error("injected failure"); });
  net::post(context, [] { throw 42; });
  std::promise<void> ranAfter;
  net::post(context, [&] { ranAfter.set_value(); });
  ranAfter.get_future().get();
  work.reset();
  thread.join();  // out of work: the run ends of itself
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("serving test requests: a handler failed and was dropped: injected failure"), std::string::npos) << log;
  EXPECT_NE(log.find("serving test requests: a handler failed and was dropped\n"), std::string::npos) << log;
}

}  // namespace
