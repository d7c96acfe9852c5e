/*
 * POSIX output files: exclusive creation through open with O_EXCL, replacement through rename, a
 * second name through a hard link or else a copy, and standard streams through a duplicated
 * descriptor.
 */
#ifndef _WIN32
#include "platform/newfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

FILE* CreateNewFile(const char* name, bool) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f) return f;
  const int error = errno;
  close(fd);
  // Removes the empty file this call made and restores errno after the cleanup, so the name stays
  // free.
  unlink(name);
  errno = error;
  return nullptr;
}

bool MoveFileOver(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool KeepUnderName(const char* path, const char* to) {
  if (link(path, to) == 0) return true;
  // A taken name fails at once, without trying a copy.
  if (errno == EEXIST) return false;
  std::error_code ec;
  if (std::filesystem::copy_file(path, to, ec)) return true;
  errno = ec.value() ? ec.value() : EIO;
  return false;
}

// A copy of the descriptor shares its offset, so nothing the program printed
// is written over.
FILE* OpenStandardStream(int stream, bool) {
  const int fd = fcntl(stream, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (!f) close(fd);
  return f;
}
#endif
