// A small resumable object-storage stand-in on LocalHttpServer, for the ride upload tests and
// the headless runner. Random tokens are issued per object key, each spent by the completion it
// makes; an object arrives in ranged PUTs and becomes visible once completed.
//
//   testing::ObjectStorageServer storage;
//   storage.Start();
//   std::string token = storage.IssueToken("MATCH_1-log.st");
//   // PUT  /objects/<key>            "Authorization: UpToken <token>", "Content-Range: bytes a-b/total"
//   // GET  /objects/<key>/status     -> {"received": n}, or for a stored object
//   //                                   {"received": n, "key": k, "size": n, "complete": true}
//   // POST /objects/<key>/complete   -> {"key": k, "size": n}
//   EXPECT_EQ(storage.CompletedCount("MATCH_1-log.st"), 1);
//
// With a store on its server (http().SetStore, before Start) the completed objects and their
// counts are kept there and taken up again at Start. With a journal (SetJournal) the
// completions outlive the process as plain lines: a test that kills the app holding the server
// counts, across restarts, how often each object was completed.
//
// Any thread may call; handlers run on the server's threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class ObjectStorageServer {
 public:
  // The store's area of the completion counts (the bytes are its objects).
  static constexpr const char* kStoreArea = "storage";
  ObjectStorageServer();
  // Binds 127.0.0.1 on an ephemeral port; false when it cannot.
  bool Start();
  void Stop();
  // "http://127.0.0.1:<port>".
  std::string BaseUrl() const { return http_.BaseUrl(); }
  // The underlying server (request log, FailNext).
  LocalHttpServer& http() { return http_; }
  const LocalHttpServer& http() const { return http_; }
  // A fresh random token that allows uploading `key` once: the completion it makes spends it
  // ("" when no random bytes could be had).
  std::string IssueToken(const std::string& key);
  // The bytes of a completed object, if any.
  std::optional<std::string> Object(const std::string& key) const;
  // How many times `key` was completed.
  int CompletedCount(const std::string& key) const;
  // Keeps a journal of completions in the file `path`: the counts it holds are taken up now,
  // and each completion is appended (one "<key> <size>" line) before its reply goes out. False
  // with `error` when the file cannot be read or opened.
  bool SetJournal(const std::string& path, std::string* error);
  // The counts of a journal file by key (empty when it is missing).
  static std::map<std::string, int> ReadJournal(const std::string& path);
  // The next `count` block PUTs of `key` (of any key when it is "") that start at or after
  // `offset` answer 500.
  void FailBlocksFrom(const std::string& key, int64_t offset, int count);
  // Bytes received so far for an unfinished upload of `key`.
  int64_t Received(const std::string& key) const;

 private:
  LocalHttpServer::Reply Put(const LocalHttpServer::Request& req);
  LocalHttpServer::Reply Get(const LocalHttpServer::Request& req);
  LocalHttpServer::Reply Post(const LocalHttpServer::Request& req);
  // The key the request's path names, and whether its token allows it.
  bool Authorised(const LocalHttpServer::Request& req, const std::string& key) const;

  LocalHttpServer http_;
  mutable std::mutex mu_;
  std::map<std::string, std::string> tokens_;   // token -> key
  std::map<std::string, std::string> partial_;  // key -> bytes received
  std::map<std::string, int64_t> totals_;       // key -> announced total
  std::map<std::string, std::string> objects_;  // key -> completed bytes
  std::map<std::string, int> completed_;
  std::map<std::string, int64_t> sizes_;        // key -> size of its last completion
  std::string journal_;
  std::string failKey_;
  int64_t failOffset_ = 0;
  int failCount_ = 0;
};

}  // namespace quorin::testing
