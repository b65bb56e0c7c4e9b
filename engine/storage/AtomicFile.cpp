/*
 * Writes new content to a temporary sibling, syncs it and renames it over the target, so readers
 * find either the old file or the whole new one. Failures before the rename remove the temporary
 * file and report the step. The injected write failure lives in two process-wide atomics that
 * WriteSome consults.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace quorin::engine::AtomicFile {

namespace {

std::atomic<int> failErrno{0};
std::atomic<long long> failAfter{0};

// ::write with the injected failure of the tests.
ssize_t WriteSome(int fd, const char* data, size_t size) {
  if (int e = failErrno.load()) {
    long long left = failAfter.load();
    if (left <= 0) {
      errno = e;
      return -1;
    }
    // With 10 bytes left, a 25-byte write is cut to 10 and the next one fails.
    size = std::min<size_t>(size, static_cast<size_t>(left));
    failAfter -= static_cast<long long>(size);
  }
  return ::write(fd, data, size);
}

std::string Reason(const std::string& step, const std::string& path) {
  return step + " " + path + ": " + std::strerror(errno);
}

}  // namespace

void FailWritesForTests(int errnoValue, long long bytesLeft) {
  // The allowance is set before the error code that switches the failure on, so a concurrent write
  // never pairs the new code with an old allowance.
  failAfter = bytesLeft;
  failErrno = errnoValue;
}

bool Replace(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::random_device rd;
  // Same folder, so the rename stays within one file system; the digits-only ending is what
  // IsTemporaryName looks for.
  const std::string tmp = path + ".tmp-" + std::to_string(rd() % 1000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(Reason("cannot create", tmp));
  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop resumes at `done`.
    ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(Reason("cannot write", tmp));
    done += static_cast<size_t>(n);
  }
  // Content must reach the disk before the rename, or a power loss could leave the new name on
  // missing data.
  if (::fsync(fd) != 0) return abandon(Reason("cannot flush", tmp));
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail(Reason("cannot close", tmp));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    // The reason is read first, since unlink may change errno.
    std::string why = Reason("cannot replace", path);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  // The rename itself reaches the disk with the folder's entry.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  // The file is already replaced here, so a failed folder sync is not reported.
  if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool IsTemporaryName(std::string_view name) {
  size_t at = name.rfind(".tmp-");
  // "a.tmp-42" passes; ".tmp-42" and "a.tmp-" do not.
  if (at == std::string_view::npos || at == 0 || at + 5 == name.size()) return false;
  for (char c : name.substr(at + 5))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace quorin::engine::AtomicFile
