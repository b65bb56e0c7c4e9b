/*
 * Shows one stage of an explore ride from the approach to the result, driven by two messages and a
 * per-frame update. ShowExploreType stores the stage's type and status, and Update uses them to
 * decide which distance and clock to poll from LegUpdateStatus. ShowLegResult closes the challenge
 * panel and opens the success or failure one with its stamp, and a timer later swaps that panel
 * for the banner. The widgets are built in code before the subscriptions are made, since the
 * handlers use them without null checks. Work put off to a later step checks a handle or is linked
 * to its object.
 */
#include "explore/ExploreGameUI.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreFreeRideMgr.h"
#include "explore/FreerideLegRankUI.h"
#include "ride/hud/GameUIControl.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

std::string ExploreGameUI::RankText(int64_t rank) {
  return rank == -1 ? Tr("未上榜") : Tr("第{0}名", rank);
}

// Dividing by 1000.0 keeps the fraction for the hundredths: 12340 ms goes in as 12.34 s. A missing
// time of -1 has to be caught by the caller, as OnResult does.
std::string ExploreGameUI::Time(int64_t ms) { return Util::SecondToStringWithFormat(ms / 1000.0, "m:s:c"); }

// Build comes first because either handler may write to the labels and panels as soon as it is
// subscribed.
void ExploreGameUI::Awake() {
  Build();
  if (auto* gc = GameController::manager) {
    typeToken_ = gc->tinyMsgHub.Subscribe<ShowExploreType>([this](const ShowExploreType& m) { OnType(m); });
    resultToken_ = gc->tinyMsgHub.Subscribe<api::ShowLegResult>([this](const api::ShowLegResult& m) { OnResult(m); });
  }
}

void LegTipAnim::Build() {
  block = Picture(gameObject(), "block", {0, 0}, {400, 60});
  score = Picture(gameObject(), "score", {150, 0}, {60, 40});
  textImage = Picture(gameObject(), "textImage", {-60, 0}, {200, 40});
}

// The flag is cleared here and set again only by the closing delayed call, so a second set of
// tweens cannot start on the same images while the first still runs.
void LegTipAnim::PlayEncourageAnim() {
  if (!isCompleteEncourage) return;
  isCompleteEncourage = false;
  ++plays;
  auto* go = gameObject();
  for (auto* img : {block, score, textImage}) img->SetAlpha(0);
  using engine::ui::Tween;
  // Block fills in, the score and text fade in and drift up, then everything fades.
  block->SetFillAmount(0);
  Tween::Float(0, 1, 0.5, [this](float v) { block->SetFillAmount(v);
    block->SetAlpha(v); })->SetLink(go);
  // Starts at 0.4 s, shortly before the block is full at 0.5 s, and ends at 0.9 s; the text's rise
  // beside it runs from 0.4 to 1.0 s.
  Tween::Float(0, 1, 0.5, [this](float v) { score->SetAlpha(v); textImage->SetAlpha(v); })->SetDelay(0.4)->SetLink(go);
  Tween::Float(-20, 0, 0.6,
               [this](float v) {
                 auto& tf = textImage->gameObject()->transform();
                 auto p = tf.localPosition();
                 p.y = v;
                 tf.SetLocalPosition(p);
               })
      ->SetDelay(0.4)
      ->SetLink(go);
  // The delay is counted back from the end: with kDuration 4.0 the block fades from 3.4 to 4.0 s.
  Tween::Float(1, 0, 0.6, [this](float v) { block->SetAlpha(v); })->SetDelay(kDuration - 0.6)->SetLink(go);
  // The score and text have no fade-out tween; they stay at full alpha until this call cuts them
  // to 0 and frees the banner for the next request.
  Tween::DelayedCall(kDuration, [this] {
    for (auto* img : {score, textImage}) img->SetAlpha(0);
    block->SetAlpha(0);
    isCompleteEncourage = true;
  })->SetLink(go);
}

