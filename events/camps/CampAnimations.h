// CampAnimations: the animation layer of the camp page: the opening letter and its welcome card
// (which closes itself after 3.8 s), and the graduation and finish certificates, which can be
// saved to the gallery or shared to a chat (0) or to Moments (1) as a picture of their share
// area.
//
//   ani->gameObject()->SetActive(true);
//   ani->ShowOpenCampAni1(camp->tc_id, user);
//   ani->ShowFinishCampAni(user, rank, camp);  ani->downloadFinishBtn->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/camps/CampRecords.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class CampAnimations : public engine::Component {
 public:
  static constexpr float kCardSeconds = 3.8f;
  static constexpr float kDesignWidth = 812;
  static constexpr const char* kLetterSprite = "Camp/Letter";
  engine::GameObject *openCampAni1 = nullptr, *openCampAni2 = nullptr;
  engine::ui::Button* openLetterBtn = nullptr;
  engine::ui::Text *welcomeTip = nullptr, *curCampDes = nullptr;
  engine::ui::Image* avatar = nullptr;
  engine::ui::Text *nickName = nullptr, *traninerId = nullptr, *joinCampTime = nullptr, *finishCampTime = nullptr;
  engine::GameObject* finishCampAni = nullptr;
  engine::ui::Text *finishNickname = nullptr, *finishDes = nullptr;
  engine::ui::Button *closeFinishBtn = nullptr, *weChatMsgFinishBtn = nullptr, *weChatMomentFinishBtn = nullptr,
                     *downloadFinishBtn = nullptr;
  engine::GameObject* unFinishCampAni = nullptr;
  engine::ui::Text *unFinishNickname = nullptr, *unFinishDes = nullptr;
  engine::ui::Button *closeUnFinishBtn = nullptr, *weChatMsgUnFinishBtn = nullptr, *weChatMomentUnFinishBtn = nullptr,
                     *downloadUnFinishBtn = nullptr;
  engine::GameObject *finishShareRect = nullptr, *unFinishShareRect = nullptr;

  static CampAnimations* Build(engine::GameObject* parent);

  void ShowOpenCampAni1(int32_t tc_id, const CampUserPtr& selfCampUserInfo);
  void ShowOpenCampAni2(int32_t tc_id, const CampUserPtr& selfCampUserInfo);
  void ShowFinishCampAni(const CampUserPtr& selfCampUserInfo, const CampRankPtr& selfCampRankInfo,
                         const CampEntrancePtr& selectedEntranceInfo);
  void ShowUnFinishCampAni(const CampUserPtr& selfCampUserInfo, const CampRankPtr& selfCampRankInfo,
                           const CampEntrancePtr& selectedEntranceInfo);
  // Captures the visible certificate's share area, saves it to the gallery (the toast only with
  // `showSaveTip`), then calls back.
  void StartTakeScreenshot(bool showSaveTip, Util::NoneParamFunction callbakc);
  // Shares the last capture: 0 a chat, 1 Moments.
  void Share(int type, const CampUserPtr& selfCampUserInfo);
  // The screen rectangle (pixels) a share area of `areaSize` units at `localPos` is captured
  // from on a screen of `screen` pixels.
  static engine::Rect CaptureRect(engine::Vector2 localPos, engine::Vector2 areaSize, engine::Vector2 screen);
  // The certificate's salutation and text.
  static std::string Salutation(const std::string& nickname, int32_t sex);
  static std::string CertificateText(bool graduation, const CampEntranceInfo& camp, const CampRankInfo& rank,
                                     const CampUserInfo& user);

 private:
  void ShowCertificate(bool graduation, const CampUserPtr& user, const CampRankPtr& rank, const CampEntrancePtr& camp);
  int cardGeneration_ = 0;
};

}  // namespace quorin
