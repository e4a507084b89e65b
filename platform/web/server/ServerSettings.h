#pragma once
// The types of the server module's stored settings.

#include <set>
#include <string>

namespace web {

enum TMainFormDisplayMode { mfWindow, mfPage };

enum TIdSSLVersion { sslvSSLv2, sslvSSLv23, sslvSSLv3, sslvTLSv1, sslvTLSv1_1, sslvTLSv1_2 };
enum TIdSSLMode { sslmUnassigned, sslmClient, sslmServer, sslmBoth };
enum TIdSSLVerifyMode { sslvrfPeer, sslvrfFailIfNoPeerCert, sslvrfClientOnce };

struct TSSLOptions {
  std::u16string RootCertFile, CertFile, KeyFile;
  TIdSSLVersion Method = sslvTLSv1_2;
  std::set<TIdSSLVersion> SSLVersions;
  TIdSSLMode Mode = sslmUnassigned;
  std::set<TIdSSLVerifyMode> VerifyMode;
  int VerifyDepth = 0;
};

// Stored only: the server speaks plain HTTP whatever Enabled says.
struct TUniSSL {
  bool Enabled = false;
  TSSLOptions SSLOptions;
};

struct TConnectionFailureRecovery {
  std::u16string ErrorMessage = u"Connection Error";
  std::u16string RetryMessage = u"Retrying...";
};

enum TUniSuppressError { errObjectNotFound, errAjax, errDefault };

// An address and port to listen on; none means every local address on the port in use.
struct TBinding {
  std::u16string IP;
  int Port = 0;
};

}  // namespace web
