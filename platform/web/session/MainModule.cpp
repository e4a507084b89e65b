/*
 * Ties each main module to the session that is current on the constructing thread.
 */
#include "platform/web/session/MainModule.h"

#include "platform/rtl/Exception.h"
#include "platform/web/session/CurrentSession.h"

namespace web {

namespace {

TUniGUISession& CurrentSessionOrThrow() {
  TUniGUISession* session = UniSession();
  if (!session) throw rtl::Exception(std::string("A main module needs the session of the current request"));
  return *session;
}

}  // namespace

// ServerMessages is declared before session_, so its initializer throws on a missing session
// before *UniSession() is dereferenced.
TUniGUIMainModule::TUniGUIMainModule()
    : TComponent("UniMainModule"), ServerMessages(CurrentSessionOrThrow().SharedMessages()), session_(*UniSession()) {}

}  // namespace web
