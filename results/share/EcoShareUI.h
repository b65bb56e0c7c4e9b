// The energy share card: the energy a self-powered trainer generated in the ride, the carbon
// dioxide it saves and its tree-days, the rider's name, the activity's name and start time,
// and the ride's key data (or the class scores of a music class), drawn on its own canvas
// (layer 5) and captured between two corner markers into a PNG for the share sheet.
//
//   auto* card = EcoShareUI::Create(resultPage->gameObject());
//   card->SetContent();                    // from the ride that has just ended
//   card->StartScreenhot();                // PNG written and shared, then the share event
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {
struct RecordDetailInfo;
namespace engine::render {
class Camera;
}

class EcoShareUI : public engine::Component {
 public:
  // What the card reads of the ride (defaults: the finish page's ride sources).
  struct Hooks {
    std::function<std::string()> nickname, gameName;
    std::function<int64_t()> startTimeMs;  // ms since 1970
    // The music class's scores (total, power, heart, cadence, in-target streak, completion) when
    // the ride is a music class; none for other rides.
    std::function<std::optional<std::vector<int>>()> musicScores;
    std::function<void(const std::string& page, const std::string& button, const std::string& body)>
        buttonEvent;
    std::function<std::string()> platform;  // default "Linux"
    std::function<std::string()> avatarId;  // the signed-in rider's avatar
    // Shows the avatar `aid` on `image`; throws when it cannot (default: the avatar cache).
    std::function<void(engine::ui::Image* image, const std::string& aid)> setAvatar;
  };
  static Hooks hooks;

  engine::ui::Text *startTimeText = nullptr, *gameNameText = nullptr, *userNameText = nullptr,
                   *electricEnergyText = nullptr, *co2Text = nullptr, *treeText = nullptr;
  engine::GameObject *treeObj = nullptr, *treeIcon = nullptr, *otherObj = nullptr,
                     *musicObj = nullptr;
  engine::ui::Text *distanceText = nullptr, *climbText = nullptr, *ifText = nullptr, *tssText = nullptr,
                   *kcalText = nullptr, *totalTimeText = nullptr, *wkgText = nullptr, *npText = nullptr,
                   *apText = nullptr;
  engine::ui::Text *totalScoreText = nullptr, *powerScoreText = nullptr, *heartScoreText = nullptr,
                   *cadenceScoreText = nullptr, *cadenceHoldText = nullptr,
                   *completionText = nullptr, *musicTimeText = nullptr, *caloryText = nullptr,
                   *rankText = nullptr;
  engine::GameObject* rankGo = nullptr;
  engine::ui::Image* curAvatarIamge = nullptr;
  std::string defaultSp = "avatar_default";
  engine::ui::RawImage* rawImage = nullptr;
  engine::render::Camera* screenCamera = nullptr;
  engine::GameObject *screentop = nullptr, *screenbottom = nullptr;
  std::string sharedFile;  // the last PNG handed to the share sheet

  // Makes the card on its own canvas under `parent`.
  static EcoShareUI* Create(engine::GameObject* parent);
  void Build();
  // Fills the card from the ride that has just ended.
  void SetContent();
  // Fills the card from a stored record (a record without `useElectric4Rec` takes `useElectric`).
  void SetContent(RecordDetailInfo& info);
  // Prepares the card's camera, captures the card and shares the PNG.
  engine::Task<void> StartScreenhot();
  // Screen position (pixels from the top-left) of a marker's centre.
  static engine::Vector2 GetScreenPoint(engine::GameObject* marker);
  void Share_OnComplete();
  // "yyyy.MM.dd HH:mm" in local time.
  static std::string StartTimeText(int64_t ms);

 private:
  void ShowAvatar();
  void ShowEnergy(float wattHours, const char* unit);
};

}  // namespace quorin
