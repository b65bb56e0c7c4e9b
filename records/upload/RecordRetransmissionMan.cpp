#include "records/upload/RecordRetransmissionMan.h"

#include <filesystem>
#include <fstream>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/AtomicFile.h"
#include "net/api/ResultApi.h"
#include "net/http/ErrorReporter.h"
#include "records/QuorinSTManager.h"
#include "records/upload/ObjectStorageClient.h"
#include "records/upload/UploadSupport.h"
#include "shell/GameController.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr int kTokenWaitMs = 5000;

bool IsRowingType(MatchType t) {
  return t == MatchType::FreeRow || t == MatchType::RowMusicWorkout || t == MatchType::RowerRoomMatch;
}

void LogOnMain(const std::string& text) {
  engine::MainLoop::Post([text] { engine::Log::Warning(text); });
}

bool WriteWhole(const std::string& path, const std::string& text) {
  // Replaced whole, so a reader never sees half an entry, nor a crash or a full disk.
  std::string error;
  if (engine::AtomicFile::Replace(path, text, &error)) return true;
  LogOnMain("[UPLOAD] queue entry not written: " + error);
  return false;
}

// The value of the member `name` where it stands in `text`, whole, even when the text around it
// is not JSON any more (a cut tail, a damaged byte elsewhere); nullopt when it is not there whole.
std::optional<nlohmann::json> MemberIn(const std::string& text, const std::string& name) {
  const std::string quoted = "\"" + name + "\"";
  for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
    size_t i = at + quoted.size();
    auto skip = [&] {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skip();
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    skip();
    size_t end = i;
    if (end < text.size() && text[end] == '"') {
      for (++end; end < text.size() && text[end] != '"'; ++end)
        if (text[end] == '\\') ++end;
      if (end >= text.size()) return std::nullopt;
      ++end;
    } else {
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                   text[end] == '+' || text[end] == '.'))
        ++end;
    }
    auto value = nlohmann::json::parse(text.substr(i, end - i), nullptr, false);
    if (!value.is_discarded()) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RecordRetransmissionMan::Entry> RecordRetransmissionMan::ReadEntry(const std::string& text, bool* rebuilt) {
  if (rebuilt) *rebuilt = false;
  auto flag = [](const nlohmann::json& j, const char* name) {
    return j.contains(name) && j[name].is_boolean() && j[name].get<bool>();
  };
  auto whole = nlohmann::json::parse(text, nullptr, false);
  if (whole.is_object() && whole.contains("mani") && whole["mani"].is_string() && whole.contains("stFilePath") &&
      whole["stFilePath"].is_string() && whole.contains("matchType") && JsonInteger<int>(whole["matchType"])) {
    Entry e;
    e.type = static_cast<MatchType>(*JsonInteger<int>(whole["matchType"]));
    e.mani = whole["mani"].get<std::string>();
    e.stFilePath = whole["stFilePath"].get<std::string>();
    if (whole.contains("rankString") && whole["rankString"].is_string()) e.rankString = whole["rankString"].get<std::string>();
    e.summaryAccepted = flag(whole, "maniAccepted");
    e.streamAccepted = flag(whole, "stAccepted");
    e.summarySent = flag(whole, "maniSent");
    return e;
  }
  // Not whole: rebuilt from the members still standing, when the ride's summary, its record and
  // its type are among them. Whether its summary went out is not known any more: the server is
  // asked before it is sent again.
  auto mani = MemberIn(text, "mani"), path = MemberIn(text, "stFilePath"), type = MemberIn(text, "matchType");
  if (!mani || !mani->is_string() || !nlohmann::json::parse(mani->get<std::string>(), nullptr, false).is_object() ||
      !path || !path->is_string() || !type || !JsonInteger<int>(*type))
    return std::nullopt;
  Entry e;
  e.type = static_cast<MatchType>(*JsonInteger<int>(*type));
  e.mani = mani->get<std::string>();
  e.stFilePath = path->get<std::string>();
  if (auto rank = MemberIn(text, "rankString"); rank && rank->is_string()) e.rankString = rank->get<std::string>();
  if (auto stored = MemberIn(text, "stAccepted"); stored && stored->is_boolean()) e.streamAccepted = stored->get<bool>();
  e.summarySent = true;
  if (rebuilt) *rebuilt = true;
  return e;
}