namespace {
// A figure of a stage panel: its caption on the left half of the row and the value (returned)
// on the right half, at `y` from the panel's centre.
engine::ui::Text* Captioned(engine::GameObject* panel, const std::string& name, const std::string& caption, float y) {
  // The caption covers x from -190 to 0 and the value 0 to 190, so on a 400 wide plate each row
  // keeps 10 from both edges and the two never overlap.
  engine::ui::Text* c = Label(panel, name + "Caption", {-95, y}, {190, 36});
  c->text = Tr(caption);
  c->fontSize = 18;
  c->color = {0.78f, 0.8f, 0.85f, 1};
  c->alignment = engine::ui::TextAnchor::MiddleLeft;
  engine::ui::Text* v = Label(panel, name, {95, y}, {190, 36});
  v->fontSize = 24;
  v->color = engine::Color::White();
  v->alignment = engine::ui::TextAnchor::MiddleRight;
  return v;
}

// The dark ground of a stage panel, so that its figures read over the sky.
void Plate(engine::GameObject* panel, engine::Vector2 size) {
  Picture(panel, "plate", {0, 0}, size)->color = {0.06f, 0.07f, 0.1f, 0.72f};
}
}  // namespace

void ExploreGameUI::Build() {
  engine::GameObject* go = gameObject();
  // Left of the middle, clear of the rider board at the right.
  ReadyTipObj = Group(go, "ReadyTipObj", {-70, 300}, {500, 60});
  Plate(ReadyTipObj, {460, 60});  // its two labels keep 20 from the plate's edges
  // The name covers x from -210 to 130 and the distance 130 to 210, so they meet exactly; widening
  // one means moving the other.
  readyNameText = Label(ReadyTipObj, "readyNameText", {-40, 0}, {340, 40});
  readyDistanceText = Label(ReadyTipObj, "readyDistanceText", {170, 0}, {80, 40});
  challengeingObj = Group(go, "challengeingObj", {-700, 200}, {400, 200});
  challengeingPanelObj = Group(challengeingObj, "challengeingPanelObj", {0, 0}, {kPanelWidth, 200});
  // The plate is added before the captions so that they, as later siblings, are drawn over it.
  Plate(challengeingPanelObj, {kPanelWidth, 200});
  targetTimeText = Captioned(challengeingObj, "targetTimeText", "Target time", 60);
  usedTimeingText = Captioned(challengeingObj, "usedTimeingText", "Time", 20);
  remainDistanceText = Captioned(challengeingObj, "remainDistanceText", "To the stage's end", -20);
  startSlider = Group(challengeingObj, "startSlider", {0, -60}, {300, 16})->AddComponent<engine::ui::Slider>();
  {
    // The stage's progress as a bar: a dark track and a light fill up to the share ridden.
    engine::GameObject* bar = startSlider->gameObject();
    engine::ui::Image* track = HistoryKit::Picture(bar, "Background", {0, 0}, {300, 10});
    track->color = {0.16f, 0.17f, 0.2f, 1};
    track->raycastTarget = false;
    engine::ui::Image* fill = HistoryKit::Picture(bar, "Fill", {0, 0}, {300, 10});
    fill->color = {0.75f, 1, 0.21f, 1};
    fill->raycastTarget = false;
    startSlider->fillRect = engine::ui::RectTransform::Of(fill->gameObject());
    // With the fill stretched to its parent's height, -6 takes the 16 high bar down to 10, the
    // height of the track.
    startSlider->fillRect->sizeDelta = {0, -6};
    startSlider->SetInteractable(false);
  }
  challengeSuccessObj = Group(go, "challengeSuccessObj", {-700, 200}, {400, 240});
  challengeSuccessPanelObj = Group(challengeSuccessObj, "challengeSuccessPanelObj", {0, 0}, {kPanelWidth, 240});
  Plate(challengeSuccessPanelObj, {kPanelWidth, 240});
  ranksucceedText = Captioned(challengeSuccessObj, "ranksucceedText", "Rank", 80);
  usedTimeSucceedText = Captioned(challengeSuccessObj, "usedTimeSucceedText", "Time", 40);
  historyBestTimeText = Captioned(challengeSuccessObj, "historyBestTimeText", "Best", 0);
  newRecordImage = Group(challengeSuccessObj, "newRecordImage", {150, 80}, {40, 40});
  rankSucceedButton = Press(challengeSuccessObj, "rankSucceedButton", {0, -80}, {160, 50}, Tr("RANK"));
  challengeFailObj = Group(go, "challengeFailObj", {-700, 200}, {400, 240});
  challengeFailPanelObj = Group(challengeFailObj, "challengeFailPanelObj", {0, 0}, {kPanelWidth, 240});
  Plate(challengeFailPanelObj, {kPanelWidth, 240});
  rankFailText = Captioned(challengeFailObj, "rankFailText", "Rank", 80);
  bestTimeText = Captioned(challengeFailObj, "bestTimeText", "Best", 40);
  failSlider = Group(challengeFailObj, "failSlider", {0, 0}, {300, 16})->AddComponent<engine::ui::Slider>();
  rankFailButton = Press(challengeFailObj, "rankFailButton", {0, -80}, {160, 50}, Tr("RANK"));
  legTipObj = Group(go, "legTipObj", {0, 380}, {400, 60});
  legTipText = Label(legTipObj, "legTipText", {0, 0}, {400, 40});
  legTipAnim = legTipObj->AddComponent<LegTipAnim>();
  legTipAnim->Build();
  succeedTip = Group(go, "succeedTip", {0, 100}, {400, 400});
  succeedBg = Group(succeedTip, "succeedBg", {0, 0}, {400, 400});
  succeedImage = Group(succeedTip, "succeedImage", {0, 0}, {300, 120});
  line = Group(succeedTip, "line", {0, -80}, {400, 8});
  failTip = Group(go, "failTip", {0, 100}, {400, 400});
  failBg = Group(failTip, "failBg", {0, 0}, {400, 400});
  failImage = Group(failTip, "failImage", {0, 0}, {300, 120});
  auto rankGo = Group(go, "freerideLegRankUI", {0, 0}, {800, 700});
  // Hidden before its component is added and then built by an explicit call, so the panel stays
  // out of sight until ShowRankUI switches it on.
  rankGo->SetActive(false);
  freerideLegRankUI = rankGo->AddComponent<FreerideLegRankUI>();
  freerideLegRankUI->Build();
  rankSucceedButton->onClick.AddListener([this] { ShowRankUI(); });
  rankFailButton->onClick.AddListener([this] { ShowRankUI(); });
  for (auto* g : {ReadyTipObj, challengeingObj, challengeSuccessObj, challengeFailObj, legTipObj, newRecordImage,
                  succeedTip, failTip})
    g->SetActive(false);
}

