#pragma once
// The programs a load tool measures, started by the tool itself: a free port, a child process that is
// ended with SIGTERM when it goes, a folder of its own, and the application server on a free port
// ("/port=N") with its start page handed to a stand-in opener.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace load {

// A port below the kernel's ephemeral range, so the client's own connections cannot take it between
// this probe and the server's bind, that no local address holds now: probed as the server binds,
// every local address (IPv6 taking IPv4 too, or IPv4 alone). Each call gives another port.
unsigned short FreePort();

// A folder of its own under /tmp, removed with what it holds when this goes.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A child process running argv[0] with PATH set to path, its stdout dropped and its stderr written
// to log; ended with SIGTERM, and waited for, when this goes.
class ChildProcess {
public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& path, const std::string& log = "/dev/null");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  int Pid() const { return pid_; }
  // The process has ended (and is reaped).
  bool Exited();
  // Waits until something accepts connections on the loopback port; false when the process ended
  // first, or nothing listened within 30 s.
  bool WaitUntilListening(unsigned short port);

private:
  int pid_ = -1;
};

// One build of the application server on a free port, its start page going to a stand-in opener that
// does nothing. A port taken by another process between the probe and the bind is left for another.
class ServerProcess {
public:
  // Throws when the server does not start; its stderr is written to ours first.
  ServerProcess(const std::string& binary, std::string label);
  const std::string& Label() const { return label_; }
  unsigned short Port() const { return port_; }
  int Pid() const { return process_->Pid(); }

private:
  std::string label_;
  TempFolder folder_;
  unsigned short port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace load
