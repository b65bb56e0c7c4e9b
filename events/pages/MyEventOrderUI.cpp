/*
 * Loads event orders one server page at a time into a shared store and draws them as a scrolling
 * list. RequestPage asks the server, ParseMatchRankInfo checks the answer and puts it into
 * EventOrderManager, and SetContent makes the rows match the store. After a first page SetItemAnim
 * shifts the rows aside and Update brings them back; a later page is appended without a slide.
 * OnScrolled asks for the next page, held back by requestData and the store's pageIndex. An answer
 * reaches the store even when the page is gone, so widgets are touched only after the alive check.
 */
#include "events/pages/MyEventOrderUI.h"
#include "foundation/Shown.h"
#include "foundation/DialogKit.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/UtilUi.h"
#include "foundation/WordJoin.h"
#include "net/api/ApiCall.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

using json = nlohmann::json;

// Needs each key present with the right type: a missing or null thumb refuses the order, an empty
// one is accepted. Reading stops at the first bad key and leaves `o` partly filled, so the caller
// must drop it on false.
bool ReadOrder(const json& j, EventOrderInfo& o) {
  if (!j.is_object()) return false;
  auto text = [&](const char* k, std::string& v) {
    if (!j.contains(k) || !j[k].is_string()) return false;
    v = j[k].get<std::string>();
    return true;
  };
  auto num = [&](const char* k, int& v) {
    if (!j.contains(k) || !j[k].is_number_integer()) return false;
    v = j[k].get<int>();
    return true;
  };
  return num("order_id", o.order_id) && text("order_sn", o.order_sn) && text("good_name", o.good_name) &&
         text("add_time", o.add_time) && text("good_price", o.good_price) && num("order_status", o.order_status) &&
         text("match_name", o.match_name) && text("thumb", o.thumb);
}

// Eases from 0 to 1, slow at both ends; the two halves meet at t = 0.5, where both give 0.5.
// Update relies on the clamp: a row whose delay has not passed has a negative t and gets 0, a
// finished one gets exactly 1.
float CubicInOut(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
}

engine::ui::RectTransform* Rect(engine::GameObject* go) { return go->GetComponent<engine::ui::RectTransform>(); }

}  // namespace

EventOrderManager* EventOrderManager::Instance() {
  return GameController::manager ? GameController::manager->Get<EventOrderManager>() : nullptr;
}

std::string EventOrderManager::ParseMatchRankInfo(const json& data, bool add) {
  if (!data.is_object() || !data.contains("page_count") || !data["page_count"].is_number_integer())
    return "orders: page_count missing";
  // Orders are collected here first, so a bad one in the middle leaves the store as it was. A
  // missing or null list counts as an empty page.
  std::vector<EventOrderInfo> read;
  if (data.contains("orders") && !data["orders"].is_null()) {
    if (!data["orders"].is_array()) return "orders: not a list";
    for (const json& o : data["orders"]) {
      EventOrderInfo info;
      if (!ReadOrder(o, info)) return "orders: an order without all its keys";
      read.push_back(std::move(info));
    }
  }
  if (!add) {
    orders.clear();
    pageIndex = 1;
  }
  page_count = data["page_count"].get<int>();
  orders.insert(orders.end(), read.begin(), read.end());
  // pageIndex is the page to ask for next; once it is above page_count there is nothing left. With
  // page_count 2 it goes 1, 2, 3 and stops; with page_count 0 it stays 1, which is already past
  // the end.
  if (page_count >= pageIndex) ++pageIndex;
  return "";
}

EventOrderItem* EventOrderItem::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("EventOrderItem", parent);
  auto* row = go->AddComponent<EventOrderItem>();
  auto* g = go.get();
  row->image = panels::MakeBox(g, "Image", {10, 10}, {120, 120}, engine::Color::White())->GetComponent<engine::ui::Image>();
  row->goodNameText = panels::MakeText(g, "GoodNameText", {150, 10}, {500, 40}, 22, engine::ui::TextAnchor::MiddleLeft);
  row->matchNameText = panels::MakeText(g, "MatchNameText", {150, 50}, {500, 30}, 18, engine::ui::TextAnchor::MiddleLeft);
  row->timeText = panels::MakeText(g, "TimeText", {150, 90}, {300, 30}, 16, engine::ui::TextAnchor::MiddleLeft);
  row->orderSnText = panels::MakeText(g, "OrderSnText", {460, 90}, {400, 30}, 16, engine::ui::TextAnchor::MiddleLeft);
  // "Paid ¥" and the amount read as one: the words end where the figure begins.
  row->symbolText = panels::MakeText(g, "SymbolText", {900, 40}, {200, 40}, 18, engine::ui::TextAnchor::MiddleRight);
  row->priceText = panels::MakeText(g, "PriceText", {1104, 40}, {120, 40}, 22, engine::ui::TextAnchor::MiddleLeft);
  return row;
}

