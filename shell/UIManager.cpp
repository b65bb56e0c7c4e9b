/*
 * Turns page types into live page objects: a JSON table read in Awake maps the type's name to a
 * template path, and ShowPage builds the page under this manager's own object on first use.
 * Afterwards pages are switched on and off and reordered until DestoryPage or OnDestroy removes
 * them. pagesDict_ holds weak references, so lookups by type go through GetPage, which treats a
 * dead entry as no page. While checkFoldingScreen is set, Update compares the shared screen size
 * with the last one applied and rescales on a change.
 */
#include "shell/UIManager.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "shell/Resources.h"

namespace quorin {

UIManager* UIManager::instance = nullptr;
int UIManager::screenWidth = 1920;
int UIManager::screenHeight = 1080;

std::string UIPageTypeName(UIPageType type) {
  switch (type) {
// The enumerator's spelling is also its key in the page table, so renaming one breaks its lookup
// until the table follows.
#define Q(n) case UIPageType::n: return #n;
    Q(HomePage) Q(Device) Q(Workout) Q(Settings) Q(CreatePlayer) Q(SportType) Q(FreeRide) Q(Avatar) Q(Help)
    Q(Activities) Q(Equip) Q(MatchDetailUI) Q(Challenge) Q(RiderLevels) Q(HelpIndex) Q(SpinningBikeMatch)
    Q(RuzoRMainPage) Q(UserMainPage) Q(MyEventOrderUI) Q(MusicMatchIndexUI) Q(SeriesUI) Q(GuideTest)
    Q(GameGuideResult) Q(MyInfoUI) Q(BodyData) Q(CommunityUI) Q(QuickPlayUI) Q(MedalDetailsUI)
    Q(TrainingCampUI) Q(MyPageUI) Q(UserPageUI) Q(DateRidingUI) Q(ExploreFreeRide) Q(RowerRoomHallUI)
    Q(RowerRoomUI) Q(EcologyUI) Q(UserActivityUI) Q(UserTaskCenterUI) Q(RoomUI) Q(RoomHallUI) Q(FitRouteUI)
    Q(MusicPlayerUI) Q(RealNameVerificationUI) Q(Career)
#undef Q
  }
  return "";
}

namespace {
// The app's page ground (the dark of the home page's cards and lists).
constexpr engine::Color kPageGround{27 / 255.f, 30 / 255.f, 39 / 255.f, 1};

// The image's own alpha is multiplied by the effective alpha of its canvas groups. Each edge may
// fall short by one unit: on a screen starting at 0, a left edge at 0.8 still covers, one at 2
// does not.
bool CoversScreen(const engine::GameObject* go, float alpha) {
  auto* img = go->GetComponent<engine::ui::Image>();
  if (!img || !img->enabled() || img->color.a * engine::ui::CanvasGroup::EffectiveAlpha(go) < alpha) return false;
  const engine::Rect r = engine::ui::RectTransform::WorldRectOf(go), s = engine::ui::Canvas::ScreenRect();
  return r.x <= s.x + 1 && r.y <= s.y + 1 && r.x + r.width >= s.x + s.width - 1 && r.y + r.height >= s.y + s.height - 1;
}

// A page covers the screen with its own ground: a page whose template draws neither a ground
// nor a pop-up's dimmer over the whole screen gets the app's page ground under its content.
void GiveGround(engine::GameObject* page) {
  // Looks at the page and its direct children, no deeper. The limit is inclusive: alpha 0.5 counts
  // as a ground, while 0.4 gets the extra one.
  if (!page || CoversScreen(page, 0.5f)) return;
  for (auto& child : page->children())
    if (child->activeSelf() && CoversScreen(child.get(), 0.5f)) return;  // its own ground, or a pop-up's dimmer
  const engine::Rect screen = engine::ui::Canvas::ScreenRect();
  // Three screens wide and high, about the page's centre: it covers the screen wherever the page's
  // own rectangle lies, and takes the taps meant for what lies under the page.
  auto* ground = DialogKit::MakeImage(page, "PageGround", {}, {screen.width * 3, screen.height * 3}, kPageGround);
  engine::ui::RectTransform::Of(ground->gameObject())->overlay = true;
  ground->gameObject()->SetSiblingIndex(0);
}
}  // namespace

void UIManager::Awake() {
  // A second manager removes itself before touching the table; OnDestroy then leaves the first
  // one's instance pointer alone.
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  auto text = Resources::LoadText(basePageUrl + "url");
  if (!text) {
    engine::Log::Warning("[UI] no page table ", basePageUrl, "url");
    return;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    for (auto& [k, v] : j.items())
      if (v.is_string()) urlDict_[k] = v.get<std::string>();
  } catch (const std::exception& e) {
    engine::Log::Error("[UI] page table unreadable: ", e.what());
  }
}

void UIManager::Start() {
  engine::Log::Info("wdith:", screenWidth, "height:", screenHeight);
  ApplyScale();
}

void UIManager::ApplyScale() {
  width = screenWidth;
  height = screenHeight;
  // The casts avoid whole-number division: 2340 x 1080 gives 2.167 and matches height, 1920 x 1080
  // gives 1.778 and matches width. A zero height skips the division.
  matchWidthOrHeight = height > 0 && static_cast<float>(width) / static_cast<float>(height) > 2.154f ? 1.0f : 0.0f;
}

void UIManager::Update() {
  if (checkFoldingScreen && (screenWidth != width || screenHeight != height)) ApplyScale();
}

void UIManager::OnDestroy() {
  for (auto& [t, page] : pagesDict_)
    if (auto p = page.lock()) engine::GameObject::Destroy(p.get());
  pagesDict_.clear();
  urlDict_.clear();
  if (instance == this) instance = nullptr;
}

std::string UIManager::GetPageUrlByType(UIPageType type) const {
  std::string name = UIPageTypeName(type);
  auto it = urlDict_.find(name);
  if (it == urlDict_.end()) {
    engine::Log::Error("Error type", name);
    return "";
  }
  return basePageUrl + it->second;
}

engine::GameObject* UIManager::GetPage(UIPageType type) const {
  auto it = pagesDict_.find(type);
  if (it == pagesDict_.end()) return nullptr;
  auto p = it->second.lock();
  // An object can be marked destroyed while a shared pointer still holds it, so a successful lock
  // is not enough.
  return p && !p->destroyed() ? p.get() : nullptr;
}

void UIManager::ShowPage(UIPageType type, bool closeOther) {
  engine::Log::Info("ShowPage:", UIPageTypeName(type));
  // The page asked for is hidden here too if it was open, and the next step activates it again.
  if (closeOther)
    for (auto& [t, page] : pagesDict_)
      if (auto p = page.lock()) engine::SetActiveFast(p.get(), false);
  if (auto* page = GetPage(type)) {
    engine::SetActiveFast(page, true);
  } else {
    std::string url = GetPageUrlByType(type);
    if (!url.empty()) {
      auto created = Resources::Instantiate(url, gameObject());
      if (created) {
        if (created->parent() != gameObject()) created->SetParent(gameObject());
        pagesDict_[type] = created;
        if (type != UIPageType::HomePage) GiveGround(created.get());
      }
    }
  }
  // Looked up afresh, because creation may have failed. The last sibling lies in front.
  if (auto* page = GetPage(type)) page->SetSiblingIndex(gameObject()->ChildCount() - 1);
}

void UIManager::HidePage(UIPageType type, std::function<void()> message) {
  auto* page = GetPage(type);
  if (!page) {
    engine::Log::Warning("not exist page");
    return;
  }
  engine::SetActiveFast(page, false);
  if (message) message();
}

void UIManager::DestoryPage(UIPageType type, std::function<void()> message) {
  auto* page = GetPage(type);
  if (!page) {
    engine::Log::Warning("not exist page");
    return;
  }
  // Runs while the page still exists, so the callback can still reach it.
  if (message) message();
  engine::GameObject::DestroyImmediate(page);
  pagesDict_.erase(type);
}

bool UIManager::IsPage(UIPageType type) const {
  auto* page = GetPage(type);
  return page && page->activeSelf();
}

bool UIManager::IsHomePage() const {
  // Needs the home page to exist and no other page to be active; whether the home page itself is
  // active is not asked.
  bool answer = !pagesDict_.empty();
  for (auto& [t, w] : pagesDict_) {
    if (t == UIPageType::HomePage) continue;
    if (auto* p = GetPage(t); p && p->activeSelf()) answer = false;
  }
  return answer && GetPage(UIPageType::HomePage) != nullptr;
}

}  // namespace quorin