std::string RecordRetransmissionMan::RecordNamedIn(const std::string& text) {
  auto path = MemberIn(text, "stFilePath");
  return path && path->is_string() ? path->get<std::string>() : "";
}

bool RecordRetransmissionMan::Holds(const std::string& stFilePath) {
  const std::string name = fs::path(stFilePath).filename().string();
  if (name.empty()) return false;
  for (const auto& path : Entries()) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (fs::path(RecordNamedIn(s.str())).filename().string() == name) return true;
  }
  return false;
}

std::string RecordRetransmissionMan::GetFileFullName(const std::string& name) {
  return QuorinSTManager::GetFileFullName(recordFolder + "/" + name);
}

std::string RecordRetransmissionMan::GetDirFullName() {
  std::string dir = QuorinSTManager::GetFileFullName(recordFolder);
  if (dir.empty()) return dir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool RecordRetransmissionMan::AddOneRecordToRetransmission(MatchType type, const std::string& key,
                                                           const std::string& value, const std::string& stFilePath,
                                                           const std::string& rankString) {
  std::string dir = GetDirFullName();
  if (dir.empty() || key.empty()) {
    engine::Log::Error("[UPLOAD] no queue folder for entry " + key);
    return false;
  }
  const std::string path = (fs::path(dir) / key).string();
  nlohmann::ordered_json entry;
  entry["mani"] = value;
  entry["stFilePath"] = stFilePath;
  entry["rankString"] = rankString;
  entry["matchType"] = static_cast<int>(type);
  // An entry written again for the same stream keeps that the storage holds the stream already
  // and that its summary may have reached the server.
  if (std::ifstream in(path, std::ios::binary); in) {
    auto old = nlohmann::ordered_json::parse(in, nullptr, false);
    if (old.is_object() && old.value("stFilePath", "") == stFilePath)
      for (const char* kept : {"stAccepted", "maniSent"})
        if (old.value(kept, false)) entry[kept] = true;
  }
  if (!WriteWhole(path, entry.dump())) {
    engine::Log::Error("[UPLOAD] cannot write queue entry " + key);
    return false;
  }
  return true;
}

void RecordRetransmissionMan::RmOneRecordRetransmission(const std::string& key) {
  if (key.empty()) return;
  std::error_code ec;
  fs::remove(GetFileFullName(key), ec);
}

void RecordRetransmissionMan::RmFile(const std::string& recordFileName, const std::string& stFilePath) {
  std::error_code ec;
  fs::remove(recordFileName, ec);
  if (stFilePath.empty()) return;
  // The path comes from a file on disk: only a stream file of the rider's own record folder is
  // ever deleted through it.
  if (!QuorinSTManager::IsInside(stFilePath, UploadSupport::RecordFolder())) {
    engine::MainLoop::Post([] { engine::Log::Warning("[UPLOAD] queue entry names a file outside the record folder; kept"); });
    return;
  }
  fs::remove(stFilePath, ec);
}

void RecordRetransmissionMan::MarkSummaryAccepted(const std::string& recordFileName) {
  MarkEntry(recordFileName, "maniAccepted");
}

void RecordRetransmissionMan::MarkStreamAccepted(const std::string& recordFileName) {
  MarkEntry(recordFileName, "stAccepted");
}

void RecordRetransmissionMan::MarkSummarySent(const std::string& recordFileName, bool sent) {
  MarkEntry(recordFileName, "maniSent", sent);
}

bool RecordRetransmissionMan::EntryFlag(const std::string& recordFileName, const char* name) {
  std::ifstream in(recordFileName, std::ios::binary);
  if (!in) return false;
  auto entry = nlohmann::json::parse(in, nullptr, false);
  return entry.is_object() && entry.contains(name) && entry[name].is_boolean() && entry[name].get<bool>();
}

void RecordRetransmissionMan::MarkEntry(const std::string& recordFileName, const char* name, bool value) {
  std::ifstream in(recordFileName, std::ios::binary);
  if (!in) return;
  std::stringstream s;
  s << in.rdbuf();
  in.close();
  try {
    auto entry = nlohmann::ordered_json::parse(s.str());
    entry[name] = value;
    WriteWhole(recordFileName, entry.dump());
  } catch (...) {
  }
}

std::vector<std::string> RecordRetransmissionMan::Entries() {
  std::vector<std::string> out;
  std::string dir = GetDirFullName();
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return out;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bad") == 0) continue;
    // A rewrite of an entry cut off by a kill before its rename: the entry itself stands.
    if (engine::AtomicFile::IsTemporaryName(name)) continue;
    out.push_back(e.path().string());
  }
  return out;
}

