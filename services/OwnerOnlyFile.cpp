/*
 * Replaces a file's contents with text that only its owner may read or write, and reports how far
 * it got.
 */
#include "services/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin {

OwnerFileWrite WriteOwnerOnlyFile(const std::filesystem::path& path, const std::string& text) {
  // The mode given here counts only when the file is created; fchmod sets it on an existing one
  // before any text is written.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return OwnerFileWrite::CannotOpen;
  ::fchmod(fd, 0600);
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // write may take only part of the text, so the loop continues from `done`.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  return ok ? OwnerFileWrite::Written : OwnerFileWrite::Incomplete;
}

}  // namespace quorin
