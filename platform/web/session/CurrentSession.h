#pragma once
// The session whose request the calling thread serves. The layer sets it around every handler it
// runs (SessionScope); outside a request it is nullptr.

namespace web {

class TUniGUISession;

TUniGUISession* UniSession();
// The session's application object: in this layer the session itself.
TUniGUISession* UniApplication();

class SessionScope {
public:
  explicit SessionScope(TUniGUISession* session);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

private:
  TUniGUISession* previous_;
};

}  // namespace web
