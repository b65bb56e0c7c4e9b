/*
 * Wraps one file descriptor in plain POSIX calls, with fd_ as the sole mark of whether the file is
 * open. Open builds an object just for a valid descriptor. Once Close has set fd_ to -1, Write and
 * Flush fail with a text in error_, a second Close succeeds, and the destructor has nothing left
 * to close.
 */
#include "records/RecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorin {

std::unique_ptr<RecordFile> RecordFile::Open(const std::string& path, Mode mode, std::string* error) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Create ? O_TRUNC : O_APPEND);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<RecordFile>(new RecordFile(fd, path));
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t RecordFile::Write(const uint8_t* data, size_t size) {
  if (fd_ < 0) {
    error_ = "file is closed";
    return -1;
  }
  for (;;) {
    ssize_t n = ::write(fd_, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = std::string("write failed: ") + std::strerror(errno);
    return -1;
  }
}

bool RecordFile::Flush() {
  // Each write goes straight to the kernel; nothing is buffered in the process.
  if (fd_ < 0) {
    error_ = "file is closed";
    return false;
  }
  return true;
}

bool RecordFile::Close() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  // Cleared before rc is looked at, so a failed close is never repeated on a number the system may
  // have given to another file.
  fd_ = -1;
  if (rc != 0) {
    error_ = std::string("close failed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace quorin
