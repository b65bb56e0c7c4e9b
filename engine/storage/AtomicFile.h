// Whole-file replacement that a crash or a full disk cannot leave half done: the new content
// goes to a temporary file beside the old one, reaches the disk, and is renamed over it; the
// folder's entry is synced too. On any failure the old file stands as it was.
//
//   std::string error;
//   if (!engine::AtomicFile::Replace(path, bytes, &error)) engine::Log::Error("[Settings] ", error);
//
// Any thread (different paths).
#pragma once

#include <string>
#include <string_view>

namespace quorin::engine::AtomicFile {

// Replaces (or creates) `path` with `bytes`, file mode 0600. False with `error` naming the
// step and the system's reason ("No space left on device", …); no temporary file is left.
bool Replace(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Whether a file name is one of Replace's temporary files ("NAME.tmp-NNNN"): one a process
// killed between its write and its rename left behind. Readers of a folder skip them; the file
// it was meant to replace still holds the last whole content.
bool IsTemporaryName(std::string_view name);

// Tests: from now on each write of Replace fails with `errnoValue` (ENOSPC: a full disk)
// once `bytesLeft` more bytes were written; errnoValue 0 ends it.
void FailWritesForTests(int errnoValue, long long bytesLeft = 0);

}  // namespace quorin::engine::AtomicFile
