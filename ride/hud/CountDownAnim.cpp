/*
 * Shows two kinds of content on one widget, a growing count with a closing word and the target
 * cards of a class step; showing one hides the other. ShowCountDown starts the CountDown
 * coroutine, which starts a ShowTween for each number and waits for isAnimating to drop before the
 * next. The card methods fill their texts at once and leave only the callback to a timed After.
 * Awake has to come first, since the Show methods rely on the objects it creates.
 */
#include "ride/hud/CountDownAnim.h"

#include <algorithm>
#include <cstdio>

#include "engine/MainLoop.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "devices/bridge/BLEBridge.h"
#include "foundation/UtilText.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
// A number in its shortest default form ("90", "92.5").
std::string DefaultNumber(float v) {
  // Seven significant digits hide the noise of a float widened to double (0.1f prints as 0.1), and
  // %g drops trailing zeros.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}
}  // namespace

void CountDownAnim::Awake() {
  // Objects set by the scene are kept. ground_ comes only with a timeText made here, so with a
  // scene's own text it stays null and LateUpdate does nothing.
  if (!timeText) {
    // The digits stand on a dark card of the widget's own over whatever the scene shows.
    ground_ = gameObject()->AddComponent<engine::ui::Image>();
    ground_->color = {0.06f, 0.07f, 0.1f, 1};
    ground_->raycastTarget = false;
    timeText = engine::GameObject::Create("TimeText", gameObject())->AddComponent<engine::ui::Text>();
    timeText->fontSize = 160;
    timeText->alignment = engine::ui::TextAnchor::MiddleCenter;
    timeText->raycastTarget = false;
    // The count fills its card, so a word ("GO") has the card's width and not a digit's.
    auto* rt = engine::ui::RectTransform::Of(timeText->gameObject());
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->SetAnchoredPosition({0, 0});
  }
  auto child = [this](engine::GameObject* parent, const char* name) {
    return engine::GameObject::Create(name, parent ? parent : gameObject()).get();
  };
  auto text = [&](engine::GameObject* parent, const char* name) {
    return child(parent, name)->AddComponent<engine::ui::Text>();
  };
  if (!bg) bg = child(nullptr, "Bg");
  if (!spinObj) spinObj = child(bg, "SpinObj");
  if (!bikeObj) bikeObj = child(bg, "BikeObj");
  if (!rowerObj) rowerObj = child(bg, "RowerObj");
  if (!tagetSpinCadenceText) tagetSpinCadenceText = text(spinObj, "TagetSpinCadenceText");
  if (!tagetBikeCadenceText) tagetBikeCadenceText = text(bikeObj, "TagetBikeCadenceText");
  if (!handPositionText) handPositionText = text(bg, "HandPositionText");
  if (!tagetStrokeRateText) tagetStrokeRateText = text(rowerObj, "TagetStrokeRateText");
  if (!typeText) typeText = text(rowerObj, "TypeText");
  if (!durationText) durationText = text(rowerObj, "DurationText");
  bg->SetActive(false);
}

void CountDownAnim::LateUpdate() {
  if (!ground_) return;
  // Before the count starts (the ride still loading) and between its steps nothing stands on it.
  const bool count = timeText && timeText->gameObject()->activeInHierarchy() && !timeText->text.empty() &&
                     timeText->gameObject()->transform().localScale().x > 0;
  const bool target = bg && bg->activeInHierarchy();
  if (ground_->enabled() != (count || target)) ground_->SetEnabled(count || target);
}

// Clip numbers match the count: with audioClips at 4, clips 0 to 3 can sound, and a count from 5
// is silent for 5 and 4.
void CountDownAnim::PlayClip(int clip) {
  // Only clips that exist, and not one that is still sounding.
  if (!playClip || clip < 0 || clip >= audioClips) return;
  if (clipPlaying && clipPlaying(clip)) return;
  playClip(clip);
}

void CountDownAnim::ShowCountDown(int number, std::function<void()> startSucceed, std::string endText) {
  timeText->gameObject()->SetActive(true);
  if (bg) bg->SetActive(false);
  gameObject()->SetActive(true);
  StartCoroutine(CountDown(number, std::move(startSucceed), std::move(endText)));
}

void CountDownAnim::Hide() {
  StopAllCoroutines();
  // A stopped tween does not reach its completion callback, so the flag it would have cleared is
  // cleared here.
  isAnimating = false;
  gameObject()->SetActive(false);
}

std::string CountDownAnim::GetPostureString(int posture) {
  static const char* names[] = {"Seated Flat", "Seated Climb", "Standing Flat", "Standing Climb", "Standing And Seated"};
  if (posture < 1 || posture > 5) return "";
  return Tr(names[posture - 1]);
}

engine::Task<void> CountDownAnim::After(float seconds, std::function<void()> callback) {
  co_await engine::WaitSeconds(seconds);
  if (callback) callback();
}

