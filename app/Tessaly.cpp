// The program entry. The three units have queued their registrations from their static initialisers
// (in link order); the first step applies them in the order the framework needs: ServerModule,
// MainModule, Main.

#include <malloc.h>

#include "app/ServerModule.h"
#include "platform/web/Application.h"
#include "platform/web/Registry.h"

int main(int argc, char** argv) {
  web::Registry().Apply();
  // Large blocks (a new page that embeds a long room list) are mapped on their own and given back
  // whole when freed: left to the heap, the sessions' small blocks settle in their holes and the
  // heap grows with every such page.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  web::ReportMemoryLeaksOnShutdown = true;
  web::Application->Initialize(argc, argv);
  web::Application->CreateServerModule<TUniServerModule>();
  return web::Application->Run();
}