void ExploreGameUI::ShowRankUI() {
  // The stage is set before the panel is activated, so it never opens on the previous one; without
  // a status it gets 0.
  freerideLegRankUI->SetEid(status ? status->eid : 0);
  freerideLegRankUI->gameObject()->SetActive(true);
}

// The start position is applied at once, so the panel does not show at its old place before the
// first tween step. Sliding in runs x from -400 to 0, sliding out from 0 to -400. Switching the
// panel on or off is left to the caller.
void ExploreGameUI::PlayShowAnim(engine::GameObject* panel, bool in) {
  engine::Vector3 p = panel->transform().localPosition();
  p.x = in ? -kPanelWidth : 0;
  panel->transform().SetLocalPosition(p);
  engine::ui::Tween::Float(p.x, in ? 0 : -kPanelWidth, kSlideTime,
                           [panel](float x) {
                             auto& tf = panel->transform();
                             // The position is read afresh at each step so that only x is
                             // overwritten.
                             auto p = tf.localPosition();
                             p.x = x;
                             tf.SetLocalPosition(p);
                           })
      ->SetEase(engine::ui::Ease::Linear)
      ->SetLink(panel);
}

// The start scales are set while the tip is still hidden, so it never appears at the size the last
// run left. Counted from the posted step, the background shrinks from 0 to 0.4 s, the image from
// 0.2 to 0.5 s, and the tip goes off at 1.5 s. stampLine may be null, as for a failure.
void ExploreGameUI::PlayResultAnim(engine::GameObject* tip, engine::GameObject* bg, engine::GameObject* image,
                                   engine::GameObject* stampLine) {
  using engine::ui::Tween;
  auto scale = [](engine::GameObject* g, float s) { g->transform().SetLocalScale({s, s, s}); };
  scale(bg, 1.5f);
  if (stampLine) scale(stampLine, 1.5f);
  scale(image, 1.4f);
  // The last run leaves the image active under the hidden tip, so it must be switched off again or
  // it would show before its turn at 0.2 s.
  image->SetActive(false);
  auto handle = tip->Handle();
  engine::MainLoop::Post([handle, tip, bg, image, stampLine, scale] {
    // The tip may be destroyed between the post and this step, and no link protects a posted call.
    if (handle.expired()) return;
    tip->SetActive(true);
    Tween::Float(1.5f, 1.f, 0.4, [bg, stampLine, scale](float v) {
      scale(bg, v);
      if (stampLine) scale(stampLine, v);
    })->SetLink(tip);
    Tween::DelayedCall(0.2, [image, tip, scale] {
      image->SetActive(true);
      Tween::Float(1.4f, 1.f, 0.3, [image, scale](float v) { scale(image, v); })->SetLink(tip);
      Tween::DelayedCall(0.3 + 1.0, [tip] { tip->SetActive(false); })->SetLink(tip);
    })->SetLink(tip);
  });
}