void EventOrderItem::SetContent(const EventOrderInfo& info) {
  // Rows are reused for other orders, so the placeholder goes in first; without it an order with
  // no thumb would keep the picture of the order shown before.
  image->sprite = sp;
  if (!info.thumb.empty()) engine::StartDetached(ImageCache::DownloadImage(info.thumb, ImageTarget::Of(image)));
  goodNameText->text = info.good_name;
  matchNameText->text = info.match_name;
  timeText->text = Shown::DateText(info.add_time);
  orderSnText->text = Util::JoinWords(Tr("Order Number") + ":", info.order_sn);
  symbolText->text = Tr("Paid") + " <color=#C1C4C9>¥</color>";
  priceText->text = info.good_price;
}

MyEventOrderUI* MyEventOrderUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MyEventOrderUI", parent);
  auto* p = go->AddComponent<MyEventOrderUI>();
  // The page's own ground: the page it opens over does not show through.
  panels::MakeBox(go.get(), "Bg", {0, 0}, {1920, 1080}, {27 / 255.f, 30 / 255.f, 39 / 255.f, 1})
      ->GetComponent<engine::ui::Image>()
      ->raycastTarget = true;
  // The page's title and its way back to the page it was opened over.
  panels::MakeText(go.get(), "Title", {300, 30}, {1300, 60}, 32)->text = Tr("My event orders");
  DialogKit::MakeBackButton(go.get(), "BackBtn").first->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::MyEventOrderUI);
  });
  // Six whole rows show at a time; the rest scroll in.
  p->scrollview = panels::MakeNode(go.get(), "Scrollview", {0, 0}, {300, 120}, {1300, 840});
  p->content = panels::MakeNode(p->scrollview, "Content", {0, 0}, {0, 0}, {1300, 840});
  // The list scrolls within its window and cuts the rows at its edges; its end asks for the
  // next page.
  p->scrollview->AddComponent<engine::ui::RectMask2D>();
  auto* scroll = p->scrollview->AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  scroll->content = engine::ui::RectTransform::Of(p->content);
  scroll->onValueChanged.AddListener([p](engine::Vector2 at) { p->OnScrolled(at); });
  p->noOrderGO = panels::MakeText(go.get(), "NoOrderGO", {700, 500}, {500, 60}, 24)->gameObject();
  p->noOrderGO->GetComponent<engine::ui::Text>()->text = Tr("No orders");
  p->noOrderGO->SetActive(false);
  if (auto* rt = Rect(p->noOrderGO)) p->noOderGoEndPos = rt->anchoredPosition().x;
  // Set only once the children exist: OnEnable does nothing before that, so the first request is
  // the one made by the call below.
  p->built_ = true;
  p->OnEnable();
  return p;
}

// Gives the live rows in child order, which SetContent relies on to pair row i with order i.
std::vector<EventOrderItem*> MyEventOrderUI::Rows() const {
  std::vector<EventOrderItem*> rows;
  for (auto& c : content->children())
    if (!c->destroyed())
      if (auto* r = c->GetComponent<EventOrderItem>()) rows.push_back(r);
  return rows;
}

// Each showing starts again from page 1. Old rows stay until the answer comes, when SetContent
// refills or removes them.
void MyEventOrderUI::OnEnable() {
  if (!built_) return;
  listAlpha = noticeAlpha = 0;
  requestData = false;
  RequestPage(1, false);
}

