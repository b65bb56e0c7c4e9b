/*
 * Computes SHA-256 or MD5 digests through OpenSSL's EVP interface and compares them with an
 * expected hex text. The comparing methods take the hash kind from that text's length, then lower
 * its case to match the digests, which are written in lowercase.
 */
#include "engine/assets/ContentHash.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace quorin::engine {
namespace {

const EVP_MD* Md(HashKind kind) { return kind == HashKind::Sha256 ? EVP_sha256() : EVP_md5(); }

// Lets unique_ptr free the context on the early returns too.
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::string Hex(const unsigned char* d, unsigned int n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    // High half first: 0xA7 becomes "a7".
    out.push_back(digits[d[i] >> 4]);
    out.push_back(digits[d[i] & 15]);
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, hence the unsigned cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string ContentHash::Of(HashKind kind, std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, Md(kind), nullptr);
  return Hex(digest, n);
}

std::optional<std::string> ContentHash::OfFile(HashKind kind, const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), Md(kind), nullptr) != 1) return std::nullopt;
  char buf[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) EVP_DigestUpdate(ctx.get(), buf, got);
  // fread returns 0 both at the end and on an error; without this a partial read would pass as the
  // file's digest.
  if (std::ferror(f.get())) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &n);
  return Hex(digest, n);
}

std::optional<HashKind> ContentHash::KindOf(std::string_view hex) {
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  // Two digits per byte: 32 bytes give 64, 16 give 32. An empty text ends as nothing.
  if (hex.size() == 64) return HashKind::Sha256;
  if (hex.size() == 32) return HashKind::Md5;
  return std::nullopt;
}

bool ContentHash::Matches(std::string_view expectedHex, std::string_view bytes) {
  auto kind = KindOf(expectedHex);
  return kind && Of(*kind, bytes) == Lower(expectedHex);
}

bool ContentHash::FileMatches(std::string_view expectedHex, const std::string& path) {
  auto kind = KindOf(expectedHex);
  if (!kind) return false;
  auto h = OfFile(*kind, path);
  return h && *h == Lower(expectedHex);
}

}  // namespace quorin::engine
