/*
 * Runs the small status displays of the ride: clock and battery, network delay, and the cadence
 * arrow with its tip and nudge. The Awake methods build only the widgets that have not been
 * supplied, and the later updates rely on them. Clock and network each add up frame time and
 * refresh when their own period is full. The arrow has no timer of its own: its caller passes in
 * cadence and target, and the text, tip width, colour and picture follow from those.
 */
#include "ride/hud/panels/StatusIndicators.h"

#include <algorithm>

#include <cmath>
#include <ctime>

#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "net/session/NetworkController.h"
#include "ride/bike/RideContext.h"
#include "ride/hud/panels/PanelKit.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
}  // namespace

// --- clock and battery -----------------------------------------------------------------------

void NetBatteryUI::Awake() {
  if (!timeText) timeText = panels::MakeText(gameObject(), "TimeText", {0, 0}, {90, 30}, 20);
  if (!batterySlider) {
    // A battery as the status bar shows it: a light case with its cap, a dark inside and a
    // light charge that fills the inside from the left to the level.
    auto* go = panels::MakeNode(gameObject(), "BatterySlider", {0, 0}, {96, 8}, {40, 14});
    const engine::Color light{0.92f, 0.94f, 0.96f, 1};
    panels::MakeBox(go, "Case", {0, 0}, {36, 14}, light);
    panels::MakeBox(go, "Cap", {36, 4}, {3, 6}, light);
    panels::MakeBox(go, "Inside", {2, 2}, {32, 10}, engine::Color{0.1f, 0.11f, 0.14f, 1});
    auto* area = panels::MakeNode(go, "Fill Area", {0, 0}, {3, 3}, {30, 8});
    auto* fill = panels::MakeBox(area, "Fill", {0, 0}, {30, 8}, light);
    batterySlider = go->AddComponent<engine::ui::Slider>();
    batterySlider->SetInteractable(false);
    batterySlider->fillRect = engine::ui::RectTransform::Of(fill);
    batterySlider->fillRect->sizeDelta = {0, 0};
    batterySlider->SetRange(0, 1);
  }
}

void NetBatteryUI::Update() {
  timer += Dt();
  if (timer < 30) return;
  // Keeps the surplus over 30 s, so late frames do not push the following refreshes back.
  timer -= 30;
  UpdateData();
}

void NetBatteryUI::UpdateData() {
  // The ride clock's local time, short pattern.
  std::time_t secs = static_cast<std::time_t>(RideClock::Now() / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M", &local);
  timeText->text = buf;
  // With no battery source set, the slider shows a full charge.
  batterySlider->SetValue(batteryLevel ? batteryLevel() : 1.0f);
}

// --- network ----------------------------------------------------------------------------------

void NetCtrl::Awake() {
  if (!img) img = panels::MakeBox(gameObject(), "Img", {0, 4}, {22, 22}, engine::Color::White())->GetComponent<engine::ui::Image>();
  if (!lagText) lagText = panels::MakeText(gameObject(), "LagText", {26, 0}, {110, 30}, 20, engine::ui::TextAnchor::MiddleLeft);
}

void NetCtrl::Update() {
  timer += Dt();
  if (timer < 2) return;
  timer -= 2;
  Ping();
}

// Both 100 and 500 count as yellow; green lies below them and red above.
engine::Color NetCtrl::GetColorByLag(float time) {
  if (time > 500) return {1, 0, 0, 1};
  if (time >= 100) return {1, 0.9215686f, 0.0156863f, 1};
  return {0, 1, 0, 1};
}

void NetCtrl::Ping() {
  auto* net = NetworkController::manager;
  if (net && net->isConnected) {
    // Without a reachability source the link counts as 2. Values other than 1 and 2 leave the
    // picture as it was.
    int link = reachability ? reachability() : 2;
    if (link == 2) img->sprite = sprites[1];
    else if (link == 1) img->sprite = sprites[0];
    float t = net->GetRoundTripTime();
    // The text drops the fraction but the colour uses the full value, so 99.9 reads "99ms" in
    // green and 500.5 reads "500ms" in red.
    lagText->text = std::to_string(static_cast<int>(t)) + "ms";
    img->color = lagText->color = GetColorByLag(t);
    return;
  }
  img->sprite = sprites[2];
  lagText->text = Tr("OffLine");
  img->color = lagText->color = {0.5f, 0.5f, 0.5f, 1};
}

// --- arrows -----------------------------------------------------------------------------------

void ArrowUI::Awake() {
  if (!rect) {
    rect = panels::MakeNode(gameObject(), "Arrow", {0, 0}, {0, 0}, {36, 36});
    images.push_back(rect->AddComponent<engine::ui::Image>());
    images.back()->sprite = "Ride/HintArrow";
  }
  if (!TipObject) {
    TipObject = panels::MakeNode(gameObject(), "TipObject", {0, 0}, {40, 0}, {460, 36});
    // The tip stands on a ground of its own over whatever the scene shows behind it.
    panels::MakeBox(TipObject, "Ground", {0, 0}, {460, 36}, {0.06f, 0.07f, 0.1f, 0.88f});
    tipText = panels::MakeText(TipObject, "TipText", {8, 0}, {444, 36}, 20, engine::ui::TextAnchor::MiddleLeft);
    tipText->resizeTextForBestFit = true;  // long tips shrink to their line
    tipText->resizeTextMinSize = 12;
    tipText->resizeTextMaxSize = 20;
  }
}

// Keeps isUp and rotation in step with the picture, and gives all images the same colour: the
// first of arrowColors for up, the second for down.
void ArrowUI::Point(bool up) {
  isUp = up;
  rotation = up ? 0 : 180;
  if (rect) rect->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, rotation));
  engine::Color c = Util::GetColorFromString(arrowColors[up ? 0 : 1]);
  // The picture itself points the way (the UI is drawn without rotation).
  for (auto* i : images) {
    i->color = c;
    i->sprite = up ? "Ride/HintArrow" : "Ride/HintArrowDown";
  }
}

