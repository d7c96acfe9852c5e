#include "platform/samefile.h"

#include <io.h>
#include <windows.h>

#include <initializer_list>

namespace {

// Opened for no access at all, so that a file another program holds open
// still answers; the backup flag lets a directory answer too.
bool Identify(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return known;
}

bool Same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool SameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return Identify(a, &ia) && Identify(b, &ib) && Same(ia, ib);
}

// A pipe or console has no file index; only a file answers here.
int StandardStreamOf(const char* name) {
  BY_HANDLE_FILE_INFORMATION named, stream;
  if (!Identify(name, &named)) return 0;
  for (const int fd : {1, 2}) {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &stream) && Same(named, stream)) return fd;
  }
  return 0;
}