bool RecordRetransmissionMan::RankPath(MatchType type, const std::string& rankString, std::string& path) {
  path.clear();
  auto eid = [&](int64_t& out) {
    try {
      auto j = nlohmann::json::parse(rankString);
      if (!j.contains("eid") || !j["eid"].is_number_integer()) return false;
      out = j["eid"].get<int64_t>();
      return true;
    } catch (...) {
      return false;
    }
  };
  int64_t id = 0;
  switch (type) {
    case MatchType::Relax:
    case MatchType::FreeRide:
      path = "/api/v2/match/line/rank";
      return true;
    case MatchType::Competition:
      if (!eid(id)) return false;
      path = "/api/v3/challenge/rank/" + std::to_string(id);
      return true;
    case MatchType::Match:
    case MatchType::DateRidingMatch:
      if (!eid(id)) return false;
      path = "/api/v3/event/rank/" + std::to_string(id);
      return true;
    case MatchType::RowerRoomMatch:
      if (!eid(id)) return false;
      path = "/api/v2/match/row/event/" + std::to_string(id) + "/rank";
      return true;
    case MatchType::FitRoute:
      if (!nlohmann::json::accept(rankString)) return false;
      path = "/api/v2/match/myLine/end";
      return true;
    default:
      return true;
  }
}

