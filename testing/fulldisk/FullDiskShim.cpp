// A full disk for a test, loaded into the app with LD_PRELOAD: while the file named by
// QUORIN_FULL_DISK_FLAG exists, every write to a file whose path starts with one of the
// prefixes in QUORIN_FULL_DISK_PATHS (separated by ':') fails with ENOSPC, as on a disk without
// free space; once the flag file is gone the disk takes bytes again. Other files (the standard
// streams, sockets) are not touched.
//
//   export QUORIN_FULL_DISK_PATHS=/tmp/x/data/ QUORIN_FULL_DISK_FLAG=/tmp/x/full
//   LD_PRELOAD=build/testing/libquorin_full_disk.so quorin --data-dir /tmp/x/data ...
//   touch /tmp/x/full    # the disk is full from now on
//
// Any thread.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// True when the disk is full for `fd`.
bool Full(int fd) {
  static const char* paths = getenv("QUORIN_FULL_DISK_PATHS");
  static const char* flag = getenv("QUORIN_FULL_DISK_FLAG");
  if (!paths || !flag || !*paths || access(flag, F_OK) != 0) return false;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = 0;
  for (const char* p = paths; *p;) {
    const char* end = strchr(p, ':');
    size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    if (len > 0 && strncmp(path, p, len) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (n > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (n > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (n > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static auto real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (count > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, iov, count);
}

int fallocate(int fd, int mode, off_t at, off_t len) {
  static auto real = Real<int (*)(int, int, off_t, off_t)>("fallocate");
  if (Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, mode, at, len);
}

}  // extern "C"
