#include "foundation/WarningAlert.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"

namespace quorin {

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const engine::GameObject* go, const engine::GameObject* root) {
  for (; go; go = go->parent())
    if (go == root) return true;
  return false;
}

// Whether `a` is drawn after `b` (over it where they meet): later in the tree, children after
// their parent. Objects of different roots count as not.
bool DrawnAfter(const engine::GameObject* a, const engine::GameObject* b) {
  std::vector<const engine::GameObject*> pa, pb;
  for (auto* g = a; g; g = g->parent()) pa.insert(pa.begin(), g);
  for (auto* g = b; g; g = g->parent()) pb.insert(pb.begin(), g);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  if (i == 0) return false;
  if (i == pb.size()) return i < pa.size();  // a lies inside b
  if (i == pa.size()) return false;          // b lies inside a
  return pa[i]->SiblingIndex() > pb[i]->SiblingIndex();
}

// Headings (titles of pages, dialogs and cards) the toast keeps clear of, with room round them.
constexpr int kHeadingSize = 26;
constexpr float kHeadingRoom = 12;

// What a toast must not cover, of what lies within `area`: the controls a rider can reach now
// (active widgets of the loaded scenes that a tap on their middle reaches, not the screen-wide
// catchers), the headings nothing is drawn over and the plates of the other toasts on screen.
std::vector<engine::Rect> Obstacles(const engine::Rect& screen, const engine::Rect& area, const WarningAlert* self) {
  std::vector<engine::Rect> out;
  engine::Scene* scenes[2] = {&engine::SceneManager::ActiveScene(), &engine::SceneManager::PersistentScene()};
  for (int s = 0; s < 2; ++s) {
    if (s == 1 && scenes[1] == scenes[0]) break;
    for (const auto& root : scenes[s]->rootObjects()) {
      if (root->destroyed()) continue;
      for (auto* control : root->GetComponentsInChildren<engine::ui::Selectable>()) {
        if (!control->IsActiveAndEnabled()) continue;
        const engine::Rect r = engine::ui::RectTransform::WorldRectOf(control->gameObject());
        if (r.width <= 0 || r.height <= 0 || r.width * r.height > 0.5f * screen.width * screen.height) continue;
        if (!Overlap(r, area)) continue;
        const engine::Vector2 middle{r.x + r.width / 2, r.y + r.height / 2};
        if (Inside(engine::ui::EventSystem::Raycast(middle), control->gameObject())) out.push_back(r);
      }
      for (auto* heading : root->GetComponentsInChildren<engine::ui::Text>()) {
        if (!heading->IsActiveAndEnabled() || heading->text.empty() || heading->WorldFontSize() < kHeadingSize) continue;
        if (Inside(heading->gameObject(), self->gameObject())) continue;
        engine::Rect r = engine::ui::RectTransform::WorldRectOf(heading->gameObject());
        if (r.width <= 0 || r.height <= 0) continue;
        r = {r.x - kHeadingRoom, r.y - kHeadingRoom, r.width + 2 * kHeadingRoom, r.height + 2 * kHeadingRoom};
        if (!Overlap(r, area)) continue;
        const engine::GameObject* over = engine::ui::EventSystem::Raycast({r.x + r.width / 2, r.y + r.height / 2});
        if (!over || !DrawnAfter(over, heading->gameObject())) out.push_back(r);
      }
      for (auto* toast : root->GetComponentsInChildren<WarningAlert>())
        if (toast != self && toast->IsShown() && toast->ground && toast->warningText && !toast->warningText->text.empty())
          if (const engine::Rect r = engine::ui::RectTransform::WorldRectOf(toast->ground->gameObject()); Overlap(r, area))
            out.push_back(r);
    }
  }
  return out;
}

}  // namespace

WarningAlert* WarningAlert::Create(engine::GameObject* parent, const std::string& name) {
  using namespace DialogKit;
  auto* panel = MakeRect(parent, name, {0, 0}, {300, 60});
  panel->SetActive(false);
  panel->transform().SetLocalScale({kScale, kScale, 1});
  auto* canvas = panel->AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = kSortingOrder;
  auto* a = panel->AddComponent<WarningAlert>();
  a->ground = MakeImage(panel, "ground", {0, 0}, {266 + 2 * kPadX, 30 + 2 * kPadY}, kPlate);
  DialogKit::AddEdge(a->ground, {1, 1, 1, 0.28f});  // a toast over the page, not a part of it
  a->ground->raycastTarget = false;
  a->warningText = MakeText(panel, "warningText", {0, 0}, {266, 30}, "", 16);
  a->warningText->alignment = engine::ui::TextAnchor::MiddleCenter;
  a->warningText->raycastTarget = false;
  return a;
}

void WarningAlert::Show(const std::string& text, Util::NoneParamFunction callback, int /*fontSize*/) {
  queue.push_back(WarningAlertInfo{text, 2.0f, std::move(callback)});
  gameObject()->SetActive(true);
  // A routine that ended without clearing the handle (its object was hidden by someone else)
  // counts as none, so the queue never stalls.
  if (!warningCor.IsRunning()) warningCor = StartCoroutine(RunQueue(generation_));
}

