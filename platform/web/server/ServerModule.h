#pragma once
// TUniGUIServerModule: the process's server module. It holds the stored settings, and its start-up
// runs in this order: the command line and FirstInit, the stored settings, OnBeforeInit, then the
// session manager and folders, and last the HTTP listener. Owned by the application object; its
// settings are read by any thread once start-up is over.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/web/Component.h"
#include "platform/web/Limits.h"
#include "platform/web/session/ServerMessages.h"
#include "platform/web/server/ServerSettings.h"

namespace web {

class SessionManager;
class WebServer;

class TUniGUIServerModule : public TComponent {
public:
  TUniGUIServerModule();
  ~TUniGUIServerModule() override;

  // Stored settings; LoadStoredSettings of the application's class fills them.
  std::u16string Title;
  std::u16string TempFolder;  // relative to the executable's folder; "\" counts as "/"
  TMainFormDisplayMode MainFormDisplayMode = mfWindow;
  std::vector<std::u16string> CustomFiles;
  TServerMessages ServerMessages;
  TUniSSL SSL;
  TConnectionFailureRecovery ConnectionFailureRecovery;
  std::set<TUniSuppressError> SuppressErrors;
  std::vector<TBinding> Bindings;
  int Port = 8077;
  // The web layer's limits and timeouts; set before Start (tests make them small).
  ServerLimits Limits;
  TNotifyEvent OnBeforeInit;
  TNotifyEvent OnDestroy;

  // The port in use: the command line's override, else Port; for a Port of 0 (set by in-process
  // tests, never by the command line), once start-up has bound it, the one the system chose.
  std::uint16_t GetTcpPort() const;
  // The port the server listens on (the one the system chose when the port in use is 0); 0 while
  // it does not listen.
  std::uint16_t ListeningPort() const;
  // The session table; nullptr before start-up has made it.
  SessionManager* Sessions() const;

  // Start-up up to and including the stored settings (tests stop here).
  void Prepare(const std::vector<std::string>& arguments);
  // The rest of start-up: OnBeforeInit, sessions and folders, then the listener. Throws when the
  // port cannot be used, with the system's reason as its text. Port 0 is bound first, so that
  // OnBeforeInit sees the port taken.
  void Start();
  // Stops listening, ends every session, then runs OnDestroy. Runs once.
  void Shutdown();

protected:
  // Called while the module is made, before the stored settings; an override calls InitServerModule.
  virtual void FirstInit() {}
  // The application's stored settings and event bindings.
  virtual void LoadStoredSettings() {}
  // Makes the module the process's server instance (UniGUIServerInstance).
  void InitServerModule(TUniGUIServerModule* module);

private:
  // Folders beside the executable and the server's layers, not yet listening.
  void makeServer();

  std::unique_ptr<WebServer> server_;  // made by Start
  std::filesystem::path startPath_;  // the executable's folder
  std::optional<std::uint16_t> portOverride_;
  bool shutDown_ = false;
};

// The process's server module, once its FirstInit has run; nullptr before.
TUniGUIServerModule* UniGUIServerInstance();

}  // namespace web