bool RecordRetransmissionMan::SaveRidingInfoToServer(MatchType type, const std::string& recordFileName,
                                                     const std::string& stFilePath, const std::string& recordString,
                                                     const std::string& rankString, bool summaryAccepted,
                                                     bool streamAccepted, bool summarySent) {
  std::error_code ec;
  const std::string key = fs::path(stFilePath).filename().string();
  // Only a stream file of the rider's own record folder is ever read for upload.
  bool haveStream = !stFilePath.empty() && fs::is_regular_file(stFilePath, ec) &&
                    QuorinSTManager::IsInside(stFilePath, UploadSupport::RecordFolder());
  if (!summaryAccepted && streamAccepted) {
    // Stored before the app was stopped: only the summary is left to send.
  } else if (!summaryAccepted && haveStream && QuorinSTManager::HeldOpen(stFilePath)) {
    // Still written by this app (its last bytes wait for space on the disk): kept, not sent cut.
    LogOnMain("[Re Transmission] " + key + " is not written whole yet; kept for a later pass");
    return false;
  } else if (!summaryAccepted && haveStream) {
    if (std::string why; !QuorinSTManager::StreamClosedWhole(stFilePath) &&
                         !QuorinSTManager::CloseAsWritten(stFilePath, &why)) {
      LogOnMain("[Re Transmission failed]  ... " + key + " cannot be closed: " + why);
      return false;
    }
    int64_t size = static_cast<int64_t>(fs::file_size(stFilePath, ec));
    auto tok = UploadSupport::PostFromWorker("/api/v2/stuffs/record/uptoken", UploadSupport::UpTokenBody(key, size),
                                             kTokenWaitMs, &stop_);
    std::string token;
    if (tok && !UploadSupport::Refused(*tok) && tok->serverData.is_string()) token = tok->serverData.get<std::string>();
    if (tok && UploadSupport::Refused(*tok))
      UploadSupport::PostEvent("uploadTokenError", {{"code", tok->code()}, {"url", "/api/v2/stuffs/record/uptoken"}});
    if (token.empty()) {
      LogOnMain("[Re Transmission failed]  ... OOPs.. no storage token for " + key);
      return false;
    }
    ObjectStorageClient::PutExtra extra;
    extra.onBlockError = [](int64_t offset, const std::string& error) {
      UploadSupport::RaiseBlockError("RecordRetransmissionMan", offset, error);
    };
    auto ret = ObjectStorageClient::PutFile(token, key, stFilePath, extra);
    UploadSupport::PostEvent("uploadError", {{"Exception", ret.exception ? nlohmann::json(*ret.exception) : nullptr},
                                             {"ret", ret.ToJson()}});
    if (!ret.OK()) {
      LogOnMain("[Re Transmission failed]  ... OOPs.. " + ret.error);
      return false;
    }
    MarkStreamAccepted(recordFileName);
    engine::MainLoop::Post([key] { engine::Log::Info("upload riding fit file success ... Thanks.." + key); });
  } else if (!summaryAccepted) {
    // The stream file is gone (and never reached the storage): without it the ride cannot be
    // sent whole, so the entry is dropped without a request rather than its summary sent alone.
    LogOnMain("SaveRidingInfoToServer File not Exit " + stFilePath);
    LogOnMain("file  not exit  recordFileName: " + recordFileName);
    // Only the entry goes: a path outside the rider's record folder is not the app's to delete.
    fs::remove(recordFileName, ec);
    return true;
  }

  if (!summaryAccepted && summarySent) {
    // Sent before and the app stopped before the answer was noted: the server's history says
    // whether it took the ride, so that it is never counted twice.
    std::string key;
    switch (UploadSupport::SummaryOnServer(IsRowingType(type), recordString, kTokenWaitMs, &stop_, &key)) {
      case UploadSupport::OnServer::Unknown:
        LogOnMain("[Re Transmission] the server's history cannot be read; the summary waits for a later pass");
        return false;
      case UploadSupport::OnServer::Yes:
        LogOnMain("[Re Transmission] the server holds the summary already (" + key + "); not sent again");
        MarkSummaryAccepted(recordFileName);
        summaryAccepted = true;
        break;
      case UploadSupport::OnServer::No: break;
    }
  }
  if (!summaryAccepted) {
    const char* path = IsRowingType(type) ? "/api/v1/rowing/record" : "/api/v2/riding/record";
    MarkSummarySent(recordFileName);
    auto r = UploadSupport::PostFromWorker(path, recordString, 0, &stop_);
    if (!r) return false;
    if (UploadSupport::RefusedByServer(*r)) MarkSummarySent(recordFileName, false);
    if (UploadSupport::Refused(*r)) {
      UploadSupport::PostEvent("uploadRecordError", {{"code", r->code()}});
      LogOnMain("[Re Transimission Failed], return code " + std::to_string(r->code()));
      return false;
    }
    MarkSummaryAccepted(recordFileName);
    // A reply with the rider's experience carries the rider's gold after this ride.
    const auto& d = r->serverData;
    if (d.is_object() && d.contains("experience") && d["experience"].is_object() && d["experience"].contains("all") &&
        d.contains("totalGold") && d["totalGold"].is_number_integer()) {
      int32_t gold = d["totalGold"].get<int32_t>();
      engine::MainLoop::Post([gold] {
        if (auto* gc = GameController::manager) gc->userInfo.gold = gold;
      });
    }
  }

  std::string rankPath;
  if (!rankString.empty()) {
    if (!RankPath(type, rankString, rankPath)) {
      // A rank text without what its address needs can never be accepted; keeping the entry would
      // only repeat the failure, and the summary is already stored.
      LogOnMain("[Re Transimission Failed], unusable rank text; entry dropped");
      RmFile(recordFileName, stFilePath);
      return true;
    }
  }
  if (!rankPath.empty() && ResultApi::IsAccepted(rankPath, rankString)) {
    // The result reached the server during the ride; a second send would count it twice.
    LogOnMain("[Re Transimission] result already accepted; not sent again");
    rankPath.clear();
  }
  if (!rankPath.empty()) {
    auto r = UploadSupport::PostFromWorker(rankPath, rankString, 0, &stop_);
    if (!r) return false;
    if (UploadSupport::Refused(*r)) {
      UploadSupport::PostEvent("uploadRankError", {{"code", r->code()}, {"rankUrl", rankPath}});
      LogOnMain("[Re Transimission Failed], return code from rank" + std::to_string(r->code()));
      return false;
    }
    ResultApi::MarkAccepted(rankPath, rankString);
  }
  RmFile(recordFileName, stFilePath);
  return true;
}