// Shows a hint only when the cadence is 5 to just under 10 off the target. For a target of 90,
// anything above 80 up to 85 points up, and 95 to just under 100 points down. Closer in, or 10 and
// more away, the arrow and its tip are hidden.
void ArrowUI::SetContent(float curNum, float targetNum) {
  if (targetNum - 10 < curNum && curNum <= targetNum - 5) {
    SetUpOrDown(true);
  } else if (targetNum + 5 <= curNum && curNum < targetNum + 10) {
    SetUpOrDown(false);
  } else {
    gameObject()->SetActive(false);
    if (TipObject) TipObject->SetActive(false);
  }
}

namespace {
// The tip's ground as wide as its words (the longest tip fills the whole 460).
void FitTip(engine::GameObject* tipObject, engine::ui::Text* tipText) {
  if (!tipObject || !tipText) return;
  // Words 200 wide give a ground of 220 and a text box of 204, whose 16 less is the 8 margin on
  // each side. Longer words stop at 460, where best fit shrinks them.
  const float w = std::clamp(tipText->PreferredWidth() + 20, 120.0f, 460.0f);
  engine::ui::RectTransform::Of(tipObject)->SetWidth(w);
  if (engine::GameObject* ground = tipObject->FindDeep("Ground")) engine::ui::RectTransform::Of(ground)->SetWidth(w);
  engine::ui::RectTransform::Of(tipText->gameObject())->SetWidth(w - 16);
}
}  // namespace

void ArrowUI::SetUpOrDown(bool up) {
  gameObject()->SetActive(true);
  if (TipObject) TipObject->SetActive(true);
  if (tipText) tipText->text = up ? Tr("More Cadence") : Tr("Reduce Cadence");
  // Comes after the text is set, because the width is measured from the new words.
  FitTip(TipObject, tipText);
  Point(up);
}

void ArrowUI::SetNormalTrainTip(float curNum, float targetNum) {
  if (TipObject) TipObject->SetActive(true);
  if (tipText)
    tipText->text = Tr("Please stabilize the cadence to ensure power output");
  FitTip(TipObject, tipText);
  // A cadence equal to the target points up. Unlike SetUpOrDown, this method does not activate the
  // arrow's own object.
  Point(!(curNum > targetNum));
}

void ArrowAnimationAct::OnEnable() {
  // Each enable restarts the one-second wait and the nudge.
  elapsed = 0;
  home = {0, 0};
}

void ArrowAnimationAct::Update() {
  // A negative elapsed marks a finished nudge, so nothing moves until the next enable.
  if (elapsed < 0) return;
  elapsed += Dt();
  auto* rt = engine::ui::RectTransform::Of(gameObject());
  float x = revert ? 10 : -10;
  float t = elapsed - 1;  // the nudge starts after a second
  if (t < 0) return;
  const float step = 0.12f;
  // Four phases of 0.12 s go out, back, out and back, 0.48 s in all. At elapsed 1.18, t is 0.18,
  // so phase 1 is half done and the arrow is halfway home, at (-5, 5) when revert is off.
  int phase = static_cast<int>(t / step);
  float f = std::fmod(t, step) / step;
  if (phase >= 4) {
    // Sets home exactly, since the last frame seldom lands on the end of a phase.
    rt->SetAnchoredPosition(home);
    elapsed = -1;
    return;
  }
  engine::Vector2 from = phase % 2 == 0 ? home : engine::Vector2{x, 10};
  engine::Vector2 to = phase % 2 == 0 ? engine::Vector2{x, 10} : home;
  // Rounding keeps the arrow on whole units while it moves.
  rt->SetAnchoredPosition({std::round(from.x + (to.x - from.x) * f), std::round(from.y + (to.y - from.y) * f)});
}

}  // namespace quorin
