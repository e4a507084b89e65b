#pragma once
// The desktop shell, as far as the server uses it: opening an address with the desktop's standard
// opener, and telling the operator something. On Linux the opener is xdg-open (it honours BROWSER) and
// the operator's "desktop" is the server's stderr.

#include <string_view>

namespace shell {

// Result codes as the Windows shell gives them, which the application maps to its messages.
inline constexpr int SE_ERR_OOM = 0;            // out of memory or resources
inline constexpr int SE_ERR_FNF = 2;            // file not found: no opener on PATH
inline constexpr int SE_ERR_PNF = 3;            // path not found
inline constexpr int SE_ERR_ACCESSDENIED = 5;   // the opener exists but cannot be run
inline constexpr int SE_ERR_BAD_FORMAT = 11;
inline constexpr int SE_ERR_NOASSOC = 31;       // no program for this verb
inline constexpr int SE_SUCCESS = 42;           // any value above 32 means success

// Opens `file` (an address or a path) with the desktop's opener without waiting for the program it
// starts. Only the verb "open" is known; another verb gives SE_ERR_NOASSOC.
int ShellExecute(std::u16string_view verb, std::u16string_view file);

// Shows a message to the operator of the server: one line "[title] text" on stderr.
void ShowOperatorMessage(std::u16string_view title, std::u16string_view text);

}  // namespace shell
