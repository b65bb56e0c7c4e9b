/*
 * Builds the quick-play page in code and keeps it in step with the card and friend data that
 * QuickPlayManager exposes. Enabling the page, or closing the friend panel, requests the start
 * page again, and the reply refills the groups and the lower row of cards. Cards and groups do not
 * know the page: they publish hub messages, and the page's subscriptions open the tip or friend
 * panel. The friend panel fetches its own pages through the manager. Parts are attached after
 * their component is added, so the enable handlers do nothing until the built flags are set.
 */
#include "rooms/quickplay/QuickPlayUI.h"

#include "engine/text/Texts.h"
#include "engine/ui/Image.h"

#include <algorithm>

#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/ui/RectTransform.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/PageGround.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/api/ContentApi.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"

namespace quorin {

using nlohmann::json;

namespace {

// Runs both when the page reloads and when it is left, so neither starts from an earlier device
// check.
void ResetDeviceCheck() {
  if (CheckDeviceBeforeEnter::instance) CheckDeviceBeforeEnter::instance->ResetData();
}

// Null while there is no game controller, which each caller tests. The hub is a member of the
// controller, so the pointer must not outlive it.
MessageHub* Hub() { return GameController::manager ? &GameController::manager->tinyMsgHub : nullptr; }

}  // namespace

// --- card -------------------------------------------------------------------------------------

QuickPlayItem* QuickPlayItem::Create(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {300, 180});
  auto* c = go->AddComponent<QuickPlayItem>();
  // The card's own plate under its name, tags and counts; a person sees the card (and taps it)
  // where it lies.
  auto* plate = go->AddComponent<engine::ui::Image>();
  plate->color = PageGround::kPopupPanel;
  DialogKit::MakeText(go, "cardName", {0, 10}, {280, 40}, "", 24);
  // The button sits on the card itself, with the plate as its graphic, so the whole card starts
  // the mode; joinButton is a separate button for the friend list.
  c->startBtn = go->AddComponent<engine::ui::Button>();
  c->startBtn->targetGraphic = plate;
  // The card's tag ("HOT", "NEW") on a badge of its own in the top-left corner.
  c->titleObj = DialogKit::MakeRect(go, "titleObj", {-100, 70}, {80, 28});
  c->titleObj->AddComponent<engine::ui::Image>()->color = Util::AccentColor();
  c->titleText = DialogKit::MakeText(c->titleObj, "titleText", {0, 0}, {80, 28}, "", 16);
  c->gift = DialogKit::MakeRect(go, "gift", {120, 70}, {30, 30});
  c->friendObj = DialogKit::MakeRect(go, "friendObj", {0, -60}, {300, 40});
  c->totalNumText = DialogKit::MakeText(c->friendObj, "totalNumText", {-90, 0}, {120, 30});
  c->friendText = DialogKit::MakeText(c->friendObj, "friendText", {22, 0}, {104, 30});
  c->joinButton = DialogKit::MakeButton(c->friendObj, "joinButton", {110, 0}, {60, 30}, Tr("Join")).first;
  return c;
}

