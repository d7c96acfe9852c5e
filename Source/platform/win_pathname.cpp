#include "platform/pathname.h"

#include <windows.h>

namespace {

// The wide text of text in the ANSI code page, which the *A calls, the C
// library's names and argv use; false when it is no text there.
bool Widen(std::string_view text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return false;
  wide->resize(size_t(n));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide->data(), n) == n;
}

}  // namespace

// libstdc++ reads a narrow path as UTF-8 here, so the path is built wide.
std::filesystem::path PathOfName(std::string_view name) {
  std::wstring wide;
  return Widen(name, &wide) ? std::filesystem::path(wide) : std::filesystem::path();
}

// A character the code page lacks comes out as '?' or as a look-alike; either
// way it does not read back as itself, and would name another file.
bool NameOfPath(const std::filesystem::path& path, std::string* name) {
  const std::wstring& wide = path.native();
  name->clear();
  if (wide.empty()) return true;
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  name->resize(size_t(n));
  std::wstring back;
  return WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), name->data(), n, nullptr, nullptr) == n &&
         Widen(*name, &back) && back == wide;
}
