/*
 * Runs the free-ride page: it requests the route list, fills the rows, loads the selected route's
 * detail and first rank page, and starts the ride. Control goes through the static `selectedItem`:
 * a click, a jump or the default choice only sets it, and Update notices that its route differs
 * from `prevInfo` and requests the detail. The detail is written into the route record shared with
 * FreeRideMan, where Start_ later finds the roads. Replies can outlive the page, so callbacks test
 * a handle before they use its members.
 */
#include "explore/FreeRideUI.h"

#include <tuple>
#include "foundation/DialogKit.h"

#include <cmath>
#include <sstream>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Tween.h"
#include "explore/ExploreLaunch.h"
#include "explore/FreeRideRankUI.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/api/ApiCall.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

constexpr float kRowHeight = 90;  // a row of 80 and the gap under it
using api::ApiCall;

// --- row ------------------------------------------------------------------------------------------

void FreeRideItem::Build() {
  engine::GameObject* go = gameObject();
  button = go->AddComponent<engine::ui::Button>();
  go->AddComponent<engine::ui::Image>()->color = HistoryKit::kRowPlate;
  selectImage = Picture(go, "selectImage", {0, 0}, {400, 80});
  selectImage->color = HistoryKit::kChosenTint;
  selectImage->gameObject()->SetActive(false);
  itemName = Label(go, "itemName", {-100, 0}, {147, 40});
  itemName->alignment = engine::ui::TextAnchor::MiddleLeft;
  // Five stars with centres at x 80, 100, 120, 140 and 160; SetDifficultIcon later shows the
  // route's difficulty on them.
  for (int i = 0; i < 5; ++i) starArr.push_back(Picture(go, "star" + std::to_string(i), {80.f + 20.f * i, 0}, {16, 16}));
  roadTag = Group(go, "roadTag", {170, 0}, {30, 30});
  // Only marks the row. The highlight follows in this row's Update and the detail request in the
  // page's Update.
  button->onClick.AddListener([this] { FreeRideUI::selectedItem = this; });
}

void FreeRideItem::SetContent(FreeRideItemPtr route) {
  info = std::move(route);
  if (!info) return;
  // The full name is kept beside the shortened label, because the page uses it as the heading of
  // the detail.
  infoName = info->Name();
  // 147 is the label's width from Build; the two have to change together.
  itemName->SetText(Util::GetLimitNumString(itemName, infoName, 147));
  Util::SetDifficultIcon(starArr, info->difficulty);
  roadTag->SetActive(info->isSteeringFeel);
}

void FreeRideItem::Update() {
  const bool on = FreeRideUI::selectedItem == this;
  // The image's real state is compared as well as `isLight`, so a highlight switched on or off
  // elsewhere is put right on the next frame.
  if (on != isLight || selectImage->gameObject()->activeSelf() != on) {
    isLight = on;
    selectImage->gameObject()->SetActive(on);
  }
}

// --- page -----------------------------------------------------------------------------------------

std::string FreeRideUI::DistanceText(float distance) { return Fixed(distance / 1000.0, 1) + " km"; }

// 1500 gives "1.5 km". Below 1000 the stream prints no padding zeros, so 999 gives "999 m" and
// 99.5 gives "99.5 m".
std::string FreeRideUI::ClimbText(float elevation) {
  if (elevation >= 1000) return Fixed(elevation / 1000.0, 1) + " km";
  std::ostringstream s;
  s << elevation;
  return s.str() + " m";
}

