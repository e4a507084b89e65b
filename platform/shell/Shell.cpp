#include "platform/shell/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/rtl/UString.h"

extern char** environ;

namespace shell {
namespace {

// A short-lived /bin/sh checks that the opener exists and starts it in the background, so the opener
// (and the browser it may run in the foreground) is never our child to wait for.
constexpr const char* kOpenerScript =
    "command -v xdg-open >/dev/null 2>&1 || exit 127\n"
    "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &\n";

// The shell's exit code when `command -v` finds no executable opener on PATH.
constexpr int kShellNotFound = 127;

int FromSpawnError(int error) {
  switch (error) {
    case ENOMEM:
    case EAGAIN:
      return SE_ERR_OOM;
    case ENOENT:
      return SE_ERR_FNF;
    case ENOTDIR:
      return SE_ERR_PNF;
    case ENOEXEC:
      return SE_ERR_BAD_FORMAT;
    default:
      return SE_ERR_ACCESSDENIED;
  }
}

}  // namespace

int ShellExecute(std::u16string_view verb, std::u16string_view file) {
  if (verb != u"open") return SE_ERR_NOASSOC;
  const std::string target = rtl::Utf16ToUtf8(file);
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(kOpenerScript),
                        const_cast<char*>("sh"), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (const int error = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ)) return FromSpawnError(error);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return SE_ERR_OOM;
  if (!WIFEXITED(status)) return SE_ERR_OOM;
  switch (WEXITSTATUS(status)) {
    case 0:
      return SE_SUCCESS;
    case kShellNotFound:
      return SE_ERR_FNF;
    default:
      return SE_ERR_OOM;
  }
}

void ShowOperatorMessage(std::u16string_view title, std::u16string_view text) {
  std::string line = "[";
  line += rtl::Utf16ToUtf8(title);
  line += "] ";
  line += rtl::Utf16ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace shell
