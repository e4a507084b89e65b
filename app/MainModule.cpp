/*
 * Gives each session's main module the material touch theme and registers its class; UniMainModule
 * yields null when the calling thread has no application.
 */
#include "app/MainModule.h"

#include "platform/web/session/CurrentSession.h"
#include "platform/web/session/Registry.h"

TUniMainModule::TUniMainModule() { TouchTheme = u"material"; }

TUniMainModule* UniMainModule() {
  web::TUniGUISession* application = web::UniApplication();
  return application ? static_cast<TUniMainModule*>(application->UniMainModule()) : nullptr;
}

namespace {
const bool registered = (web::RegisterMainModuleClass<TUniMainModule>(), true);
}
