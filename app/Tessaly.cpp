// The program entry. The three units have queued their registrations from their static initialisers
// (in link order); the first step after the process's own setup applies them in the order the
// framework needs: ServerModule, MainModule, Main.

#include "app/ServerModule.h"
#include "platform/web/server/Application.h"
#include "platform/web/server/ProcessSetup.h"
#include "platform/web/session/Registry.h"

int main(int argc, char** argv) {
  web::SetUpProcess();
  web::Registry().Apply();
  web::ReportMemoryLeaksOnShutdown = true;
  web::Application->Initialize(argc, argv);
  web::Application->CreateServerModule<TUniServerModule>();
  return web::Application->Run();
}
