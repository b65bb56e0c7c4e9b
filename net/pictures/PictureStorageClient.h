// The object-storage put of a picture: the bytes in ranged PUT blocks under the object key with
// the storage token, then a completion, against the storage service of the setting
// "object_storage_url" (the service the ride upload uses). Written here because this library
// cannot reach the ride upload's client, which lives above it.
//
//   PictureStorageClient::PutRet r = PictureStorageClient::Put(token, jpegBytes, key, {});  // worker
//   if (r.ok) Use(r.key);
//
// Worker threads only (the requests block).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace quorin {

class PictureStorageClient {
 public:
  struct PutExtra {
    int64_t blockSize = 4194304;  // 4 MiB
    int tries = 3;                // per block
    // When it turns true the put stops before its next request.
    const std::atomic<bool>* stop = nullptr;
  };
  struct PutRet {
    bool ok = false;
    long statusCode = 0;
    std::string key;
    std::string error;  // "" on success
  };
  // Stores `bytes` under `key`. Blocks the calling worker thread.
  static PutRet Put(const std::string& token, const std::string& bytes, const std::string& key, const PutExtra& extra);
  // The storage service's base address.
  static std::string BaseUrl();
  // The key written for a URL path: every byte but unreserved ones and '/' percent-encoded.
  static std::string PathOfKey(const std::string& key);
};

}  // namespace quorin
