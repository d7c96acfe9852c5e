// Loaded before the C library into a program under test: after each rename
// the program makes, every name in RENAME_WATCH must still be there, else a
// line saying which goes to RENAME_WATCH_LOG. A rename onto the name in
// RENAME_FAIL fails, as one onto a busy file would.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  const char* fail = std::getenv("RENAME_FAIL");
  const bool refused = fail && std::strcmp(fail, to) == 0;
  const int result = refused ? -1 : real(from, to);
  const int error = refused ? EBUSY : errno;
  std::istringstream watched(std::getenv("RENAME_WATCH") ? std::getenv("RENAME_WATCH") : "");
  for (std::string name; watched >> name;) {
    if (access(name.c_str(), F_OK) == 0) continue;
    if (FILE* log = std::fopen(std::getenv("RENAME_WATCH_LOG"), "a")) {
      std::fprintf(log, "%s missing after %s -> %s\n", name.c_str(), from, to);
      std::fclose(log);
    }
  }
  errno = error;
  return result;
}
