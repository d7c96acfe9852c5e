#include "platform/arguments.h"

#include <windows.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

// The text in the ANSI code page. With strict, a character the page lacks
// becomes a '?', and *lossy tells whether one did.
std::string Narrow(const wchar_t* text, bool strict, BOOL* lossy) {
  const DWORD flags = strict ? WC_NO_BEST_FIT_CHARS : 0;
  const int n = WideCharToMultiByte(CP_ACP, flags, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string narrow(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, text, -1, narrow.data(), n, strict ? "?" : nullptr, strict ? lossy : nullptr);
  narrow.resize(size_t(n - 1));
  return narrow;
}

}  // namespace

// Windows gives argv a character the code page lacks as one that looks like
// it ("Łódź.pgn" as "Lodz.pgn"), which names another file. A '?' is in no
// file name, so the name is refused as one that cannot be opened.
char** TypedArguments(int argc, char** argv) {
  if (GetACP() == CP_UTF8) return argv;  // holds every name
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return argv;
  for (int i = 1; i < argc && n == argc; i++) {
    BOOL lossy = FALSE;
    const std::string typed = Narrow(wide[i], true, &lossy);
    // Only where both readings of the command line agree on the argument.
    if (lossy && Narrow(wide[i], false, nullptr) == argv[i]) argv[i] = _strdup(typed.c_str());
  }
  LocalFree(wide);
  return argv;
}
