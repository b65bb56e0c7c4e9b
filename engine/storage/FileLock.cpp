/*
 * Holds an flock through an open descriptor: the lock lasts as long as `fd_` stays open. Take
 * stores the descriptor only once locked, so Held is true only with the lock, and
 * TakeDataFolderLock turns its outcome into a message.
 */
#include "engine/storage/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quorin::engine {

FileLock::Outcome FileLock::Take(const std::string& path, std::string* error) {
  // An earlier lock is dropped even if this attempt then fails; without this, retaking the same
  // path would be refused by our own descriptor.
  Release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return Outcome::Failed;
  }
  // flock locks belong to the open file: a second open of the same path in this process is
  // refused as another process's would be.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome::HeldElsewhere;
    if (error) *error = "cannot lock " + path + ": " + std::strerror(err);
    return Outcome::Failed;
  }
  fd_ = fd;
  return Outcome::Taken;
}

void FileLock::Release() {
  // Closing drops the lock; the file itself stays.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TakeDataFolderLock(FileLock& lock, const std::string& folder, std::string* error) {
  std::error_code ec;
  // An error here is ignored: if the folder is missing, Take fails to open the file and gives the
  // reason.
  std::filesystem::create_directories(folder, ec);
  const std::string path = (std::filesystem::path(folder) / "quorin.lock").string();
  std::string why;
  switch (lock.Take(path, &why)) {
    case FileLock::Outcome::Taken:
      return true;
    case FileLock::Outcome::HeldElsewhere:
      why = folder + " is in use by another Quorin started on the same data folder; close that one first";
      break;
    case FileLock::Outcome::Failed:
      break;
  }
  if (error) *error = why;
  return false;
}

}  // namespace quorin::engine
