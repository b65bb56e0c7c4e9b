/*
 * Runs the comment rows of the ride display: each Update first steps the running rows and then,
 * once the production timer has run out, takes at most one comment from the manager's queue, picks
 * a lane and starts a row in it. A row waits for its layout, slides left and calls back when it
 * has left the panel; Finish then frees the lane if no later row was started there, and parks the
 * row. A row's place is either the active list or the pool, and lanes point to their newest row,
 * so these three have to change together.
 */
#include "ride/hud/voice/BulletScreenUI.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"

namespace quorin {
namespace {
using engine::GameObject;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

uint32_t SystemSeed() {
  std::random_device rd;  // the system's cryptographic source on Linux
  return rd();
}

bool HasDistanceLabel(MatchType m) {
  return m == MatchType::Competition || m == MatchType::Match || m == MatchType::MusicMatch;
}
}  // namespace

LanePicker::LanePicker() : seedSource(SystemSeed) {
  // The lambda keeps `this`, so a copied picker would go on drawing through the first one's
  // seedSource; that is why copying is deleted.
  range = [this](int lo, int hi) {
    std::mt19937 gen(seedSource ? seedSource() : SystemSeed());
    return std::uniform_int_distribution<int>(lo, hi)(gen);
  };
}

// A free lane wins by lowest index and leaves preRandom alone, so only draws made with every lane
// busy are compared with each other.
int LanePicker::Pick(const std::vector<bool>& laneFree) {
  int n = static_cast<int>(laneFree.size());
  for (int i = 0; i < n; ++i)
    if (laneFree[i]) return i;
  // Four lanes give draws from 0 to 2. One or two lanes give only 0, so after the first such pick
  // all ten draws repeat it; the limit ends the loop and 0 is used again.
  int upper = n >= 2 ? n - 2 : 0;  // never the last lane of two or more
  int index = 0;
  for (int draw = 0; draw < 10; ++draw) {
    index = range(0, upper);
    if (index != preRandom) break;
  }
  preRandom = index;
  // With no lanes at all the draw is 0, which is not below n, and the caller gets -1.
  return index < n ? index : -1;
}

std::string BulletDistanceLabel(MatchType mode, bool own, float ownDistance, float senderDistance,
                                const std::string& afterText, const std::string& frontText) {
  if (own || !HasDistanceLabel(mode)) return "";
  // Positive when the rider has gone further than the sender: own 1500 and sender 300 give 1200,
  // shown as afterText with "1.2km"; the other way round gives frontText with the same amount.
  float d = ownDistance - senderDistance;
  float a = std::fabs(d);
  if (a < 1e-4f) return Tr("【0m】");
  char amount[64];
  // Exactly 1000 still prints as "1000.0m"; kilometres start above it.
  if (a > 1000)
    std::snprintf(amount, sizeof amount, "%.1fkm", a / 1000.0f);
  else
    std::snprintf(amount, sizeof amount, "%.1fm", a);
  return Tr("【{0}{1}】", d > 0 ? afterText : frontText, std::string(amount));
}

// Parts set beforehand are kept and children are looked up by name before any are made. StartRow
// uses itemRect right after adding the component, so this must have run by then.
void BulletScreenItem::Awake() {
  auto* go = gameObject();
  itemRect = go->GetComponent<RectTransform>();
  if (!itemRect) itemRect = go->AddComponent<RectTransform>();
  if (!bg) bg = go->AddComponent<Image>();
  auto child = [go](const std::string& name) {
    GameObject* c = go->Find(name);
    return c ? c : GameObject::Create(name, go).get();
  };
  if (!headImage) headImage = child("HeadImage")->AddComponent<Image>();
  if (!nameText) nameText = child("NameText")->AddComponent<Text>();
  if (!contentText) contentText = child("ContentText")->AddComponent<Text>();
  if (!selfBgOutline) selfBgOutline = child("SelfBgOutline");
}

void BulletScreenItem::SetContent(const std::string& parentName, const BulletScreenInfo& info, float parentWidth,
                                  const Context& ctx, float speed, std::function<void()> callback) {
  (void)parentName;
  // A pooled row may still hold the state of its last run, so that is cleared before the new
  // content goes in.
  KillTween();
  nameText->color = {0xC1 / 255.0f, 0xC4 / 255.0f, 0xC9 / 255.0f, 1};
  contentText->color = engine::Color::White();
  contentText->SetText(info.content);
  // A uid of 0 belongs to nobody: without this test, a comment lacking a uid would count as the
  // rider's own whenever ownUid is 0, the panel's default.
  bool own = info.uid != 0 && static_cast<uint32_t>(info.uid) == ctx.ownUid;
  selfBgOutline->SetActive(own);
  bg->color = own ? selfBgColor : otherBgColor;
  std::string label =
      BulletDistanceLabel(ctx.mode, own, ctx.ownDistance, info.distance, ctx.afterText, ctx.frontText);
  nameText->SetText(info.userName + label + " :");
  // Set before loading, so a reused row does not keep the previous sender's picture.
  headImage->sprite = defalutSp;
  if (!info.avatarId.empty() && ctx.loadAvatar && !ctx.loadAvatar(info.avatarId, headImage))
    headImage->sprite = defalutSp;
  // The text layout gives the row its width.
  itemRect->SetWidth(40 + nameText->PreferredWidth() + contentText->PreferredWidth() + 20);
  parentWidth_ = parentWidth;
  speed_ = speed;
  callback_ = std::move(callback);
  // The first Step only counts down and the second measures the width, so movement begins with the
  // third.
  waitFrames_ = 2;
}

// Leaves callback_ unrun, so whoever stops a row this way has to free its lane and park it.
void BulletScreenItem::KillTween() {
  moving_ = false;
  waitFrames_ = 0;
  duration_ = 0;
  elapsed_ = 0;
}

void BulletScreenItem::Step(float dt) {
  if (waitFrames_ > 0) {
    if (--waitFrames_ > 0) return;
    float w = itemRect->sizeDelta.x;
    x0_ = itemRect->anchoredPosition().x;
    distance_ = w + spacing + parentWidth_;
    // speed_ is the seconds needed to cross one panel width, so rows of any length move equally
    // fast. A 1600 wide panel, a 370 wide row, spacing 30 and speed 8 give a distance of 2000 and
    // 10 seconds. A panel of zero width gives 0, and the row finishes on its next step.
    duration_ = parentWidth_ > 0 ? distance_ * speed_ / parentWidth_ : 0;
    elapsed_ = 0;
    moving_ = true;
    return;
  }
  if (!moving_) return;
  elapsed_ += dt;
  float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
  auto p = itemRect->anchoredPosition();
  itemRect->SetAnchoredPosition({x0_ - distance_ * t, p.y});
  if (t >= 1.0f) {
    moving_ = false;
    // Moved out and called last because the callback parks this row, which may hand it to the pool
    // or destroy it; nothing may touch the row afterwards.
    auto cb = std::move(callback_);
    callback_ = nullptr;
    if (cb) cb();
  }
}

BulletScreenUI* BulletScreenUI::Create(GameObject* parent, int lanes, float width) {
  auto go = GameObject::Create("BulletScreenUI", parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = {width, kLaneHeight * static_cast<float>(lanes)};
  for (int i = 0; i < lanes; ++i) {
    auto lane = GameObject::Create("Ballistic" + std::to_string(i), go.get());
    auto* lrt = lane->AddComponent<RectTransform>();
    lrt->sizeDelta = {width, kLaneHeight};
    lrt->SetAnchoredPosition({0, -kLaneHeight * static_cast<float>(i)});
  }
  // Added after the lanes, because Awake collects the children whose names start with "Ballistic".
  auto* ui = go->AddComponent<BulletScreenUI>();
  return ui;
}

void BulletScreenUI::Awake() {
  instance = this;
  if (parents.empty())
    for (auto& c : gameObject()->children()) {
      if (c->name().rfind("Ballistic", 0) != 0) continue;
      auto* b = c->GetComponent<Ballistic>();
      parents.push_back(b ? b : c->AddComponent<Ballistic>());
    }
  for (auto* p : parents) p->isScroll = true;
  production_timer = 0.5f;
  auto* rt = gameObject()->GetComponent<RectTransform>();
  parentWith = rt ? rt->sizeDelta.x : 0;
}

// Decided once, at the start; unset callbacks count as no guide and no spectator, while a missing
// manager hides the panel.
void BulletScreenUI::Start() {
  auto* m = Manager();
  MatchType mode = matchType ? matchType() : MatchType::None;
  bool show = !(inGuide && inGuide()) && m && m->is_show == 1 && mode != MatchType::DateRidingMatch &&
              mode != MatchType::DateRidingWorkout;
  if (spectator && spectator()) show = false;
  gameObject()->SetActive(show);
}

void BulletScreenUI::OnDestroy() {
  // A newer panel may have taken over the pointer, which must then stay.
  if (instance == this) instance = nullptr;
}

BulletScreenManager* BulletScreenUI::Manager() const { return manager ? manager : BulletScreenManager::instance; }

void BulletScreenUI::Update() {
  float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  // Running rows move first; a finished row frees its lane for this frame's pick.
  auto running = activeBulletScreenItems;
  for (auto* item : running) item->Step(dt);
  production_timer -= dt;
  if (production_timer > 0) return;
  auto* m = Manager();
  if (m && !m->contentQueue.empty()) {
    std::vector<bool> free;
    free.reserve(parents.size());
    for (auto* p : parents) free.push_back(p->isScroll);
    int lane = picker.Pick(free);
    if (lane >= 0) {
      parents[lane]->isScroll = false;
      BulletScreenInfo info = std::move(m->contentQueue.front());
      m->contentQueue.pop_front();
      StartRow(lane, info);
    }
  }
  // Also restarted when the queue was empty, so a new comment waits for the next tick of the
  // timer.
  production_timer = productionDelaytimer;
}

void BulletScreenUI::StartRow(int laneIndex, const BulletScreenInfo& info) {
  if (laneIndex < 0 || laneIndex >= static_cast<int>(parents.size()) || !parents[laneIndex]) return;
  Ballistic* lane = parents[laneIndex];
  BulletScreenItem* item = nullptr;
  if (!bulletScreenItemPool.empty()) {
    item = bulletScreenItemPool.front();
    bulletScreenItemPool.erase(bulletScreenItemPool.begin());
  } else {
    auto go = GameObject::Create("BulletScreenItem", gameObject());
    go->AddComponent<RectTransform>();
    item = go->AddComponent<BulletScreenItem>();
  }
  item->gameObject()->SetActive(true);
  // From here on an older row still moving in this lane no longer frees it when it finishes.
  lane->SetLastItem(item);
  auto* laneRect = lane->gameObject()->GetComponent<RectTransform>();
  float y = laneRect ? laneRect->anchoredPosition().y : 0;
  // Rows hang under the panel and not under the lane, so the lane's height is copied; x 0 is the
  // point Step measures the movement from.
  item->itemRect->SetAnchoredPosition({0, y});
  activeBulletScreenItems.push_back(item);
  BulletScreenItem::Context ctx;
  ctx.ownUid = ownUid ? ownUid() : 0;
  ctx.mode = matchType ? matchType() : MatchType::None;
  ctx.ownDistance = ownDistance ? ownDistance() : 0;
  ctx.afterText = Tr("after");
  ctx.frontText = Tr("front");
  ctx.loadAvatar = loadAvatar;
  auto* m = Manager();
  item->SetContent(lane->gameObject()->name(), info, parentWith, ctx, m ? m->speed : 8,
                   [this, item, lane] { Finish(item, lane); });
}

// Parked rows stay active, only far away; once the pool holds poolSize rows, further ones are
// destroyed.
void BulletScreenUI::Park(BulletScreenItem* item) {
  item->itemRect->SetAnchoredPosition({hidePosition.x, hidePosition.y});
  if (static_cast<int>(bulletScreenItemPool.size()) < poolSize)
    bulletScreenItemPool.push_back(item);
  else
    GameObject::Destroy(item->gameObject());
}

void BulletScreenUI::Finish(BulletScreenItem* item, Ballistic* lane) {
  // If B started behind A in one lane, A's end leaves the lane busy and B's end frees it.
  if (lane->GetIsLast(item)) {
    lane->isScroll = true;
    lane->lastItem = nullptr;
  }
  std::erase(activeBulletScreenItems, item);
  Park(item);
}

void BulletScreenUI::ClearBulletScreenChild() {
  auto running = std::move(activeBulletScreenItems);
  activeBulletScreenItems.clear();
  for (auto* item : running) {
    item->KillTween();
    Park(item);
  }
  // The stopped rows never call Finish, so the lanes are freed here.
  for (auto* p : parents) {
    p->isScroll = true;
    p->lastItem = nullptr;
  }
}

}  // namespace quorin
