/*
 * Fills and reads the avatar catalogue that the social replies also use, and keeps the picture
 * loader's address table in step with it. Records from the boot configuration pass through Upsert,
 * the one place here that writes both stores. Picture fetches are started from a copy of the ids,
 * one per frame, and run on their own.
 */
#include "rewards/avatars/AvatarManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/api/ApiCall.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/GameController.h"

namespace quorin {

namespace Util {

std::string GetAvatarString(int aid) {
  if (aid < 1) return "";
  char buf[24];
  // The number is padded to two digits: 7 gives "P50007", 12 gives "P50012" and 100 gives
  // "P500100".
  std::snprintf(buf, sizeof buf, "P500%02d", aid);
  return buf;
}

int GetAvatarID(const std::string& name) {
  auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || name.size() < 3) return 0;
  // Skips the first two characters, whatever they are, and reads the rest as decimal: "P50012"
  // leaves "0012", which is 12. Trailing blanks are cut first because the whole remainder must
  // parse.
  std::string digits = name.substr(2);
  auto end = digits.find_last_not_of(" \t\r\n");
  digits = end == std::string::npos ? "" : digits.substr(0, end + 1);
  int value = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A text that is not a whole number names no avatar.
  if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
  return value;
}

}  // namespace Util

void AvatarManager::Install() {
  ManagerSlots::Install(kSlot, "avatarManager", [] { return std::make_unique<AvatarManager>(); });
}

AvatarManager* AvatarManager::Instance() {
  // Null until the root controller exists, so callers check the result.
  return GameController::manager ? GameController::manager->Get<AvatarManager>() : nullptr;
}

void AvatarManager::Upsert(const api::AvatarRecord& record) {
  auto& list = Catalogue().avatars;
  // Replacing in place keeps the entry's position, on which the order of the avatar page's rows
  // depends.
  auto it = std::find_if(list.begin(), list.end(), [&](const api::AvatarRecord& a) { return a.aid == record.aid; });
  if (it != list.end()) *it = record;
  else list.push_back(record);
  AvatarDownload::avatarResourceDic[record.aid] = AvatarInfo{record.addr, record.hash};
}

void AvatarManager::ParseDefaultResource(const nlohmann::json& array) {
  if (!array.is_array()) return;
  for (const auto& e : array) {
    if (!e.is_object() || !e.contains("aid") || !e["aid"].is_string()) {
      engine::Log::Warning("[Avatar] default avatar unreadable: ", e.dump());
      continue;
    }
    api::AvatarRecord r;
    r.aid = e["aid"].get<std::string>();
    // A missing field or one of another type reads as "", so a bad name or address does not drop
    // the entry.
    auto text = [&e](const char* k) { return e.contains(k) && e[k].is_string() ? e[k].get<std::string>() : std::string(); };
    r.name = text("name");
    r.addr = text("addr");
    r.hash = text("hash");
    r.isDefault = e.contains("is_default") && e["is_default"].is_boolean() && e["is_default"].get<bool>();
    Upsert(r);
  }
  DownloadAllAvatars();
}

void AvatarManager::AdoptDefaults(const std::map<std::string, api::DefaultAvatar>& defaults) {
  for (const auto& [aid, d] : defaults) {
    // Unlike ParseDefaultResource, this never overwrites a record and starts no download, so it
    // can run again each time the page opens.
    if (Catalogue().Find(aid)) continue;  // a list answer's record stays
    api::AvatarRecord r;
    r.aid = d.aid;
    r.name = d.name;
    r.isDefault = d.isDefault;
    r.addr = d.addr;
    r.hash = d.hash;
    Upsert(r);
  }
}

namespace {
// The parameters are taken by value because the coroutine lives on across frames after its caller
// has returned. A fetch is started and not awaited, so `success` means that all were started, not
// that the pictures have arrived; three ids take three frames.
engine::Task<void> FetchAll(std::vector<std::string> ids, Util::NoneParamFunction success) {
  for (const auto& id : ids) {
    engine::StartDetached(AvatarDownload::SetAvatarNetImage(ImageTarget{}, id, {}));
    engine::WaitFrames next{1};
    co_await next;
  }
  if (success) success();
  api::ApiCall::HideOverlay();
}
}  // namespace

void AvatarManager::DownloadAllAvatars(Util::NoneParamFunction success) {
  std::vector<std::string> ids;
  for (const auto& a : Catalogue().avatars) ids.push_back(a.aid);
  engine::StartDetached(FetchAll(std::move(ids), std::move(success)));
}

}  // namespace quorin