void MyEventOrderUI::RequestPage(int page, bool add) {
  // The answer may come after the page is destroyed, and the callbacks hold a bare `this`; they
  // test this handle before using it.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Get(
      "/api/v2/match/orders?p=" + std::to_string(page),
      [this, alive, add](const json& data) -> std::string {
        EventOrderManager* m = EventOrderManager::Instance();
        if (!m) return "orders: no order store";
        if (std::string err = m->ParseMatchRankInfo(data, add); !err.empty()) return err;
        engine::Log::Info("[Orders] page read: ", m->orders.size(), " orders");
        if (alive.expired()) return "";
        SetContent();
        if (add) {
          requestData = false;
        } else {
          // One frame later the rows stand where the layout put them; then they slide in.
          StartCoroutine([](MyEventOrderUI* self) -> engine::Task<void> {
            // The page is passed as a parameter because the coroutine keeps its parameters, while
            // captures would die with the temporary lambda.
            co_await engine::WaitFrames{1};
            self->SetItemAnim();
          }(this));
        }
        return "";
      },
      [this, alive, add](int64_t code) {
        engine::Log::Warning("code : ", code);
        // Frees the list to ask again after a failed next page. pageIndex moves only when a page
        // is read, so the retry asks for the same page.
        if (!alive.expired() && add) requestData = false;
      });
}

// Brings the rows in line with the store: existing rows are refilled, missing ones built, surplus
// ones removed. It serves first and later pages alike, since the store holds the orders of the
// pages read so far.
void MyEventOrderUI::SetContent() {
  EventOrderManager* m = EventOrderManager::Instance();
  if (!m) return;
  noOrderGO->SetActive(m->orders.empty());
  auto rows = Rows();
  for (size_t i = 0; i < m->orders.size(); ++i) {
    EventOrderItem* row = i < rows.size() ? rows[i] : nullptr;
    if (!row) {
      row = EventOrderItem::Build(content);
      // A row's place depends only on its index (row 3 stands at 420), so a reused row needs no
      // new placing.
      panels::Place(row->gameObject(), {0, 0}, {0, 140.0f * static_cast<float>(i)}, {1300, 140});
    }
    row->SetContent(m->orders[i]);
  }
  Util::DeleteChildren(content, static_cast<int>(m->orders.size()));
  // The content grows by 140 per order but is never lower than the 840 window: 5 orders give 840,
  // 9 give 1260.
  engine::ui::RectTransform::Of(content)->sizeDelta = {1300, std::max(840.0f, 140.0f * static_cast<float>(m->orders.size()))};
}

void MyEventOrderUI::SetItemAnim() {
  slides_.clear();
  EventOrderManager* m = EventOrderManager::Instance();
  // Remembers where the object stands as the end of its slide, then moves it by offsetX, 644 to
  // the left. Only x changes, so the rows keep their heights in the list.
  auto push = [this](engine::GameObject* go, float delay) {
    auto* rt = Rect(go);
    if (!rt) return;
    const engine::Vector2 at = rt->anchoredPosition();
    slides_.push_back({go, at.x, delay});
    rt->SetAnchoredPosition({at.x + offsetX, at.y});
  };
  if (!m || m->orders.empty()) {
    noticeAlpha = 1;
    push(noOrderGO, 0);
  } else {
    listAlpha = 1;
    auto rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) push(rows[i]->gameObject(), offsetTime * static_cast<float>(i));
  }
  slideStart_ = engine::Time::time();
}

// Moves each slide by its own clock: row 4 waits 4 × 0.06 = 0.24 s, then takes 0.2 s, arriving at
// 0.44 s. A negative slideStart_ means that nothing is sliding.
void MyEventOrderUI::Update() {
  if (slideStart_ < 0) return;
  const float t = static_cast<float>(engine::Time::time() - slideStart_);
  bool running = false;
  for (const Slide& s : slides_) {
    auto* rt = Rect(s.go);
    if (!rt) continue;
    const float k = CubicInOut((t - s.delay) / moveTime);
    if (k < 1) running = true;
    rt->SetAnchoredPosition({s.endX + offsetX * (1 - k), rt->anchoredPosition().y});
  }
  // Tested after the loop has placed the objects, so the frame that ends the slide has already put
  // them exactly at endX.
  if (!running) slideStart_ = -1;
}

void MyEventOrderUI::OnScrolled(engine::Vector2 normalized) {
  EventOrderManager* m = EventOrderManager::Instance();
  if (normalized.y > 0 || requestData || !m || m->orders.empty() || m->pageIndex > m->page_count) return;
  // Set before the request goes out, because the list can report its end many times while the
  // answer is on its way.
  requestData = true;
  RequestPage(m->pageIndex, true);
}

}  // namespace quorin