void FreeRideUI::Build() {
  // OnEnable calls this each time the page is shown; the guard keeps widgets, listeners and the
  // subscription from being added twice.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  HistoryKit::PageGround(go);
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  myFitBtn = Press(go, "myFitBtn", {-652, 476}, {180, 64}, Tr("MY ROUTES"));
  DialogKit::MakePageTitle(go, "titleText", Tr("Routes"));
  contentGo = Group(go, "contentGo", {0, -20}, {1800, 860});  // under the top buttons
  auto* view = Group(contentGo, "scrollView", {-600, -40}, {420, 800});
  view->AddComponent<engine::ui::Image>()->color = engine::Color::Clear();  // takes the list's drags, unseen
  scrollRect = view->AddComponent<engine::ui::ScrollRect>();
  scrollRect->horizontal = false;
  listParent = Group(view, "Content", {0, 0}, {420, 0});
  auto* content = engine::ui::RectTransform::Of(listParent);
  content->anchorMin = {0, 1};  // the rows hang from the list's top, one under the other
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 0};
  scrollRect->content = content;
  detailToggle = Press(contentGo, "detailToggle", {0, 400}, {160, 60}, Tr("DETAIL"));
  rankingToggle = Press(contentGo, "rankingToggle", {200, 400}, {160, 60}, Tr("RANKING"));
  detailGo = Group(contentGo, "detailGo", {300, 0}, {1000, 700});
  nameText = Label(detailGo, "nameText", {0, 300}, {600, 50});
  desText = Label(detailGo, "desText", {150, 200}, {900, 120});  // from the name's and the figures' left edge
  distanceText = Label(detailGo, "distanceText", {-200, 60}, {200, 40});
  heightText = Label(detailGo, "heightText", {200, 60}, {200, 40});
  nameText->fontSize = 28;  // the route's name heads its detail
  // Each figure under what it is, the captions in grey.
  for (auto [name, key, x] : {std::tuple{"distanceCaption", "Distance", -200.0f}, std::tuple{"heightCaption", "Climb", 200.0f}}) {
    auto* caption = Label(detailGo, name, {x, 100}, {200, 30});
    caption->SetText(Tr(key));
    caption->color = {0.62f, 0.65f, 0.7f, 1};
  }
  for (auto* figure : {distanceText, heightText}) figure->fontSize = 24;
  Group(detailGo, "elevationTransform", {0, -150}, {900, 250});
  auto* rankGo = Group(contentGo, "freeRideRankUI", {300, 0}, {1000, 700});
  freeRideRankUI = rankGo->AddComponent<FreeRideRankUI>();
  freeRideRankUI->Build();
  // Evaluated on each call, so the rank panel follows the current selection without being told;
  // with no row selected it gets an empty id.
  freeRideRankUI->selectedLid = [] {
    return selectedItem && selectedItem->info ? selectedItem->info->Lid() : std::string();
  };
  startBtn = Press(contentGo, "startBtn", {600, -400}, {240, 90}, Tr("START"));  // under the route's detail
  backBtn->onClick.AddListener([this] {
    ShowPage(true);
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::FreeRide);
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    SceneFlow::backAnchorInfo.reset();
  });
  myFitBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::FitRouteUI);
  });
  detailToggle->onClick.AddListener([this] { ShowPage(true); });
  rankingToggle->onClick.AddListener([this] { ShowPage(false); });
  startBtn->onClick.AddListener([this] { Start_(); });
  // The message only stores the id. FillList acts on it, so a jump published before the page opens
  // waits for the route list.
  if (auto* gc = GameController::manager)
    jumpToken_ = gc->tinyMsgHub.Subscribe<JumpToTargetFreeRideLine>(
        [this](const JumpToTargetFreeRideLine& m) { jumpToLid = m.id; });
}

// Hiding the rank panel does not stop it from being filled: a detail reply updates its rows
// whichever tab is showing.
void FreeRideUI::ShowPage(bool detail) {
  detailGo->SetActive(detail);
  freeRideRankUI->gameObject()->SetActive(!detail);
  DialogKit::SetTabLook(detailToggle->gameObject(), detail);
  DialogKit::SetTabLook(rankingToggle->gameObject(), !detail);
}

std::vector<FreeRideItem*> FreeRideUI::Rows() const {
  std::vector<FreeRideItem*> rows;
  if (!listParent) return rows;
  for (int i = 0; i < listParent->ChildCount(); ++i) {
    auto* c = listParent->Child(i);
    if (c && c->activeSelf())
      if (auto* row = c->GetComponent<FreeRideItem>()) rows.push_back(row);
  }
  return rows;
}

void FreeRideUI::OnEnable() {
  Build();
  ApiCall::ShowOverlay();
  contentGo->SetActive(false);
  ShowPage(true);
  // With both cleared, Update stays idle until FillList selects a row, and then requests its
  // detail again even if it is the route shown last time.
  prevInfo = nullptr;
  selectedItem = nullptr;
  entering = false;
  auto handle = gameObject()->Handle();
  RequestFreeRideList(
      [this, handle] {
        // Comes before the handle test, so the overlay goes away even if the page was destroyed
        // while waiting.
        ApiCall::HideOverlay();
        if (!!handle.expired()) return;
        contentGo->SetActive(true);
        FillList();
      },
      [](int64_t) {
        ApiCall::HideOverlay();
        ApiCall::Toast(Tr("SendNetReqError"));
      });
}

void FreeRideUI::OnDisable() { prevInfo = nullptr; }

void FreeRideUI::OnDestroy() {
  // Ends the subscription, whose callback captures `this`.
  jumpToken_.reset();
  // `selectedItem` is static and would outlive the row it points to. It is cleared only for a row
  // of this page, since another instance may have set it.
  for (auto* row : Rows())
    if (row == selectedItem) selectedItem = nullptr;
}

