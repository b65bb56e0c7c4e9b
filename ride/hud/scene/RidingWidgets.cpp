/*
 * Slides a menu panel between two fixed places, keeps an on-screen toggle equal to the
 * controller's ERG state, and prints one device's power with the trainer-to-meter ratio. The three
 * parts share no state. The switch works in both directions: a toggle change writes the
 * controller, and an ErgMessage from the hub writes the toggle, with a comparison on each side to
 * stop the echo. The power panel polls its inputs hook on a timer instead and hides its background
 * when the figures can't be shown.
 */
#include "ride/hud/scene/RidingWidgets.h"

#include "shell/RideModeUtil.h"

#include <cmath>
#include <cstdio>

#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "engine/text/Texts.h"

namespace quorin {

using engine::GameObject;

// --- menu panel slide ------------------------------------------------------------------------

void RidingSettingAnim::Start() {
  if (!ridingSettingUI) return;
  // The resting place is read once, so the panel's position and panelWidth must be set before
  // Start runs; later changes don't move the end points. A panel at x 900 with panelWidth 300
  // slides to x 600 and back to 900.
  ridingSettingStartPos = ridingSettingUI->transform().localPosition();
  ridingSettingEndPos = ridingSettingStartPos - engine::Vector3{panelWidth, 0, 0};
  if (menuBtn) menuBtn->onClick.AddListener([this] { PlaySlipIntoAnim(); });
  if (packUpBtn) packUpBtn->onClick.AddListener([this] { PlaySlipOffAnim(); });
}

void RidingSettingAnim::PlaySlipIntoAnim() {
  if (!ridingSettingUI) return;
  // A slide still under way is killed first, or two tweens would write the same position. The new
  // one starts from wherever the panel is now and takes the full animTime, even when little of the
  // way is left.
  if (slide_) slide_->Kill();
  engine::Transform* t = &ridingSettingUI->transform();
  slide_ = engine::ui::Tween::To([t] { return t->localPosition(); }, [t](engine::Vector3 v) { t->SetLocalPosition(v); },
                                 ridingSettingEndPos, animTime)
               ->SetLink(ridingSettingUI);
}

void RidingSettingAnim::PlaySlipOffAnim() {
  if (!ridingSettingUI) return;
  if (slide_) slide_->Kill();
  // The closures hold a bare Transform pointer, so the tween is linked to the panel object that
  // owns that transform.
  engine::Transform* t = &ridingSettingUI->transform();
  slide_ = engine::ui::Tween::To([t] { return t->localPosition(); }, [t](engine::Vector3 v) { t->SetLocalPosition(v); },
                                 ridingSettingStartPos, animTime)
               ->SetLink(ridingSettingUI);
}

// --- ERG switch ------------------------------------------------------------------------------

namespace {

// Splits 0xRRGGBB into channels of 0 to 1; alpha comes separately. 0xC0FF35 gives 192/255, 255/255
// and 53/255, about 0.75, 1 and 0.21.
engine::Color Hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}
}  // namespace