void ExploreGameUI::Start() {
  LegUpdateStatus::Instance()->PutMapIcon();
  // The stamps over everything else of the ride display.
  if (auto* ui = GameUIControl::instance; ui && ui->level3) {
    // Without a ride display or its level3 the stamps stay under this object.
    succeedTip->SetParent(ui->level3);
    failTip->SetParent(ui->level3);
  }
}

void ExploreGameUI::OnDestroy() {
  // Both handlers capture this, so the subscriptions must not outlive the component.
  typeToken_.reset();
  resultToken_.reset();
}

void ExploreGameUI::OnType(const ShowExploreType& m) {
  type = m.type;
  status = m.legStatus;
  ReadyTipObj->SetActive(type == LegStatusType::LegReady);
  switch (type) {
    case LegStatusType::LegReady:
      readyNameText->SetText(Tr("距离{0}赛段还有", status ? status->name : std::string()));
      readyDistanceText->SetText(std::to_string(static_cast<int>(LegUpdateStatus::Instance()->DeltaStartDistance())) + " m");
      break;
    case LegStatusType::StartLegChallenge: {
      PlayShowAnim(challengeingPanelObj, true);
      auto handle = gameObject()->Handle();
      engine::MainLoop::Post([this, handle] {
        // By the time this runs the stage may already be over; without the check on type the
        // challenge panel would reopen after it was closed.
        if (!handle.expired() && type == LegStatusType::StartLegChallenge) challengeingObj->SetActive(true);
      });
      // target is passed as seconds, unlike the clock and best times, which are in ms and go
      // through Time.
      targetTimeText->SetText(Util::SecondToStringWithFormat(status ? status->target : 0, "m:s:c"));
      break;
    }
    case LegStatusType::FaillegChallenge:
    // Only closes the running panel; the result panel waits for ShowLegResult, which carries the
    // rank and times.
    case LegStatusType::SuccedLegChallenge: challengeingObj->SetActive(false); break;
    default: break;
  }
}

