/*
 * Holds the server-wide module. LoadStoredSettings fills the stored configuration and hooks two
 * events. Before init, the module makes the shared room list and opens the start page in the local
 * browser; on destroy, it drops the list. ExploreWeb asks the shell to open a page and reports the
 * failures it knows to the operator.
 */
#include "app/ServerModule.h"

#include <cstdio>

#include "app/ErrorTemplates.h"
#include "platform/rtl/UString.h"
#include "platform/shell/Shell.h"
#include "platform/web/session/Registry.h"

// Held by shared_ptr because TRoomList::Snapshot needs shared_from_this; null before BeforeInit
// and after Destroy.
std::shared_ptr<TRoomList> mRoomList;

TUniServerModule* UniServerModule() { return static_cast<TUniServerModule*>(web::UniGUIServerInstance()); }

void TUniServerModule::FirstInit() { InitServerModule(this); }

void TUniServerModule::LoadStoredSettings() {
  Title = u"Tessaly Video Conference";
  TempFolder = u"temp\\";
  MainFormDisplayMode = web::mfPage;
  CustomFiles = {u"files/humane.js",          u"files/humane.min.js",      u"files/themes/human.css",
                 u"files/themes/libnotify.css", u"files/themes/bigbox.css",  u"files/themes/boldlight.css",
                 u"files/themes/jackedup.css", u"files/themes/original.css", u"files/themes/flatty.css",
                 u"files/copy.js"};
  ServerMessages = StoredServerMessages();
  SSL.Enabled = false;
  SSL.SSLOptions.RootCertFile = u"root.pem";
  SSL.SSLOptions.CertFile = u"cert.pem";
  SSL.SSLOptions.KeyFile = u"key.pem";
  SSL.SSLOptions.Method = web::sslvTLSv1_1;
  SSL.SSLOptions.SSLVersions = {web::sslvTLSv1_1};
  SSL.SSLOptions.Mode = web::sslmUnassigned;
  SSL.SSLOptions.VerifyMode = {};
  SSL.SSLOptions.VerifyDepth = 0;
  ConnectionFailureRecovery.ErrorMessage = u"Connection Error";
  ConnectionFailureRecovery.RetryMessage = u"Retrying...";
  SuppressErrors = {};
  Bindings = {};
  OnBeforeInit = [this](web::TComponent* sender) { UniGUIServerModuleBeforeInit(sender); };
  OnDestroy = [this](web::TComponent* sender) { UniGUIServerModuleDestroy(sender); };
}

std::u16string StartPageAddress(unsigned port, const std::tm& localTime) {
  char stamp[32];  // 14 digits; room for what the compiler cannot rule out
  // Each field is reduced modulo its width, so the stamp is exactly 14 digits; tm_year counts from
  // 1900 and tm_mon from 0, so month index 0 prints 01.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", (localTime.tm_year + 1900) % 10000,
                (localTime.tm_mon + 1) % 100, localTime.tm_mday % 100, localTime.tm_hour % 100, localTime.tm_min % 100,
                localTime.tm_sec % 100);
  return u"http://localhost:" + rtl::IntToStr(port) + u"?RefreshTime=" + rtl::Utf8ToUtf16(stamp);
}

void TUniServerModule::UniGUIServerModuleBeforeInit(web::TComponent*) {
  // Made here, once per server init, and shared by every session's form.
  mRoomList = std::make_shared<TRoomList>();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm instead of a shared static one.
  localtime_r(&now, &local);
  ExploreWeb(StartPageAddress(GetTcpPort(), local));
}

void TUniServerModule::UniGUIServerModuleDestroy(web::TComponent*) { mRoomList.reset(); }

void ExploreWeb(std::u16string_view page) {
  const int Returnvalue = shell::ShellExecute(u"open", page);
  // Results above 32 count as success.
  if (Returnvalue > 32) return;
  std::u16string_view message;
  switch (Returnvalue) {
    case 0: message = u"Error: No memory"; break;
    case 2: message = u"Error: File not found"; break;
    case 3: message = u"Error: Folder not found"; break;
    case 11: message = u"Error: Corrupted file or invalid format"; break;
    // Failure codes other than the four above return without a message.
    default: return;
  }
  const TUniServerModule* module = UniServerModule();
  // Falls back to a blank caption when there is no module or its title is empty.
  shell::ShowOperatorMessage(module && !module->Title.empty() ? module->Title : u" ", message);
}

namespace {
const bool registered = (web::RegisterServerModuleClass<TUniServerModule>(), true);
}
