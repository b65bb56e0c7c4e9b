/*
 * Lets the rider pick one of three machines and saves the choice only on confirmation. Awake
 * builds the tiles, OnEnable clears the selection at each showing, and Start wires the buttons
 * once. A press runs Pick, which redraws the tiles through Look and frees the confirm button;
 * Confirm then saves, closes the page and sends the messages. The saved machine is preselected by
 * pressing its button, so it takes the same path as a tap.
 */
#include "home/SportTypeUI.h"

#include <algorithm>

#include "foundation/DialogKit.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "home/HomeKit.h"
#include "home/HomepageMsgMan.h"
#include "net/http/Telemetry.h"
#include "shell/HubMessages.h"

namespace quorin {

SportTypeUI* SportTypeUI::instance = nullptr;

namespace {
// The key carries the rider's id and is built at each call, so every rider on the device has an
// own first choice.
std::string HasSetKey() { return "hasSetSportTypeMode" + HomeKit::Uid(); }
// The names used in the click report; the tests look for them at the end of the request's path.
const char* ModeName(ConnectMode m) {
  switch (m) {
    case ConnectMode::Bicycle: return "Bicycle";
    case ConnectMode::SpinningBike: return "SpinningBike";
    case ConnectMode::Rower: return "Rower";
    default: return "Bicycle";
  }
}
}  // namespace

void SportTypeUI::Awake() {
  instance = this;
  auto* go = gameObject();
  HomeKit::MakeImage(go, "bg", {0, 0}, {1920, 1080}, HomeKit::HexColor("#14161C"))->raycastTarget = true;
  backButton = DialogKit::MakeBackButton(go, "backButton").first;
  confirmButton = HomeKit::MakeButton(go, "confirmButton", {0, -380}, {320, 72}, Tr("CONFIRM"));
  // The page's one action, its caption as large as the machines' names.
  if (auto* caption = confirmButton->gameObject()->GetComponentInChildren<engine::ui::Text>()) caption->fontSize = 26;
  firstLoginNaviText = DialogKit::MakePageTitle(go, "firstLoginNaviText", Tr("Choose your machine"))->gameObject();
  // Each machine a tile: its picture, and its name under it.
  auto make = [&](const char* name, float x, engine::ui::Image** bg, engine::ui::Image** icon, const char* label) {
    // The tiles are 400 wide and their centres 450 apart, which leaves a gap of 50 between
    // neighbours.
    auto* b = HomeKit::MakeButton(go, name, {x, 0}, {400, 420}, HomeKit::Text(label));
    *bg = b->gameObject()->GetComponent<engine::ui::Image>();
    (*bg)->type = engine::ui::ImageType::Sliced;  // the selection's frame keeps its edge at any size
    // The caption is found by its object name, "Text"; a button without such a child keeps its
    // default layout.
    if (auto* caption = b->gameObject()->Find("Text")) {
      auto* rt = engine::ui::RectTransform::Of(caption);
      rt->sizeDelta = {400, 60};
      rt->SetAnchoredPosition({0, -140});
      if (auto* t = caption->GetComponent<engine::ui::Text>()) {
        t->resizeTextMaxSize = 28;
        t->fontSize = 28;
      }
    }
    *icon = HomeKit::MakeImage(b->gameObject(), "icon", {0, 50}, {220, 220});
    (*icon)->sprite = std::string(name) == "rowerBtn" ? "img_rower" : std::string(name) == "spinBikeBtn" ? "img_spinbike" : "img_bike";
    (*icon)->preserveAspect = true;
    return b;
  };
  bikeBtn = make("bikeBtn", -450, &bikeBg, &bikeIcon, "BIKE");
  spinBikeBtn = make("spinBikeBtn", 0, &spinBikeBg, &spinBikeIcon, "SPIN BIKE");
  rowerBtn = make("rowerBtn", 450, &rowerBg, &rowerIcon, "Rower");
}

// Any mode other than spinning bike or rower falls back to the bicycle button, so the result can
// be pressed without a further check of the mode.
engine::ui::Button* SportTypeUI::ButtonOf(ConnectMode mode) const {
  if (mode == ConnectMode::SpinningBike) return spinBikeBtn;
  if (mode == ConnectMode::Rower) return rowerBtn;
  return bikeBtn;
}

void SportTypeUI::OnEnable() {
  // A rider who has never confirmed a machine gets no way back and has to choose one first.
  backButton->gameObject()->SetActive(engine::KeyValueStore::Get().HasKey(HasSetKey()));
  confirmButton->SetInteractable(false);
  for (ConnectMode m : {ConnectMode::Bicycle, ConnectMode::SpinningBike, ConnectMode::Rower}) Look(m, false);
  picked = false;
  // At the first showing no handler is wired yet, so this selects nothing.
  ButtonOf(HomeKit::Machine())->Press();
}

// Runs once per page object, after the first OnEnable, so showing the page again does not add the
// listeners twice.
void SportTypeUI::Start() {
  wired_ = true;
  bikeBtn->onClick.AddListener([this] { Pick(ConnectMode::Bicycle); });
  spinBikeBtn->onClick.AddListener([this] { Pick(ConnectMode::SpinningBike); });
  rowerBtn->onClick.AddListener([this] { Pick(ConnectMode::Rower); });
  confirmButton->onClick.AddListener([this] { Confirm(); });
  // Captures nothing of the page, because the page is destroyed while this handler runs.
  backButton->onClick.AddListener([] {
    if (UIManager::instance)
      UIManager::instance->DestoryPage(UIPageType::SportType, [] { HomeKit::Publish(HomepageUIMessage{}); });
  });
  // Makes up for the press in OnEnable that found no listener. It must follow the wiring above,
  // and it is skipped for a rider without a saved choice, who then starts with no tile selected.
  if (engine::KeyValueStore::Get().GetInt(HasSetKey(), 0) == 1) ButtonOf(HomeKit::Machine())->Press();
}

void SportTypeUI::OnDestroy() {
  // Clears the pointer only if it is still this page's, so a page destroyed late does not wipe the
  // entry of a newer one.
  if (instance == this) instance = nullptr;
}

// Keeps the choice in the page only; leaving by the back button drops it.
void SportTypeUI::Pick(ConnectMode mode) {
  _selectConnectMode = mode;
  picked = true;
  confirmButton->SetInteractable(true);
  for (ConnectMode m : {ConnectMode::Bicycle, ConnectMode::SpinningBike, ConnectMode::Rower}) Look(m, m == mode);
}

void SportTypeUI::Look(ConnectMode mode, bool selected) {
  engine::ui::Image* bg = mode == ConnectMode::SpinningBike ? spinBikeBg : mode == ConnectMode::Rower ? rowerBg : bikeBg;
  engine::ui::Image* icon = mode == ConnectMode::SpinningBike ? spinBikeIcon : mode == ConnectMode::Rower ? rowerIcon : bikeIcon;
  bg->sprite = selected ? btnBg : "";
  bg->color = HomeKit::HexColor(selected ? "#FFFFFF" : "#252935", 1);
  icon->color = HomeKit::HexColor("#FFFFFF", selected ? 1.0f : 0.6f);
}

void SportTypeUI::Confirm() {
  // Copied to a local because it is still needed for the report after the page is gone.
  ConnectMode mode = _selectConnectMode;
  engine::KeyValueStore::Get().SetInt(HasSetKey(), 1);
  HomeKit::SetMode(mode);
  HomeKit::SetFlywheelDirect(mode == ConnectMode::Bicycle ? DeviceFlywheel::LiveFly : DeviceFlywheel::DeadFly);
  // Read before the page closes and the messages go out, so the report follows the state at the
  // time of the tap.
  bool newbie = HomepageMsgMan::Get().homepageMsgInfo().isNewbieChallengeNotFinish;
  // The page object goes with the page: nothing of `this` is used below.
  if (UIManager::instance)
    UIManager::instance->DestoryPage(UIPageType::SportType, [] { HomeKit::Publish(HomepageUIMessage{}); });
  HomeKit::Publish(ChangeSportTypeMessage{});
  if (newbie) Telemetry::SentRidingSettingClickMsg("SportTypePanelUI", ModeName(mode), "", "");
}

}  // namespace quorin
