// The photo view of the equipment page: frames the dressed showroom rider, takes a picture of
// the whole screen without its own buttons, saves it to the gallery as PNG and shows it in a
// small preview for a few seconds.
//
//   photos->photoBtn->Click();   // the next frames capture, save and preview
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/image/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "net/api/records/SocialRecords.h"

namespace quorin {

class TakePhotosUI : public engine::Component {
 public:
  engine::ui::Button *backBtn = nullptr, *photoBtn = nullptr;
  engine::GameObject* preview = nullptr;
  engine::ui::Image* previewImage = nullptr;
  api::EquipType curEquipType = api::EquipType::bicycle;
  float closeTime = 3;
  std::shared_ptr<engine::Image> lastPhoto;
  std::string lastFileName;
  std::function<void()> onBack;
  // The local clock for the file name (default: the system's).
  static inline std::function<std::tm()> localClock;

  static TakePhotosUI* Build(engine::GameObject* parent);
  // The photo's file name for a local time: year, month, day of the year, hour, minute and
  // second without leading zeros, then ".png".
  static std::string FileName(const std::tm& t);
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void TakePhoto();

 private:
  engine::Task<void> Shoot();
  double previewUntil_ = -1;
  std::set<std::string> usedNames_;
};

}  // namespace quorin