// Row i always gets route i, and surplus rows are hidden. JumpCallback relies on this order when
// it pairs the list with Rows().
void FreeRideUI::FillList() {
  scrollRect->SetVerticalNormalizedPosition(1);
  const auto& list = FreeRideMan::Instance()->freeRideItemList;
  for (size_t i = 0; i < list.size(); ++i) {
    FreeRideItem* row = nullptr;
    if (static_cast<int>(i) < listParent->ChildCount()) {
      row = listParent->Child(static_cast<int>(i))->GetComponent<FreeRideItem>();
      row->gameObject()->SetActive(true);
    } else {
      auto go = engine::GameObject::Create("FreeRideItem", listParent);
      row = go->AddComponent<FreeRideItem>();
      row->Build();
    }
    auto* rt = engine::ui::RectTransform::Of(row->gameObject());
    rt->sizeDelta = {400, kRowHeight - 10};
    // Places row centres half a step down from the top: -45 for the first, -135 for the second,
    // -225 for the third.
    rt->SetAnchoredPosition({0, -kRowHeight * (static_cast<float>(i) + 0.5f)});
    row->SetContent(list[i]);
    if (i == 0 && !selectedItem) selectedItem = row;
  }
  // The height follows the route count: 10 routes give 900, more than the view's 800, so the list
  // can scroll.
  engine::ui::RectTransform::Of(listParent)->sizeDelta = {0, kRowHeight * static_cast<float>(list.size())};
  for (int i = static_cast<int>(list.size()); i < listParent->ChildCount(); ++i) listParent->Child(i)->SetActive(false);
  if (!jumpToLid.empty()) {
    // A copy, because JumpCallback clears `jumpToLid` and must not be handed a reference to it.
    std::string lid = jumpToLid;
    auto handle = gameObject()->Handle();
    engine::MainLoop::Post([this, handle, lid] {
      if (!handle.expired()) JumpCallback(lid);
    });
  }
}

void FreeRideUI::JumpCallback(const std::string& lid) {
  const auto& list = FreeRideMan::Instance()->freeRideItemList;
  auto rows = Rows();
  for (size_t i = 0; i < list.size() && i < rows.size(); ++i)
    if (list[i] && list[i]->Lid() == lid) {
      selectedItem = rows[i];
      // 1 is the top of the list: index 0 of 10 rows gives 1, index 3 gives 0.7 and the last gives
      // 0.1.
      const float pos = 1.f - static_cast<float>(i) / static_cast<float>(rows.size());
      scrollRect->SetVerticalNormalizedPosition(pos);
      break;
    }
  // Cleared even when no route matched, so an unknown id is not tried again at the next fill.
  jumpToLid.clear();
}

void FreeRideUI::Update() {
  // Compares routes, not rows, so a row that is given a different route while selected also
  // triggers a load.
  if (!selectedItem || !selectedItem->info || selectedItem->info == prevInfo) return;
  RequestDetail(selectedItem->info);
}

void FreeRideUI::RequestDetail(FreeRideItemPtr route) {
  ApiCall::ShowOverlay();
  // Set before the request goes out; otherwise Update would send another one on each frame until
  // the reply came.
  prevInfo = route;
  FreeRideMan::Instance()->selectedInfo = route;
  auto handle = gameObject()->Handle();
  RequestFreeRideDetail(
      route->Lid(),
      [this, handle, route](const nlohmann::json& data) {
        std::string intro;
        // Writes into the shared record before the page is checked. `route` is captured by value,
        // so the record exists even if the list was rebuilt meanwhile.
        if (auto err = FreeRideMan::ApplyPageDetail(*route, data, &intro); !err.empty()) {
          engine::Log::Warning("[FreeRide] route detail unreadable: ", err);
          ApiCall::HideOverlay();
          ApiCall::Toast(Tr("SendNetReqError"));
          if (!handle.expired() && prevInfo == route) prevInfo = nullptr;  // selecting it again retries
          return;
        }
        if (!!handle.expired()) {
          ApiCall::HideOverlay();
          return;
        }
        desText->SetText(intro);
        nameText->SetText(selectedItem && selectedItem->info == route ? selectedItem->infoName : route->Name());
        distanceText->SetText(DistanceText(route->distance));
        heightText->SetText(ClimbText(route->elevation));
        RequestFreeRideRanks(route->Lid(), 0, [this, handle] {
          if (!!handle.expired()) return;
          // Needed before SetContent: if the previous route also had 50 ranks, the equal count
          // would keep its rows on screen.
          freeRideRankUI->ResetLastCount();
          freeRideRankUI->SetContent();
        }, {});
      },
      [this, handle, route](int64_t) {
        ApiCall::HideOverlay();
        ApiCall::Toast(Tr("SendNetReqError"));
        // The comparison keeps a late failure from disturbing a route selected in the meantime.
        if (!handle.expired() && prevInfo == route) prevInfo = nullptr;
      });
}

void FreeRideUI::Start_() {
  auto route = FreeRideMan::Instance()->selectedInfo;
  // Records from the list carry no roads, so START does nothing until the detail has been applied;
  // `entering` ignores further presses while a room entry is running.
  if (!selectedItem || !route || route->lines.empty() || entering) return;
  auto handle = gameObject()->Handle();
  auto go = [this, handle] {
    ApiCall::ShowOverlay();
    // Set here and not before the device check, so a check that never calls `go` leaves START
    // usable.
    if (!handle.expired()) entering = true;
    // The result is ignored: success and failure both release the flag.
    EnterFreeRide([this, handle](bool) {
      if (!handle.expired()) entering = false;
    });
    ApiCall::HideOverlay();
  };
  if (auto* check = CheckDeviceBeforeEnter::Ensure())
    check->CheckTipConnectTargetDevice(MatchType::FreeRide, go);
  else
    go();
}

}  // namespace quorin
