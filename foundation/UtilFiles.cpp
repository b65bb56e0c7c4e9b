/*
 * Downloads files, reads, deletes and digests them, and makes the random ids and poster names used
 * with them. A download clears the target, sends the request with an identity taken from the app's
 * hooks, and writes the body only after a successful answer. Both digest functions share one
 * block-wise MD5 helper and differ in letter case and in how they report failure. Session and show
 * ids live in process-wide strings filled at first use, while the device id is kept in the
 * key-value store.
 */
#include "foundation/UtilFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/StringUtility.h"
#include "foundation/TextUtil.h"
#include "foundation/UtilHooks.h"
#include "engine/text/Utf8.h"
#include "foundation/WebAddress.h"

namespace fs = std::filesystem;

namespace quorin::Util {
namespace {

// ReadFile returns at most this many bytes (2 MiB); the rest of a longer file is left out without
// a log.
constexpr size_t kReadLimit = 2097152;
// Also sets how often progress is logged, one line per chunk: a 1 MiB body gives 52 lines.
constexpr size_t kWriteChunk = 20480;
constexpr size_t kMd5Block = 1048576;

std::string& SessionId() {
  static std::string id;
  return id;
}
std::string& ShowId() {
  static std::string id;
  return id;
}

std::string Hex(const unsigned char* p, size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // High half first, so the byte 0x4F becomes "4f", or "4F" in upper case.
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// MD5 of a file read in blocks; nullopt when it cannot be opened or read.
std::optional<std::string> FileMd5(const std::string& path, bool upper, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
  std::vector<char> block(kMd5Block);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read usually comes up short and sets the stream's fail state although it delivered
    // bytes, so they are hashed here, before the loop condition is tested. A 1.5 MiB file gives
    // one full block and one half.
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), block.data(), static_cast<size_t>(in.gcount()));
  }
  // Reaching the end of the file sets eof and fail but not bad, so only a real read error ends
  // here.
  if (in.bad()) {
    if (error) *error = "read failed on " + path;
    return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &len);
  return Hex(digest, len, upper);
}

// A false result can leave a partial file behind, which the caller has to remove. An empty body
// skips the loop and still creates an empty file.
bool WriteBody(const std::string& path, const std::string& body) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const double total = static_cast<double>(body.size()) / 1048576.0;
  for (size_t at = 0; at < body.size(); at += kWriteChunk) {
    size_t n = std::min(kWriteChunk, body.size() - at);
    out.write(body.data() + at, static_cast<std::streamsize>(n));
    if (!out) return false;
    engine::Log::Info(TextUtil::Format("{0} {1:F}M / {2:F}M", "Downloaded", static_cast<double>(at + n) / 1048576.0, total));
  }
  // Closing flushes what is still buffered, so a late write error, such as a full disk, shows only
  // in the state tested after it.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

// Decides whether a download may carry the server token. Whole origins are compared, and the
// answer is false when no base address is set or either address has no origin.
bool IsApiHost(std::string_view url) {
  const auto& id = CurrentRequestIdentity();
  if (!id.apiBaseUrl) return false;
  auto api = WebAddress::OriginOf(id.apiBaseUrl());
  auto target = WebAddress::OriginOf(url);
  return api && target && *api == *target;
}

// The parameters are taken by value because the coroutine outlives the call across its wait. Each
// path ends in one callback, if it is set: complete after a full write, else fail.
engine::Task<void> DownLoadFile(std::string url, std::string desFilePath, NoneParamFunction completeCallback,
                                NoneParamFunction failCallBack) {
  std::error_code ec;
  // Removed before the request is sent, so after a failed download an old copy is not mistaken for
  // the new one.
  if (fs::exists(desFilePath, ec)) DeleteFile(desFilePath);
  const auto& id = CurrentRequestIdentity();
  engine::WebRequest::Request req;
  req.method = "GET";
  req.url = url;
  req.timeoutSeconds = 0;
  if (IsApiHost(url)) {
    req.headers.push_back({"Authorization", id.serverToken ? id.serverToken() : ""});
  } else if (id.serverToken && !id.serverToken().empty()) {
    engine::Log::Info("[UTIL] DownLoadFile: ", url, " is not the API host; the token stays home");
  }
  req.headers.push_back({"Version", id.appVersion ? id.appVersion() : ""});
  engine::WebRequest::Response r = co_await engine::WebRequest::SendAsync(std::move(req));
  // No usable HTTP answer arrived at all; answers with an error status are handled separately
  // below.
  if (!r.error.empty() || r.status == 0) {
    engine::Log::Warning("DownLoadFile=======", r.error);
    if (failCallBack) failCallBack();
    co_return;
  }
  // An error answer has a body too, and writing it would leave an error page under the name of the
  // wanted file.
  if (!r.Ok()) {
    engine::Log::Warning("[UTIL] DownLoadFile: status ", r.status, " for ", url, "; nothing written");
    if (failCallBack) failCallBack();
    co_return;
  }
  if (!WriteBody(desFilePath, r.body)) {
    engine::Log::Warning("[UTIL] DownLoadFile: cannot write ", desFilePath);
    // Clears away whatever part was written before the failure.
    fs::remove(desFilePath, ec);
    if (failCallBack) {
      engine::Log::Warning("DownLoadFile22222222222222222=");
      failCallBack();
    }
    co_return;
  }
  if (completeCallback) completeCallback();
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    // A missing file is created empty and read as empty text, so nullopt is left for real
    // failures, such as a folder that does not exist.
    std::ofstream create(path, std::ios::binary);
    if (!create) {
      engine::Log::Error("[FILE] cannot create ", path);
      return std::nullopt;
    }
    return std::string();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("[FILE] cannot open ", path);
    return std::nullopt;
  }
  std::string bytes(kReadLimit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    engine::Log::Error("[FILE] read failed on ", path);
    return std::nullopt;
  }
  // The buffer starts at the full limit; without this cut a short file would come back padded with
  // zero bytes.
  bytes.resize(static_cast<size_t>(in.gcount()));
  // The text passes through a decode and an encode, so malformed input need not come back byte for
  // byte; this is no reader for binary data.
  return engine::Utf8::Encode(engine::Utf8::Decode(bytes));
}

void DeleteFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  if (!fs::remove(path, ec) || ec) engine::Log::Warning("delete error", path);
}

// Lower-case digits, and an empty text on failure, where GetFileMD5 gives upper case and nullopt;
// SameDigest compares the two forms regardless of case.
std::string Md5SumOfFile(const std::string& path) {
  std::string error;
  auto md5 = FileMd5(path, false, &error);
  if (!md5) {
    engine::Log::Warning("[UTIL] Md5SumOfFile: ", error);
    return "";
  }
  return *md5;
}

std::optional<std::string> GetFileMD5(const std::string& path) {
  std::string error;
  auto md5 = FileMd5(path, true, &error);
  if (!md5) engine::Log::Error("[UTIL] GetFileMD5: ", error);
  return md5;
}

std::string GenerateGlobalUUID() {
  unsigned char b[16];
  // Only a return of 1 means the bytes were filled; otherwise each byte is taken from the system's
  // random device.
  if (RAND_bytes(b, sizeof b) != 1) {
    std::random_device rd;
    for (auto& x : b) x = static_cast<unsigned char>(rd());
  }
  // Keeps the low four bits and fixes the high ones: 0xAB becomes 0x4B. The next line fixes the
  // top two bits: 0xFF becomes 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string h = Hex(b, sizeof b, false);
  // Cuts the 32 digits into groups of 8, 4, 4, 4 and 12, 36 characters with the dashes.
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string GetDeviceUUID() {
  auto& store = engine::KeyValueStore::Get();
  std::string id = store.GetString(kDeviceIdKey, "");
  if (!id.empty()) return id;
  id = GenerateGlobalUUID();
  store.SetString(kDeviceIdKey, id);
  // Saved at once, so that a new id is not lost if the app ends early and the next run finds the
  // same one.
  store.Save();
  return id;
}

bool SameDigest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const std::string& SessionUUIDRef() {
  if (SessionId().empty()) SessionId() = GenerateGlobalUUID();
  return SessionId();
}

// The reference points at the shared string, so a holder sees the new id after FreshShowID, while
// the copy from GetShowID keeps the old one.
const std::string& ShowIDRef() {
  if (ShowId().empty()) ShowId() = GenerateGlobalUUID();
  return ShowId();
}

std::string GetSessionUUID() { return SessionUUIDRef(); }

std::string GetShowID() { return ShowIDRef(); }

void FreshShowID() { ShowId() = GenerateGlobalUUID(); }

// Takes the name and extension from the last path part: "posters/42/cover.PNG" gives "cover" and
// "png". Without a slash, or without a dot in the last part, the whole input is the name, so
// "cover.png" gives "cover.png" and "jpg".
std::optional<std::pair<std::string, std::string>> HandlePosterName(std::string_view in) {
  if (in.empty()) return std::nullopt;
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t slash = in.find('/', start);
    // The piece after the last slash is pushed even when empty, so parts is never empty and "a/"
    // counts as two parts.
    parts.push_back(in.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.size() >= 2) {
    std::string_view last = parts.back();
    std::vector<std::string_view> segments;
    for (size_t start = 0;;) {
      size_t dot = last.find('.', start);
      segments.push_back(last.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    if (segments.size() >= 2) {
      std::string ext(segments.back());
      for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Other extensions are reported as jpg, so "a/b.webp" gives "b" and "jpg".
      if (ext != "jpg" && ext != "jpeg" && ext != "png" && ext != "gif") ext = "jpg";
      // Only the segment just before the extension is the name: "a/b.c.png" gives "c".
      return std::make_pair(std::string(segments[segments.size() - 2]), ext);
    }
  }
  return std::make_pair(std::string(in), std::string("jpg"));
}

}  // namespace quorin::Util