void ExploreGameUI::Update() {
  // The finish page over the explore screen as soon as it exists.
  if (!resultPageRaised_)
    if (auto* ui = GameUIControl::instance; ui && ui->gameResultUI) {
      engine::GameObject* page = ui->gameResultUI->gameObject();
      // The last sibling is drawn on top: with five children the page moves to index 4. The flag
      // below makes this happen once, so later reordering is left alone.
      if (page->parent()) page->SetSiblingIndex(page->parent()->ChildCount() - 1);
      resultPageRaised_ = true;
    }
  auto* legs = LegUpdateStatus::Instance();
  if (type == LegStatusType::StartLegChallenge) {
    usedTimeingText->SetText(Time(legs->UsedTimer()));
    const float remain = legs->DeltaEndDistance();
    // A remaining distance of -1 means there is none to show; the tolerance allows for float
    // rounding. Both bars then keep their last value.
    if (std::fabs(remain + 1) < 1e-4f) {
      remainDistanceText->SetText("--");
    } else {
      remainDistanceText->SetText(std::to_string(static_cast<int>(remain)) + " m");
      const float total = status ? status->legDistance : 0;
      // For a stage of 800 m with 200 m left the share is 0.75. With 900 m left it would be -0.125
      // and is clamped to 0; a missing or zero length gives 0 instead of a division by zero.
      const float share = total > 0 ? std::clamp((total - remain) / total, 0.f, 1.f) : 0.f;
      startSlider->SetValue(share);
      // Kept in step during the challenge because Update stops writing once the type changes, so
      // the failure panel shows the share reached at the end.
      failSlider->SetValue(share);
    }
  } else if (type == LegStatusType::LegReady) {
    readyDistanceText->SetText(std::to_string(static_cast<int>(legs->DeltaStartDistance())) + " m");
  }
}

void ExploreGameUI::OnResult(const api::ShowLegResult& m) {
  ++resultsShown;
  // Closed here as well as in OnType, so the result does not depend on the end-of-stage message
  // coming first.
  challengeingObj->SetActive(false);
  auto* mgr = ExploreFreeRideMgr::Instance();
  engine::GameObject* panel;
  if (m.isSucceed) {
    // Reported before the reached stages are counted below, so that the count can include this
    // one.
    mgr->SetExploreFreeRideEventStageStatus(m.eid);
    ranksucceedText->SetText(RankText(m.rank));
    usedTimeSucceedText->SetText(Time(m.usedTime));
    historyBestTimeText->SetText(m.bestScore == -1 ? Tr("无成绩") : Time(m.bestScore));
    newRecordImage->SetActive(m.newRecord);
    // An unranked result, -1, has no button to the rank panel.
    rankSucceedButton->gameObject()->SetActive(m.rank != -1);
    panel = challengeSuccessObj;
  } else {
    rankFailText->SetText(RankText(m.rank));
    bestTimeText->SetText(m.bestScore == -1 ? Tr("无成绩") : Time(m.bestScore));
    rankFailButton->gameObject()->SetActive(m.rank != -1);
    panel = challengeFailObj;
  }
  if (status) freerideLegRankUI->SetEid(status->eid);
  engine::GameObject* sliding = m.isSucceed ? challengeSuccessPanelObj : challengeFailPanelObj;
  {
    auto& tf = sliding->transform();
    auto p = tf.localPosition();
    // The slide-out after an earlier result left this part at x -400; without the reset the next
    // result would show it out of place.
    p.x = 0;
    tf.SetLocalPosition(p);
  }
  panel->SetActive(true);
  if (m.isSucceed)
    PlayResultAnim(succeedTip, succeedBg, succeedImage, line);
  else
    PlayResultAnim(failTip, failBg, failImage, nullptr);
  // Counted now and captured by value, so the banner 10 s later gives the number as it stood at
  // this result.
  const size_t reached = mgr->GetSucceedLegDic().size();
  auto handle = gameObject()->Handle();
  engine::ui::Tween::DelayedCall(10.0, [this, handle, panel, sliding, reached] {
    if (handle.expired()) return;
    PlayShowAnim(sliding, false);
    // Switched off only after the 0.3 s slide, as hiding it at once would cut the movement short.
    engine::ui::Tween::DelayedCall(kSlideTime, [panel] { panel->SetActive(false); })->SetLink(panel);
    legTipText->SetText(Tr("已达标赛段 <size=16><color=#C0FF35>x{0}</color></size>", reached));
    legTipObj->SetActive(true);
    legTipAnim->PlayEncourageAnim();
  })->SetLink(gameObject());
}

}  // namespace quorin
