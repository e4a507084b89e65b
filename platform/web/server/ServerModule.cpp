#include "platform/web/server/ServerModule.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <boost/system/system_error.hpp>

#include "platform/rtl/UString.h"
#include "platform/web/Limits.h"
#include "platform/web/server/CommandLine.h"
#include "platform/web/server/ProcessSetup.h"
#include "platform/web/server/WebServer.h"

namespace web {

namespace fs = std::filesystem;

namespace {

std::atomic<TUniGUIServerModule*> instance{nullptr};

fs::path ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path FolderBesideExecutable(const fs::path& start, std::u16string_view setting) {
  std::string relative = rtl::Utf16ToUtf8(setting);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return start / relative;
}

// The application title as the HTTP server's name; a control character would end the header line.
std::string ServerName(std::u16string_view title) {
  std::string name = rtl::Utf16ToUtf8(title);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  return name;
}

// Runs a step of taking the port. Its failure carries the system's reason alone ("Address already in
// use", "Permission denied"), which the start-up's failure line shows; the network library would
// add its own source location.
template <class Step>
void TakingThePort(Step step) {
  try {
    step();
  } catch (const boost::system::system_error& e) {
    throw std::runtime_error(e.code().message());
  }
}

}  // namespace

TUniGUIServerModule* UniGUIServerInstance() { return instance.load(); }

TUniGUIServerModule::TUniGUIServerModule() : TComponent("UniServerModule") {}

TUniGUIServerModule::~TUniGUIServerModule() {
  // The derived module's OnDestroy handler is gone by now; Shutdown ran it, or it never started.
  server_.reset();
  TUniGUIServerModule* self = this;
  instance.compare_exchange_strong(self, nullptr);
}

void TUniGUIServerModule::InitServerModule(TUniGUIServerModule* module) {
  instance.store(module);
  startPath_ = ExecutableFolder();
}

std::uint16_t TUniGUIServerModule::GetTcpPort() const {
  const auto port = portOverride_ ? *portOverride_ : static_cast<std::uint16_t>(Port);
  return port == 0 ? ListeningPort() : port;
}

std::uint16_t TUniGUIServerModule::ListeningPort() const {
  return server_ ? server_->LocalPort() : 0;
}

SessionManager* TUniGUIServerModule::Sessions() const { return server_ ? &server_->Sessions() : nullptr; }

void TUniGUIServerModule::Prepare(const std::vector<std::string>& arguments) {
  const auto parameters = ParseCommandLine(arguments);
  portOverride_ = PortOverride(parameters);
  FirstInit();
  Port = 8077;
  LoadStoredSettings();
}

void TUniGUIServerModule::Start() {
  // A Port setting of 0 (only the tests' in-process servers set it; the command line cannot) asks
  // the system for a port: it is taken before OnBeforeInit, whose start page names it. Any other
  // port is bound after OnBeforeInit, as the start-up's order has it.
  if (GetTcpPort() == 0) {
    makeServer();
    TakingThePort([this] { server_->Bind(0); });
  }
  if (OnBeforeInit) OnBeforeInit(this);

  if (!server_) {
    makeServer();
    TakingThePort([this] { server_->Bind(GetTcpPort()); });
  }
  TakingThePort([this] { server_->Listen(); });
  // A thread per core: the handlers run on these threads too.
  server_->Start(std::max(2u, std::thread::hardware_concurrency()));
  std::fprintf(stderr, "Listening on port %u\n", unsigned(ListeningPort()));
}

void TUniGUIServerModule::makeServer() {
  std::error_code ec;
  fs::create_directories(FolderBesideExecutable(startPath_, TempFolder), ec);
  fs::create_directories(startPath_ / "files", ec);
  server_ = std::make_unique<WebServer>(
      Title.empty() ? u" " : Title, ServerMessages, Limits, StaticFiles(startPath_ / "files"),
      PageSettings{CustomFiles, ConnectionFailureRecovery.ErrorMessage, ConnectionFailureRecovery.RetryMessage},
      ServerName(Title), OpenFileLimit());
}

void TUniGUIServerModule::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (server_) {
    server_->Stop();
    server_->EndSessions();
  }
  server_.reset();
  if (OnDestroy) OnDestroy(this);
}

}  // namespace web
