#ifndef _WIN32
#include "platform/pathname.h"

// Names are bytes here, and paths the same bytes.
std::filesystem::path PathOfName(std::string_view name) { return std::filesystem::path(name); }

bool NameOfPath(const std::filesystem::path& path, std::string* name) {
  *name = path.native();
  return true;
}
#endif
