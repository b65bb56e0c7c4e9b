/*
 * Keeps one small JSON file per ride for the satisfaction survey, in a folder of the signed-in
 * rider. NewCSRFile picks a free name and stores the record as the current one, and SaveCSRFile
 * rewrites that file whenever the record changes and the caller asks. GetUnSendedCSRFile reads the
 * folder back into waitUplaodList, from which the upload and clean-up methods choose. Init sets
 * the folder that the other methods rely on, and InFolder guards the saving of the current record
 * and deletion by path.
 */
#include "social/CSRCode.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/storage/Paths.h"
#include "net/api/ProfileApi.h"
#include "shell/GameController.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

CSRCode& CSRCode::Get() {
  static CSRCode c;
  return c;
}

// The switch and the option texts live in ProfileApi's data, so Reset leaves them alone.
bool CSRCode::showCSR() const { return ProfileApi::profileData.survey.showCSR; }
void CSRCode::SetShowCSR(bool on) { ProfileApi::profileData.survey.showCSR = on; }
const std::vector<std::string>& CSRCode::ServerSurvervContent() const {
  return ProfileApi::profileData.survey.serverSurveyContent;
}

// Works the folder out anew on each call, so it follows a change of rider. An existing folder is
// no error, and the error code keeps a failure from throwing.
void CSRCode::Init() {
  uint32_t uid = hooks.uid ? hooks.uid() : (GameController::manager ? GameController::manager->userInfo.id : 0);
  floderPath = (fs::path(engine::Paths::PersistentDataPath()) / std::to_string(uid) / "csr").string();
  std::error_code ec;
  fs::create_directories(floderPath, ec);
}

// The guide outranks the match type. Types without a case pass on their enum number, for instance
// FreeRow gives 12, so renumbering the enum changes stored modes.
int CSRCode::GetRidingMode(MatchType t, bool inGuide) {
  if (inGuide) return 7;
  switch (t) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::MusicFreeRide: return 1;
    case MatchType::Workout: return 2;
    case MatchType::MusicWorkout: return 3;
    case MatchType::TeamWorkout: return 4;
    case MatchType::MusicTeam: return 5;
    case MatchType::Match: return 6;
    case MatchType::MusicMatch: return 8;
    case MatchType::DateRidingMatch: return 9;
    case MatchType::DateRidingWorkout: return 10;
    default: return static_cast<int>(t);
  }
}

std::string CSRCode::GetDeviceString(const std::vector<std::tuple<int, int, std::string>>& devices) {
  ojson list = ojson::array();
  for (const auto& [slot, manu, uuid] : devices) {
    // Slots outside 0 to 5 are dropped; the rest are written one higher, so slot 4 becomes
    // deviceType 5.
    if (slot < 0 || slot > 5) continue;
    list.push_back(ojson{{"deviceType", slot + 1}, {"connectType", 2}, {"manufacturerId", manu}, {"deviceId", uuid}});
  }
  return list.empty() ? "" : list.dump();
}

std::string CSRCode::GetDeviceString() const {
  std::vector<std::tuple<int, int, std::string>> devices;
  if (hooks.devices) {
    devices = hooks.devices();
  } else if (auto* bridge = BLEBridge::manager) {
    for (int slot = 0; slot <= 5; ++slot)
      if (auto d = bridge->bleDevs[static_cast<size_t>(slot)]) devices.emplace_back(slot, d->DeducedManu(), d->UUID);
  }
  return GetDeviceString(devices);
}

// The record is dumped to text first and that text becomes a string value, hence the escaped
// quotes in the file. The ordered JSON type keeps the fields in the order written here.
std::string CSRCode::FileText(const api::ResearchDetail& d) {
  ojson inner = {{"uid", d.uid},           {"ridingType", d.ridingType},     {"ridingMode", d.ridingMode},
                 {"deviceJson", d.deviceJson}, {"pleaseType", d.pleaseType}, {"surveyContent", d.surveyContent},
                 {"userContent", d.userContent}, {"recordId", d.recordId},   {"finish", d.finish},
                 {"filePath", d.filePath}};
  return ojson{{"info", inner.dump()}}.dump();
}

