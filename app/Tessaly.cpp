// The program entry: the three units have registered their classes by now.

#include <malloc.h>

#include "app/ServerModule.h"
#include "platform/web/Application.h"

int main(int argc, char** argv) {
  // Large blocks (a new page that embeds a long room list) are mapped on their own and given back
  // whole when freed: left to the heap, the sessions' small blocks settle in their holes and the
  // heap grows with every such page.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  web::ReportMemoryLeaksOnShutdown = true;
  web::Application->Initialize(argc, argv);
  web::Application->CreateServerModule<TUniServerModule>();
  return web::Application->Run();
}
