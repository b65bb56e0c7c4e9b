// The equipment page (page 10 of the home scene): the index tab with one button and one owned
// count per kind, the detail view of a kind with its row list, attribute panel, equip button and
// validity tip, the photo view, and the appearance tab. Every change shows on the home
// showroom's rider; applying an item goes to the server and into the rider's worn records.
//
//   UIManager::instance->ShowPage(UIPageType::Equip);
//   page->btns->equipTypeBtns[0]->Click();            // the bicycles
//   page->detail->list->rows[1]->Tap(); page->detail->list->equipBtn->Click();
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "net/api/records/SocialRecords.h"
#include "shell/HubMessages.h"
#include "shell/MessageHub.h"
#include "settings/SettingInterface.h"

namespace quorin {

// The equipment page's views switch by these messages.
struct ShowEquipIndexMsg : HubMessage {};
struct ShowEquipDetailMsg : HubMessage {
  api::EquipType equipType = api::EquipType::bicycle;
};
struct ShowEquipTakePhotosMsg : HubMessage {};

class MBikeStyle;
class AppearanceUI;
class TakePhotosUI;

// Links to the showroom and the server; the defaults use the home figure and the root's API.
struct EquipPageHooks {
  // The showroom rider's dresser (default: the home figure of the rider's sex).
  std::function<MBikeStyle*()> showroom;
  // The server time in ms (default: the session's).
  std::function<int64_t()> serverNow;
  // Back from the page (default: the home page, or the task centre when asked).
  std::function<void()> backHome;
};

class EquipSelectItem;

class EquipSelectManager {
 public:
  EquipSelectItem* selectItem = nullptr;
  EquipSelectItem* confirmItem = nullptr;
};

class EquipSelectItem : public engine::Component {
 public:
  static constexpr float kEnlarge = 1.18f;
  static constexpr const char* kLockNormal = "#C1C4C9";
  static constexpr const char* kLockSelected = "#FFFFFF";
  api::EquipInfo info;
  EquipSelectManager* manager = nullptr;
  std::function<void(EquipSelectItem*)> onTap;
  engine::ui::Image *normalImage = nullptr, *selectImage = nullptr, *confirmImage = nullptr, *lockImage = nullptr,
                    *iconImage = nullptr;
  engine::Vector2 normalSize{140, 140}, bigSize{140 * kEnlarge, 140 * kEnlarge};
  std::string lockColour = kLockNormal;
  bool selected = false, confirmed = false;
  // Shows the item's icon from its asset once that loaded (no icon when it cannot load).
  void LoadIcon();
  void Tap();
  void Update() override;
};

// The attribute panel: name, and for bicycles and outfits the three values.
class EquipDetailData : public engine::Component {
 public:
  engine::ui::Text* nameText = nullptr;
  engine::GameObject* values = nullptr;
  float weightSlider = 0, postureSlider = 0, aeroSlider = 0;
  engine::ui::Text *weightText = nullptr, *postureText = nullptr, *aeroText = nullptr;
  // Each value's button and its explanation pop-up (weight, frontal area, aerodynamics).
  static constexpr double kPopupSeconds = 3;
  std::array<engine::ui::Button*, 3> popupBtns{};
  std::array<engine::GameObject*, 3> popups{};
  void Show(const api::EquipInfo& item);
  // Shows pop-up `i` alone; it hides itself after 3 s of real time.
  void ShowPopup(size_t i);
  void HidePopups();
  void OnDisable() override;

 private:
  std::array<int, 3> popupGeneration_{};
};

class EquipList : public engine::Component {
 public:
  static constexpr float animTime = 0.2f;
  engine::ui::Button* equipBtn = nullptr;
  engine::ui::Text* equipText = nullptr;
  engine::ui::Text* lockText = nullptr;
  engine::ui::Text* tipText = nullptr;
  engine::GameObject* tip = nullptr;
  engine::GameObject* content = nullptr;
  engine::ui::Button *prevBtn = nullptr, *nextBtn = nullptr;
  EquipDetailData* data = nullptr;
  EquipSelectManager selectManager;
  std::vector<EquipSelectItem*> rows;  // in shown order
  api::EquipType kind = api::EquipType::bicycle;
  float pageSizeValue = 0;

  // The paging step of a content of width w in a view of width v.
  static float PageStep(float w, float v);
  // The validity tip's text (and whether it shows) for start and end (s) at `nowMs`.
  static std::string ValidityTip(int64_t start, int64_t end, int64_t nowMs, bool* shown);
  void Fill(api::EquipType type);
  void Select(EquipSelectItem* row);
  // The list's normalised horizontal position (0 start, 1 end) and the page buttons' moves.
  float position = 0;
  void Awake() override;
  void Update() override;
  void PrevPage();
  void NextPage();
  // A scroll to `x`: snaps near either end and sets the page buttons.
  void OnScroll(float x);
  void Apply();
  void Clear();

 private:
  void SendApply(api::EquipInfo item, bool dress);
  float tweenFrom_ = 0, tweenTo_ = 0, tweenT_ = -1;
  bool tweenForward_ = true;
};

class EquipDetailUI : public engine::Component {
 public:
  engine::ui::Button *backBtn = nullptr, *photoBtn = nullptr;
  engine::ui::Text* title = nullptr;
  EquipList* list = nullptr;
  api::EquipType kind = api::EquipType::bicycle;
};

class EquipBtns : public engine::Component, public SettingInterface {
 public:
  std::vector<engine::ui::Button*> equipTypeBtns;
  std::vector<engine::ui::Text*> equipCountText;
  void OnEnable() override;
  void SaveSettings(std::function<void()> succeed) override {
    if (succeed) succeed();
  }
  bool IsAnythingChanged() override { return false; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}
};

class EquipUI : public engine::Component {
 public:
  enum class EquipPageType { EquipBtnsUI = 0, AppearanceUI = 1 };
  static inline EquipPageHooks hooks;
  static inline EquipUI* instance = nullptr;
  // Set by the award pop-up's use button: back returns to the task centre (and clears it).
  static inline bool toEquipFromTaskCenter = false;

  engine::ui::Button *backBtn = nullptr, *saveBtn = nullptr;
  // The showroom rider behind the page's controls (the showroom's camera draws into it while
  // the page shows).
  engine::ui::RawImage* showroomView = nullptr;
  std::vector<engine::ui::Toggle*> toggles;
  std::vector<engine::GameObject*> pages;  // 0 the equipment index tab, 1 appearance
  engine::GameObject* indexView = nullptr;
  EquipBtns* btns = nullptr;
  EquipDetailUI* detail = nullptr;
  TakePhotosUI* photos = nullptr;
  AppearanceUI* appearance = nullptr;
  std::vector<SettingInterface*> interfacesList;
  EquipPageType pageType = EquipPageType::EquipBtnsUI;

  static EquipUI* Build(engine::GameObject* parent);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  void ShowTab(int i);
  // Runs `then` once the open tab has nothing unsaved (asks when it has).
  void CheckUnsaved(std::function<void()> then);
  void ShowIndex();
  void ShowDetail(api::EquipType type);
  void ShowPhotos();
  void Back();

 private:
  bool created_ = false;
  std::vector<SubscriptionToken> tokens_;
};

// The showroom rider's dresser used by the pages.
MBikeStyle* EquipShowroom();
// Dresses the showroom in the rider's worn single kinds, then the outfit.
void DressShowroomWorn();
int64_t EquipServerNow();

}  // namespace quorin
