/*
 * Keeps one current session per thread. Each scope saves the previous value and restores it when
 * it ends, so scopes nest.
 */
#include "platform/web/session/CurrentSession.h"

namespace web {

namespace {
thread_local TUniGUISession* current = nullptr;
}

TUniGUISession* UniSession() { return current; }
TUniGUISession* UniApplication() { return current; }

SessionScope::SessionScope(TUniGUISession* session) : previous_(current) { current = session; }
SessionScope::~SessionScope() { current = previous_; }

}  // namespace web