engine::Task<void> WarningAlert::RunQueue(uint64_t generation) {
  for (;;) {
    if (generation != generation_) co_return;
    if (queue.empty()) {
      warningCor = {};
      gameObject()->SetActive(false);
      co_return;
    }
    WarningAlertInfo info = std::move(queue.front());
    queue.pop_front();
    // Queued before the tables came or before a language switch: shown in today's words.
    info.text = engine::texts::Current(info.text);
    warningText->SetText(info.text);
    std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
    Util::DelayExecuteWithFrame(1, [self, text = info.text] {
      auto go = self.lock();
      if (auto* a = go && !go->destroyed() ? go->GetComponent<WarningAlert>() : nullptr)
        a->SetTextSize(a->warningText, text);
    });
    co_await engine::WaitSeconds(info.time);
    if (info.callback) info.callback();
  }
}

void WarningAlert::Hide() {
  ++generation_;
  warningCor.Stop();
  warningCor = {};
  queue.clear();
  gameObject()->SetActive(false);
  warningText->SetText("");
}

void WarningAlert::SetTextSize(engine::ui::Text* targetText, const std::string& contentStr) {
  if (!targetText) return;
  targetText->SetText(contentStr);
  auto* rt = engine::ui::RectTransform::Of(targetText->gameObject());
  float width = targetText->PreferredWidth();
  rt->SetWidth(width);
  if (width <= static_cast<float>(textSizeMinWidth)) return;
  if (width <= static_cast<float>(textSizeMaxWidth)) return;
  rt->SetWidth(static_cast<float>(textSizeMaxWidth));
  rt->SetHeight(std::ceil(targetText->PreferredHeight(static_cast<float>(textSizeMaxWidth))));
}

void WarningAlert::LateUpdate() {
  if (!ground || !warningText) return;
  // As wide as the box and as high as its lines (the box keeps the height a longer toast gave it).
  const engine::Vector2 box = engine::ui::RectTransform::Of(warningText->gameObject())->sizeDelta;
  auto* rt = engine::ui::RectTransform::Of(ground->gameObject());
  const engine::Vector2 want{box.x + 2 * kPadX, std::min(box.y, warningText->PreferredHeight(box.x)) + 2 * kPadY};
  if (rt->sizeDelta.x != want.x || rt->sizeDelta.y != want.y) rt->sizeDelta = want;
  ground->SetEnabled(!warningText->text.empty());
  if (warningText->text.empty() || !keepClear) return;
  // A new text or box is placed afresh; a shown one moves only when something came under it.
  if (warningText->text == placedText_ && want.x == placedSize_.x && want.y == placedSize_.y) {
    auto* parent = gameObject()->parent();
    if (!parent) return;
    const engine::Rect screen = engine::ui::RectTransform::WorldRectOf(parent);
    if (Obstacles(screen, engine::ui::RectTransform::WorldRectOf(ground->gameObject()), this).empty()) return;
  }
  placedText_ = warningText->text;
  placedSize_ = want;
  Place();
}

int WarningAlert::Place() {
  auto* panel = engine::ui::RectTransform::Of(gameObject());
  engine::GameObject* parent = gameObject()->parent();
  if (!panel || !parent || !ground) return 0;
  const engine::Rect screen = engine::ui::RectTransform::WorldRectOf(parent);
  const float scale = engine::ui::RectTransform::WorldScaleOf(parent).y;
  if (screen.height <= 0 || scale <= 0) return 0;
  const engine::Rect plate = engine::ui::RectTransform::WorldRectOf(ground->gameObject());
  // The plate's middle from the lowest band to the highest one.
  const float low = screen.y + kEdgeMargin * scale + plate.height / 2;
  const float high = screen.y + screen.height - kHeaderBand * scale - plate.height / 2;
  const std::vector<engine::Rect> controls = Obstacles(screen, screen, this);
  int best = -1;
  float bestY = panel->anchoredPosition().y;
  for (float t : {1.f, 0.f, 0.75f, 0.25f, 0.5f, 0.875f, 0.125f, 0.625f, 0.375f}) {
    const float middle = high > low ? low + t * (high - low) : screen.y + screen.height / 2;
    engine::Rect at = plate;
    at.y = middle - plate.height / 2;
    int covered = 0;
    for (const auto& c : controls) covered += Overlap(at, c) ? 1 : 0;
    if (best < 0 || covered < best) {
      best = covered;
      bestY = (middle - (screen.y + screen.height / 2)) / scale;
    }
    if (covered == 0) break;
  }
  // Anchored at the parent's middle: the anchored position is the plate's offset from it.
  const engine::Vector2 pos = panel->anchoredPosition();
  if (pos.y != bestY) panel->SetAnchoredPosition({pos.x, bestY});
  return best;
}

bool WarningAlert::IsShown() const { return gameObject() && gameObject()->activeSelf(); }

}  // namespace quorin
