#pragma once
// TUniGUIMainModule: the per-session module of the framework, made from the registered class when a
// session begins and freed when it ends. It gives the session's form instances.

#include <memory>
#include <string>

#include "platform/web/Component.h"
#include "platform/web/session/ServerMessages.h"
#include "platform/web/session/Session.h"

namespace web {

class TUniGUIMainModule : public TComponent {
public:
  // Belongs to the session of the current request (UniSession).
  TUniGUIMainModule();

  TUniGUISession& Session() const { return session_; }

  // The theme the browser uses on touch devices.
  std::u16string TouchTheme;
  // The server module's error pages as they were when the module was made; immutable and shared by
  // every session.
  std::shared_ptr<const TServerMessages> ServerMessages;

  // The session's instance of the form class T; with create, made and registered when missing.
  template <class T>
  T* GetFormInstance(bool create = true) {
    if (auto* form = session_.FindForm<T>()) return form;
    if (!create) return nullptr;
    auto form = std::make_unique<T>();
    T* raw = form.get();
    session_.AdoptForm(std::move(form));
    return raw;
  }

private:
  TUniGUISession& session_;
};

}  // namespace web
