// The rank view of a camp: the rider's student card (avatar, name, student number, dates,
// coach, and the end stamp of an ended camp), the own summary and the rank list of all
// students; the coach button opens the coach card, a rank row the rider's user page.
//
//   rank->SetContent(store->selfCampUserInfo, store->selfCampRankInfo, camp);
//   rank->coachButton->Click();   // the coach card
//
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "events/camps/CampRecords.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class CoachAlert;

class CampRankItem : public engine::Component {
 public:
  engine::ui::Button* clickButton = nullptr;
  engine::ui::Text *rankText = nullptr, *scoreText = nullptr, *calText = nullptr, *timeText = nullptr,
                   *attendanceText = nullptr, *nameText = nullptr;
  std::string colorStr = "#FFDB14";

  static CampRankItem* Build(engine::GameObject* parent);
  void SetContent(const CampRankInfo& info, Util::NoneParamFunction callback);
  void SetColor(engine::Color c);
};

class TrainingCampRankUI : public engine::Component {
 public:
  engine::ui::Text *nameText = nullptr, *stuNoText = nullptr, *startText = nullptr, *endText = nullptr,
                   *coachNameText = nullptr;
  engine::ui::Button* coachButton = nullptr;
  engine::ui::Image* headImage = nullptr;
  std::string defaultHeadSp = "Camp/AvatarPlaceholder";
  engine::ui::Image* finishImage = nullptr;
  std::array<std::string, 2> sps{"Camp/StampFinished", "Camp/StampGraduated"};
  engine::ui::Text *rankText = nullptr, *scoreText = nullptr, *calText = nullptr, *timeText = nullptr,
                   *attendanceText = nullptr;
  engine::ui::ScrollRect* rankScroll = nullptr;
  engine::GameObject* content = nullptr;
  CoachAlert* coachAlert = nullptr;

  static TrainingCampRankUI* Build(engine::GameObject* parent);
  void SetContent(const CampUserPtr& selfCampUserInfo, const CampRankPtr& selfCampRankInfo,
                  const CampEntrancePtr& selectedEntranceInfo);
  void SetContentLeft(const CampUserInfo& info, const CampEntranceInfo& selectedEntranceInfo);
  void SetContentMiddle(const CampRankInfo& info);
  void SetContentRank();
  void ScrollZero();
  std::vector<CampRankItem*> Rows() const;

  // The shared texts of a rank figure: "--" for zero values, the time as "h:m:s.c".
  static std::string Score(int32_t v);
  static std::string Calories(float v);
  static std::string Time(double seconds);
};

}  // namespace quorin
