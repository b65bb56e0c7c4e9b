// The login page's download panel: a status text, a progress bar, the Wi-Fi hint with the size
// of an offered app package and a label shown while the package downloads. The asset step of
// the login gate and the package download write to it.
//
//   auto* panel = DownloadResUI::Create(loginPage);
//   panel->UpdateProgress(0.5f, 104857600.0f, true);   // "50.0mb / 100.0mb", bar at 0.5
//   panel->SetApkSize(600);                             // "...此次更新大小约为600M"
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace quorin {

class DownloadResUI : public engine::Component {
 public:
  engine::ui::Text* showText = nullptr;
  engine::ui::Slider* progressSlider = nullptr;
  engine::ui::Text* wifiPromptText = nullptr;
  engine::ui::Text* apkDownloadingText = nullptr;

  // Builds the panel (shown, Wi-Fi hint and package label hidden) under `parent`.
  static DownloadResUI* Create(engine::GameObject* parent);

  // Below 0.01 nothing changes; downloading: bar = value and "<done>mb / <total>mb"; else empty.
  void UpdateProgress(float value, float totalBytes, bool isDownloading);
  // Hides the bar and shows the Wi-Fi hint with the package size (M below 1024, else G).
  void SetApkSize(int megaByte);
  // Package download look: the label and the bar show, the hint hides.
  void SetApkDownloadingStatus();
  // Asset download look: the hint hides, the bar shows.
  void SetResourceStartDownload();
  void SetText(const std::string& text);
  void SetProgress(float value);
  bool ProgressVisible() const;
};

}  // namespace quorin
