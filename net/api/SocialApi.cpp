#include "net/api/SocialApi.h"

#include <memory>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/records/FieldReader.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/pictures/AvatarDownload.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

using api::ApiCall;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {
using api::Call;

api::SocialDataStore& Store() { return SocialApi::socialData; }

// A failure handler that only logs "<method> code : <code>".
ApiCall::Failure LogCode(const char* method) {
  return [method](int64_t code) { engine::Log::Warning("[API] ", method, " code : ", code); };
}

sync_messages::UserInfo* SignedInUser() { return GameController::manager ? &GameController::manager->userInfo : nullptr; }

int64_t ServerNow() {
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : NetworkController::LocalTime();
}

std::string WithId(std::string_view path, const std::string& id) {
  return std::string(path) + RequestUrl::EscapePathText(id);
}

// Starts each avatar's picture fetch, one a frame, then `success` and the overlay hidden.
engine::Task<void> DownloadAllAvatars(std::vector<std::string> ids, Util::NoneParamFunction success) {
  for (const auto& id : ids) {
    engine::StartDetached(AvatarDownload::SetAvatarNetImage(ImageTarget{}, id, {}));
    engine::WaitFrames next{1};
    co_await next;
  }
  Call(success);
  ApiCall::HideOverlay();
}

// The apply request behind ReplaceEquipment; needs no session object, so a chain of requests
// outlives nothing it holds.
void ApplyEquipment(std::string body, Util::NoneParamFunction success, SocialApi::Fail fail) {
  ApiCall::ShowOverlay();
  ApiCall::PostTextSplit(
      std::string(RequestUrl::replaceEquipment), std::move(body),
      [success](const json& data) -> std::string {
        engine::Log::Info("[API] ReplaceEquipment ", data.dump());
        Call(success);
        bool visible = false;
        if (data.is_object())
          if (auto it = data.find("visible"); it != data.end() && it->is_boolean()) visible = it->get<bool>();
        if (auto* user = SignedInUser()) user->dressInfo.visible = visible;
        ApiCall::HideOverlay();
        return "";
      },
      [fail](int64_t code) {
        ApiCall::DefaultFailure()(code);
        Call(fail, code);
      },
      [fail](int64_t code) {
        engine::Log::Warning("[API] ReplaceEquipment code : ", code);
        Call(fail, code);
      });
}

// The user now wears `item`: into the equipment table, and the showroom rider follows.
void Wear(const api::EquipInfo& item) {
  auto* user = SignedInUser();
  if (!user) return;
  user->equipmentDict[item.type] = api::ToUserEquipment(item);
  if (SocialApi::socialHooks.refreshShowroomRider) SocialApi::socialHooks.refreshShowroomRider(*user);
}

// Fits kinds[i…] one after the other: each request starts when the previous one has ended,
// whatever its outcome; a kind without a valid owned item is skipped.
void FitKinds(std::shared_ptr<const std::vector<std::string>> kinds, size_t i) {
  for (; i < kinds->size(); ++i) {
    const std::string& kind = (*kinds)[i];
    const api::EquipInfo* found = Store().equipTable.GetEquipInfoByEquipType(kind, ServerNow());
    if (!found) {
      engine::Log::Warning("[API] ForceChangeEquip: no valid owned ", kind, "; left as it is");
      continue;
    }
    api::EquipInfo item = *found;
    ApplyEquipment(
        SocialApi::EquipmentBody(kind, item.eid, false),
        [kinds, i, item] {
          Wear(item);
          FitKinds(kinds, i + 1);
        },
        [kinds, i, kind](int64_t code) {
          engine::Log::Warning("[API] ForceChangeEquip: ", kind, " not replaced (", code, ")");
          FitKinds(kinds, i + 1);
        });
    return;
  }
}

}  // namespace

std::string SocialApi::EquipmentBody(const std::string& type, const std::string& eid, bool visible) {
  ordered_json body;
  body["type"] = type;
  body["eid"] = eid;
  body["visible"] = visible;
  return body.dump();
}

// --- avatars -------------------------------------------------------------------------------------

void SocialApi::RequestAvatars(Util::NoneParamFunction success, bool isShowLoding) {
  if (isShowLoding) ApiCall::ShowOverlay();
  ApiCall::Get(
      std::string(RequestUrl::getAvatarUrl),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseAvatarList(data, Store().avatars); !err.empty()) return err;
        std::vector<std::string> ids;
        for (const auto& a : Store().avatars.avatars) {
          AvatarDownload::avatarResourceDic[a.aid] = AvatarInfo{a.addr, a.hash};
          ids.push_back(a.aid);
        }
        engine::StartDetached(DownloadAllAvatars(std::move(ids), success));
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] RequestAvatars code : ", code);
        ApiCall::HideOverlay();
      });
}

void SocialApi::SendChangeAvatar(std::string aid, std::string type, Util::NoneParamFunction success) {
  ordered_json body;
  body["type"] = type;
  body["avatar"] = aid;
  ApiCall::ShowOverlay();
  ApiCall::PostTextSplit(
      std::string(RequestUrl::changeAvatarUrl), body.dump(),
      [success](const json&) -> std::string {
        ApiCall::HideOverlay();
        Call(success);
        return "";
      },
      {}, LogCode("SendChangeAvatar"));
}

