/*
 * Uploads a picture to object storage as a run of ranged PUT requests, followed by a POST that
 * completes the object. Put sends the blocks strictly in order, retrying each one, and gives up at
 * the first block that runs out of tries, without sending the completion.
 */
#include "net/pictures/PictureStorageClient.h"

#include <algorithm>

#include "engine/AppConfig.h"
#include "engine/WebRequest.h"

namespace quorin {

namespace {
const engine::AppConfig::Setting kStorageUrl{"object_storage_url", "https://storage.example.test", 0,
                                             "base address of the object storage"};

engine::WebRequest::Request Make(const std::string& method, const std::string& url, const std::string& token) {
  engine::WebRequest::Request req;
  req.method = method;
  req.url = url;
  req.headers = {{"Authorization", "UpToken " + token}};
  req.timeoutSeconds = 30;
  return req;
}
}  // namespace

std::string PictureStorageClient::BaseUrl() { return kStorageUrl.Get(); }

std::string PictureStorageClient::PathOfKey(const std::string& key) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so bytes above 127 index the hex table correctly. A space (0x20) becomes "%20",
  // while '/' stays and keeps the key's path segments.
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

PictureStorageClient::PutRet PictureStorageClient::Put(const std::string& token, const std::string& bytes,
                                                       const std::string& key, const PutExtra& extra) {
  PutRet ret;
  if (bytes.empty()) {
    ret.error = "nothing to upload";
    return ret;
  }
  const std::string url = BaseUrl() + "/objects/" + PathOfKey(key);
  const int64_t total = static_cast<int64_t>(bytes.size());
  // At least 1, since a block size of 0 would never advance the offset.
  const int64_t block = std::max<int64_t>(1, extra.blockSize);
  auto stopped = [&] { return extra.stop && extra.stop->load(); };
  for (int64_t offset = 0; offset < total;) {
    const int64_t len = std::min(block, total - offset);
    bool sent = false;
    for (int attempt = 0; attempt < std::max(1, extra.tries) && !sent; ++attempt) {
      if (stopped()) {
        ret.error = "stopped";
        return ret;
      }
      auto req = Make("PUT", url, token);
      // The range end is inclusive: 10 bytes in blocks of 4 give 0-3/10, 4-7/10 and 8-9/10.
      req.headers.emplace_back("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                    std::to_string(offset + len - 1) + "/" + std::to_string(total));
      req.body = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(len));
      auto r = engine::WebRequest::SendBlocking(req);
      ret.statusCode = r.status;
      sent = r.Ok();
      // Kept while retrying, so after the last try it describes the latest failure; a later
      // success leaves it set until the end of Put clears it.
      if (!sent) ret.error = r.error.empty() ? "block at " + std::to_string(offset) + ": HTTP " + std::to_string(r.status) : r.error;
    }
    if (!sent) return ret;
    offset += len;
  }
  // Last chance to stop before the object is completed. The completion itself is sent once,
  // without retries.
  if (stopped()) {
    ret.error = "stopped";
    return ret;
  }
  auto r = engine::WebRequest::SendBlocking(Make("POST", url + "/complete", token));
  ret.statusCode = r.status;
  if (!r.Ok()) {
    ret.error = r.error.empty() ? "complete: HTTP " + std::to_string(r.status) : r.error;
    return ret;
  }
  ret.ok = true;
  ret.key = key;
  ret.error.clear();
  return ret;
}

}  // namespace quorin
