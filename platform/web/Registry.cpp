#include "platform/web/Registry.h"

namespace web {

// Made on first use: units register from static initialisers in any order.
RegisteredClasses& Registered() {
  static RegisteredClasses classes;
  return classes;
}

}  // namespace web