std::optional<api::ResearchDetail> CSRCode::ParseFileText(const std::string& text) {
  // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object test.
  json outer = json::parse(text, nullptr, false);
  if (!outer.is_object() || !outer.contains("info") || !outer["info"].is_string()) return std::nullopt;
  json in = json::parse(outer["info"].get<std::string>(), nullptr, false);
  if (!in.is_object()) return std::nullopt;
  // at() throws on a missing field and get() on a wrong type, so one bad field rejects the whole
  // record.
  try {
    api::ResearchDetail d;
    d.uid = JsonGet<uint32_t>(in.at("uid"));
    d.ridingType = JsonGet<int>(in.at("ridingType"));
    d.ridingMode = JsonGet<int>(in.at("ridingMode"));
    d.deviceJson = in.at("deviceJson").get<std::string>();
    d.pleaseType = JsonGet<int>(in.at("pleaseType"));
    d.surveyContent = in.at("surveyContent").get<std::string>();
    d.userContent = in.at("userContent").get<std::string>();
    d.recordId = in.at("recordId").get<std::string>();
    d.finish = in.at("finish").get<bool>();
    d.filePath = in.at("filePath").get<std::string>();
    return d;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string CSRCode::GetFileFullName(const std::string& timeName) const {
  // A ride never takes another ride's file: a second ride in the same second gets a suffix.
  fs::path base = fs::path(floderPath) / (timeName + ".csrInfo");
  std::error_code ec;
  // Tries name, name-1, name-2 and so on until one is free. The file is not created here;
  // SaveCSRFile does that.
  for (int n = 1; fs::exists(base, ec); ++n) base = fs::path(floderPath) / (timeName + "-" + std::to_string(n) + ".csrInfo");
  return base.string();
}

bool CSRCode::InFolder(const std::string& path) const {
  if (floderPath.empty() || path.empty()) return false;
  std::error_code ec;
  // Both paths are resolved before comparing, so "csr/../keep.csrInfo" counts as lying in the
  // parent folder and is refused. The file itself need not exist yet, which a first save depends
  // on.
  fs::path folder = fs::weakly_canonical(floderPath, ec);
  if (ec) return false;
  fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return false;
  return file.parent_path() == folder && file.extension() == ".csrInfo";
}

void CSRCode::NewCSRFile(api::ResearchDetail detail) {
  // Must come first, as GetFileFullName builds on floderPath.
  Init();
  createNewCSRFile = true;
  std::string name;
  if (hooks.localTimeName) {
    name = hooks.localTimeName();
  } else {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H-%M-%S", &tm);
    name = buf;
  }
  filePath = GetFileFullName(name);
  detail.filePath = filePath;
  curResearchInfo = detail;
  SaveCSRFile();
}

bool CSRCode::SaveCSRFile() {
  Init();
  // Init may just have moved the folder to another rider; a filePath from the former one is then
  // refused.
  if (!InFolder(filePath)) {
    engine::Log::Warning("[Survey] not a survey file: ", filePath);
    return false;
  }
  // Written aside and renamed over the old file: a crash leaves the old or the new record.
  const std::string temp = filePath + ".tmp";
  {
    // The enclosing block closes the stream before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << FileText(curResearchInfo);
    if (!out.good()) {
      engine::Log::Warning("[Survey] could not write ", temp);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, filePath, ec);
  if (ec) {
    engine::Log::Warning("[Survey] could not save ", filePath, ": ", ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

void CSRCode::GetUnSendedCSRFile() {
  waitUplaodList.clear();
  Init();
  std::error_code ec;
  // Paths are gathered first because the loop below deletes files, which should not happen under a
  // running directory iterator.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(floderPath, ec))
    if (e.is_regular_file(ec)) files.push_back(e.path());
  for (const auto& p : files) {
    if (p.extension() == ".tmp") continue;  // a write in progress or cut short
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto d = ParseFileText(ss.str());
    if (!d) {
      engine::Log::Warning("[Survey] unreadable survey file removed: ", p.string());
      fs::remove(p, ec);
      continue;
    }
    // The real location replaces the stored one, so later deletion works even if the data folder
    // has moved.
    d->filePath = p.string();
    waitUplaodList.push_back(*d);
  }
  if (waitUplaodList.empty() && files.empty()) {
    fs::remove_all(floderPath, ec);
    fs::create_directories(floderPath, ec);
  }
}

std::vector<api::ResearchDetail> CSRCode::GetUnUploadFilesInfos() {
  GetUnSendedCSRFile();
  std::vector<api::ResearchDetail> out;
  // Mode 7 is the guide, whose records go out even when unfinished. Other unfinished records stay
  // on disk and in waitUplaodList.
  for (const auto& d : waitUplaodList)
    if (d.finish || d.ridingMode == 7) out.push_back(d);
  return out;
}

void CSRCode::ClearUnFinishFile() {
  GetUnSendedCSRFile();
  for (const auto& d : waitUplaodList)
    if (!d.finish) {
      // Overwritten on each turn, so the last unfinished record listed remains, and filePath then
      // names its deleted file. With none unfinished both keep their former values.
      reconnectDetail = d;
      filePath = d.filePath;
      ClearCSRFile(d.filePath);
    }
}

void CSRCode::ClearCSRFile(const std::string& path) {
  // After Reset the folder is empty, and InFolder would refuse every path.
  if (floderPath.empty()) Init();
  if (!InFolder(path)) {
    engine::Log::Warning("[Survey] refused to delete outside the survey folder: ", path);
    return;
  }
  std::error_code ec;
  if (fs::remove(path, ec)) engine::Log::Info("[Survey] removed ", path);
}

void CSRCode::Reset() {
  // This bare name never passes InFolder, so saving or clearing does nothing until a new ride sets
  // a path.
  filePath = ".csrInfo";
  floderPath.clear();
  curResearchInfo = {};
  createNewCSRFile = false;
  waitUplaodList.clear();
  reconnectDetail = {};
}

}  // namespace quorin