// Can run again on the same card, as the lower row reuses its cards. That is why both buttons drop
// their old listeners first; otherwise one tap would also start the mode of an earlier card.
void QuickPlayItem::SetContent(const QuickPlayInfo& card, QuickPlayUIType look) {
  _info = card;
  _uiType = look;
  titleText->SetText(card.label);
  if (auto* name = gameObject()->Find("cardName")) name->GetComponent<engine::ui::Text>()->SetText(card.name);
  titleObj->SetActive(!card.label.empty());
  // A big card fills its column (two small cards' height); its tag and counts keep to its edges.
  const float height = look == QuickPlayUIType::MainBig ? 370 : 180;
  engine::ui::RectTransform::Of(gameObject())->sizeDelta.y = height;
  // Offsets count from the card's middle. At height 370 the tag sits at 165 and the friend row at
  // -155; at 180 they sit at 70 and -60, the places Create gave them.
  engine::ui::RectTransform::Of(titleObj)->SetAnchoredPosition({-100, height / 2 - 20});
  engine::ui::RectTransform::Of(gift)->SetAnchoredPosition({120, height / 2 - 20});
  engine::ui::RectTransform::Of(friendObj)->SetAnchoredPosition({0, -height / 2 + 30});
  placeholder = look == QuickPlayUIType::Sub ? "subSp" : look == QuickPlayUIType::MainSmall ? "mainsmallSp" : "mainBigSp";
  imageUrl = card.img;
  const auto type = static_cast<QuickPlayItemType>(card.type);
  gift->SetActive(type == QuickPlayItemType::ChallengeUI && card.needReceiveReward);
  startBtn->onClick.RemoveAllListeners();
  const int t = static_cast<int>(card.type);
  const std::string name = card.name;
  // Type and name are captured as copies, since `card` refers into the store and the next
  // start-page reply replaces what is there.
  startBtn->onClick.AddListener([t, name] { Util::Join(t, name); });
  if (type == QuickPlayItemType::ChallengeUI || type == QuickPlayItemType::RowerWorkoutUI ||
      type == QuickPlayItemType::FreeRowUI || type == QuickPlayItemType::UserActivityUI)
    friendObj->SetActive(false);
  totalNumText->SetText(Tr("PeopleWithUnit", card.olTotalNum));
  friendText->SetText(Tr("Friends: {0}", card.olFriendNum));
  // Without friends in the mode there is no list to open, so the button goes while the counts
  // stay.
  joinButton->gameObject()->SetActive(card.olFriendNum > 0);
  joinButton->onClick.RemoveAllListeners();
  joinButton->onClick.AddListener([t, name] {
    // Only type and name travel; the message's friend list stays empty because the friend panel
    // asks the server for it.
    if (auto* hub = Hub()) hub->Publish(QuickPlayFriendMessage(t, name));
  });
}

// --- group row --------------------------------------------------------------------------------

std::vector<std::vector<size_t>> QuickPlayGroupItem::Columns(const std::vector<QuickPlayInfo>& cards) {
  // Gives indexes into `cards`, one inner list for each column. Styles 1, 2, 2, 2 become {0}, {1,
  // 2}, {3}: a style 1 card stands alone, and two neighbouring style 2 cards share a column. Any
  // other style yields an empty column, which still takes its place in the width.
  std::vector<std::vector<size_t>> out;
  for (size_t i = 0; i < cards.size(); ++i) {
    std::vector<size_t> column;
    if (cards[i].style == 2) {
      column.push_back(i);
      // The increment uses up the partner card, so the loop does not give it a column of its own.
      if (i + 1 < cards.size() && cards[i + 1].style == 2) column.push_back(++i);
    } else if (cards[i].style == 1) {
      column.push_back(i);
    }
    out.push_back(column);
  }
  return out;
}

