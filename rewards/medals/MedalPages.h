// The medal pages: the rider's own medal wall (groups in the server's type order, owned
// medals first, new marks, a tap opens the detail page and marks the medal seen), another
// rider's wall (the same groups, inert cells), the detail page with the turning medal and the
// touch spin, the share card drawn to a picture and handed to the share sheet, and the inert
// medal change dialog.
//
//   auto* wall = MedalInfoUI::Build(tabPage);            // builds itself whenever shown
//   MedalShareUI::Instance()->SetContent(medal);         // draws and shares the card
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/records/SocialRecords.h"

namespace quorin {

class MedalControl;

// The server calls of the pages (default: the session's medal requests).
struct MedalPageHooks {
  std::function<void(std::function<void()> parsed)> requestList;
  std::function<void(const std::string& mid, std::function<void()> success)> viewMedal;
  std::function<void(std::function<void()> arrived)> requestHome;
  // Sends a data-collection event / a button click (page, name, body).
  std::function<void(const std::string&, const std::string&, const std::string&)> dataEvent, buttonEvent;
  // The name of the running platform as the engine names it.
  std::function<std::string()> platform;
};

class MedalItem : public engine::Component {
 public:
  engine::ui::Image* medalIcon = nullptr;
  engine::ui::Image* medalNew = nullptr;
  engine::ui::Text* medalName = nullptr;
  engine::ui::Button* button = nullptr;
  std::function<void(MedalItem*)> clickCallback;
  api::MedalInfo info;
  bool inert = false;  // a cell of another rider's wall

  static MedalItem* Build(engine::GameObject* parent, bool inert);
  void SetContent(const api::MedalInfo& medal, std::function<void(MedalItem*)> callback);
  bool IsNewMedal(const api::MedalInfo& medal) const { return !inert && medal.is_has && medal.view_at == 0; }
  void SetNewState(bool isNew);
  void OnClick();
};

class MedalTypeItem : public engine::Component {
 public:
  engine::ui::Text* typeName = nullptr;
  engine::GameObject* contentParent = nullptr;
  std::vector<MedalItem*> cells;  // in shown order
  bool inert = false;

  static MedalTypeItem* Build(engine::GameObject* parent, bool inert);
  void SetContent(const std::string& medalType, const std::vector<api::MedalInfo>& medalList,
                  std::function<void(MedalItem*)> action);
  // The group's height with its name and rows of medals.
  float Height() const;
  static constexpr float kGroupWidth = 520, kHeadHeight = 50, kRowHeight = 290;
  static constexpr size_t kPerRow = 2;
  // The fixed label of a rule kind ("" outside 0..9).
  static std::string GetNameByType(int medalType);
};

// A wall: the own one (`inert` false) or another rider's.
class MedalInfoUI : public engine::Component {
 public:
  static inline MedalPageHooks hooks;

  engine::ui::Text* getCountText = nullptr;
  engine::ui::Text* totalCountText = nullptr;
  engine::GameObject* contentParent = nullptr;
  engine::ui::ScrollRect* scroll = nullptr;
  std::vector<MedalTypeItem*> groups;
  bool inert = false;

  static MedalInfoUI* Build(engine::GameObject* parent, bool inert = false);
  void OnEnable() override;
  void OnDisable() override;
  // Builds the wall from the medal store.
  void SetContent();
  // The own wall's cell action: the model, then the detail page; the new mark goes once seen.
  static void OpenDetail(MedalItem* cell);
};

// Another rider's wall (filled by the user page once its answer is parsed).
class UserMedalInfoUI {
 public:
  static MedalInfoUI* Build(engine::GameObject* parent) { return MedalInfoUI::Build(parent, true); }
};

class MedalDetailsUI : public engine::Component {
 public:
  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* homeBtn = nullptr;
  engine::ui::Button* shareBtn = nullptr;
  engine::ui::Image* medalMask = nullptr;
  engine::ui::Text* medalName = nullptr;
  engine::ui::Text* medalTimeText = nullptr;
  engine::ui::Text* medalProgressText = nullptr;
  engine::ui::Text* medalRankText = nullptr;
  engine::GameObject* timeGO = nullptr;
  MedalControl* medalControl = nullptr;

  static MedalDetailsUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void SetContent();
  // year.month.day without leading zeros, in the device's time zone.
  static std::string ObtainDate(int64_t obtainAt);
  static std::string GetHeadByType(int medalType);
  static std::string GetUnitByType(int medalType);
};

class MedalShareUI : public engine::Component {
 public:
  static constexpr const char* kBackground = "Image/ShareBg3";
  static MedalShareUI* instance;

  engine::ui::Image* avatarImg = nullptr;
  engine::ui::Image* medalIcon = nullptr;
  engine::ui::Text* nikeName = nullptr;
  engine::ui::Text* medalTimeText = nullptr;
  engine::ui::Text* medalNameText = nullptr;
  engine::ui::Text* medalRankText = nullptr;
  engine::ui::Text* welcomeText = nullptr;
  engine::ui::Image* shareBG = nullptr;
  engine::GameObject* rect = nullptr;
  engine::render::Camera* camera = nullptr;
  float x = 0, y = 0, width = 0, height = 0;
  float cameraWidth = 1624, cameraHeight = 750;
  float scale = 1;
  // The picture written by the last share ("" before one).
  std::string sharedFile;
  int shares = 0;

  // The card on its own canvas (hidden until a medal is shared).
  static MedalShareUI* Create();
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SetContent(const api::MedalInfo& info);
  void LoadBGResource();
  void UnloadBGResource();
  void CalculateRect();
  void StartTakeScreenshot();
  void Share_OnComplete();
};

// The medal change dialog: a count and two buttons whose actions are empty.
class ChangeMedalUI : public engine::Component {
 public:
  int curSelectCnt = 0;
  engine::ui::Text* curSelectCntText = nullptr;
  engine::ui::Button* confirmBtn = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  static ChangeMedalUI* Build(engine::GameObject* parent);
};

}  // namespace quorin
