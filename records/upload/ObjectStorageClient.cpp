#include "records/upload/ObjectStorageClient.h"

#include <filesystem>
#include <fstream>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "net/http/HttpSettings.h"

namespace quorin {

namespace {

const engine::AppConfig::Setting kStorageUrl{"object_storage_url", "https://storage.example.test",
                                             0, "base address of the ride record object storage"};

std::string ObjectUrl(const std::string& key) { return ObjectStorageClient::BaseUrl() + "/objects/" + key; }

engine::WebRequest::Request Make(const std::string& method, const std::string& url, const std::string& token,
                                 double timeoutSeconds) {
  engine::WebRequest::Request req;
  req.method = method;
  req.url = url;
  req.headers = {{"Authorization", "UpToken " + token}};
  req.timeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : HttpSettings::RequestTimeoutSeconds();
  return req;
}

// The "received" member of a storage reply, or -1.
int64_t Received(const engine::WebRequest::Response& r) {
  try {
    auto j = nlohmann::json::parse(r.body);
    if (j.contains("received") && j["received"].is_number_integer()) return j["received"].get<int64_t>();
  } catch (...) {
  }
  return -1;
}

// Whether a status reply says the service holds the object whole, with `total` bytes.
bool StoredWhole(const engine::WebRequest::Response& r, int64_t total) {
  if (!r.Ok()) return false;
  auto j = nlohmann::json::parse(r.body, nullptr, false);
  return j.is_object() && j.value("complete", false) && j.contains("size") && j["size"].is_number_integer() &&
         j["size"].get<int64_t>() == total;
}

}  // namespace

std::string ObjectStorageClient::BaseUrl() { return kStorageUrl.Get(); }

nlohmann::json ObjectStorageClient::PutRet::ToJson() const {
  return {{"statusCode", statusCode}, {"key", key}, {"size", size}, {"error", error}};
}

ObjectStorageClient::PutRet ObjectStorageClient::PutFile(const std::string& token, const std::string& key,
                                                         const std::string& filePath, const PutExtra& extra) {
  PutRet ret;
  std::error_code ec;
  auto size = std::filesystem::file_size(filePath, ec);
  std::ifstream in(filePath, std::ios::binary);
  if (ec || !in) {
    ret.exception = "cannot read " + filePath;
    ret.error = *ret.exception;
    return ret;
  }
  const int64_t total = static_cast<int64_t>(size);

  // Where to continue: what the service already holds of this key. A resume point that cannot be
  // read or does not fit the file is dropped and the upload starts from the first byte.
  int64_t offset = 0;
  {
    auto r = engine::WebRequest::SendBlocking(Make("GET", ObjectUrl(key) + "/status", token, extra.timeoutSeconds));
    if (StoredWhole(r, total)) {
      // Stored by an earlier attempt whose answer never arrived (the app was stopped, the link
      // broke): putting it again would store the ride twice.
      engine::Log::Info("[UPLOAD] " + key + " is stored already");
      ret.statusCode = r.status;
      ret.ok = true;
      ret.key = key;
      ret.size = total;
      return ret;
    }
    int64_t have = r.Ok() ? Received(r) : -1;
    if (have > 0 && have <= total) offset = have;
    else if (have != 0) engine::Log::Info("[UPLOAD] resume point cleared for " + key);
  }

  const int64_t block = extra.blockSize > 0 ? extra.blockSize : 4194304;
  std::string buf;
  while (offset < total) {
    int64_t n = std::min(block, total - offset);
    buf.resize(static_cast<size_t>(n));
    in.clear();
    in.seekg(offset);
    if (!in.read(buf.data(), n)) {
      ret.exception = "read failed at " + std::to_string(offset);
      ret.error = *ret.exception;
      return ret;
    }
    bool sent = false;
    for (int attempt = 0; attempt <= extra.retries && !sent; ++attempt) {
      if (extra.cancel && extra.cancel->load()) {
        ret.error = "cancelled";
        return ret;
      }
      auto req = Make("PUT", ObjectUrl(key), token, extra.timeoutSeconds);
      req.headers.emplace_back("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                    std::to_string(offset + n - 1) + "/" + std::to_string(total));
      req.headers.emplace_back("Content-Type", "application/octet-stream");
      req.body = buf;
      auto r = engine::WebRequest::SendBlocking(req);
      ret.statusCode = r.status;
      // A block counts only when the service's reply says it holds it: a 200 from something
      // else on the way (a sign-in page, a cut reply) stored nothing.
      if (r.Ok() && Received(r) == offset + n) {
        sent = true;
        offset += n;
        break;
      }
      if (r.status == 409) {  // the service holds a different amount: continue from there
        int64_t have = Received(r);
        if (have >= 0 && have <= total) {
          offset = have;
          sent = true;
          break;
        }
      }
      std::string err = !r.error.empty() ? r.error
                        : r.Ok()         ? "HTTP 200 without the service's receipt"
                                         : "HTTP " + std::to_string(r.status);
      if (extra.onBlockError) extra.onBlockError(offset, err);
      ret.error = err;
    }
    if (!sent) return ret;
  }

  if (extra.cancel && extra.cancel->load()) {
    ret.error = "cancelled";
    return ret;
  }
  auto r = engine::WebRequest::SendBlocking(Make("POST", ObjectUrl(key) + "/complete", token, extra.timeoutSeconds));
  ret.statusCode = r.status;
  if (!r.Ok() || Received(r) != total) {
    ret.error = !r.error.empty() ? r.error
                : r.Ok()         ? "complete: HTTP 200 without the service's receipt"
                                 : "complete: HTTP " + std::to_string(r.status);
    return ret;
  }
  ret.ok = true;
  ret.error.clear();
  ret.key = key;
  ret.size = total;
  return ret;
}

}  // namespace quorin
