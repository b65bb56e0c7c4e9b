// Content hashes of catalogue files: SHA-256 or MD5 as lowercase hex, of bytes or of a file.
//
//   std::string h = engine::ContentHash::Of(engine::HashKind::Sha256, bytes);
//   bool ok = engine::ContentHash::Matches(expectedHex, bytes);   // kind from the hex length
//
// Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorin::engine {

enum class HashKind { Sha256, Md5 };

class ContentHash {
 public:
  // Lowercase hex digest of `bytes`.
  static std::string Of(HashKind kind, std::string_view bytes);
  // Lowercase hex digest of a file's contents; nothing when it cannot be read.
  static std::optional<std::string> OfFile(HashKind kind, const std::string& path);
  // The kind a hex digest names by its length (64: SHA-256, 32: MD5); nothing for other texts
  // or non-hex characters.
  static std::optional<HashKind> KindOf(std::string_view hex);
  // True when `bytes` / the file hash to `expectedHex` (either case).
  static bool Matches(std::string_view expectedHex, std::string_view bytes);
  static bool FileMatches(std::string_view expectedHex, const std::string& path);
};

}  // namespace quorin::engine