// Called again for an existing row on each reload. The heading and the button are reused, while
// the columns and their cards are destroyed and made anew, so pointers to a group's cards must not
// be kept across a reload.
void QuickPlayGroupItem::SetContent(const QuickPlayGroup& g) {
  group = g;
  detailButton->onClick.RemoveAllListeners();
  const std::string title = Tr("Detail", g.name);
  const std::string desc = g.desc;
  detailButton->onClick.AddListener([title, desc] {
    if (auto* hub = Hub()) hub->Publish(QuickPlayTipMessage(title, desc));
  });
  nameText->SetText(g.name);
  // The raw pointers are dropped right after the objects, so Cards() cannot walk destroyed
  // columns.
  for (auto* c : columns_) engine::GameObject::Destroy(c);
  columns_.clear();
  const auto columns = Columns(g.list);
  // The group is as wide as its columns (never narrower than its title row); the columns stand
  // side by side from its left edge.
  const float width = std::max(kMinWidth, kColumnPitch * static_cast<float>(columns.size()) - (kColumnPitch - kColumnWidth));
  // The page reads this width when it sets the groups side by side, so it has to be final before
  // this method returns.
  engine::ui::RectTransform::Of(gameObject())->sizeDelta.x = width;
  // The cards keep to the band under the heading; the heading stands over them at the group's
  // left edge, as wide as its name, its "?" right after it.
  engine::ui::RectTransform::Of(content)->sizeDelta = {width, 390};
  nameText->alignment = engine::ui::TextAnchor::MiddleLeft;
  auto* nameRect = engine::ui::RectTransform::Of(nameText->gameObject());
  // Measured after the new name was set. The cap keeps room for the "?" button: at width 620 a
  // long name gets 500 and runs from -310 to 190, and the button, 80 wide and centred at 250, ends
  // at 290, inside the edge at 310.
  const float nameWidth = std::min(nameText->PreferredWidth() + 4, width - 120);
  nameRect->sizeDelta.x = nameWidth;
  nameRect->SetAnchoredPosition({-width / 2 + nameWidth / 2, 240});
  engine::ui::RectTransform::Of(detailButton->gameObject())->SetAnchoredPosition({-width / 2 + nameWidth + 60, 240});
  std::vector<QuickPlayItem*> made;
  for (size_t c = 0; c < columns.size(); ++c) {
    // The column's centre, counted from the group's middle: half a column in from the left edge,
    // then one pitch for each column before it.
    const float x = -width / 2 + kColumnWidth / 2 + kColumnPitch * static_cast<float>(c);
    auto* column = DialogKit::MakeRect(content, "column" + std::to_string(c), {x, 0}, {kColumnWidth, 360});
    columns_.push_back(column);
    for (size_t k = 0; k < columns[c].size(); ++k) {
      const auto& card = g.list[columns[c][k]];
      auto* item = QuickPlayItem::Create(column, "quickPlayItem" + std::to_string(k));
      // The look is set here because it fixes the card's height, which the stacking below reads.
      item->SetContent(card, card.style == 1 ? QuickPlayUIType::MainBig : QuickPlayUIType::MainSmall);
      made.push_back(item);
    }
    // The column's cards one under the other from its top.
    float top = 180;
    // Half the column's 360 is the starting edge. Two small cards of 180 get centres 90 and -100
    // with a gap of 10, ending at -190; one big card of 370 gets centre -5 and ends at the same
    // place.
    for (auto& child : column->children()) {
      auto* rt = engine::ui::RectTransform::Of(child.get());
      rt->SetAnchoredPosition({0, top - rt->sizeDelta.y / 2});
      top -= rt->sizeDelta.y + 10;
    }
  }
  // The cards' heights settle one frame later, after the layout.
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  engine::StartRoutine(
      [](std::vector<QuickPlayItem*> items, std::weak_ptr<engine::GameObject> h) -> engine::Task<void> {
        co_await engine::NextFrame();
        // The group can be destroyed during the one-frame wait, and then there is nothing left to
        // size.
        if (h.expired()) co_return;
        for (auto* item : items)
          item->preferredHeight = item->_uiType == QuickPlayUIType::MainBig ? bigHeight : smallHeight;
      }(made, host),
      host);
}

// Cards come column by column from the left and from top to bottom within a column, which is the
// order of the data. Children that are not cards are passed over.
std::vector<QuickPlayItem*> QuickPlayGroupItem::Cards() const {
  std::vector<QuickPlayItem*> out;
  for (auto* column : columns_)
    for (const auto& child : column->children())
      if (auto* item = child->GetComponent<QuickPlayItem>()) out.push_back(item);
  return out;
}

// --- tip panel --------------------------------------------------------------------------------

