/*
 * Takes uploads in consecutive blocks and turns them into stored objects under the keys their
 * tokens were issued for. PUT appends a block to the key's partial bytes, GET on the status path
 * tells how far the upload has come, and POST on the complete path moves the bytes to the finished
 * objects, counts the completion and spends the token. The maps are shared between callers and
 * server threads under one mutex. Counts from a store are read before the server starts, those
 * from a journal when it is set.
 */
#include "local/servers/ObjectStorageServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/RandomHex.h"
#include "local/servers/LocalStore.h"

namespace quorin::testing {

namespace {

constexpr std::string_view kPrefix = "/objects/";

std::string Json(const std::string& k, int64_t n) {
  std::string out = "{\"received\":" + std::to_string(n);
  if (!k.empty()) out += ",\"key\":\"" + k + "\",\"size\":" + std::to_string(n);
  return out + "}";
}

// Splits "/objects/<key>[/status|/complete]" into key and action.
void SplitPath(const std::string& path, std::string& key, std::string& action) {
  std::string rest = path.substr(kPrefix.size());
  for (const char* a : {"/status", "/complete"}) {
    std::string s(a);
    // The size test is strict, so an action needs a key before it: "/objects/a/b/status" gives key
    // "a/b" and action "status", whereas "/objects//status" is taken as the key "/status" with no
    // action.
    if (rest.size() > s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0) {
      key = rest.substr(0, rest.size() - s.size());
      action = s.substr(1);
      return;
    }
  }
  key = rest;
  action.clear();
}

}  // namespace

ObjectStorageServer::ObjectStorageServer() {
  http_.RoutePrefix("PUT", std::string(kPrefix), [this](const auto& r) { return Put(r); });
  http_.RoutePrefix("GET", std::string(kPrefix), [this](const auto& r) { return Get(r); });
  http_.RoutePrefix("POST", std::string(kPrefix), [this](const auto& r) { return Post(r); });
}

bool ObjectStorageServer::Start() {
  // The objects a store on the server holds, counted as completed (their bytes stay there).
  if (LocalStore* store = http_.Store()) {
    std::lock_guard lock(mu_);
    for (auto& [key, doc] : store->ListJson(kStoreArea)) {
      if (!doc.is_object()) continue;
      // The larger count wins rather than the sum, so a second Start does not count the stored
      // completions twice.
      completed_[key] = std::max(completed_[key], doc.value("completed", 0));
      sizes_[key] = doc.value("size", int64_t{0});
    }
  }
  return http_.Start();
}
void ObjectStorageServer::Stop() { http_.Stop(); }

std::string ObjectStorageServer::IssueToken(const std::string& key) {
  // 32 random bytes in hexadecimal: a token cannot be guessed from another one.
  std::string token = engine::RandomHex(32);
  // An empty token must not enter the map: a header holding just the scheme would then match it
  // and be authorised.
  if (token.empty()) return "";
  std::lock_guard lock(mu_);
  tokens_[token] = key;
  return token;
}

std::optional<std::string> ObjectStorageServer::Object(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = objects_.find(key);
  if (it != objects_.end()) return it->second;
  // Start takes up counts and sizes but not bytes, so an object completed in an earlier run is
  // found in the store and not in objects_.
  LocalStore* store = http_.Store();
  return store ? store->Object(key) : std::nullopt;
}

int ObjectStorageServer::CompletedCount(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = completed_.find(key);
  return it == completed_.end() ? 0 : it->second;
}

namespace {

// Calls `take(key, size)` for each whole line of the journal file.
template <typename F>
void ForEachCompletion(const std::string& path, F take) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // getline reaches end of file without failing when the last line has no newline, which is how
    // the eof test below spots a cut line: "a 12" counts with its newline and is skipped without
    // it. A missing file gives no lines at all.
    std::istringstream words(line);
    std::string key;
    long long size = -1;
    // A line cut short by a kill of the process is not a completion: its reply never went out.
    if (words >> key >> size && size >= 0 && !in.eof()) take(key, static_cast<int64_t>(size));
  }
}

}  // namespace

std::map<std::string, int> ObjectStorageServer::ReadJournal(const std::string& path) {
  std::map<std::string, int> counts;
  ForEachCompletion(path, [&](const std::string& key, int64_t) { counts[key]++; });
  return counts;
}

bool ObjectStorageServer::SetJournal(const std::string& path, std::string* error) {
  // Creates the file when it is missing and shows at once whether it can be appended to. Post
  // opens it without O_CREAT, so a journal removed later makes completions fail instead of
  // starting a new file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  std::lock_guard lock(mu_);
  ForEachCompletion(path, [&](const std::string& key, int64_t size) {
    // Each line adds one and the last size stands: "a 5" followed by "a 7" gives two completions
    // and size 7.
    completed_[key]++;
    sizes_[key] = size;
  });
  journal_ = path;
  return true;
}

void ObjectStorageServer::FailBlocksFrom(const std::string& key, int64_t offset, int count) {
  std::lock_guard lock(mu_);
  failKey_ = key;
  failOffset_ = offset;
  failCount_ = count;
}

int64_t ObjectStorageServer::Received(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = partial_.find(key);
  return it == partial_.end() ? 0 : static_cast<int64_t>(it->second.size());
}