// --- equipment -----------------------------------------------------------------------------------

namespace {
void CatalogueFailure(int64_t code) {
  ApiCall::HideOverlay();
  engine::Log::Warning("[API] normal data error +", code);
}
}  // namespace

void SocialApi::RequestEquipList(Util::NoneParamFunction success) {
  ApiCall::ShowOverlay();
  ApiCall::GetSplit(
      std::string(RequestUrl::getEquipListUrl),
      [success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        api::EquipCatalogue catalogue;
        api::EquipTable table;
        if (auto err = api::ParseEquipCatalogue(data, catalogue); !err.empty()) return err;
        if (auto err = api::ParseEquipTable(data, table); !err.empty()) return err;
        // The page's callback comes between the catalogue and the item table.
        Store().equipCatalogue = std::move(catalogue);
        Call(success);
        Store().equipTable = std::move(table);
        return "";
      },
      {}, CatalogueFailure);
}

void SocialApi::RequestEquipListEx(Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      std::string(RequestUrl::getEquipListUrl),
      [success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        if (auto err = api::ParseEquipTable(data, Store().equipTable); !err.empty()) return err;
        Call(success);
        return "";
      },
      {}, CatalogueFailure);
}

void SocialApi::ReplaceEquipment(std::string bytes, Util::NoneParamFunction success, Fail fail) {
  ApplyEquipment(std::move(bytes), std::move(success), std::move(fail));
}

void SocialApi::UnloadDressEequip() {
  auto* user = SignedInUser();
  ReplaceEquipment(EquipmentBody("dress", user ? user->dressInfo.eid : "", false), {});
}

void SocialApi::ForceChangeEquip(std::string expiredEid) {
  const api::EquipInfo* expired = Store().equipTable.Find(expiredEid);
  if (!expired) {
    engine::Log::Warning("[API] ForceChangeEquip: item ", expiredEid, " is not in the equipment table");
    return;
  }
  if (expired->type != api::EquipTypeName(api::EquipType::dress)) {
    FitKinds(std::make_shared<const std::vector<std::string>>(std::vector<std::string>{expired->type}), 0);
    return;
  }
  // The dress comes off first; only then are the four kinds fitted, each after the reply of
  // the one before, so the server never sees a kind fitted under the expired dress.
  auto kinds = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{
      std::string(api::EquipTypeName(api::EquipType::bicycle)), std::string(api::EquipTypeName(api::EquipType::jerseys)),
      std::string(api::EquipTypeName(api::EquipType::helmet)), std::string(api::EquipTypeName(api::EquipType::glasses))});
  auto* user = SignedInUser();
  ApplyEquipment(
      EquipmentBody("dress", user ? user->dressInfo.eid : "", false), [kinds] { FitKinds(kinds, 0); },
      [kinds](int64_t code) {
        engine::Log::Warning("[API] ForceChangeEquip: dress not taken off (", code, ")");
        FitKinds(kinds, 0);
      });
}

// --- medals --------------------------------------------------------------------------------------

void SocialApi::RequestMedalList(Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      std::string(RequestUrl::requestMedalUrl),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseMedalList(data, Store().medals); !err.empty()) return err;
        engine::Log::Info("[API] RequestMedalList: ", Store().medals.totalMedalCount, " medals");
        Call(success);
        return "";
      },
      {}, LogCode("RequestMedalList"));
}

void SocialApi::RequestShareMedal(std::string medalId, Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      WithId(RequestUrl::requestShareMedalUrl, medalId),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseMedalInfo(data, Store().shareMedal); !err.empty()) return err;
        Call(success);
        return "";
      },
      {}, LogCode("RequestShareMedal"));
}

void SocialApi::SendViewMedal(std::string medalId, Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      WithId(RequestUrl::viewMedalUrl, medalId),
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      {}, LogCode("SendViewMedal"));
}

void SocialApi::ConfimShowMedal(api::MedalType medalType, double value, Util::NoneParamFunction finish) {
  ordered_json body;
  body["type"] = std::string(api::MedalTypeName(medalType));
  body["value"] = value;
  body["key"] = socialHooks.recordFileName ? socialHooks.recordFileName() : std::string();
  ApiCall::PostTextSplit(
      std::string(RequestUrl::confimShowMedalUrl), body.dump(),
      [finish](const json& data) -> std::string {
        std::vector<api::ReleasedMedal> medals;
        std::string entryError;
        if (auto err = api::ParseReleasedMedals(data, medals, entryError); !err.empty()) return err;
        if (!entryError.empty()) {
          engine::Log::Warning("[API] ConfimShowMedal: ", entryError);
          if (GameController::sendDataCollection)
            GameController::sendDataCollection("MedalController", "ShowMedalsError", entryError);
        }
        if (!medals.empty()) {
          auto& kept = Store().releasedMedals;
          kept.insert(kept.end(), medals.begin(), medals.end());
          if (socialHooks.showMedals) socialHooks.showMedals(medals, true);
          else engine::Log::Info("[API] ConfimShowMedal: ", medals.size(), " medals released");
        }
        Call(finish);
        return "";
      },
      {}, [](int64_t code) { engine::Log::Warning("[API] ConfimShowMedal code : ", code); });
}

