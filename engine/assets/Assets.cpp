/*
 * Serves assets by address out of bundles listed in a catalogue, downloading, checking and caching
 * the remote ones. A public call creates an operation state and starts a coroutine, which
 * initialises the system if needed, resolves labels or an address to bundles, and asks Locate
 * where a bundle comes from. File work goes as a BundleJob to the single worker thread, and its
 * JobResult returns through the job's completion. The State object belongs to the main thread,
 * while the set of verified cache paths belongs to the worker. A catalogue check leaves its find
 * in State::pending, which an update stores on disk and puts in use. Coroutines carry the
 * generation they started under and fail their operation when they find that Reset has raised it.
 */
#include "engine/assets/Assets.h"
#include "engine/SettleChecks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "engine/assets/ContentHash.h"
#include "engine/storage/Paths.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

// --- Files ------------------------------------------------------------------------------------

std::optional<std::string> ReadFile(const std::string& path) {
  // An empty file gives an empty string, while a file that cannot be opened or fails during the
  // read gives nullopt, so callers can tell the two apart.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes through a temporary file and a rename, so readers see the old or the new file whole.
bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, opening the temporary file below
  // fails and reports it.
  fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show up only now. The stream is
    // tested again afterwards, before the rename can put a short file in place.
    f.close();
    if (!f) return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// Gives -1 for a file that is missing or cannot be examined, so 0 means an existing empty file.
int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

bool IsRemote(const std::string& where) { return where.rfind("http://", 0) == 0 || where.rfind("https://", 0) == 0; }

// --- Catalogue in use -------------------------------------------------------------------------

struct LoadedCatalog {
  AssetCatalog catalog;
  std::string origin;  // the catalogue's folder, or its http(s) address
  // Hash of the catalogue's raw text. FetchRemote compares it with the hash of a fresh reply to
  // tell whether anything changed.
  std::string textHash;
};

// Where one bundle comes from and where its cached copy lives.
struct Location {
  bool remote = false;
  std::string source;     // URL, or local path when not remote
  std::string cachePath;  // remote only
};

// A remote bundle that the app ships with the same name and hash is read from the shipped copy.
Location Locate(const LoadedCatalog& cat, const BundleInfo& b, const std::string& cacheFolder,
                const LoadedCatalog* shipped) {
  Location loc;
  // When the shipped catalogue is itself the one in use, both pointers name the same object and
  // the ordinary rules below already lead to the shipped file.
  if (shipped && shipped != &cat && !IsRemote(shipped->origin)) {
    const BundleInfo* own = shipped->catalog.FindBundle(b.name);
    // Name and hash must both agree. If the remote catalogue lists a newer hash for the bundle,
    // the shipped copy is passed over and the new content is downloaded.
    if (own && own->hash == b.hash && !IsRemote(own->file)) {
      loc.source = (fs::path(shipped->origin) / own->file).string();
      return loc;
    }
  }
  if (IsRemote(b.file)) {
    loc.remote = true;
    loc.source = b.file;
  } else if (IsRemote(cat.origin)) {
    loc.remote = true;
    // Replaces the last part of the catalogue's address with the bundle's file: an origin ending
    // in "/v2/catalog.json" and the file "ui.bundle" give an address ending in "/v2/ui.bundle". A
    // slash is always found, since IsRemote required "://" in the origin.
    loc.source = cat.origin.substr(0, cat.origin.rfind('/') + 1) + b.file;
  } else {
    loc.source = (fs::path(cat.origin) / b.file).string();
  }
  // The hash is part of the file name, so two versions of a bundle never share a cache file, and a
  // catalogue update makes CachedCopyPresent look for a new file rather than accept the old one.
  if (loc.remote) loc.cachePath = (fs::path(cacheFolder) / "bundles" / (b.name + "_" + b.hash + ".bundle")).string();
  return loc;
}

// True when a remote bundle's cached copy is in place with the catalogue's size (its hash was
// checked before it took its place).
bool CachedCopyPresent(const Location& loc, const BundleInfo& b) {
  return loc.remote && FileSize(loc.cachePath) == b.size;
}

// --- Worker -----------------------------------------------------------------------------------

// One thread, one job at a time: downloads, reads and deletions of bundle files never race.
class Worker {
 public:
  static void Submit(std::function<void()> job) {
    auto& queue = TheQueue();
    // Counted before the job is queued. The worker could otherwise run it and call EndWork before
    // the matching BeginWork.
    SettleChecks::BeginWork();
    {
      std::lock_guard lock(queue->mutex);
      queue->jobs.push_back(std::move(job));
    }
    queue->cv.notify_one();
  }
  // Cached files whose hash was checked in this run. Worker thread only.
  static std::set<std::string>& Verified() { return Current()->verified; }

 private:
  // The mutex guards jobs alone. The verified set needs no lock because it is touched from the
  // worker thread only.
  struct Queue {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    std::set<std::string> verified;
  };
  // The worker thread's own queue, valid even while statics are destroyed at exit.
  static Queue*& Current() {
    static thread_local Queue* q = nullptr;
    return q;
  }
  static std::shared_ptr<Queue>& TheQueue() {
    // The first Submit starts the thread, and later calls reuse the same queue.
    static std::shared_ptr<Queue> queue = Start();
    return queue;
  }
  static std::shared_ptr<Queue> Start() {
    auto q = std::make_shared<Queue>();
    // The thread keeps its own reference, so the queue outlives static destruction.
    std::thread([q] {
      // Must be set before any job runs, because Verified() dereferences this pointer. On other
      // threads it stays null, so Verified() must not be called there.
      Current() = q.get();
      while (true) {
        std::function<void()> job;
        {
          std::unique_lock lock(q->mutex);
          // The predicate covers both spurious wake-ups and a job queued before the wait began.
          q->cv.wait(lock, [&] { return !q->jobs.empty(); });
          job = std::move(q->jobs.front());
          q->jobs.pop_front();
        }
        // The lock is released by now, so Submit does not block while a long download runs. An
        // exception leaving the thread function would end the process, so it is logged here and
        // the loop goes on to the next job.
        try {
          job();
        } catch (const std::exception& e) {
          Log::Error("[Assets] worker job failed: ", e.what());
        } catch (...) {
          Log::Error("[Assets] worker job failed");
        }
        SettleChecks::EndWork();
      }
    }).detach();
    return q;
  }
};

std::set<std::string>& Verified() { return Worker::Verified(); }

// Error text goes with ok == false. The bundle is set only by Open, so a job that merely makes
// sure of the cache succeeds with a null bundle.
struct JobResult {
  bool ok = false;
  std::string error;
  std::shared_ptr<const AssetBundle> bundle;
};

// One unit of work shared by the main thread and the worker. The fields that describe the work are
// filled in before it is submitted; afterwards the two sides meet through the atomic byte count
// and the completion.
struct BundleJob {
  BundleInfo info;
  Location loc;
  bool load = false;  // read and open the bundle, not only make sure it is cached
  int attempts = 3;
  double timeout = 600;
  std::shared_ptr<std::atomic<int64_t>> received = std::make_shared<std::atomic<int64_t>>(0);
  Completion<JobResult> done;
};

// A client error such as 404 would come back the same, so it ends the attempts. 408 (timeout) and
// 429 (too many requests) may pass, and 416 (range not satisfiable) is cured by dropping the
// partial file. A 503 lies outside the range and is retried.
bool NonRetryable(long status) { return status >= 400 && status < 500 && status != 408 && status != 429 && status != 416; }

// Fetches a remote bundle into its cache path: partial files are resumed, and the file takes its
// place only with the catalogue's size and hash. Worker thread.
std::string Download(BundleJob& job) {
  // Returns an empty string on success, otherwise the last error. At least one attempt is made,
  // even when job.attempts is zero or negative.
  const std::string& target = job.loc.cachePath;
  std::string part = target + ".part";
  std::error_code ec;
  fs::create_directories(fs::path(target).parent_path(), ec);
  std::string lastError;
  for (int attempt = 1; attempt <= std::max(1, job.attempts); ++attempt) {
    int64_t have = FileSize(part);
    // With a size of 1000, a partial file of 400 bytes is resumed, while one of 1000 or more is
    // deleted and fetched from the start. Setting have to -1 is what turns resume off below.
    if (have >= job.info.size) {  // nothing left to resume
      fs::remove(part, ec);
      have = -1;
    }
    WebRequest::Request req;
    req.url = job.loc.source;
    req.downloadPath = part;
    req.resume = have > 0;
    req.timeoutSeconds = job.timeout;
    // The callback holds its own reference to the counter rather than to the job. The main thread
    // reads the counter while the download runs.
    auto received = job.received;
    req.onProgress = [received](int64_t got, int64_t) { received->store(got); };
    WebRequest::Response resp = WebRequest::SendBlocking(req);
    if (!resp.Ok()) {
      lastError = !resp.error.empty() ? resp.error : "HTTP " + std::to_string(resp.status);
      Log::Warning("[Assets] download of ", job.info.name, " (attempt ", attempt, ") failed: ", lastError);
      // The server refused the requested range, so the partial file cannot be continued. Deleting
      // it makes the next attempt start from zero.
      if (resp.status == 416) fs::remove(part, ec);
      if (NonRetryable(resp.status)) break;
      continue;
    }
    int64_t size = FileSize(part);
    // A short file is kept, unlike the mismatches below: its bytes may be good, and only the rest
    // remains to be fetched.
    if (size < job.info.size) {
      lastError = "incomplete download (" + std::to_string(size) + " of " + std::to_string(job.info.size) + " bytes)";
      Log::Warning("[Assets] ", job.info.name, ": ", lastError);
      continue;  // the next attempt resumes
    }
    // The size is compared first, so a file that is too long is rejected without being hashed. The
    // partial file has to go in both cases, since nothing in it shows which bytes are wrong.
    if (size != job.info.size || !ContentHash::FileMatches(job.info.hash, part)) {
      lastError = size != job.info.size ? "size mismatch (" + std::to_string(size) + " bytes)" : "hash mismatch";
      Log::Warning("[Assets] ", job.info.name, ": ", lastError, "; fetching again");
      fs::remove(part, ec);
      continue;
    }
    // The rename is the step that makes the bundle visible to CachedCopyPresent, and it comes
    // after both checks. If it fails, the loop ends without further attempts, and the message is
    // built before the remove call overwrites ec.
    fs::rename(part, target, ec);
    if (ec) {
      lastError = "cannot store " + target + ": " + ec.message();
      fs::remove(part, ec);
      break;
    }
    // The content has just been hashed, so loads later in this run need not hash it again.
    Verified().insert(target);
    job.received->store(job.info.size);
    // Older versions of this bundle are no longer needed.
    std::string prefix = job.info.name + "_";
    for (auto& entry : fs::directory_iterator(fs::path(target).parent_path(), ec)) {
      std::string fname = entry.path().filename().string();
      if (entry.path().string() == target || fname.rfind(prefix, 0) != 0 || !fname.ends_with(".bundle")) continue;
      // Cuts out what lies between the prefix and the 7 characters of ".bundle": for the bundle
      // "ui", "ui_0f3a.bundle" has 14 characters and 14 - 3 - 7 leaves "0f3a". The length cannot
      // go below zero, because the prefix ends in an underscore that ".bundle" does not contain.
      std::string hash = fname.substr(prefix.size(), fname.size() - prefix.size() - 7);
      // The prefix "ui_" also matches files of a bundle named "ui_extra". Requiring the middle
      // part to be a recognised hash keeps those from being taken for old versions of "ui".
      if (ContentHash::KindOf(hash)) fs::remove(entry.path(), ec);
    }
    return "";
  }
  return lastError.empty() ? "download failed" : lastError;
}

// Raised on the worker and read from other threads. Relaxed order is enough because no other data
// is published through it.
std::atomic<size_t> g_bundleReads{0};

JobResult Open(const std::string& bytes, const BundleJob& job) {
  // Counted before parsing, so a malformed bundle counts as a read too.
  g_bundleReads.fetch_add(1, std::memory_order_relaxed);
  JobResult r;
  auto bundle = std::make_shared<AssetBundle>();
  std::string error;
  if (!AssetBundle::Read(bytes, *bundle, &error)) {
    r.error = "bundle '" + job.info.name + "' is malformed: " + error;
    return r;
  }
  r.ok = true;
  r.bundle = std::move(bundle);
  return r;
}

// Runs on the worker thread. A local bundle is used where it lies; a remote one is taken from the
// cache or downloaded first. Without job.load the work ends once the file is known to be there,
// and nothing is opened.
JobResult RunJob(BundleJob& job) {
  JobResult r;
  if (!job.loc.remote) {
    if (!job.load) {
      // Only existence is tested here. The hash of a local bundle is checked when it is loaded,
      // and again at each later read, since local paths are not entered in Verified().
      r.ok = FileSize(job.loc.source) >= 0;
      if (!r.ok) r.error = "bundle '" + job.info.name + "' is missing at " + job.loc.source;
      return r;
    }
    auto bytes = ReadFile(job.loc.source);
    if (!bytes) {
      r.error = "cannot read bundle '" + job.info.name + "' at " + job.loc.source;
      return r;
    }
    if (!ContentHash::Matches(job.info.hash, *bytes)) {
      r.error = "bundle '" + job.info.name + "' does not match its hash";
      return r;
    }
    return Open(*bytes, job);
  }
  std::error_code ec;
  bool present = CachedCopyPresent(job.loc, job.info);
  if (present && job.load) {
    auto bytes = ReadFile(job.loc.cachePath);
    // The first load of a cached file in a run hashes it and records the path; later reads skip
    // the hash. CachedCopyPresent has still compared the size each time.
    if (bytes && (Verified().count(job.loc.cachePath) || ContentHash::Matches(job.info.hash, *bytes))) {
      Verified().insert(job.loc.cachePath);
      return Open(*bytes, job);
    }
    Log::Warning("[Assets] cached bundle ", job.info.name, " is damaged; fetching again");
    // The mark must go together with the file, or a later copy at this path could be accepted
    // without a hash check. Download sets it again once the new file has passed.
    Verified().erase(job.loc.cachePath);
    fs::remove(job.loc.cachePath, ec);
    present = false;
  }
  if (!present) {
    std::string error = Download(job);
    if (!error.empty()) {
      r.error = "bundle '" + job.info.name + "': " + error;
      return r;
    }
  }
  if (!job.load) {
    r.ok = true;
    return r;
  }
  // Reached only after Download succeeded, so the bytes on disk were hashed moments ago and are
  // not checked again.
  auto bytes = ReadFile(job.loc.cachePath);
  if (!bytes) {
    r.error = "cannot read cached bundle '" + job.info.name + "'";
    return r;
  }
  return Open(*bytes, job);
}

std::shared_ptr<BundleJob> SubmitJob(std::shared_ptr<BundleJob> job) {
  // The lambda holds a reference to the job, so the work finishes and sets its completion even
  // when the operation that asked for it has already failed through Reset.
  Worker::Submit([job] { job->done.Set(RunJob(*job)); });
  return job;
}

// --- State (main thread) ----------------------------------------------------------------------

struct State {
  AssetSettings settings;
  // Raised by Reset. A coroutine started under an older number must not touch the state that
  // follows.
  uint64_t generation = 1;
  // Null until initialisation has succeeded. An update replaces the pointer and leaves the old
  // object alone, so a coroutine holding the old one can go on using BundleInfo pointers into it.
  std::shared_ptr<LoadedCatalog> current;
  std::shared_ptr<LoadedCatalog> shipped;  // the catalogue beside the app, when configured
  std::shared_ptr<detail::OperationState<bool>> init;
  // A fetched catalogue not yet in use. The raw text is kept because it is what gets written to
  // the cache and hashed.
  struct Pending {
    std::string url;
    std::string text;
    AssetCatalog catalog;
  };
  std::optional<Pending> pending;
  // Weak references, so this map never keeps a bundle in memory. Expired entries stay until the
  // same bundle is loaded again or Reset clears the map.
  std::map<std::string, std::weak_ptr<const AssetBundle>> loaded;  // by bundle source
  // The reads of bundles under way, by bundle source: loads asking for a bundle being read take
  // its read's result rather than read it again.
  std::map<std::string, std::weak_ptr<BundleJob>> reading;
};

State& S() {
  static State s;
  return s;
}

template <typename T>
std::shared_ptr<detail::OperationState<T>> NewOp(std::string name) {
  auto op = std::make_shared<detail::OperationState<T>>();
  op->name = std::move(name);
  return op;
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  for (auto& s : v) out += (out.empty() ? "" : ", ") + s;
  return out;
}

// For remote bundles the key holds the hash through the cache path, so after an update a changed
// bundle is not mistaken for the old one still in memory.
std::string BundleKey(const Location& loc) { return loc.remote ? loc.cachePath : loc.source; }

// Loads the catalogue to use now. Main thread.
bool InitNow(std::string& error) {
  // Works from local files without any request. A configured shipped catalogue that cannot be read
  // or parsed fails the initialisation, even if a cached remote one exists; a bad cached catalogue
  // merely falls back to the shipped one.
  State& s = S();
  const std::string cacheFolder = Assets::CacheFolder();
  std::shared_ptr<LoadedCatalog> shipped;
  if (!s.settings.localCatalogPath.empty()) {
    auto text = ReadFile(s.settings.localCatalogPath);
    if (!text) {
      error = "cannot read the catalogue " + s.settings.localCatalogPath;
      return false;
    }
    shipped = std::make_shared<LoadedCatalog>();
    std::string why;
    if (!AssetCatalog::Parse(*text, shipped->catalog, &why)) {
      error = "the catalogue " + s.settings.localCatalogPath + " is malformed: " + why;
      return false;
    }
    shipped->origin = fs::path(s.settings.localCatalogPath).parent_path().string();
    shipped->textHash = ContentHash::Of(HashKind::Sha256, *text);
  }
  s.shipped = shipped;
  if (!s.settings.remoteCatalogUrl.empty()) {
    auto url = ReadFile((fs::path(cacheFolder) / "catalog.url").string());
    auto text = ReadFile((fs::path(cacheFolder) / "catalog.json").string());
    // The cached text is used only if it was stored for the address configured now. After a switch
    // to another address it is ignored until an update stores a new one.
    if (url && text && *url == s.settings.remoteCatalogUrl) {
      auto cat = std::make_shared<LoadedCatalog>();
      std::string why;
      if (AssetCatalog::Parse(*text, cat->catalog, &why)) {
        cat->origin = *url;
        cat->textHash = ContentHash::Of(HashKind::Sha256, *text);
        s.current = cat;
        Log::Info("[Assets] using the cached catalogue ", cat->catalog.catalogId, " ", cat->catalog.contentVersion);
        return true;
      }
      Log::Warning("[Assets] cached catalogue ignored: ", why);
    }
  }
  // Nothing shipped: an empty catalogue until an update.
  s.current = shipped ? shipped : std::make_shared<LoadedCatalog>();
  return true;
}

Task<void> RunInit(std::shared_ptr<detail::OperationState<bool>> op, uint64_t gen) {
  co_await NextFrame();
  // Reset may have run during the frame that was waited for, and InitNow would then fill in state
  // belonging to the next generation.
  if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
  std::string error;
  if (InitNow(error)) {
    op->result = true;
    op->Finish(OperationStatus::Succeeded);
  } else {
    // Dropping the shared state makes the next InitializeAsync start afresh. The op parameter
    // still holds this one, so callers already waiting get the error. After success it stays, and
    // later calls share the finished operation.
    S().init.reset();  // a later call may try again
    op->Finish(OperationStatus::Failed, error);
  }
}

// Initialises when needed; false (and `error`) when that fails.
Task<bool> EnsureInit(std::string* error) {
  AssetOperation<bool> init = Assets::InitializeAsync();
  co_await init;
  if (!init.Succeeded() && error) *error = "initialisation failed: " + init.Error();
  co_return init.Succeeded();
}

// The result of fetching the remote catalogue.
struct Fetched {
  bool ok = false;
  std::string error;
  bool differs = false;
};

// Fetches and parses the configured catalogue without putting it in use. With no address
// configured it succeeds with differs == false.
Task<Fetched> FetchRemote(uint64_t gen) {
  Fetched f;
  std::string url = S().settings.remoteCatalogUrl;
  if (url.empty()) {
    f.ok = true;
    co_return f;
  }
  WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = S().settings.catalogTimeoutSeconds > 0 ? S().settings.catalogTimeoutSeconds : 30;
  WebRequest::Response resp = co_await WebRequest::SendAsync(std::move(req));
  // The result still says ok == false here. The callers test the generation before they look at
  // it, so they report the reset rather than an empty error.
  if (gen != S().generation) co_return f;
  if (!resp.Ok()) {
    f.error = "remote catalogue " + url + ": " + (!resp.error.empty() ? resp.error : "HTTP " + std::to_string(resp.status));
    co_return f;
  }
  State::Pending p;
  std::string why;
  if (!AssetCatalog::Parse(resp.body, p.catalog, &why)) {
    f.error = "remote catalogue is malformed: " + why;
    co_return f;
  }
  f.ok = true;
  std::string hash = ContentHash::Of(HashKind::Sha256, resp.body);
  auto& cur = S().current;
  // The address counts as well as the text, because relative bundle files are resolved against it.
  // A shipped catalogue has a folder as its origin, so the first fetch counts as different even
  // when the text is identical.
  f.differs = !cur || cur->textHash != hash || cur->origin != url;
  if (f.differs) {
    // Stores the address that was requested, not the setting as it is now. SetRemoteCatalogUrl may
    // have changed it during the request, and RunUpdate compares the two.
    p.url = url;
    p.text = std::move(resp.body);
    S().pending = std::move(p);
  } else {
    // The server again offers what is in use, so a find from an earlier check is out of date and
    // must not be installed.
    S().pending.reset();
  }
  co_return f;
}

Task<void> RunCheck(std::shared_ptr<detail::OperationState<std::vector<std::string>>> op, uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    Fetched f = co_await FetchRemote(gen);
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    if (!f.ok) co_return op->Finish(OperationStatus::Failed, f.error);
    // The id is only reported. The parsed catalogue waits in pending, so a following update need
    // not fetch it again. An empty result means up to date.
    if (f.differs) op->result = {S().pending->catalog.catalogId};
    Log::Info("[Assets] catalogue check: ", op->result.empty() ? "up to date" : "update available");
    op->Finish(OperationStatus::Succeeded);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

Task<void> RunUpdate(std::shared_ptr<detail::OperationState<std::vector<std::string>>> op,
                     std::vector<std::string> ids, uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    State& s = S();
    // A catalogue found by an earlier check is reused while its address is still the configured
    // one; otherwise it is dropped and fetched anew.
    if (!s.pending || s.pending->url != s.settings.remoteCatalogUrl) {
      s.pending.reset();
      Fetched f = co_await FetchRemote(gen);
      if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
      if (!f.ok) co_return op->Finish(OperationStatus::Failed, f.error);
    } else {
      co_await NextFrame();
      if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    }
    if (!s.pending) co_return op->Finish(OperationStatus::Succeeded);  // already current
    // This reference points into s.pending and ends with the reset below, which is why the result
    // is later taken from cat.
    const std::string& id = s.pending->catalog.catalogId;
    // An empty list accepts whatever is pending. If the list names other ids, the operation
    // succeeds with an empty result and the pending catalogue stays for a later call.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
      co_return op->Finish(OperationStatus::Succeeded);
    fs::path folder = Assets::CacheFolder();
    // The catalogue first, then the address it belongs to: a crash between the two leaves an
    // address that does not match, and the cached catalogue is ignored.
    std::error_code ec;
    // Without this removal, moving from address A to B and stopping after the first write would
    // leave B's catalogue filed under A, and a run configured for A would accept it.
    fs::remove(folder / "catalog.url", ec);
    if (!WriteFileAtomic(folder / "catalog.json", s.pending->text) ||
        !WriteFileAtomic(folder / "catalog.url", s.pending->url))
      co_return op->Finish(OperationStatus::Failed, "cannot store the catalogue in " + folder.string());
    auto cat = std::make_shared<LoadedCatalog>();
    cat->catalog = std::move(s.pending->catalog);
    cat->origin = s.pending->url;
    // The text has to be hashed before the reset below destroys it.
    cat->textHash = ContentHash::Of(HashKind::Sha256, s.pending->text);
    s.pending.reset();
    s.current = cat;
    op->result = {cat->catalog.catalogId};
    Log::Info("[Assets] catalogue updated to ", cat->catalog.contentVersion);
    op->Finish(OperationStatus::Succeeded);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

// The bundles of the labels, or an error naming the labels that no bundle carries.
std::vector<const BundleInfo*> Resolve(const LoadedCatalog& cat, const std::vector<std::string>& labels,
                                       std::string& error) {
  std::vector<std::string> unknown;
  // The returned pointers lead into the catalogue, so callers hold their shared pointer to it for
  // as long as they use them.
  auto bundles = cat.catalog.BundlesForLabels(labels, &unknown);
  if (!unknown.empty()) error = "no bundle carries the label(s) " + Join(unknown);
  if (labels.empty()) error = "no labels given";
  return bundles;
}

// Adds up the full sizes of remote bundles not yet cached. Partial files are not subtracted: with
// one bundle of 1000 bytes cached and another of 500 bytes of which 200 have arrived, the result
// is 500.
Task<void> RunSize(std::shared_ptr<detail::OperationState<int64_t>> op, std::vector<std::string> labels, uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    co_await NextFrame();
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    auto cat = S().current;
    auto bundles = Resolve(*cat, labels, error);
    std::string cache = Assets::CacheFolder();
    int64_t total = 0;
    for (const BundleInfo* b : bundles) {
      Location loc = Locate(*cat, *b, cache, S().shipped.get());
      if (loc.remote && !CachedCopyPresent(loc, *b)) total += b->size;
    }
    // Set before the error test, so an operation that failed over an unknown label still carries
    // the total of the bundles that were found.
    op->result = total;
    if (!error.empty()) co_return op->Finish(OperationStatus::Failed, error);
    op->Finish(OperationStatus::Succeeded);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

Task<void> RunDownload(std::shared_ptr<detail::OperationState<bool>> op, std::vector<std::string> labels, uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    co_await NextFrame();
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    auto cat = S().current;
    auto bundles = Resolve(*cat, labels, error);
    if (!error.empty()) co_return op->Finish(OperationStatus::Failed, error);
    std::string cache = Assets::CacheFolder();
    std::vector<std::shared_ptr<BundleJob>> jobs;
    std::vector<bool> counted;
    for (const BundleInfo* b : bundles) {
      auto job = std::make_shared<BundleJob>();
      // The job gets its own copy of the bundle info, because the worker may outlast the catalogue
      // object.
      job->info = *b;
      job->loc = Locate(*cat, *b, cache, S().shipped.get());
      job->attempts = S().settings.downloadAttempts;
      job->timeout = S().settings.requestTimeoutSeconds;
      // Decided once, at submission. Bundles that are local or already cached still get a job,
      // which confirms they are there, but add nothing to the progress figures.
      bool needed = job->loc.remote && !CachedCopyPresent(job->loc, *b);
      if (needed) op->download.totalBytes += b->size;
      counted.push_back(needed);
      jobs.push_back(SubmitJob(job));
    }
    while (true) {
      int64_t got = 0;
      bool all = true;
      for (size_t i = 0; i < jobs.size(); ++i) {
        // With needed bundles of 1000 and 500 bytes that have received 1000 and 200, progress
        // reads 1200 of 1500. The clamp keeps a server that sends too much from pushing it past
        // the total.
        if (counted[i]) got += std::clamp<int64_t>(jobs[i]->received->load(), 0, jobs[i]->info.size);
        all = all && jobs[i]->done.IsSet();
      }
      op->download.downloadedBytes = got;
      if (all) break;
      co_await NextFrame();
      // Jobs already submitted are not withdrawn by a reset. They run to their end on the worker,
      // and their results are dropped.
      if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    }
    std::vector<std::string> errors;
    for (auto& j : jobs) {
      std::optional<JobResult> r = j->done.WaitBlocking(0);  // all are set by now
      // One failed bundle does not stop the others. The messages are collected and reported
      // together, and what did arrive stays cached.
      if (!r || !r->ok) errors.push_back(r ? r->error : "bundle '" + j->info.name + "': no result");
    }
    if (!errors.empty()) co_return op->Finish(OperationStatus::Failed, Join(errors));
    // A job may find that an earlier one has just cached its bundle, and then its own counter
    // stays at 0. Setting the figure here makes progress end at the total.
    op->download.downloadedBytes = op->download.totalBytes;
    op->result = true;
    op->Finish(OperationStatus::Succeeded);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

Task<void> RunClear(std::shared_ptr<detail::OperationState<bool>> op, std::vector<std::string> labels, uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    auto cat = S().current;
    auto bundles = Resolve(*cat, labels, error);
    if (!error.empty()) co_return op->Finish(OperationStatus::Failed, error);
    std::vector<std::string> paths;
    std::string cache = Assets::CacheFolder();
    for (const BundleInfo* b : bundles) {
      Location loc = Locate(*cat, *b, cache, S().shipped.get());
      // Bundles read from the app's own folder are not remote, so clearing never deletes them.
      if (loc.remote) paths.push_back(loc.cachePath);
    }
    Completion<std::string> done;
    // Deletion goes through the worker's queue, so it cannot fall in the middle of a read or
    // download of the same file. Downloads queued earlier finish first and are then deleted.
    Worker::Submit([paths, done] {
      std::string failed;
      for (auto& p : paths) {
        std::error_code ec;
        Verified().erase(p);
        fs::remove(p + ".part", ec);
        // A file that does not exist is no error to fs::remove, so clearing twice succeeds. This
        // call overwrites the error of the .part removal, and with several failures the last one
        // is reported.
        fs::remove(p, ec);
        if (ec) failed = "cannot delete " + p + ": " + ec.message();
      }
      done.Set(failed);
    });
    std::string failed = co_await done;
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    if (!failed.empty()) co_return op->Finish(OperationStatus::Failed, failed);
    Log::Info("[Assets] cleared the cache of ", Join(labels));
    op->result = true;
    op->Finish(OperationStatus::Succeeded);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

// What a load needs: the bundle holding the address and where it comes from.
struct LoadPlan {
  // Exactly one of error, inMemory and job is set when PlanLoad returns.
  std::string error;
  std::shared_ptr<const AssetBundle> inMemory;
  std::shared_ptr<BundleJob> job;
  bool joined = false;  // job is another load's read, already submitted
};

// Tries the cheapest source first: a bundle still in memory, then a read already under way, then a
// new job. It does not submit the new job; the caller must do that when joined is false.
LoadPlan PlanLoad(const std::string& address) {
  LoadPlan plan;
  auto cat = S().current;
  const BundleInfo* b = cat ? cat->catalog.BundleOfAsset(address) : nullptr;
  if (!b) {
    plan.error = "no asset at address '" + address + "'";
    return plan;
  }
  Location loc = Locate(*cat, *b, Assets::CacheFolder(), S().shipped.get());
  const std::string key = BundleKey(loc);
  auto it = S().loaded.find(key);
  // An expired entry locks to null and falls through to the next source.
  if (it != S().loaded.end()) plan.inMemory = it->second.lock();
  if (plan.inMemory) return plan;
  if (auto r = S().reading.find(key); r != S().reading.end())
    if ((plan.job = r->second.lock())) {
      plan.joined = true;
      return plan;
    }
  plan.job = std::make_shared<BundleJob>();
  // Registered before it is submitted. RunLoad and LoadAsset submit right after planning, without
  // suspending in between, so another load cannot join a job that is not in the queue.
  S().reading[key] = plan.job;
  plan.job->info = *b;
  plan.job->loc = loc;
  plan.job->load = true;
  plan.job->attempts = S().settings.downloadAttempts;
  plan.job->timeout = S().settings.requestTimeoutSeconds;
  return plan;
}

// Finishes a load from the opened bundle. Main thread.
void FinishLoad(detail::OperationState<std::shared_ptr<Asset>>& op, const std::string& address, const LoadPlan& plan,
                const JobResult* r) {
  // The result r may be null only when the plan has the bundle in memory.
  std::shared_ptr<const AssetBundle> bundle = plan.inMemory;
  if (!bundle) {
    if (!r->ok) return op.Finish(OperationStatus::Failed, r->error);
    bundle = r->bundle;
    auto& slot = S().loaded[BundleKey(plan.job->loc)];
    // When several loads joined one read, the first to finish fills the slot and the others find
    // it there, so they share one bundle object.
    if (auto existing = slot.lock()) bundle = existing;  // another load opened it meanwhile
    else slot = bundle;
  }
  if (!bundle->Contains(address))
    return op.Finish(OperationStatus::Failed, "bundle does not hold '" + address + "' as its catalogue says");
  // A bundle found in memory comes without a job, so its name is looked up in the catalogue in use
  // and stays empty if that no longer lists the address.
  std::string bundleName = plan.inMemory ? "" : plan.job->info.name;
  if (bundleName.empty())
    if (auto cat = S().current)
      if (auto* b = cat->catalog.BundleOfAsset(address)) bundleName = b->name;
  op.result = std::make_shared<Asset>(address, bundleName, bundle);
  op.Finish(OperationStatus::Succeeded);
}

Task<void> RunLoad(std::shared_ptr<detail::OperationState<std::shared_ptr<Asset>>> op, std::string address,
                   uint64_t gen) {
  try {
    std::string error;
    if (!co_await EnsureInit(&error)) co_return op->Finish(OperationStatus::Failed, error);
    co_await NextFrame();
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    LoadPlan plan = PlanLoad(address);
    if (!plan.error.empty()) co_return op->Finish(OperationStatus::Failed, plan.error);
    if (plan.inMemory) co_return FinishLoad(*op, address, plan, nullptr);
    if (!plan.joined) SubmitJob(plan.job);
    // The plan keeps the job alive during the wait, so the weak entry in reading still locks and
    // other loads of the bundle can join.
    JobResult r = co_await plan.job->done;
    if (gen != S().generation) co_return op->Finish(OperationStatus::Failed, "asset system reset");
    FinishLoad(*op, address, plan, &r);
  } catch (const std::exception& e) {
    op->Finish(OperationStatus::Failed, e.what());
  }
}

// The callable is gone once this returns, while the coroutine may run for many frames. The
// callables passed in are therefore plain lambdas that hand their captures to coroutines taking
// parameters by value; a lambda that was itself a coroutine would lose its captures.
template <typename T, typename Fn>
AssetOperation<T> Start(std::string name, Fn&& run) {
  auto op = NewOp<T>(std::move(name));
  StartDetached(run(op, S().generation));
  return AssetOperation<T>(op);
}

}  // namespace

// --- Assets -----------------------------------------------------------------------------------

void Assets::Configure(AssetSettings settings) {
  // The reset comes first, so operations started under the old settings fail rather than continue
  // under the new ones.
  Reset();
  S().settings = std::move(settings);
}

const AssetSettings& Assets::Settings() { return S().settings; }

// Nothing is reset: the catalogue in use stays until an update, and one pending from the old
// address is not installed.
void Assets::SetRemoteCatalogUrl(const std::string& url) { S().settings.remoteCatalogUrl = url; }

std::string Assets::CacheFolder() {
  const std::string& f = S().settings.cacheFolder;
  if (!f.empty()) return f;
  return (fs::path(Paths::PersistentDataPath()) / "cache" / "assets").string();
}

AssetOperation<bool> Assets::InitializeAsync() {
  State& s = S();
  // Calls made before or after completion share one operation, so the catalogue files are not read
  // once per caller.
  if (!s.init) {
    s.init = NewOp<bool>("initialisation");
    StartDetached(RunInit(s.init, s.generation));
  }
  return AssetOperation<bool>(s.init);
}

// Also true when neither a shipped nor a cached catalogue was found, because InitNow then puts an
// empty one in use.
bool Assets::IsInitialized() { return S().current != nullptr; }

AssetOperation<std::vector<std::string>> Assets::CheckForCatalogUpdates() {
  return Start<std::vector<std::string>>("catalogue check", [](auto op, uint64_t gen) { return RunCheck(op, gen); });
}

AssetOperation<std::vector<std::string>> Assets::UpdateCatalogs(std::vector<std::string> catalogIds) {
  return Start<std::vector<std::string>>("catalogue update", [ids = std::move(catalogIds)](auto op, uint64_t gen) {
    return RunUpdate(op, ids, gen);
  });
}

AssetOperation<int64_t> Assets::GetDownloadSizeAsync(const std::vector<std::string>& labels) {
  return Start<int64_t>("size query of " + Join(labels), [labels](auto op, uint64_t gen) { return RunSize(op, labels, gen); });
}

AssetOperation<int64_t> Assets::GetDownloadSizeAsync(const std::string& label) {
  return GetDownloadSizeAsync(std::vector<std::string>{label});
}

AssetOperation<bool> Assets::DownloadDependenciesAsync(const std::vector<std::string>& labels) {
  return Start<bool>("download of " + Join(labels), [labels](auto op, uint64_t gen) { return RunDownload(op, labels, gen); });
}

AssetOperation<bool> Assets::DownloadDependenciesAsync(const std::string& label) {
  return DownloadDependenciesAsync(std::vector<std::string>{label});
}

AssetOperation<bool> Assets::ClearDependencyCacheAsync(const std::vector<std::string>& labels) {
  return Start<bool>("cache clearing of " + Join(labels), [labels](auto op, uint64_t gen) { return RunClear(op, labels, gen); });
}

AssetOperation<bool> Assets::ClearDependencyCacheAsync(const std::string& label) {
  return ClearDependencyCacheAsync(std::vector<std::string>{label});
}

AssetOperation<std::shared_ptr<Asset>> Assets::LoadAssetAsync(const std::string& address) {
  return Start<std::shared_ptr<Asset>>("load of " + address,
                                       [address](auto op, uint64_t gen) { return RunLoad(op, address, gen); });
}

// Blocks the main thread and returns an operation that is already finished. It bypasses the
// coroutine path but shares PlanLoad and FinishLoad with it, so it can also join a read started by
// LoadAssetAsync.
AssetOperation<std::shared_ptr<Asset>> Assets::LoadAsset(const std::string& address) {
  auto op = NewOp<std::shared_ptr<Asset>>("load of " + address);
  State& s = S();
  if (!s.current) {
    std::string error;
    if (!InitNow(error)) {
      op->Finish(OperationStatus::Failed, "initialisation failed: " + error);
      return AssetOperation<std::shared_ptr<Asset>>(op);
    }
    // Records the success, so a later InitializeAsync returns this finished operation instead of
    // starting over. One already under way is left for RunInit to finish.
    if (!s.init) {
      s.init = NewOp<bool>("initialisation");
      s.init->result = true;
      s.init->Finish(OperationStatus::Succeeded);
    }
  }
  LoadPlan plan = PlanLoad(address);
  if (!plan.error.empty()) {
    op->Finish(OperationStatus::Failed, plan.error);
  } else if (plan.inMemory) {
    FinishLoad(*op, address, plan, nullptr);
  } else {
    // The queue is first in, first out, so this wait also covers jobs submitted earlier, such as
    // large downloads.
    if (!plan.joined) SubmitJob(plan.job);
    // The worker sets the completion itself (not through the main loop), so waiting here on
    // the main thread cannot deadlock.
    std::optional<JobResult> r;
    // An empty optional means the wait ran out without a result, and the loop simply waits again.
    while (!(r = plan.job->done.WaitBlocking(3600))) {
    }
    FinishLoad(*op, address, plan, &*r);
  }
  return AssetOperation<std::shared_ptr<Asset>>(op);
}

std::shared_ptr<const AssetCatalog> Assets::Catalog() {
  auto cur = S().current;
  if (!cur) return nullptr;
  // Points at the catalogue but shares ownership of the whole LoadedCatalog, so a caller's pointer
  // stays valid after an update or a reset.
  return std::shared_ptr<const AssetCatalog>(cur, &cur->catalog);
}

size_t Assets::LoadedBundleCount() {
  size_t n = 0;
  for (auto& [key, weak] : S().loaded)
    if (!weak.expired()) ++n;
  return n;
}

size_t Assets::BundleReadCount() { return g_bundleReads.load(std::memory_order_relaxed); }

void Assets::Reset() {
  State& s = S();
  // Raised before the initialisation is finished below, so a coroutine woken by that already sees
  // the new generation. The settings are kept.
  ++s.generation;
  if (s.init && !s.init->done) s.init->Finish(OperationStatus::Failed, "asset system reset");
  s.init.reset();
  s.current.reset();
  s.shipped.reset();
  s.pending.reset();
  s.loaded.clear();
  s.reading.clear();
  // The set belongs to the worker thread, so it is cleared by a job. Work queued earlier still
  // sees the old marks; loads queued later hash their cached files again.
  Worker::Submit([] { Verified().clear(); });
}

}  // namespace quorin::engine
