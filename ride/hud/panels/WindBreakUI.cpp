/*
 * Drives the drafting bar of the ride display and picks the colour of the drafting panel over a
 * bike. Awake builds the bar hidden; Update then works in a fixed order: visibility, size
 * animation, drafting state, texts, the next size target, colours and slot positions. Visibility
 * has two levels: the canvas group's alpha follows the mode and the focused player, while the
 * bar's active flag follows the drafting state and a grace timer. The size step writes the width
 * that the slot placement reads at the end of the frame. WindBreakPanel shares no state with the
 * bar.
 */
#include "ride/hud/panels/WindBreakUI.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/bike/WindBreak.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using M = MatchType;
using engine::ui::TextAnchor;
float Dt() { return static_cast<float>(engine::MainLoop::Get().DeltaTime()); }
}  // namespace

void WindBreakUI::Awake() {
  // Left of the middle, so that at its widest it ends before the nearby list's heading.
  auto* root = panels::MakeNode(gameObject(), "WindBreakBar", {0.5f, 0}, {-100, 110}, {560, 110});
  cg = root->AddComponent<engine::ui::CanvasGroup>();
  rect = panels::MakeNode(root, "Rect", {0.5f, 0}, {0, 40}, {static_cast<float>(minWidth), 40});
  panels::MakeBox(rect, "Fill", {0, 0}, {static_cast<float>(maxWidth), 40}, {0, 0, 0, 0.45f});
  windBreakLineImage = panels::MakeBox(rect, "Line", {40, 18}, {static_cast<float>(minWidth) - 80, 4}, aheadColor)
                           ->GetComponent<engine::ui::Image>();
  backSelectBorderImg = panels::MakeBox(rect, "BackSelectBorder", {0, 0}, {40, 40}, {1, 1, 1, 1})->GetComponent<engine::ui::Image>();
  backAvatarImg = panels::MakeBox(rect, "BackAvatar", {4, 4}, {32, 32}, {0.5f, 0.5f, 0.55f, 1})->GetComponent<engine::ui::Image>();
  forwardSelectBorderImg = panels::MakeBox(rect, "ForwardSelectBorder", {0, 0}, {40, 40}, {1, 1, 1, 1})->GetComponent<engine::ui::Image>();
  forwardAvatarImg = panels::MakeBox(rect, "ForwardAvatar", {4, 4}, {32, 32}, {0.5f, 0.5f, 0.55f, 1})->GetComponent<engine::ui::Image>();
  showText = panels::MakeText(root, "ShowText", {0, 0}, {270, 36}, 22, TextAnchor::MiddleRight);
  // A child of showText, so the gap disappears together with that label when Update switches it
  // off.
  disText = panels::MakeText(showText->gameObject(), "DisText", {290, 0}, {200, 36}, 22, TextAnchor::MiddleLeft);
  // The note that the partner fell out of range belongs to the bar: it goes when the bar goes,
  // and a rider who never drafted is told nothing.
  overText = panels::MakeText(rect, "OverText", {0, 2}, {static_cast<float>(maxWidth), 36}, 22);
  // With the flags off and the alpha at 0, nothing shows until Update finds both a mode that
  // allows the bar and a drafting state.
  rect->SetActive(false);
  showText->gameObject()->SetActive(false);
  overText->gameObject()->SetActive(false);
  cg->alpha = 0;
}

// Modes that are not listed hide the bar. The conditional ones differ when an object is absent:
// DateRidingMatch without a BikeManager hides it, while MusicFreeRide without a GameUIControl or
// its callback, and Competition without a series event, show it.
bool WindBreakUI::IsShowWindBreaker() {
  auto* gc = GameController::manager;
  auto* bm = panels::Ride();
  switch (panels::Mode()) {
    case M::Match:
    case M::Relax:
    case M::FreeRide:
    case M::ExploreFreeRide:
    case M::FitRoute: return true;
    case M::DateRidingMatch: return bm && bm->isRoomParticipant;
    case M::MusicFreeRide: {
      auto* ui = GameUIControl::instance;
      return !(ui && ui->duringMusicFreeRide && ui->duringMusicFreeRide());
    }
    case M::Competition:
      return !(gc && gc->rideSelections.seriesEvent && gc->rideSelections.seriesEvent->isfitLine);
    default: return false;
  }
}