void QuickPlayTipUI::SetContent(const std::string& title, const std::string& content) {
  // The close button only deactivates the panel, so each tip reuses the same two texts.
  gameObject()->SetActive(true);
  topText->SetText(title);
  showText->SetText(content);
}

// --- friend panel -----------------------------------------------------------------------------

void FriendInfoItem::SetContent(int type, const FriendInfo& info) {
  _type = type;
  // The row keeps its own copy, so a tap joins the friend the row shows even if the manager's list
  // has changed since.
  _info = info;
  nameText->SetText(info.username);
  descriptionText->SetText(Util::GetLimitNumString(descriptionText, info.title, limitWidth));
}

// The button goes dead before anything else and comes back through Reenable a second later, so
// quick repeated taps cause one jump. That happens whether or not a jump manager was there to take
// the call.
void FriendInfoItem::OnJoin() {
  joinButton->SetInteractable(false);
  Telemetry::SendEventToDataCollection("FriendInfoItem", "joinButton",
                                       json{{"type", _type},
                                            {"matchtype", static_cast<int>(_info.matchType)},
                                            {"cid", _info.cid},
                                            {"pid", _info.pid}}
                                           .dump());
  if (auto* gc = GameController::manager)
    if (auto* jump = gc->Get<QuickJumpManager>())
      jump->Jump(_type, static_cast<int>(_info.matchType), _info.cid, static_cast<int>(_info.pid),
                 static_cast<int>(_info.mode));
  engine::StartRoutine(Reenable(), gameObject()->Handle());
}

engine::Task<void> FriendInfoItem::Reenable() {
  co_await engine::WaitSeconds(1.0);
  joinButton->SetInteractable(true);
}

void QuickPlayFriendUI::SetContent(int type, const std::string& name) {
  // Type and name are stored before the panel is activated, because OnEnable starts the request
  // and its path is built from _type.
  _type = type;
  _name = name;
  topText->SetText(Tr("这些好友正在【{0}】", name));
  gameObject()->SetActive(true);
}

void QuickPlayFriendUI::OnEnable() {
  // Until Build has attached the parts, noFriendObj does not exist yet.
  if (!built) return;
  requestData = false;
  // The page must be back at 1 before the request, as GetRankData puts it into the path and
  // ParseFriendInfo drops a reply whose page differs.
  if (auto* qp = QuickPlayManager::Instance()) qp->page = 1;
  GetRankData(false);
  // The "no friends" notice stays hidden while the list is loading; the reply decides whether it
  // shows.
  noFriendObj->SetActive(false);
}

// `add` true asks for the next page and appends it; false starts the list over. The page number
// comes from the manager, which moves it on after each accepted reply.
void QuickPlayFriendUI::GetRankData(bool add) {
  QuickPlayManager* qp = QuickPlayManager::Instance();
  if (!qp) return;
  if (add && !qp->MoreFriends()) return;  // every page was asked for
  const std::string path = RequestUrl::Format(RequestUrl::getQuickFriendInfoUrl, _type, qp->page);
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  api::ApiCall::GetSplit(
      path,
      [this, host, add](const json& data) -> std::string {
        QuickPlayManager* m = QuickPlayManager::Instance();
        // The panel may be gone when the reply comes, and `this` with it, so the handle is tested
        // before any member is touched. The manager is looked up afresh for the same reason.
        if (host.expired() || !m) return "";
        // Cleared before parsing, so a refused reply does not block the next request.
        requestData = false;
        if (auto err = m->ParseFriendInfo(data, add); !err.empty()) return err;
        InitList();
        noFriendObj->SetActive(m->friendInfoList.empty());
        return "";
      },
      [this, host](int64_t code) {
        engine::Log::Warning("[QuickPlay] friends code ", code);
        // A failure leaves the rows as they are and only frees the flag, so the same page can be
        // asked for again.
        if (!host.expired()) requestData = false;
      },
      [this, host](int64_t code) {
        engine::Log::Warning("[QuickPlay] friends code ", code);
        if (!host.expired()) requestData = false;
      });
}

