/*
 * Windows output files, built on the C runtime's descriptor calls and the Win32 file API; here the
 * binary flag chooses the translation mode of both the descriptor and the stream.
 */
#include "platform/newfile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

FILE* CreateNewFile(const char* name, bool binary) {
  const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | (binary ? _O_BINARY : _O_TEXT), _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* f = _fdopen(fd, binary ? "wb" : "w");
  if (f) return f;
  const int error = errno;
  _close(fd);
  // Removes the empty file made by _open, then restores the errno of the failed _fdopen.
  _unlink(name);
  errno = error;
  return nullptr;
}

// std::rename refuses a name that is taken here.
bool MoveFileOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool KeepUnderName(const char* path, const char* to) {
  // With TRUE, CopyFileA also refuses an existing target, as the link does.
  if (CreateHardLinkA(to, path, nullptr) || CopyFileA(path, to, TRUE)) return true;
  const DWORD error = GetLastError();
  errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
  return false;
}

FILE* OpenStandardStream(int stream, bool binary) {
  const int fd = _dup(stream);
  if (fd < 0) return nullptr;
  FILE* f = _fdopen(fd, binary ? "wb" : "w");
  if (!f) _close(fd);
  return f;
}