void RecordRetransmissionMan::Pass(std::vector<std::string> entries) {
  for (const auto& path : entries) {
    if (stop_) break;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;  // deleted meanwhile by the finish upload
    std::stringstream s;
    s << in.rdbuf();
    in.close();
    std::string name = fs::path(path).filename().string();
    bool rebuilt = false;
    auto entry = ReadEntry(s.str(), &rebuilt);
    std::error_code ec;
    if (!entry) {
      // Nothing to send it with: set aside once (kept for a look), so it neither blocks nor
      // repeats, and the rider is told.
      fs::rename(path, path + ".bad", ec);
      const std::string record = RecordNamedIn(s.str());
      LogOnMain("[UPLOAD] unreadable queue entry " + name + " set aside" + (record.empty() ? "" : "; its record: " + record));
      engine::MainLoop::Post([aside = path + ".bad", record] {
        if (hooks.setAside) hooks.setAside(aside, record);
      });
      continue;
    }
    if (rebuilt) {
      // The damaged text is kept beside; the entry is written whole again and sent.
      fs::copy_file(path, path + ".bad", fs::copy_options::overwrite_existing, ec);
      if (!AddOneRecordToRetransmission(entry->type, name, entry->mani, entry->stFilePath, entry->rankString)) continue;
      MarkSummarySent(path);
      if (entry->streamAccepted) MarkStreamAccepted(path);
      LogOnMain("[UPLOAD] queue entry " + name + " was damaged; rebuilt from what it still held");
    }
    try {
      bool done = SaveRidingInfoToServer(entry->type, path, entry->stFilePath, entry->mani, entry->rankString,
                                         entry->summaryAccepted, entry->streamAccepted, entry->summarySent);
      if (done && !name.empty() && name[0] != 'N')
        engine::MainLoop::Post([] {
          ErrorReporter::SendReport("/api/v2/riding/record", "Post", "Last Transmission Fail", "Last Transmission Fail", 4);
        });
    } catch (const std::exception& e) {
      LogOnMain("[UPLOAD] queue entry " + name + " not sent: " + e.what());
      continue;
    }
    if (!isUploading) break;
  }
  running_ = false;
}

int RecordRetransmissionMan::ClearStaleTemporaries() {
  std::string dir = GetDirFullName();
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return 0;
  int cleared = 0;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !engine::AtomicFile::IsTemporaryName(name)) continue;
    if (fs::remove(e.path(), ec)) ++cleared;
  }
  if (cleared > 0) LogOnMain("[UPLOAD] " + std::to_string(cleared) + " temporary file(s) of an earlier start cleared from the queue");
  return cleared;
}

void RecordRetransmissionMan::TryToReTransmission() {
  isUploading = true;
  const std::string dir = GetDirFullName();
  if (running_) return;
  if (thread_.joinable()) thread_.join();
  // Each queue folder once a process, before any entry of this start is written in it.
  static std::set<std::string> cleared;
  if (!dir.empty() && cleared.insert(dir).second) ClearStaleTemporaries();
  auto entries = Entries();
  if (entries.empty()) return;
  stop_ = false;
  running_ = true;
  thread_ = std::thread(&RecordRetransmissionMan::Pass, std::move(entries));
}

bool RecordRetransmissionMan::PassRunning() { return running_; }

void RecordRetransmissionMan::Shutdown() {
  stop_ = true;
  isUploading = false;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  stop_ = false;
}

}  // namespace quorin
