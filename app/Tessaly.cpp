// The program entry: the three units have registered their classes by now.

#include "app/ServerModule.h"
#include "platform/web/Application.h"

int main(int argc, char** argv) {
  web::ReportMemoryLeaksOnShutdown = true;
  web::Application->Initialize(argc, argv);
  web::Application->CreateServerModule<TUniServerModule>();
  return web::Application->Run();
}