// Ahead, the bar widens with the gap; following, it narrows. With the default widths a gap of 3 m
// gives 466 + 30 = 496 ahead and 546 - 30 = 516 following. There is no clamp, so the result stays
// within 466..546 for gaps of 0 to 8 m.
float WindBreakUI::TargetWidth(bool ahead, float distance) const {
  return ahead ? minWidth + 10 * distance : maxWidth - 10 * distance;
}

void WindBreakUI::Update() {
  auto* bm = panels::Ride();
  // The bar describes the own bike, so it is hidden while another player has the focus. Only alpha
  // and input change here; the code below keeps running, so the contents are current when the bar
  // comes back.
  bool show = bm && bm->primaryBike && bm->GetFocusPlayer() == bm->primaryBike && IsShowWindBreaker();
  cg->alpha = show ? 1 : 0;
  cg->interactable = cg->blocksRaycasts = show;
  float dt = Dt();
  // Linear step towards sizeTo; the min makes the last step land exactly on it. A sizeLength of 0
  // means no animation was started, and testing it guards the division. This stands before the
  // early returns, so a running animation finishes even after drafting has ended.
  if (sizeLength > 0 && sizeElapsed < sizeLength) {
    sizeElapsed = std::min(sizeLength, sizeElapsed + dt);
    float f = sizeElapsed / sizeLength;
    auto* rt = barRect_.Of(rect);
    rt->sizeDelta = {sizeFrom.x + (sizeTo.x - sizeFrom.x) * f, sizeFrom.y + (sizeTo.y - sizeFrom.y) * f};
  }
  MBike* me = bm ? bm->primaryBike : nullptr;
  if (!me || !me->windAffect) return;
  IWindCalculate& w = *me->windAffect;
  Utils::WindBreakState state = w.CurWindBreakState();
  if (state == Utils::WindBreakState::None) {
    // Each drafting frame refills timer to maxTimer, so after the partner is lost the bar stays
    // for about one second with the note on it. At the start timer is 0, so the bar goes off in
    // the first frame.
    timer -= dt;
    if (timer <= 0) engine::SetActiveFast(rect, false);
    engine::SetActiveFast(showText->gameObject(), false);
    engine::SetActiveFast(overText->gameObject(), true);
    static const std::string kBeyond = "Beyond effective distance";
    panels::SetTr(overText->text, overMemo_, kBeyond, kBeyond);
    return;
  }
  freshTimer += dt;
  timer = maxTimer;
  engine::SetActiveFast(rect, true);
  engine::SetActiveFast(showText->gameObject(), true);
  engine::SetActiveFast(overText->gameObject(), false);
  float distance = w.WindBreakDistanceDiff();
  // The gap moves each frame, its tenths far less often: the figure is made again only when
  // its rounding changes, and the label written only when it does not read figure + " m".
  panels::SetFixed(gapFigure_, gapMemo_, distance, 1);
  std::string& gap = disText->text;
  const size_t n = gapFigure_.size();
  // The length is compared first, which makes the indexes n and n + 1 valid. For "3.5" the label
  // must be five characters long and end in " m".
  if (!(gap.size() == n + 2 && gap.compare(0, n, gapFigure_) == 0 && gap[n] == ' ' && gap[n + 1] == 'm')) {
    gap.assign(gapFigure_);
    gap.append(" m");
  }
  bool ahead = state == Utils::WindBreakState::Ahead;
  // The state gives the own rider's place, the label the other rider's, hence the crossed names:
  // Ahead reads "Rider Behind".
  static const std::string kBehind = "Rider Behind", kAhead = "Rider Ahead";
  panels::SetTr(showText->text, showMemo_, ahead ? kBehind : kAhead, ahead ? kBehind : kAhead);
  // Sets a new size target about once a second. freshTimer starts at 1, so the first drafting
  // frame sets one at once; subtracting 1 instead of zeroing keeps the remainder, so 1.02 leaves
  // 0.02.
  if (freshTimer >= 1) {
    freshTimer -= 1;
    // Starting from the present size keeps an unfinished animation from jumping.
    sizeFrom = barRect_.Of(rect)->sizeDelta;
    sizeTo = {TargetWidth(ahead, distance), 40};
    sizeElapsed = 0;
    // Ahead, the new size is reached in about one frame; the 1 ms floor keeps the length above 0,
    // without which the step above would skip the animation. Following, the bar glides for a full
    // second.
    sizeLength = ahead ? std::max(dt, 1e-3f) : 1;
  }
  engine::Color c = ahead ? aheadColor : followColor;
  showText->color = disText->color = overText->color = windBreakLineImage->color = c;
  // The own rider's slot is the highlighted one: front when leading, rear when following.
  engine::ui::Image* own = ahead ? forwardAvatarImg : backAvatarImg;
  engine::ui::Image* other = ahead ? backAvatarImg : forwardAvatarImg;
  own->color = {0.75f, 0.85f, 0.3f, 1};
  // Without a next bike the other slot takes the own rider's colour.
  other->color = w.NextBike() ? engine::Color{0.55f, 0.6f, 0.7f, 1} : own->color;
  engine::SetActiveFast(forwardSelectBorderImg->gameObject(), ahead);
  engine::SetActiveFast(backSelectBorderImg->gameObject(), !ahead);
  // The slots sit at the two ends of the bar.
  float width = barRect_.Of(rect)->sizeDelta.x;
  // Moved by hand because the width changes: at width 500 the border goes to x 460 and the avatar
  // to 464, four units inside it.
  borderRect_.Of(forwardSelectBorderImg->gameObject())->SetAnchoredPosition({width - 40, 0});
  avatarRect_.Of(forwardAvatarImg->gameObject())->SetAnchoredPosition({width - 36, -4});
}