// Reads tokens_ without locking, so the caller must hold mu_; taking it here would deadlock, as
// the handlers already have it. A token counts just for the key it was issued for.
bool ObjectStorageServer::Authorised(const LocalHttpServer::Request& req, const std::string& key) const {
  std::string auth = req.Header("Authorization");
  const std::string scheme = "UpToken ";
  if (auth.rfind(scheme, 0) != 0) return false;
  auto it = tokens_.find(auth.substr(scheme.size()));
  return it != tokens_.end() && it->second == key;
}

LocalHttpServer::Reply ObjectStorageServer::Put(const LocalHttpServer::Request& req) {
  std::string key, action;
  SplitPath(req.path, key, action);
  std::lock_guard lock(mu_);
  if (!action.empty() || key.empty()) return LocalHttpServer::Reply::NoRoute(req);
  if (!Authorised(req, key)) return LocalHttpServer::Reply::Json(R"({"error":"bad token"})", 401);
  long long first = 0, last = 0, total = 0;
  std::string range = req.Header("Content-Range");
  // Both ends of the range are inclusive: "bytes 0-4/5" needs a body of exactly 5 bytes, and its
  // last offset 4 must be below the total. An empty body can therefore not pass.
  if (std::sscanf(range.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) != 3 || first < 0 ||
      last < first || last >= total || static_cast<long long>(req.body.size()) != last - first + 1)
    return LocalHttpServer::Reply::Json(R"({"error":"bad range"})", 400);
  // Comes after the token and range checks, so just well-formed blocks use up the count, and
  // before anything is stored, so the client can send the same block again.
  if (failCount_ > 0 && (failKey_.empty() || key == failKey_) && first >= failOffset_) {
    --failCount_;
    return LocalHttpServer::Reply::Json(R"({"error":"storage fault"})", 500);
  }
  std::string& have = partial_[key];
  if (totals_.count(key) && totals_[key] != total) {
    have.clear();  // a different file under the same key starts over
  }
  totals_[key] = total;
  // Blocks must follow on without gap or overlap. With 5 bytes held, "bytes 5-9/10" is appended,
  // while a repeated "bytes 0-4/10" gets 409 with received 5, which tells the client where to go
  // on.
  if (first != static_cast<long long>(have.size()))
    return LocalHttpServer::Reply::Json(Json("", static_cast<int64_t>(have.size())), 409);
  have += req.body;
  return LocalHttpServer::Reply::Json(Json("", static_cast<int64_t>(have.size())));
}

LocalHttpServer::Reply ObjectStorageServer::Get(const LocalHttpServer::Request& req) {
  std::string key, action;
  SplitPath(req.path, key, action);
  std::lock_guard lock(mu_);
  if (action != "status") return LocalHttpServer::Reply::NoRoute(req);
  if (!Authorised(req, key)) return LocalHttpServer::Reply::Json(R"({"error":"bad token"})", 401);
  auto it = partial_.find(key);
  if (it == partial_.end()) {
    // An object stored whole says so, with its size: a client that lost the completion's reply
    // need not store it again.
    if (auto done = sizes_.find(key); done != sizes_.end()) {
      // Drops the closing brace to add one more field:
      // {"received":5,"key":"a","size":5,"complete":true}.
      std::string body = Json(key, done->second);
      return LocalHttpServer::Reply::Json(body.substr(0, body.size() - 1) + ",\"complete\":true}");
    }
    return LocalHttpServer::Reply::Json(Json("", 0));
  }
  return LocalHttpServer::Reply::Json(Json("", static_cast<int64_t>(it->second.size())));
}

LocalHttpServer::Reply ObjectStorageServer::Post(const LocalHttpServer::Request& req) {
  std::string key, action;
  SplitPath(req.path, key, action);
  std::lock_guard lock(mu_);
  if (action != "complete") return LocalHttpServer::Reply::NoRoute(req);
  if (!Authorised(req, key)) return LocalHttpServer::Reply::Json(R"({"error":"bad token"})", 401);
  auto it = partial_.find(key);
  // With no block received, both the bytes and the total are empty, so completing at once stores
  // an object of size 0.
  std::string bytes = it == partial_.end() ? std::string() : it->second;
  int64_t total = totals_.count(key) ? totals_[key] : 0;
  if (static_cast<int64_t>(bytes.size()) != total)
    return LocalHttpServer::Reply::Json(Json("", static_cast<int64_t>(bytes.size())), 409);
  // The journal line is written before any state changes: if that fails, token and partial bytes
  // are still there and the client can ask for completion again.
  if (!journal_.empty()) {
    const std::string line = key + " " + std::to_string(total) + "\n";
    int fd = ::open(journal_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool kept = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ::close(fd);
    if (!kept) return LocalHttpServer::Reply::Json(R"({"error":"journal not written"})", 500);
  }
  // The token has done its work: a later request with it is refused.
  tokens_.erase(req.Header("Authorization").substr(std::string_view("UpToken ").size()));
  objects_[key] = bytes;
  completed_[key]++;
  sizes_[key] = total;
  if (LocalStore* store = http_.Store()) {
    store->PutObject(key, bytes);
    // Written after the increment above, so the store holds the count that includes this
    // completion.
    store->PutJson(kStoreArea, key, {{"completed", completed_[key]}, {"size", total}});
  }
  // Once the partial entry is gone, a status request finds the size in sizes_ and reports the
  // object as complete, and a new upload of the key starts at 0.
  partial_.erase(key);
  totals_.erase(key);
  return LocalHttpServer::Reply::Json(Json(key, total));
}

}  // namespace quorin::testing
