/*
 * Offers to lower the graphics level when the measured frame rate stays below minPFS. Update
 * measures fps over windows of about a second; the Sampling coroutine collects these figures in
 * FPSList and opens the dialog on a low average, and a second coroutine counts totalTime down to
 * an automatic No. While isKeepQuality is set, by No or by the countdown, no further offer opens.
 * Yes lowers the level and clears the samples, so a new average has to build up first.
 */
#include "ride/hud/quality/PictureQualityDialog.h"

#include <numeric>
#include <string>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameController.h"
#include "shell/GameQualitySetting.h"
#include "shell/SystemSettingsInfo.h"
#include "foundation/UtilColor.h"
#include "engine/text/Texts.h"

namespace quorin {

PictureQualityDialog* PictureQualityDialog::instance = nullptr;

namespace {
engine::GameObject* Box(engine::GameObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                        engine::Color colour) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  go->AddComponent<engine::ui::Image>()->color = colour;
  return go.get();
}

engine::ui::Text* Label(engine::GameObject* parent, const char* name, const std::string& text, int size) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  auto* t = go->AddComponent<engine::ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  // The label covers the whole button, so it must not catch the pointer in its place.
  t->raycastTarget = false;
  return t;
}

// Level 0 is the lowest one and also stands for a missing manager or settings; Sampling makes no
// offer in either case.
int RecordLevel() {
  auto* gc = GameController::manager;
  return gc && gc->settingsInfo ? gc->settingsInfo->graphQuality : 0;
}
}  // namespace

void PictureQualityDialog::Awake() {
  instance = this;
  // A dialog made without its template gets a plain one over the ride: a dimmed screen, a panel
  // with the two buttons and the countdown label beside No; hidden.
  if (!contentGo) {
    auto content = engine::GameObject::Create("Content", gameObject());
    contentGo = content.get();
    auto* canvas = contentGo->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = 90;
    contentGo->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.5f};
    engine::GameObject* panel = Box(contentGo, "Panel", {0, 0}, {640, 300}, {0.12f, 0.12f, 0.14f, 0.95f});
    engine::GameObject* yes = Box(panel, "YesBtn", {-150, -80}, {240, 80}, Util::AccentColor());
    Label(yes, "Text", Tr("Yes"), 28);
    yesBtn = yes->AddComponent<engine::ui::Button>();
    engine::GameObject* no = Box(panel, "NoBtn", {150, -80}, {240, 80}, {0.3f, 0.3f, 0.32f, 1});
    noBtn = no->AddComponent<engine::ui::Button>();
    noTimeText = Label(no, "NoTimeText", "", 28);
  }
  // A dialog that came with its own content is hidden here too.
  contentGo->SetActive(false);
}

void PictureQualityDialog::Start() {
  engine::Screen::sleepTimeout = engine::Screen::kNeverSleep;
  yesBtn->onClick.AddListener([this] { OnYes(); });
  noBtn->onClick.AddListener([this] { OnNo(); });
  sampling_ = StartCoroutine(Sampling());
}

// Both coroutines work on this object's fields, so they are stopped with it. The pointer is
// cleared only if it still names this dialog, which leaves a later one registered.
void PictureQualityDialog::OnDestroy() {
  sampling_.Stop();
  countdown_.Stop();
  if (instance == this) instance = nullptr;
}

bool PictureQualityDialog::IsShow() const { return contentGo && contentGo->activeInHierarchy(); }

void PictureQualityDialog::Show(bool show) {
  if (contentGo) contentGo->SetActive(show);
}

void PictureQualityDialog::StopCountdown() {
  countdown_.Stop();
  countdown_ = {};
}

void PictureQualityDialog::Update() {
  // Closes the window before the present frame is counted, and divides by the real length: 61
  // frames in 1.01 s give about 60.4.
  if (time >= 1 && frameCount >= 1) {
    fps = frameCount / time;
    time = 0;
    frameCount = 0;
  }
  // Unscaled time, so a changed time scale does not distort the frame rate.
  time += static_cast<float>(engine::MainLoop::Get().UnscaledDeltaTime());
  frameCount += 1;
  // While the rider reads the training data the offer waits, and starts over afterwards.
  if (trainingDataOpen && trainingDataOpen()) {
    // Repeated every frame while the data is open. Emptying FPSList means that a full set of new
    // samples is needed before the dialog can return.
    Show(false);
    totalTime = 30;
    FPSList.clear();
    StopCountdown();
  }
}

engine::Task<void> PictureQualityDialog::Sampling() {
  co_await engine::WaitSeconds(kFirstOfferDelay);
  for (bool first = true;; first = false) {
    // Judges the average of the previous round, which is why the first round skips it. The size
    // test matters after the list was cleared elsewhere, as AverageFPS still holds its old value
    // then.
    if (!first && AverageFPS > 0 && AverageFPS < static_cast<float>(minPFS) && !IsShow() && RecordLevel() != 0 &&
        !isKeepQuality && FPSList.size() == kSamples) {
      totalTime = 30;
      Show(true);
      StopCountdown();
      countdown_ = StartCoroutine(Countdown());
    }
    // The oldest sample goes even when no new one is added. After a figure of 5 or less the list
    // is therefore one short, the average becomes 0 and no offer opens until another sample fills
    // the gap.
    if (FPSList.size() >= kSamples) FPSList.pop_front();
    if (fps > 5) FPSList.push_back(fps);  // a stalled scene is not sampled
    AverageFPS = FPSList.size() >= kSamples
                     ? std::accumulate(FPSList.begin(), FPSList.end(), 0.0f) / static_cast<float>(kSamples)
                     : 0;
    co_await engine::WaitSeconds(1);
  }
}

// Shows 30 down to 0, a second each, so an unanswered offer closes after 31 waits. Running out
// counts as No, but the coroutine sets the flag and returns by itself, as OnNo would stop the
// coroutine it is running in.
engine::Task<void> PictureQualityDialog::Countdown() {
  for (;;) {
    if (noTimeText) noTimeText->SetText(Tr("({0}s)", totalTime));
    co_await engine::WaitSeconds(1);
    totalTime -= 1;
    if (totalTime < 0) {
      isKeepQuality = true;
      Show(false);
      co_return;
    }
  }
}

void PictureQualityDialog::OnYes() {
  isKeepQuality = false;
  auto* gc = GameController::manager;
  if (gc && gc->settingsInfo) {
    int level = gc->settingsInfo->graphQuality;
    // Level 2 becomes 1 and level 1 becomes 0; other levels stay as they are, though the settings
    // are still saved.
    if (level == 1 || level == 2) {
      gc->settingsInfo->graphQuality = level - 1;
      gc->gameQualitySetting->SetQualityValue(level - 1, true);
    }
    std::string error;
    // A failed save is only logged; the lowered level has already been applied and is kept in the
    // settings object.
    if (!SystemSettingsInfo::SaveSystemInfo(*gc->settingsInfo, &error))
      engine::Log::Warning("[Quality] the lowered graphics level was not saved: ", error);
  }
  // The old samples belong to the previous level. Without clearing them the low average could
  // reopen the dialog at once; a rider who came from level 2 can still be asked again after new
  // samples.
  FPSList.clear();
  Show(false);
  StopCountdown();
}

void PictureQualityDialog::OnNo() {
  // Blocks the test in Sampling, while the sampling itself goes on.
  isKeepQuality = true;
  StopCountdown();
  Show(false);
}

}  // namespace quorin
