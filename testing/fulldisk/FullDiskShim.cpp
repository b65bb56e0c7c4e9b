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
// Instead of the flag, QUORIN_FULL_DISK_COUNTED=PREFIX:FROM:REFUSED fills the disk at the
// FROM-th write (counted from 1) to a file whose path starts with PREFIX, and frees it once
// REFUSED writes to such files were refused: a point in the app's own run, where a flag set
// from outside lands wherever the app has got to by then.
//
//   export QUORIN_FULL_DISK_COUNTED=/tmp/x/data/1001/records/:15:30
//
// With REFUSED 0 the disk filled at the FROM-th write stays full while the flag file exists:
// the fill a point in the app's run, the end whenever the test removes the flag.
//
// Any thread.
#include <dlfcn.h>
#include <atomic>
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

// The path `fd` is open on, into `path` (PATH_MAX); false for none.
bool PathOf(int fd, char* path) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, PATH_MAX - 1);
  if (n <= 0) return false;
  path[n] = 0;
  return true;
}

// The counted fill of QUORIN_FULL_DISK_COUNTED, read once.
struct Counted {
  char prefix[PATH_MAX] = {};
  long from = 0, refused = 0;
  bool on = false;
  bool untilFlag = false;  // REFUSED 0: full from the FROM-th write while the flag exists
  std::atomic<long> writes{0}, refusals{0};
  Counted() {
    const char* given = getenv("QUORIN_FULL_DISK_COUNTED");
    if (!given || !*given) return;
    // PREFIX:FROM:REFUSED, the prefix being everything before the last two colons.
    const char* last = strrchr(given, ':');
    if (!last || last == given) return;
    const char* mid = last - 1;
    while (mid > given && *mid != ':') --mid;
    if (mid == given || static_cast<size_t>(mid - given) >= sizeof prefix) return;
    memcpy(prefix, given, static_cast<size_t>(mid - given));
    from = strtol(mid + 1, nullptr, 10);
    refused = strtol(last + 1, nullptr, 10);
    on = from > 0 && refused >= 0;
    untilFlag = refused == 0;
  }
};

// For a write to a file the counted fill counts: whether the disk refuses it.
// Other files under the full paths are refused while it is full (from the first counted
// refusal to the last), without being counted.
bool CountedFull(Counted& c, const char* path, const char* flag) {
  if (c.untilFlag) {
    const bool flagged = flag && access(flag, F_OK) == 0;
    if (strncmp(path, c.prefix, strlen(c.prefix)) != 0) return flagged && c.writes.load() >= c.from;
    return ++c.writes >= c.from && flagged;
  }
  if (strncmp(path, c.prefix, strlen(c.prefix)) != 0) {
    const long r = c.refusals.load();
    return r > 0 && r < c.refused;
  }
  const long nth = ++c.writes;
  if (nth < c.from || c.refusals.load() >= c.refused) return false;
  ++c.refusals;
  return true;
}

// True when the disk is full for `fd`.
bool Full(int fd) {
  static const char* paths = getenv("QUORIN_FULL_DISK_PATHS");
  static const char* flag = getenv("QUORIN_FULL_DISK_FLAG");
  static Counted counted;
  if (!paths || !*paths) return false;
  if (!counted.on && (!flag || access(flag, F_OK) != 0)) return false;
  char path[PATH_MAX];
  if (!PathOf(fd, path)) return false;
  bool under = false;
  for (const char* p = paths; *p;) {
    const char* end = strchr(p, ':');
    size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    if (len > 0 && strncmp(path, p, len) == 0) {
      under = true;
      break;
    }
    if (!end) break;
    p = end + 1;
  }
  if (!under) return false;
  return counted.on ? CountedFull(counted, path, flag) : true;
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
