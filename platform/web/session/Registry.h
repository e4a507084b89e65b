#pragma once
// The classes an application registers from its units' initialisation: one server module class,
// one main module class made per session, one main form class made per session. The units register
// from static initialisers, which run in link order; so a registration is only queued there, and the
// registry applies the queue step by step, server module first, main module next, main form last,
// before any class is read. Thread-safe.

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace web {

class TUniGUIServerModule;
class TUniGUIMainModule;
class TUniForm;

struct RegisteredClasses {
  std::function<std::unique_ptr<TUniGUIServerModule>()> serverModule;
  std::function<std::unique_ptr<TUniGUIMainModule>()> mainModule;
  std::function<std::unique_ptr<TUniForm>()> mainForm;
};

// The steps of registration, in the order they are applied.
enum class RegistrationStep { ServerModule, MainModule, AppForm };

class ClassRegistry {
public:
  // Keeps one unit's registration of a class until Apply.
  void Queue(RegistrationStep step, std::type_index registeredClass, std::function<void(RegisteredClasses&)> store);
  // Applies what is queued, by step; registrations of one step keep the order they came in.
  void Apply();
  // The registered classes, once whatever is queued has been applied.
  RegisteredClasses Classes();
private:
  friend struct ClassRegistryTestPeer;  // the tests' view of the order applied

  struct Pending {
    RegistrationStep step;
    std::type_index registeredClass;
    std::function<void(RegisteredClasses&)> store;
  };
  void ApplyLocked();

  std::mutex mutex_;
  std::vector<Pending> queued_;
  RegisteredClasses classes_;
  std::vector<std::type_index> applied_;
};

// The process's registry, made on first use: units register from static initialisers in any order.
ClassRegistry& Registry();
// The process's registered classes (Registry().Classes()).
RegisteredClasses Registered();

template <class T>
void RegisterServerModuleClass() {
  Registry().Queue(RegistrationStep::ServerModule, typeid(T),
                   [](RegisteredClasses& classes) { classes.serverModule = [] { return std::make_unique<T>(); }; });
}
template <class T>
void RegisterMainModuleClass() {
  Registry().Queue(RegistrationStep::MainModule, typeid(T),
                   [](RegisteredClasses& classes) { classes.mainModule = [] { return std::make_unique<T>(); }; });
}
template <class T>
void RegisterAppFormClass() {
  Registry().Queue(RegistrationStep::AppForm, typeid(T),
                   [](RegisteredClasses& classes) { classes.mainForm = [] { return std::make_unique<T>(); }; });
}

}  // namespace web