ToggleSwitchErg* ToggleSwitchErg::Build(GameObject* parent) {
  auto go = GameObject::Create("ToggleSwitchErg", parent);
  // A small switch named "ERG" under the settings bar at the top left, right of where the
  // workout's title and intervals lie.
  auto* rt = engine::ui::RectTransform::Of(go.get());
  // Anchors and pivot all sit at the parent's top left corner, so the position below reads as 360
  // to the right and 100 down from it.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = {64, 32};
  rt->SetAnchoredPosition({360, -100});
  auto* toggleObj = GameObject::Create("ErgToggle", go.get()).get();
  engine::ui::RectTransform::Of(toggleObj)->SetStretch();
  auto* erg = go->AddComponent<ToggleSwitchErg>();
  erg->toggleImage = toggleObj->AddComponent<engine::ui::Image>();
  erg->ergToggle = toggleObj->AddComponent<engine::ui::Toggle>();
  // The track's fill under the knob.
  auto fill = GameObject::Create("Fill", toggleObj);
  engine::ui::RectTransform::Of(fill.get())->SetStretch();
  erg->fillColor = fill->AddComponent<engine::ui::Image>();
  // The fill, the knob and the label take no raycasts, so that a press on them reaches the toggle
  // underneath.
  erg->fillColor->raycastTarget = false;
  erg->dot = GameObject::Create("Dot", toggleObj).get();
  engine::ui::RectTransform::Of(erg->dot)->sizeDelta = {24, 24};
  auto* knob = erg->dot->AddComponent<engine::ui::Image>();
  knob->sprite = "Icon/Dot";
  knob->color = {0.15f, 0.16f, 0.2f, 1};
  knob->raycastTarget = false;
  auto caption = GameObject::Create("Caption", go.get());
  auto* crt = engine::ui::RectTransform::Of(caption.get());
  crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0.5f};
  crt->sizeDelta = {60, 32};
  // The switch is 64 wide, so x 72 leaves a gap of 8 before the caption.
  crt->SetAnchoredPosition({72, 0});
  // A dark plate under the caption: it reads over the sky as over the road.
  auto* plate = caption->AddComponent<engine::ui::Image>();
  plate->color = {0.08f, 0.09f, 0.12f, 0.85f};
  plate->raycastTarget = false;
  auto labelObj = GameObject::Create("Label", caption.get());
  engine::ui::RectTransform::Of(labelObj.get())->SetStretch();
  auto* label = labelObj->AddComponent<engine::ui::Text>();
  label->text = "ERG";
  label->fontSize = 20;
  label->color = engine::Color::White();
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  // Made before its parts: the set-up of creation and showing runs again with them.
  erg->Awake();
  // Runs after Awake, so that the listener added there already hears a change made here and sets
  // the colours and the knob to match.
  erg->OnEnable();
  return erg;
}

void ToggleSwitchErg::Awake() {
  // A call before Build has set ergToggle does nothing, and once a token is held a further call
  // adds no second listener or subscription.
  if (!ergToggle || ergToken) return;
  ergToggle->onValueChanged.AddListener([this](bool on) { OnChanged(on); });
  if (auto* gc = GameController::manager)
    ergToken = gc->tinyMsgHub.Subscribe<ErgMessage>([this](const ErgMessage&) {
      // Writes the toggle only when it differs from the controller. After the rider's own press
      // the two already agree, so the message that press causes ends here.
      if (GameController::manager && ergToggle->isOn() != GameController::manager->ErgOn())
        ergToggle->SetIsOn(GameController::manager->ErgOn());
    });
}

void ToggleSwitchErg::LateUpdate() {
  const bool shown = !offered || offered();
  // Hides the children rather than this object: an inactive object gets no LateUpdate, and the
  // switch could then never show itself again.
  for (auto& child : gameObject()->children()) engine::SetActiveFast(child.get(), shown);
}

void ToggleSwitchErg::OnEnable() {
  if (ergToggle && GameController::manager) ergToggle->SetIsOn(GameController::manager->ErgOn());
}

void ToggleSwitchErg::OnDestroy() {
  // The hub belongs to the controller, so there is nothing to unsubscribe from once the controller
  // is gone.
  if (ergToken && GameController::manager) GameController::manager->tinyMsgHub.Unsubscribe(ergToken);
  ergToken = {};
}

void ToggleSwitchErg::OnChanged(bool on) {
  auto* gc = GameController::manager;
  // The old state is read before the controller is written, because it tells who made the change.
  // A press finds the controller still different, while a change that came from the controller
  // finds it equal. With no controller each change counts as the rider's.
  bool old = gc ? gc->ErgOn() : !on;
  if (gc && old != on) gc->ErgOn(on);
  lastKey = on ? "ERG is turn on" : "ERG is turn off";
  if (toggleImage) toggleImage->color = on ? Hex(0xC0FF35) : Hex(0xE5E5EA);
  if (fillColor) fillColor->color = on ? Hex(0xC0FF35) : Hex(0xE5E5EA, 0);
  if (dot) {
    engine::Transform* t = &dot->transform();
    // Only x is tweened, from the knob's present place to 7 (on) or -7 (off); y and z are read
    // back on each step and kept.
    engine::ui::Tween::To([t] { return t->localPosition().x; }, [t](float v) { auto p = t->localPosition(); p.x = v; t->SetLocalPosition(p); }, on ? 7.0f : -7.0f,
                          0.1)
        ->SetLink(dot);
  }
  // Toast and telemetry belong to the rider's own changes. When another page turns ERG on, old
  // equals on and only the look above is updated.
  if (old != on) {
    ++toasts;
    if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr(lastKey));
    std::string page = gc ? Util::MatchTypeName(gc->CurMatchType()) : "";
    Telemetry::SendButtonClickEvent(page, "ToggleSwitchErg");
  }
}

