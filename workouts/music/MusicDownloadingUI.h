// MusicDownloadingUI: the full-screen music download page: the megabytes downloaded of the
// total, a bar that never moves back, the remaining time every 3 s and a cancel button that
// appears 30 s after the page opened (with a confirm dialog).
//
//   auto* page = MusicDownloadingUI::Create(rootCanvas);
//   page->Bind(*MusicDownloadManager::Instance());   // the manager shows and feeds the page
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace quorin {

class MusicDownloadManager;

class MusicDownloadingUI : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::ui::Button* cancelBtn = nullptr;
  engine::ui::Text* downloadText = nullptr;
  float targetValue = 0;
  float timer = 3;
  std::string className, curMatchTypeName;

  // Builds the page (hidden) under `parent`.
  static MusicDownloadingUI* Create(engine::GameObject* parent);
  // The manager's page hooks show, hide and feed this page; its cancel reaches the manager.
  void Bind(MusicDownloadManager& manager);
  // Shows the progress of `downloaded` of `total` bytes and shows the page.
  void ShowWithText(float downloaded, float total);
  // Shows the page (cancel hidden for 30 s) or hides and empties it.
  void SetUIStatus(bool show);
  // The cancel button's dialog: "Cancel Download" stops the download, "Keep Waiting" nothing.
  void CancelBtnOnClick();

  void Update() override;

 private:
  void EmptyData();
  MusicDownloadManager* manager_ = nullptr;
  double cancelShownAt_ = 0;
  bool firstRemain_ = true;
};

}  // namespace quorin
