/*
 * Checks file identity through stat: two names match when device and inode agree, and a name is
 * compared with descriptors 1 and 2.
 */
#ifndef _WIN32
#include "platform/samefile.h"

#include <sys/stat.h>

#include <initializer_list>

namespace {

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return Same(sa, sb);
}

// stat follows /dev/stdout and /proc/self/fd/1 to the pipe or terminal itself.
int StandardStreamOf(const char* name) {
  struct stat s, stream;
  // A name that stat cannot read matches neither stream.
  if (stat(name, &s) != 0) return 0;
  for (const int fd : {1, 2})
    if (fstat(fd, &stream) == 0 && Same(s, stream)) return fd;
  return 0;
}
#endif