// --- user pages, follows, fans -------------------------------------------------------------------

void SocialApi::RequestUserPageInfo(int64_t userid, Util::NoneParamFunction success) {
  ApiCall::Get(
      std::string(RequestUrl::queryUserMatchInfo) + "&userid=" + std::to_string(userid),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseMatchUserInfo(data, Store().userPage, Store().medals); !err.empty()) return err;
        Call(success);
        return "";
      },
      LogCode("RequestUserPageInfo"));
}

void SocialApi::HandleUserPageFollow(bool followState, int64_t userid, bool islanv, Util::NoneParamFunction success) {
  std::string_view path = islanv ? (followState ? RequestUrl::cancelFollowRuzoRUrl : RequestUrl::followRuzoRUrl)
                                 : (followState ? RequestUrl::cancelFollowUserUrl : RequestUrl::followUserUrl);
  json body = {{islanv ? "oid" : "userid", userid}};
  ApiCall::Post(
      std::string(path), body,
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      LogCode("HandleUserPageFollow"));
}

void SocialApi::HandleUserPageSupport(int64_t userid, Util::NoneParamFunction success) {
  json body = {{"userid", userid}};
  ApiCall::Post(
      std::string(RequestUrl::supportUserUrl), body,
      [success](const json&) -> std::string {
        Call(success);
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] HandleUserPageSupport code : ", code);
        if (code == 423) ApiCall::Toast(Tr("userPageSupportTimeRate"));
      });
}

void SocialApi::RequestFollowList(Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      std::string(RequestUrl::getMyFollows),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseFollowList(data, true, Store().followList); !err.empty()) return err;
        Call(success);
        return "";
      },
      {}, LogCode("RequestFollowList"));
}

void SocialApi::RequestFansList(Util::NoneParamFunction success) {
  ApiCall::GetSplit(
      std::string(RequestUrl::getMyFans),
      [success](const json& data) -> std::string {
        if (auto err = api::ParseFollowList(data, false, Store().fansList); !err.empty()) return err;
        Call(success);
        return "";
      },
      {}, LogCode("RequestFansList"));
}

void SocialApi::GetQuickFriendInfo(int type, Util::NoneParamFunction success) {
  // The reply is read as a first page (the list restarts at page 1), so page 1 is asked for.
  ApiCall::Get(
      RequestUrl::Format(RequestUrl::getQuickFriendInfoUrl, type, 1),
      [success](const json& data) -> std::string {
        ApiCall::HideOverlay();
        if (auto err = api::ParseFriendPage(data, false, Store().quickFriends); !err.empty()) return err;
        Call(success);
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("[API] GetQuickFriendInfo code : ", code);
        ApiCall::Toast(Tr("SendNetReqError"));
      });
}

// --- race rules ----------------------------------------------------------------------------------

engine::Task<bool> SocialApi::CheckBlankDevice() {
  std::optional<bool> reply = co_await CheckBlankDeviceReply();
  co_return reply.value_or(true);
}

engine::Task<std::optional<bool>> SocialApi::CheckBlankDeviceReply() {
  auto read = socialHooks.powerDeviceRecord;
  std::optional<api::BlankDeviceRecord> record;
  if (read) record = read();
  if (!record) co_return true;
  // The identity texts arrive after the connection; wait for them a frame at a time, 3 s at most.
  const double deadline = engine::Time::unscaledTime() + 3;
  while (!record->Complete() && engine::Time::unscaledTime() < deadline) {
    engine::WaitFrames next{1};
    co_await next;
    std::optional<api::BlankDeviceRecord> now;
    if (read) now = read();
    if (now) record = std::move(now);
  }
  ordered_json body;
  body["manufacture_name"] = record->manufactureName;
  body["manufacture_id"] = record->manufactureId;
  body["ble_name"] = record->bleName;
  body["model_id"] = record->modelId;
  body["model_name"] = record->modelName;
  body["SN"] = record->serialNumber;
  engine::Task<TaskableAccessResult> request =
      TaskableHTTP::Post(ApiCall::Url(RequestUrl::checkBlankDevice), ApiCall::Token(), body.dump());
  TaskableAccessResult r = co_await request;
  if (r.hasError() || r.serverCode != 200 || r.serverData.is_null()) {
    engine::Log::Warning("[API] CheckBlankDevice code : ", r.code(), " ", r.exception.value_or(r.error));
    co_return std::nullopt;
  }
  if (r.serverData.is_object())
    if (auto it = r.serverData.find("is_blank_device"); it != r.serverData.end() && it->is_boolean())
      co_return std::optional<bool>{it->get<bool>()};
  engine::Log::Warning("[API] CheckBlankDevice: unreadable reply ", r.serverData.dump());
  co_return std::nullopt;
}

}  // namespace quorin
