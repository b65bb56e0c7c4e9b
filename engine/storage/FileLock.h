// An exclusive lock on a file held for the life of the object, across processes: a second
// process (or a second holder in this one) asking for the same file is refused at once rather
// than kept waiting. The system drops the lock with the process, killed or not, so a lock file
// left behind by a crash never blocks a later start.
//
//   engine::FileLock lock;
//   std::string why;
//   if (!lock.Take(folder + "/quorin.lock", &why)) return Refuse(why);
//
// Any thread; one object is not shared between threads.
#pragma once

#include <string>

namespace quorin::engine {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  enum class Outcome { Taken, HeldElsewhere, Failed };
  // Takes the lock on `path` (the file made, mode 0600, when missing). HeldElsewhere when another
  // holder has it; Failed with `error` naming the file and the system's reason when the file
  // cannot be made or locked.
  Outcome Take(const std::string& path, std::string* error = nullptr);
  // Lets it go (nothing when not held).
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock of the app's data folder `folder` ("quorin.lock" in it): true when taken; false with
// `error` the text the rider reads ("… is in use by another Quorin started on the same data
// folder; close that one first") or the system's reason.
bool TakeDataFolderLock(FileLock& lock, const std::string& folder, std::string* error);

}  // namespace quorin::engine