// Loads the next page, one at a time: requestData stays up until one of GetRankData's callbacks
// takes it down. An empty list has no next page to follow, so nothing is asked for then.
void QuickPlayFriendUI::RequestRankData() {
  if (requestData) return;
  requestData = true;
  QuickPlayManager* qp = QuickPlayManager::Instance();
  if (qp && !qp->friendInfoList.empty()) {
    GetRankData(true);
    // GetRankData returns without a request in this case, so no callback would clear the flag and
    // it would stay up.
    if (!qp->MoreFriends()) requestData = false;  // nothing was asked for
  } else {
    requestData = false;
  }
}

// Fits the rows to the friend list by adding or destroying at the end, then refills them all.
// Without a manager the list counts as empty and the rows go.
void QuickPlayFriendUI::InitList() {
  QuickPlayManager* qp = QuickPlayManager::Instance();
  const size_t n = qp ? qp->friendInfoList.size() : 0;
  while (rows_.size() < n) {
    const size_t i = rows_.size();
    // Rows are 64 high and 70 apart, so rows 0, 1 and 2 sit at -300, -230 and -160.
    auto* row = DialogKit::MakeRect(content, "FriendInfoItem" + std::to_string(i), {0, -300.0f + 70.0f * i}, {600, 64});
    auto* item = row->AddComponent<FriendInfoItem>();
    item->nameText = DialogKit::MakeText(row, "nameText", {-150, 10}, {250, 30});
    item->descriptionText = DialogKit::MakeText(row, "descriptionText", {-150, -20}, {232, 30});
    item->joinButton = DialogKit::MakeButton(row, "joinButton", {220, 0}, {120, 50}, "").first;
    // Attached once, when the row is made. OnJoin reads the row's current friend at the tap, so
    // refilling the row needs no new listener.
    item->joinButton->onClick.AddListener([item] { item->OnJoin(); });
    rows_.push_back(row);
  }
  while (rows_.size() > n) {
    engine::GameObject::Destroy(rows_.back());
    rows_.pop_back();
  }
  for (size_t i = 0; i < rows_.size(); ++i) UpdateItemMethod(rows_[i]->GetComponent<FriendInfoItem>(), i);
}

// An index beyond the list is ignored, so a row is not filled from a friend that is no longer
// there.
void QuickPlayFriendUI::UpdateItemMethod(FriendInfoItem* row, size_t index) {
  QuickPlayManager* qp = QuickPlayManager::Instance();
  if (!row || !qp || index >= qp->friendInfoList.size()) return;
  row->SetContent(_type, qp->friendInfoList[index]);
}

// Row order matches friendInfoList, since InitList fills row i from friend i.
std::vector<FriendInfoItem*> QuickPlayFriendUI::Rows() const {
  std::vector<FriendInfoItem*> out;
  for (auto* r : rows_) out.push_back(r->GetComponent<FriendInfoItem>());
  return out;
}

// --- page -------------------------------------------------------------------------------------

