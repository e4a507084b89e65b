#pragma once
// Unit MainModule: the per-session main module; no logic of its own.

#include "platform/web/session/MainModule.h"

class TUniMainModule : public web::TUniGUIMainModule {
public:
  TUniMainModule();
};

// The main module of the session whose request the calling thread serves.
TUniMainModule* UniMainModule();
