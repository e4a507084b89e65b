// The reaper ends idle sessions on its own thread, pass after pass, until it is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/RoomList.h"
#include "app/ServerModule.h"
#include "platform/web/session/Session.h"
#include "platform/web/session/SessionManager.h"
#include "platform/web/session/SessionReaper.h"
#include "tests/support/WaitFor.h"

namespace {

TEST(SessionReaper, EndsIdleSessionsOnItsOwnThreadPassAfterPass) {
  TUniServerModule module;
  module.Prepare({});
  mRoomList = std::make_shared<TRoomList>();
  web::ServerLimits limits;
  limits.sessionIdle = std::chrono::steady_clock::duration::zero();  // every session is idle at once
  web::SessionManager sessions(module.Title, module.ServerMessages, limits);
  {
    web::SessionReaper reaper(sessions, std::chrono::milliseconds(10));
    reaper.Start();
    // A session made before the first pass and one made after a pass are both ended.
    for (int round = 0; round < 2; ++round) {
      const auto session = sessions.Create();
      ASSERT_NE(session, nullptr);
      EXPECT_TRUE(testwait::WaitFor([&] { return session->Ended(); })) << round;
      EXPECT_TRUE(testwait::WaitFor([&] { return sessions.Count() == 0; })) << round;
    }
    reaper.Stop();
  }
  sessions.EndAll();
  mRoomList.reset();
}

}  // namespace