void CountDownAnim::HideTimeText() {
  // A count text on the widget's own object is emptied rather than hidden with the widget.
  if (timeText->gameObject() == gameObject()) timeText->SetText("");
  else timeText->gameObject()->SetActive(false);
}

void CountDownAnim::ShowTargetCadence(float targetCadence, int posture, float time, std::function<void()> successCallback) {
  rowerObj->SetActive(false);
  HideTimeText();
  gameObject()->SetActive(true);
  bg->SetActive(true);
  // The flywheel hook comes before the device hub; without either the value is 2. Dead and empty
  // flywheels share the spinning card, a live one gets the bicycle card.
  int fly = flywheel ? flywheel() : (BLEBridge::manager ? static_cast<int>(BLEBridge::manager->deviceFlywheel) : 2);
  spinObj->SetActive(fly == static_cast<int>(DeviceFlywheel::DeadFly) || fly == static_cast<int>(DeviceFlywheel::Empty));
  bikeObj->SetActive(fly == static_cast<int>(DeviceFlywheel::LiveFly));
  std::string line = Tr("Cadence:{0}", DefaultNumber(targetCadence));
  tagetSpinCadenceText->SetText(line);
  tagetBikeCadenceText->SetText(line);
  // Only posture 4 uses hand position 3 and sps[0]; other codes use position 2 and sps[1], so text
  // and picture agree.
  handPositionText->SetText(Tr("Hand Position {0} {1}", posture == 4 ? 3 : 2, GetPostureString(posture)));
  handPositionSprite = sps[posture == 4 ? 0 : 1];
  // The card stays on screen when the time is up; what follows is left to the callback.
  StartCoroutine(After(time, std::move(successCallback)));
}

void CountDownAnim::ShowTargetStrokeRate(float targetStrokeRate, int posture, float duration, float time,
                                         std::function<void()> successCallback) {
  HideTimeText();
  gameObject()->SetActive(true);
  bg->SetActive(true);
  spinObj->SetActive(false);
  bikeObj->SetActive(false);
  rowerObj->SetActive(true);
  tagetStrokeRateText->SetText(DefaultNumber(targetStrokeRate));
  typeText->SetText(rowerPostureName ? rowerPostureName(posture) : "");
  durationText->SetText(Util::SecondToStringWithFormat(duration, "m:s"));
  StartCoroutine(After(time, std::move(successCallback)));
}

// The text is taken by value since the coroutine can outlive the caller's string. The size test
// below counts bytes, so "10" is set smaller like a word, and so is a single Chinese character.
engine::Task<void> CountDownAnim::ShowTween(std::string text, int audioIndex, std::function<void()> onComplete) {
  PlayClip(audioIndex);
  // A digit fills the card; a word ("GO", "开始") is set smaller so it stays on one line.
  timeText->fontSize = text.size() > 1 ? 110 : 160;
  timeText->SetText(text);
  engine::Transform& shown = timeText->gameObject()->transform();
  shown.SetLocalScale(engine::Vector3{0, 0, 0});
  double start = engine::MainLoop::Get().Time();
  for (;;) {
    // Clamping makes the last step land on full size: frames at 0.98 s and 1.01 s give scales 0.98
    // and 1.
    double t = std::min(1.0, engine::MainLoop::Get().Time() - start);
    float s = static_cast<float>(t);
    shown.SetLocalScale(engine::Vector3{s, s, s});
    if (t >= 1.0) break;
    engine::WaitFrames next{1};
    co_await next;
  }
  if (onComplete) onComplete();
}

engine::Task<void> CountDownAnim::CountDown(int number, std::function<void()> startSucceed, std::string endText) {
  int num = number;
  while (num > 0) {
    isAnimating = true;
    PlayClip(num);
    // num lives in this coroutine's frame, which stays suspended until done has run, so the
    // reference holds. The scale drops to 0 so that the old number is not seen before the next one
    // grows.
    auto done = [this, &num] {
      isAnimating = false;
      timeText->gameObject()->transform().SetLocalScale(engine::Vector3{0, 0, 0});
      --num;
    };
    StartCoroutine(ShowTween(std::to_string(num), num, done));
    engine::WaitUntil idle([this] { return !isAnimating; });
    co_await idle;
  }
  // The word plays clip 0 and keeps its full size until the widget goes off. A start number of 0
  // or less comes straight here.
  if (!endText.empty()) {
    bool finished = false;
    StartCoroutine(ShowTween(endText, 0, [&finished] { finished = true; }));
    engine::WaitUntil shown([&finished] { return finished; });
    co_await shown;
  }
  // Hidden before the callback, so startSucceed may show the widget again without it being
  // switched off afterwards.
  gameObject()->SetActive(false);
  if (startSucceed) startSucceed();
}

}  // namespace quorin
