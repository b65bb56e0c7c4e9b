// The Strava binding page: binds the rider's account through the system browser (the server
// completes the binding; the page learns of it from the reloaded riding profile), unbinds it,
// switches the automatic upload of new records, and uploads one record by hand. It never uploads
// itself: it publishes UploadRecordToStravaMsg and the page showing that record runs the upload.
// One instance hangs under the root object (GameController.straveConnect).
//
//   StravaConnect::Instance()->Show("rec-key");               // the binding page for a record
//   StravaConnect::Instance()->ConnectStrava([] { Back(); }, key);  // the binding offer first
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class DecathlonConnect;
class MerachConnect;

class StravaConnect : public engine::Component {
 public:
  // The root's page (made under the root object on first use), or nullptr without a root.
  static StravaConnect* Instance();
  // True while the page is on screen.
  static bool IsShown();

  std::string showKey;
  std::function<void()> closeFunc;
  bool inited = false;
  std::vector<std::string> sps{"Strava/switch_off", "Strava/switch_on"};

  engine::GameObject* connectPanel = nullptr;
  engine::ui::Button* blindBtn = nullptr;
  engine::ui::Text* blindText = nullptr;
  engine::ui::Image* blindBtnImage = nullptr;
  engine::ui::Button* unBlindBtn = nullptr;
  engine::ui::Button* uploadBtn = nullptr;
  engine::GameObject* autoUploadObj = nullptr;
  engine::ui::Button* autoUploadBtn = nullptr;
  engine::ui::Image* connectedImage = nullptr;
  engine::ui::Text* infoText = nullptr;
  engine::ui::Button* backBtn = nullptr;
  DecathlonConnect* decathlonConnect = nullptr;
  MerachConnect* merachConnect = nullptr;
  int uploadMessagesSent = 0;  // UploadRecordToStravaMsg published by this page

  // Builds the page's widgets under its object (hidden).
  void Build();
  void Show(const std::string& key);
  void ConnectStrava(std::function<void()> close, const std::string& key);
  void UpdateUI();
  void OnDestroy() override;

 private:
  void Wire();
  void Reload();
  void OnBind();
  void OnSwitch();
  void OnUnbind();
  void OnUpload();
  void OnBack();
  void Publish(const std::string& key);
};

}  // namespace quorin
