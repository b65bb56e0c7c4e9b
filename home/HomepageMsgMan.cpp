/*
 * Turns home replies into the records the pages read. The records live in the static
 * ContentApi::contentData and not in this object, so every instance reads and writes the same
 * ones. Each parser fills a local record first and moves it into the store only after success,
 * which is how an unreadable reply leaves the old record whole.
 */
#include "home/HomepageMsgMan.h"

#include <memory>

#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {

HomepageMsgMan& HomepageMsgMan::Get() {
  // Without a root, or with the slot empty, a static instance steps in; it sees the same records.
  if (auto* gc = GameController::manager)
    if (auto* man = gc->Get<HomepageMsgMan>()) return *man;
  static HomepageMsgMan own;
  return own;
}

void HomepageMsgMan::InstallSlot() {
  if (!ManagerSlots::IsInstalled(kSlot))
    ManagerSlots::Install(kSlot, "homepageMsgMan", [] { return std::make_unique<HomepageMsgMan>(); });
}

std::string HomepageMsgMan::ParseHomepageMsg(const nlohmann::json& data) {
  auto& store = ContentApi::contentData;
  // Stored before the status is parsed, so the switch changes even when the status is then
  // rejected.
  if (auto camp = api::ReadShowTrainingCamp(data)) store.showTrainingCamp = *camp;
  // Without a hook, -1 stands for no known new-rider challenge.
  int64_t newbie = ContentApi::contentHooks.newUserChallengeId ? ContentApi::contentHooks.newUserChallengeId() : -1;
  api::HomepageMsgInfo info;
  std::string err = api::ParseHomepageMsgInfo(data, newbie, info);
  if (!err.empty()) {
    engine::Log::Error("[Home] home status unreadable: ", err);
    return err;
  }
  store.homepageMsgInfo = std::move(info);
  return "";
}

std::string HomepageMsgMan::ParseHomepageNoticeMsg(const nlohmann::json& data) {
  api::OrderActivityAndNotice notices;
  std::string err = api::ParseOrderActivityAndNotice(data, notices);
  if (!err.empty()) {
    engine::Log::Warning("[Home] notices unreadable: ", err);
    return err;
  }
  auto& store = ContentApi::contentData;
  if (notices.HasFirstCourse()) {
    store.isHasFirstCourse = true;
    // The root carries its own copy of the flag, which the pages can read without the store.
    if (auto* gc = GameController::manager) gc->isHasFirstCourse = true;
  }
  store.homepageNoticeData = std::move(notices);
  return "";
}

std::string HomepageMsgMan::ParseHomepageIndexMsg(const nlohmann::json& data) {
  api::HomepageIndexData index;
  std::string err = api::ParseHomepageIndexData(data, index);
  if (!err.empty()) {
    engine::Log::Warning("[Home] recommendations unreadable: ", err);
    return err;
  }
  ContentApi::contentData.homePageIndexData = std::move(index);
  return "";
}

void HomepageMsgMan::Reset() {
  auto& s = ContentApi::contentData;
  s.homepageMsgInfo = {};
  s.showTrainingCamp = false;
  s.homepageNoticeData = {};
  s.isHasFirstCourse = false;
  s.homePageIndexData = {};
}

}  // namespace quorin