// --- the panel over a bike ---------------------------------------------------------------------------

engine::Color WindBreakPanel::GetEnergyColor(float value) const {
  // Needs the stops in ascending order; outside them the nearest end colour holds. With the
  // default stops 0.5 lies halfway between 0.4 and 0.6, so red is 0.635 and green 0.945. The
  // strict lower bound of the pair test also keeps the divisor above 0.
  value = engine::Clamp01(value);
  if (colorStops.empty()) return engine::Color::Black();
  if (value <= colorStops.front().position) return colorStops.front().color;
  if (value >= colorStops.back().position) return colorStops.back().color;
  for (size_t i = 0; i + 1 < colorStops.size(); ++i) {
    const ColorStop &a = colorStops[i], &b = colorStops[i + 1];
    if (a.position < value && value <= b.position) {
      float f = (value - a.position) / (b.position - a.position);
      return {engine::Lerp(a.color.r, b.color.r, f), engine::Lerp(a.color.g, b.color.g, f),
              engine::Lerp(a.color.b, b.color.b, f), engine::Lerp(a.color.a, b.color.a, f)};
    }
  }
  return engine::Color::Black();
}

void WindBreakPanel::SetWindBreak(MBike* bike, float ratio) {
  ratio = std::clamp(ratio, 0.4f, 1.0f);
  shown = true;
  centerColor = GetEnergyColor(ratio);
  engine::Log::Warning("SetWindBreak: ", ratio, " ", centerColor.r, ",", centerColor.g, ",", centerColor.b);
  auto* net = NetworkController::manager;
  // The label is a diagnostic hidden on these two server types. Without a NetworkController
  // production is false, so it shows.
  bool production = net && (net->serverType == ServerType::CN_FORMAL || net->serverType == ServerType::CN_PREFORMAL);
  labelShown = !production;
  label = labelShown ? panels::Fixed(bike ? bike->Offset() : 0, 3) + " " + panels::Fixed(ratio, 2) : "";
}

}  // namespace quorin
