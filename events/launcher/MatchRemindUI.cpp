/*
 * Shows a start reminder as a pop-up that can fold into a small tip, and hides both at the start.
 * SetContent opens the pop-up, and from then on RefreshTime, run from Update, sets the countdown
 * and decides whether the whole object is active. Joining enters nothing here: it leaves the event
 * id in the GameController and asks to quit the ride.
 */
#include "events/launcher/MatchRemindUI.h"

#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "foundation/UtilText.h"
#include "net/session/NetworkController.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "foundation/UtilColor.h"

namespace quorin {

MatchRemindUI* MatchRemindUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MatchRemindUI", parent);
  return go->AddComponent<MatchRemindUI>();
}

// SetContent calls this too, so the widgets exist even if the engine has not run it yet. The check
// on `middleObj` keeps a second call from building the widgets and adding the listeners twice.
void MatchRemindUI::Awake() {
  if (middleObj) return;
  auto* go = gameObject();
  auto button = [](engine::GameObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                   const std::string& label) {
    auto* b = panels::MakeBox(parent, name, pos, size, Util::AccentColor());
    b->GetComponent<engine::ui::Image>()->raycastTarget = true;
    panels::MakeText(b, "Text", {0, 0}, size, 16)->text = label;
    return b->AddComponent<engine::ui::Button>();
  };
  middleObj = panels::MakeBox(go, "MiddleObj", {0, 0}, {360, 170}, {0, 0, 0, 0.75f});
  remindText = panels::MakeText(middleObj, "RemindText", {10, 8}, {340, 60}, 16);
  timeText = panels::MakeText(middleObj, "TimeText", {10, 70}, {340, 30}, 16);
  joinBtn = button(middleObj, "JoinBtn", {40, 116}, {120, 36}, Tr("JoinNow"));
  afterBtn = button(middleObj, "AfterBtn", {200, 116}, {120, 36}, Tr("Later"));
  leftTipObj = panels::MakeBox(go, "LeftTipObj", {0, 200}, {200, 80}, {0, 0, 0, 0.6f});
  // The event's name in its box: a longer name slides through it and back, pausing 1 s at
  // each end.
  auto* nameBox = panels::MakeBox(leftTipObj, "EventNameBox", {6, 4}, {188, 30}, {0, 0, 0, 0});
  nameBox->AddComponent<engine::ui::RectMask2D>();
  eventNameText = panels::MakeText(nameBox, "EventNameText", {0, 0}, {188, 30}, 14, engine::ui::TextAnchor::MiddleLeft);
  eventNameText->gameObject()->AddComponent<engine::ui::ContentSizeFitter>()->horizontalFit =
      engine::ui::ContentSizeFitter::FitMode::PreferredSize;  // as wide as the name
  eventNameSlide = nameBox->AddComponent<SlideText>();
  eventNameSlide->stayDuration = 1;
  leftJoinBtn = button(leftTipObj, "LeftJoinBtn", {40, 40}, {120, 32}, Tr("JoinNow"));
  joinBtn->onClick.AddListener([this] { OnJoin(); });
  leftJoinBtn->onClick.AddListener([this] { OnJoin(); });
  afterBtn->onClick.AddListener([this] { OnAfter(); });
  go->SetActive(false);
}

// A new reminder opens the pop-up again even if the last one was folded. RefreshTime comes last
// because it has the final word on visibility: an event already started is hidden again within
// this call.
void MatchRemindUI::SetContent(const RemindEventInfo& remind) {
  Awake();
  info = remind;
  updateTime = true;
  gameObject()->SetActive(true);
  middleObj->SetActive(true);
  leftTipObj->SetActive(false);
  remindText->text = Tr("QRN_803", remind.remindEventName);
  eventNameSlide->SetText(remind.remindEventName);
  RefreshTime();
}

void MatchRemindUI::Update() {
  if (updateTime) RefreshTime();
}

// With neither a hook nor a session `now` stays 0, so the time left is positive and the panel
// stays up.
void MatchRemindUI::RefreshTime() {
  if (!info) return;
  int64_t now = 0;
  if (hooks.serverNow) {
    now = hooks.serverNow();
  } else if (auto* net = NetworkController::manager) {
    now = net->GetServerTime();
  }
  // The start is in seconds and the clock in ms: 125000 ms left is passed on as 125.0 s and reads
  // 02:05.
  const int64_t remainingMs = info->remindEventTime * 1000 - now;
  timeText->text = Tr("QRN_804") +
                   Util::SecondToStringWithFormat(static_cast<double>(remainingMs) / 1000.0, "m:s");
  // Shown only until the start.
  gameObject()->SetActive(remainingMs > 0);
}

void MatchRemindUI::OnJoin() {
  if (!info) return;
  // Noted before the quit is asked for, so the id is in place however soon the ride ends.
  if (auto* gc = GameController::manager) gc->enterEid = info->RemindEventID();
  if (hooks.quitRide) {
    hooks.quitRide();
    return;
  }
  Util::StartToQuitGame();
}

// The countdown text folds away with the pop-up, but its refresh goes on and still hides the tip
// at the start.
void MatchRemindUI::OnAfter() {
  middleObj->SetActive(false);
  leftTipObj->SetActive(true);
}

}  // namespace quorin