QuickPlayUI* QuickPlayUI::Build(engine::GameObject* parent) {
  // The component is added before its children exist, so everything it needs while enabled waits
  // for built_ near the end.
  auto go = engine::GameObject::Create("QuickPlayUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<QuickPlayUI>();
  PageGround::MakeGround(g);
  p->backButton = DialogKit::MakeBackButton(g, "backButton").first;
  DialogKit::MakePageTitle(g, "titleText", Tr("Modes"));
  auto* scroll = DialogKit::MakeRect(g, "scrollRect", {0, -40}, {1920, 900});
  p->groupContent = DialogKit::MakeRect(scroll, "groupContent", {0, -100}, {1900, 600});
  p->subContent = DialogKit::MakeRect(scroll, "subContent", {0, 350}, {1900, 200});
  auto* tip = DialogKit::MakeRect(g, "QuickPlayTipUI", {0, 0}, {800, 600});
  PageGround::MakePopup(tip, {800, 600});
  p->tipUI = tip->AddComponent<QuickPlayTipUI>();
  p->tipUI->topText = DialogKit::MakeText(tip, "topText", {0, 250}, {700, 40});
  p->tipUI->showText = DialogKit::MakeText(tip, "showText", {0, 0}, {700, 400});
  p->tipUI->closeButton = DialogKit::MakeButton(tip, "closeButton", {350, 250}, {60, 60}, "X").first;
  p->tipUI->closeButton->onClick.AddListener([tip] { tip->SetActive(false); });
  auto* fr = DialogKit::MakeRect(g, "QuickPlayFriendUI", {0, 0}, {800, 800});
  PageGround::MakePopup(fr, {800, 800});
  // Deactivated before its component is added, so building the page does not ask for friends.
  fr->SetActive(false);
  auto* f = fr->AddComponent<QuickPlayFriendUI>();
  f->topText = DialogKit::MakeText(fr, "topText", {0, 350}, {700, 40});
  f->closeButton = DialogKit::MakeButton(fr, "closeButton", {350, 350}, {60, 60}, "X").first;
  f->lookButton = DialogKit::MakeButton(fr, "lookButton", {0, -350}, {200, 60}, Tr("Take a look")).first;
  f->content = DialogKit::MakeRect(fr, "content", {0, 0}, {700, 600});
  f->noFriendObj = DialogKit::MakeRect(fr, "noFriendObj", {0, 0}, {400, 100});
  f->closeButton->onClick.AddListener([fr] {
    fr->SetActive(false);
    // Closing the panel makes the page reload, which brings fresh friend counts to the cards.
    if (auto* hub = Hub()) hub->Publish(QuickPlayUIRefreshMessage{});
  });
  // Type and name are read from the panel at the tap, so this one listener serves whichever card
  // opened it. Unlike the close button it asks for no reload, since it goes on into the mode.
  f->lookButton->onClick.AddListener([f, fr] {
    fr->SetActive(false);
    Util::Join(f->_type, f->_name);
  });
  // Set only once the last part is in place, as OnEnable relies on them.
  f->built = true;
  p->friendUI = f;
  tip->SetActive(false);
  p->backButton->onClick.AddListener([p] { p->OnBack(); });
  p->built_ = true;
  // An enable that came while the page was being built was ignored, so an active page gets its
  // first load here.
  if (g->activeInHierarchy()) p->OnEnable();
  return p;
}

void QuickPlayUI::Awake() {
  instance = this;
  auto* hub = Hub();
  if (!hub) return;
  // The handlers use tipUI and friendUI, which Build sets after Awake may have run; messages come
  // from taps on cards and groups, which exist only after a load.
  subs_.push_back(hub->Subscribe<QuickPlayTipMessage>([this](const QuickPlayTipMessage& m) {
    tipUI->SetContent(m.title, m.content);
  }));
  subs_.push_back(hub->Subscribe<QuickPlayFriendMessage>([this](const QuickPlayFriendMessage& m) {
    friendUI->SetContent(m.type, m.name);
  }));
  subs_.push_back(hub->Subscribe<QuickPlayUIRefreshMessage>([this](const auto&) { SetUI(); }));
}

// The subscriptions capture `this`, so they have to leave the hub before the page is gone.
// `instance` is cleared only if no newer page has taken it.
void QuickPlayUI::OnDestroy() {
  if (auto* hub = Hub())
    for (auto& t : subs_) hub->Unsubscribe(t);
  subs_.clear();
  if (instance == this) instance = nullptr;
}

void QuickPlayUI::OnEnable() {
  if (!built_) return;
  SetUI();
}

void QuickPlayUI::SetUI() {
  ResetDeviceCheck();
  auto* net = NetworkController::manager;
  // Leaves before the overlay goes up: the request is what hides it, and without a network
  // controller there is no request.
  if (!net) return;
  api::ApiCall::ShowOverlay();
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  // The request hides the overlay and shows the failure itself; the cards stay as they were.
  net->GetStratPageInfo([this, host] {
    if (host.expired()) return;
    // Counts the replies that found the page still alive, whether or not a manager was there to
    // show them.
    ++loads;
    // The reply is read from the content store, not from an argument, so the race data and the
    // cards both come from what the request left there.
    if (auto* qp = QuickPlayManager::Instance()) qp->AdoptMusicMatch();
    SetContent();
  });
}

// Brings the page in line with the manager's lists. Row i shows group i and lower card i shows
// entry i; missing ones are made, surplus ones are destroyed from the end, and the rest are
// refilled in place.
void QuickPlayUI::SetContent() {
  QuickPlayManager* qp = QuickPlayManager::Instance();
  if (!qp) return;
  size_t i = 0;
  for (; i < qp->mainGroup.size(); ++i) {
    // The list grows by one at a time, so the index can only meet its end, not pass it.
    if (i == groups_.size()) {
      auto* row = DialogKit::MakeRect(groupContent, "groupItem" + std::to_string(i), {-600.0f + 640.0f * i, 0}, {620, 600});
      auto* item = row->AddComponent<QuickPlayGroupItem>();
      item->nameText = DialogKit::MakeText(row, "nameText", {0, -280}, {400, 40});
      item->detailButton = DialogKit::MakeButton(row, "detailButton", {250, -280}, {80, 40}, "?").first;
      item->content = DialogKit::MakeRect(row, "content", {0, 20}, {620, 520});
      groups_.push_back(row);
    }
    groups_[i]->GetComponent<QuickPlayGroupItem>()->SetContent(qp->mainGroup[i]);
  }
  // Surplus rows go before the widths are added up, or they would push the remaining groups off
  // centre.
  while (groups_.size() > qp->mainGroup.size()) {
    engine::GameObject::Destroy(groups_.back());
    groups_.pop_back();
  }
  // The groups left to right, each as wide as its columns, the whole row in the page's middle
  // as the row of cards above it is.
  float total = 0;
  // Each group adds its width and a gap of 20, and the last gap is taken off again. Widths 620 and
  // 1000 give a total of 1660 and a left edge of -820, so the centres fall at -510 and 320 and the
  // row ends at 820.
  for (auto* row : groups_) total += engine::ui::RectTransform::Of(row)->sizeDelta.x + 20;
  float left = -std::max(0.0f, total - 20) / 2;
  for (auto* row : groups_) {
    auto* rt = engine::ui::RectTransform::Of(row);
    rt->SetAnchoredPosition({left + rt->sizeDelta.x / 2, 0});
    left += rt->sizeDelta.x + 20;
  }
  for (i = 0; i < qp->subPageInfoList.size(); ++i) {
    if (i == subs_cards_.size()) {
      auto* item = QuickPlayItem::Create(subContent, "subItem" + std::to_string(i));
      subs_cards_.push_back(item->gameObject());
    }
    subs_cards_[i]->GetComponent<QuickPlayItem>()->SetContent(qp->subPageInfoList[i], QuickPlayUIType::Sub);
    // The cards side by side about the page's middle.
    const float middle = (static_cast<float>(qp->subPageInfoList.size()) - 1) / 2;
    // Three cards have middle 1 and stand at -320, 0 and 320; four have middle 1.5 and stand at
    // -480, -160, 160 and 480. Reused cards are moved too, as the middle shifts with the number of
    // cards.
    subs_cards_[i]->transform().SetLocalPosition({320.0f * (static_cast<float>(i) - middle), 0, 0});
  }
  while (subs_cards_.size() > qp->subPageInfoList.size()) {
    engine::GameObject::Destroy(subs_cards_.back());
    subs_cards_.pop_back();
  }
}

// Hides the page before telling the home page, then freezes the camera orbit and turns the camera
// back to no rotation. A scene without "Camera_00" skips the last step.
void QuickPlayUI::OnBack() {
  ResetDeviceCheck();
  if (UIManager::instance) UIManager::instance->HidePage(UIPageType::QuickPlayUI);
  if (auto* hub = Hub()) hub->Publish(HomepageUIMessage{});
  CmeraOrbit::IsFreeze = true;
  if (auto* cam = engine::GameObject::FindObject("Camera_00")) cam->transform().SetLocalRotation(engine::Quaternion::Identity());
}

// Position i matches mainGroup[i] as of the last SetContent.
std::vector<QuickPlayGroupItem*> QuickPlayUI::Groups() const {
  std::vector<QuickPlayGroupItem*> out;
  for (auto* g : groups_) out.push_back(g->GetComponent<QuickPlayGroupItem>());
  return out;
}

// Position i matches subPageInfoList[i] as of the last SetContent.
std::vector<QuickPlayItem*> QuickPlayUI::SubCards() const {
  std::vector<QuickPlayItem*> out;
  for (auto* c : subs_cards_) out.push_back(c->GetComponent<QuickPlayItem>());
  return out;
}

// --- slide-in ---------------------------------------------------------------------------------

void QuickPlayAnim::GetStartAndEndPos() {
  // Takes the buttons' present places as the end of the slide, so it must run while they stand
  // where the layout put them. With an end x of 100 and an offset of -500 the start is -400; a
  // second call before the slide would take -400 for the end.
  if (!leftBtn || !rightBtn) return;
  leftEnd = leftBtn->transform().localPosition();
  rightEnd = rightBtn->transform().localPosition();
  leftStart = {leftEnd.x + animPosOffset.x, leftEnd.y + animPosOffset.y, leftEnd.z + animPosOffset.z};
  rightStart = {rightEnd.x + animPosOffset.x, rightEnd.y + animPosOffset.y, rightEnd.z + animPosOffset.z};
  SetStartPos();
}

// Puts both buttons back at the start, so the slide can be played again without measuring anew.
// GetStartAndEndPos has to have run before.
void QuickPlayAnim::SetStartPos() {
  if (!leftBtn || !rightBtn) return;
  leftBtn->transform().SetLocalPosition(leftStart);
  rightBtn->transform().SetLocalPosition(rightStart);
}

// Both slides start from stored positions, so GetStartAndEndPos comes first. The right button
// follows the left by animTimeOffest.
void QuickPlayAnim::CutInAnimPlay() {
  if (!leftBtn || !rightBtn) return;
  engine::StartRoutine(Slide(leftBtn, leftStart, leftEnd, 0), gameObject()->Handle());
  engine::StartRoutine(Slide(rightBtn, rightStart, rightEnd, animTimeOffest), gameObject()->Handle());
}

engine::Task<void> QuickPlayAnim::Slide(engine::GameObject* go, engine::Vector3 from, engine::Vector3 to, float delay) {
  if (delay > 0) co_await engine::WaitSeconds(delay);
  // The clock is read after the delay, so the waiting time does not shorten the slide.
  const double start = engine::Time::time();
  for (;;) {
    const float t = std::min(1.0f, static_cast<float>((engine::Time::time() - start) / animTime));
    // Fast at first, then slowing: halfway through the time e is 0.75, so a move from 0 to 200
    // already stands at 150.
    const float e = 1 - (1 - t) * (1 - t);  // out-quad
    go->transform().SetLocalPosition({from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e,
                                     from.z + (to.z - from.z) * e});
    // Tested after the position is set. As t is capped at 1, the last step puts the button at its
    // end even if a slow frame overshoots animTime.
    if (t >= 1) co_return;
    co_await engine::NextFrame();
  }
}

}  // namespace quorin
