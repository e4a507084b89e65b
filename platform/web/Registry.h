#pragma once
// The classes an application registers from its units' initialisation: one server module class,
// one main module class made per session, one main form class made per session.

#include <functional>
#include <memory>

namespace web {

class TUniGUIServerModule;
class TUniGUIMainModule;
class TUniForm;

struct RegisteredClasses {
  std::function<std::unique_ptr<TUniGUIServerModule>()> serverModule;
  std::function<std::unique_ptr<TUniGUIMainModule>()> mainModule;
  std::function<std::unique_ptr<TUniForm>()> mainForm;
};

RegisteredClasses& Registered();

template <class T>
void RegisterServerModuleClass() {
  Registered().serverModule = [] { return std::make_unique<T>(); };
}
template <class T>
void RegisterMainModuleClass() {
  Registered().mainModule = [] { return std::make_unique<T>(); };
}
template <class T>
void RegisterAppFormClass() {
  Registered().mainForm = [] { return std::make_unique<T>(); };
}

}  // namespace web