// --- dual power ------------------------------------------------------------------------------

DoublingPieceRatio* DoublingPieceRatio::Build(GameObject* parent) {
  auto go = GameObject::Create("DoublingPieceRatio", parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = {240, 64};
  rt->SetAnchoredPosition({24, -140});
  auto* panel = go->AddComponent<DoublingPieceRatio>();
  // The component sits on the outer object and hides only this child, so Update keeps running
  // while the panel is hidden and can bring it back.
  auto bg = GameObject::Create("Bg", go.get());
  engine::ui::RectTransform::Of(bg.get())->SetStretch();
  panel->bg = bg.get();
  panel->powerIcon = GameObject::Create("PowerIcon", bg.get()).get();
  panel->FecIcon = GameObject::Create("FecIcon", bg.get()).get();
  panel->powerText = GameObject::Create("PowerText", bg.get())->AddComponent<engine::ui::Text>();
  panel->ratioText = GameObject::Create("RatioText", bg.get())->AddComponent<engine::ui::Text>();
  bg->SetActive(false);
  return panel;
}

// A denominator within 0.0001 of zero yields 0, which UpdateDisplay then prints as "--".
float DoublingPieceRatio::CalculateSafeRatio(float n, float d) { return std::fabs(d) < 1e-4f ? 0 : n / d; }

// Both devices must be present and connected, since a ratio needs two live readings; the slot must
// be 0 or 1.
bool DoublingPieceRatio::ValidateBaseConditions(const Inputs& in) {
  return in.dualPowerOn && in.ownUser && IsValidPowerDeviceType(in.defaultSlot) && in.trainer.present &&
         in.meter.present && in.trainer.connected && in.meter.connected;
}

// Shows the device that is not the selected source, but the ratio is trainer over meter for either
// slot. With trainer 180 and meter 200, slot 1 shows 180 and slot 0 shows 200, both with 0.90.
std::pair<DoublingPieceRatio::Shown, float> DoublingPieceRatio::CalculatePowerRatio(const Inputs& in) {
  if (!in.trainer.present || !in.meter.present || !IsValidPowerDeviceType(in.defaultSlot)) return {Shown::None, 0};
  float ratio = CalculateSafeRatio(in.trainer.power, in.meter.power);
  return {in.defaultSlot == 1 ? Shown::Trainer : Shown::PowerMeter, ratio};
}

void DoublingPieceRatio::UpdateDisplay(const Inputs& in, Shown shown, float ratio) {
  float power = shown == Shown::Trainer ? in.trainer.power : in.meter.power;
  char buf[64];
  // Zero and negative readings print as 0; others are rounded to the nearest watt, so 179.6 prints
  // 180.
  std::snprintf(buf, sizeof buf, "%d  W", power <= 0 ? 0 : static_cast<int>(std::lround(power)));
  powerText->SetText(buf);
  // The power text above is already set at this point, so a missing ratio blanks only the second
  // line.
  if (!in.trainer.connected || !in.meter.connected || std::fabs(ratio) < 1e-4f) {
    ratioText->SetText("--");
    return;
  }
  std::snprintf(buf, sizeof buf, "%.2f", ratio);
  ratioText->SetText(Tr("传动效率(η) {0}", buf));
}

bool DoublingPieceRatio::UpdateRatioDisplay() {
  if (!inputs) return false;
  Inputs in = inputs();
  if (!ValidateBaseConditions(in)) return false;
  auto [shown, ratio] = CalculatePowerRatio(in);
  if (shown == Shown::None) return false;
  UpdateDisplay(in, shown, ratio);
  return true;
}

void DoublingPieceRatio::Update() {
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  // The timer starts at 0.6, above this limit, so the first frame refreshes at once. Setting it to
  // 0 drops the overshoot, so refreshes are at least 0.5 s apart.
  if (timer < 0.5f) return;
  timer = 0;
  bool ok = UpdateRatioDisplay();
  if (bg) bg->SetActive(ok);
  // Without a hook the defaults apply: the background is hidden and slot 0 picks powerIcon.
  // Exactly one of the two icons is active after a refresh.
  Inputs in = inputs ? inputs() : Inputs{};
  if (FecIcon) FecIcon->SetActive(in.defaultSlot != 0);
  if (powerIcon) powerIcon->SetActive(in.defaultSlot == 0);
}

}  // namespace quorin
