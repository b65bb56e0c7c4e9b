// The object-storage upload of a ride's stream file: a resumable upload in ranged PUT blocks
// against the storage service named by the setting "object_storage_url". Before the first block
// the client asks the service how much of the object it already holds and continues from there.
//
//   ObjectStorageClient::PutExtra extra;
//   extra.onBlockError = [](int64_t offset, const std::string& error) { Report(offset, error); };
//   auto ret = ObjectStorageClient::PutFile(token, "MATCH_1-log.st", path, extra);   // worker thread
//   if (ret.OK()) ...
//
// Worker threads only (the requests block).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

class ObjectStorageClient {
 public:
  struct PutExtra {
    int64_t blockSize = 4194304;  // 4 MiB
    int retries = 3;              // per block, after the first try
    // Called for each failed block try with the block's offset and the error.
    std::function<void(int64_t offset, const std::string& error)> onBlockError;
    // Set by the caller to stop the put before its next request (the put then fails).
    std::shared_ptr<std::atomic<bool>> cancel;
    // Time limit of each request in seconds; 0: the requests' setting ("http_timeout").
    double timeoutSeconds = 0;
  };
  // What a put returned.
  struct PutRet {
    int64_t statusCode = 0;      // HTTP status of the last request (0: no reply)
    std::string key;             // the stored key on success
    int64_t size = 0;            // bytes stored on success
    std::string error;           // why it failed ("" on success)
    std::optional<std::string> exception;  // an I/O problem reading the file
    bool ok = false;
    bool OK() const { return ok; }
    // {"statusCode", "key", "size", "error"}.
    nlohmann::json ToJson() const;
  };
  // Uploads `filePath` under `key` with the storage `token`, continuing a partial upload the
  // service still holds. Blocks the calling worker thread.
  static PutRet PutFile(const std::string& token, const std::string& key, const std::string& filePath,
                        const PutExtra& extra);
  // The storage service's base address (setting "object_storage_url").
  static std::string BaseUrl();
};

}  // namespace quorin
