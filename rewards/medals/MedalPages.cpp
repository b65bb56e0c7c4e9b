/*
 * Builds the medal wall, the detail page, the share card and the change dialog, and fills them
 * from the social store and from MedalController. A click on a cell stores its medal as the
 * controller's currentMedal; OpenDetail then has the medal changed and shows the detail page,
 * which reads currentMedal, as does the share button when it fills the share card. Requests and
 * events go to the hooks where they are set, otherwise to the network controller and telemetry.
 * Art and replies can arrive after their page is gone, which is what the Alive checks in the
 * callbacks are for.
 */
#include "rewards/medals/MedalPages.h"
#include "foundation/Shown.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"
#include "engine/media/ScreenCapture.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "foundation/WordJoin.h"
#include "home/previews/ScreenshortTool.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "account/pages/ProfileMessages.h"
#include "rewards/RewardTexts.h"
#include "rewards/medals/MedalController.h"
#include "rewards/medals/MedalManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/HubMessages.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"

namespace quorin {

using engine::Log;
namespace ui = engine::ui;

namespace {

// Names are cut to this width, 20 less than the 240 of the cell and its label, so neighbours in a
// row do not run together.
constexpr int kNameWidth = 220;

// The wall's static hooks also serve the detail page and the share card, so setting them in one
// place covers the events of all three.
MedalPageHooks& Hooks() { return MedalInfoUI::hooks; }

// A hook replaces the telemetry call; the event is not sent twice.
void DataEvent(const std::string& page, const std::string& name, const std::string& body) {
  if (Hooks().dataEvent) return Hooks().dataEvent(page, name, body);
  Telemetry::SendEventToDataCollection(page, name, body);
}

void ButtonEvent(const std::string& page, const std::string& name, const std::string& body) {
  if (Hooks().buttonEvent) return Hooks().buttonEvent(page, name, body);
  Telemetry::SendButtonClickEvent(page, name, body);
}

// With neither a hook nor a network controller, arrived is not called, so nothing essential to
// leaving a page may wait for it.
void RequestHome(std::function<void()> arrived) {
  if (Hooks().requestHome) return Hooks().requestHome(std::move(arrived));
  if (auto* net = NetworkController::manager) net->RequestHomepageMsg(arrived, arrived, {});
}

// Whether the object behind `go` still exists.
std::function<bool()> Alive(engine::GameObject* go) {
  // A weak pointer, so a pending callback does not keep a closed page alive. The object must
  // already be owned by a shared_ptr, or shared_from_this has nothing to share.
  std::weak_ptr<engine::GameObject> w = go->shared_from_this();
  return [w] { return !w.expired(); };
}

// This table and the two below share one order, the medal type's number: type 1 is "Trip
// distance", "Accumulated mileage" and "Km". An entry added or moved in one has to be matched in
// the others.
const char* const kTypeNames[] = {"Heat consumption",     "Trip distance",      "Climb height",     "Heartbeat record",
                                  "Cumulative movement", "Win the championship", "Training madman", "Professional knight",
                                  "Group training",      "Equipment Club"};
const char* const kHeads[] = {"Cumulative calorie consumption",
                              "Accumulated mileage",
                              "Cumulative climb altitude",
                              "Accumulatively record the number of heartbeats",
                              "Cumulative exercise days",
                              "Accumulated number of championship",
                              "Accumulated training times",
                              "Accumulated number of group matches",
                              "Accumulated number of regiment completed",
                              ""};
const char* const kUnits[] = {"Kilocal", "Km", "m", "times", "day", "session", "times", "session", "session", ""};

// The pointer carries no length, so a table passed here must have ten entries. A type outside 0 to
// 9, such as -1 or 10, gives an empty text.
std::string ByType(const char* const* table, int t) { return t >= 0 && t <= 9 ? table[t] : ""; }

}  // namespace

// --- cells and groups ------------------------------------------------------------------------------

namespace {
constexpr const char* kMedalPlaceholder = "Cover/Placeholder";
}  // namespace

MedalItem* MedalItem::Build(engine::GameObject* parent, bool inertCell) {
  auto* go = DialogKit::MakeRect(parent, "MedalItem", {0, 0}, {240, 280});
  auto* cell = go->AddComponent<MedalItem>();
  cell->inert = inertCell;
  cell->button = go->AddComponent<ui::Button>();
  cell->medalIcon = DialogKit::MakeImage(go, "medalIcon", {0, 30}, {200, 200});
  cell->medalIcon->sprite = kMedalPlaceholder;  // until (or unless) the medal's art is here
  cell->medalNew = DialogKit::MakeImage(go, "medalNew", {90, 120}, {24, 24}, {0.9f, 0.2f, 0.2f, 1});
  cell->medalName = DialogKit::MakeText(go, "medalName", {0, -110}, {240, 40}, "", 20);
  cell->medalNew->gameObject()->SetActive(false);
  // The listener is added to inert cells as well and OnClick does the refusing. The raw pointer
  // relies on the button and the cell living on the same object.
  cell->button->onClick.AddListener([cell] { cell->OnClick(); });
  return cell;
}

void MedalItem::SetContent(const api::MedalInfo& medal, std::function<void(MedalItem*)> callback) {
  // A copy, because the store's list can be replaced by a later answer while the cell is still on
  // show, and OnClick hands this medal on.
  info = medal;
  clickCallback = std::move(callback);
  auto alive = Alive(gameObject());
  // The name is captured by value, since the medal reference may be gone by the time the art
  // arrives.
  MedalController::LoadArt(medal.rid, [this, alive, name = medal.name](std::shared_ptr<engine::Sprite> icon) {
    if (!alive()) return;
    if (!icon) {
      // No art: no name, and the placeholder in the icon's place.
      PictureHolder::Show(medalIcon, nullptr);
      // Set after Show has cleared the icon, so that the placeholder is what remains.
      medalIcon->sprite = kMedalPlaceholder;
      medalName->SetText("");
      return;
    }
    PictureHolder::Show(medalIcon, icon);
    // The name waits for the art: a new cell shows the placeholder without a name until the loader
    // answers.
    medalName->SetText(Util::GetLimitNumString(medalName, name, kNameWidth));
  });
  // The new mark does not wait for the art, so it is right even while the picture loads or when it
  // cannot be loaded.
  SetNewState(IsNewMedal(medal));
}

void MedalItem::SetNewState(bool isNew) { medalNew->gameObject()->SetActive(isNew); }

void MedalItem::OnClick() {
  if (inert) return;
  // Stored before the callback runs, because the callback leads to the detail page and that page
  // takes its medal from currentMedal.
  if (MedalController::instance) MedalController::instance->currentMedal = info;
  if (clickCallback) clickCallback(this);
}

MedalTypeItem* MedalTypeItem::Build(engine::GameObject* parent, bool inertGroup) {
  auto* go = DialogKit::MakeRect(parent, "MedalTypeItem", {0, 0}, {kGroupWidth, 340});
  auto* group = go->AddComponent<MedalTypeItem>();
  group->inert = inertGroup;
  // Positions are centres, so half of the label's 400 is added to put its left edge on the group's
  // left edge.
  group->typeName = DialogKit::MakeText(go, "typeName", {-kGroupWidth / 2 + 200, 145}, {400, 40}, "", 24);
  group->typeName->alignment = ui::TextAnchor::MiddleLeft;  // over the first medal's left edge
  group->contentParent = DialogKit::MakeRect(go, "contentParent", {0, -25}, {kGroupWidth, 290});
  return group;
}

// Adds cells to the children already there; the wall calls it once on each newly built group.
void MedalTypeItem::SetContent(const std::string& medalType, const std::vector<api::MedalInfo>& medalList,
                               std::function<void(MedalItem*)> action) {
  typeName->SetText(medalType);
  int owned = 0;
  for (const auto& m : medalList) {
    auto* cell = MedalItem::Build(contentParent, inert);
    cell->SetContent(m, action);
    // Moves won medals to the front and keeps their order. For locked A, won B, locked C, won D
    // the cells become B, A, then B, D, A, C, as owned counts 0 and 1.
    if (m.is_has) cell->gameObject()->SetSiblingIndex(owned++);
  }
  // Collected again from the children, since the moves above changed their order and the layout
  // below places cells by index.
  cells.clear();
  for (int i = 0; i < contentParent->ChildCount(); ++i)
    if (auto* c = contentParent->Child(i)->GetComponent<MedalItem>()) cells.push_back(c);
  // Rows of two, in shown order, under the group's name: the group is as tall as its rows.
  const int rows = std::max(1, static_cast<int>((cells.size() + kPerRow - 1) / kPerRow));
  // The row count rounds up: three cells give (3 + 2 - 1) / 2 = 2 rows. An empty list still gets
  // one row, so the group does not shrink to its head.
  const float height = kHeadHeight + kRowHeight * static_cast<float>(rows);
  ui::RectTransform::Of(gameObject())->sizeDelta = {kGroupWidth, height};
  // Centres the name within the head strip at the top of the group.
  ui::RectTransform::Of(typeName->gameObject())->SetAnchoredPosition({-kGroupWidth / 2 + 200, height / 2 - kHeadHeight / 2});
  auto* content = ui::RectTransform::Of(contentParent);
  content->sizeDelta = {kGroupWidth, height - kHeadHeight};
  // The content is shorter than the group by the head, so its centre moves down by half a head to
  // leave that strip free.
  content->SetAnchoredPosition({0, -kHeadHeight / 2});
  // Columns are centred 140 and 390 from the left edge, which leaves 10 between cells 240 wide.
  // Cell 3 has column 3 % 2 = 1 and row 3 / 2 = 1, the right one of the second row.
  for (size_t i = 0; i < cells.size(); ++i) {
    const float col = static_cast<float>(i % kPerRow), row = static_cast<float>(i / kPerRow);
    ui::RectTransform::Of(cells[i]->gameObject())
        ->SetAnchoredPosition({-kGroupWidth / 2 + 140 + 250 * col, (height - kHeadHeight) / 2 - kRowHeight / 2 - kRowHeight * row});
  }
}

// Meaningful after SetContent; before it, this is the 340 given by Build and not the height of the
// rows.
float MedalTypeItem::Height() const { return ui::RectTransform::Of(gameObject())->sizeDelta.y; }

std::string MedalTypeItem::GetNameByType(int medalType) { return ByType(kTypeNames, medalType); }

// --- walls -----------------------------------------------------------------------------------------

namespace {
// The wall's left edge, where its count and its first column of groups begin.
constexpr float kCountLeft = -800;
}  // namespace

MedalInfoUI* MedalInfoUI::Build(engine::GameObject* parent, bool inertWall) {
  auto* go = DialogKit::MakeRect(parent, inertWall ? "UserMedalInfoUI" : "MedalInfoUI", {0, 0}, {1600, 900});
  // Made inactive before the component is added, so OnEnable cannot run while contentParent and
  // the inert flag are still unset.
  go->SetActive(false);
  auto* wall = go->AddComponent<MedalInfoUI>();
  wall->inert = inertWall;
  // "1/6 medals": the count won, then the total at once after it, from the groups' left edge.
  wall->getCountText = DialogKit::MakeText(go, "getCountText", {inertWall ? -660.0f : kCountLeft + 100, 400}, {200, 50}, "", 32);
  wall->getCountText->alignment = ui::TextAnchor::MiddleLeft;
  // An inert wall has no totalCountText, so code that touches it has to stay in the branch for the
  // rider's own wall.
  if (!inertWall) {
    wall->totalCountText = DialogKit::MakeText(go, "totalCountText", {kCountLeft + 160, 396}, {240, 50}, "", 24);
    wall->totalCountText->alignment = ui::TextAnchor::MiddleLeft;
  }
  auto* view = DialogKit::MakeRect(go, "Scroll View", {0, -50}, {1600, 800});
  view->AddComponent<ui::RectMask2D>();  // medals scrolled out of the wall are cut at its edges
  wall->scroll = view->AddComponent<ui::ScrollRect>();
  wall->contentParent = DialogKit::MakeRect(view, "Content", {0, 0}, {1600, 800});
  return wall;
}

void MedalInfoUI::OnEnable() {
  if (inert) return;  // filled by the user page
  // Emptied first: a list that cannot be fetched leaves the wall empty, not stale.
  Util::DeleteChildren(contentParent);
  groups.clear();
  DataEvent("MedalDetailsUI", "open", R"({"from":"MyInfo"})");
  auto alive = Alive(gameObject());
  auto parsed = [this, alive] {
    // The reply may find the page closed. Filling a hidden wall would undo the emptying in
    // OnDisable, and the next opening asks for the list again anyway. The alive check must come
    // first, as gameObject() needs a living wall.
    if (alive() && gameObject()->activeInHierarchy()) SetContent();
  };
  if (hooks.requestList) return hooks.requestList(parsed);
  if (auto* net = NetworkController::manager) net->RequestMedalList(parsed);
}

// Scrolls back to the top and drops the cells, with groups cleared alongside because its pointers
// lead to deleted objects. An inert wall is emptied too and OnEnable does not refill it, so the
// user page has to call SetContent after each opening.
void MedalInfoUI::OnDisable() {
  if (scroll) scroll->SetNormalizedPosition({0, 1});
  Util::DeleteChildren(contentParent);
  groups.clear();
}

void MedalInfoUI::SetContent() {
  // Emptied here as well, so a second call, such as a repeated reply, replaces the groups and does
  // not stack them.
  Util::DeleteChildren(contentParent);
  groups.clear();
  const api::MedalList& list = SocialApi::socialData.medals;
  if (inert) {
    // The count stands alone until the language texts give it its sentence.
    const std::string count = std::to_string(list.getMedalCount);
    getCountText->SetText(I18N::GetText("userPageMedalCount").empty() ? count : RewardText::Format("userPageMedalCount", count));
  } else {
    getCountText->SetText(std::to_string(list.getMedalCount));
    totalCountText->SetText(Util::JoinWords("/" + std::to_string(list.totalMedalCount), RewardText::Get("Pieces")));
    // The count as wide as its figures, the total right after it.
    auto* count = ui::RectTransform::Of(getCountText->gameObject());
    // Measured after the text is set. A count 40 wide is centred at -800 + 20 = -780, and the
    // total, 240 wide, at -800 + 40 + 120 = -640, so its left edge is -760, where the count ends.
    count->sizeDelta.x = getCountText->PreferredWidth() + 2;
    count->SetAnchoredPosition({kCountLeft + count->sizeDelta.x / 2, 400});
    auto* total = ui::RectTransform::Of(totalCountText->gameObject());
    total->SetAnchoredPosition({kCountLeft + count->sizeDelta.x + total->sizeDelta.x / 2, 396});
  }
  // The groups in three columns, each next group under the shortest column.
  float used[3] = {0, 0, 0};
  const float top = 400;
  for (size_t i = 0; i < list.medalTypeSortList.size(); ++i) {
    auto it = list.medalDic.find(list.medalTypeSortList[i]);
    // A type that is listed but has no medals takes no place in the columns.
    if (it == list.medalDic.end()) continue;
    auto* group = MedalTypeItem::Build(contentParent, inert);
    // Titles run parallel to the sort list by index, so i must keep counting over skipped types. A
    // title list that is too short gives a group without a name.
    const std::string title = i < list.medalTypeSimList.size() ? list.medalTypeSimList[i] : "";
    group->SetContent(title, it->second, inert ? std::function<void(MedalItem*)>() : &MedalInfoUI::OpenDetail);
    // Among equal columns the first wins, so the first three groups go from left to right. With
    // groups of 300, 600 and 300 the columns stand at 320, 620 and 320, and the fourth goes to the
    // left one.
    const int col = static_cast<int>(std::min_element(std::begin(used), std::end(used)) - std::begin(used));
    // Read after SetContent, which is what gives the group its final height.
    const float h = group->Height();
    // Columns are centred at -540, 0 and 540. The y is the group's centre: a first group 300 high
    // sits at 400 - 0 - 150 = 250.
    ui::RectTransform::Of(group->gameObject())
        ->SetAnchoredPosition({540.0f * static_cast<float>(col - 1), top - used[col] - h / 2});
    // The 20 is the gap to the next group in the same column.
    used[col] += h + 20;
    groups.push_back(group);
  }
}

void MedalInfoUI::OpenDetail(MedalItem* cell) {
  MedalController* mc = MedalController::instance;
  if (!mc) return;
  // Copied, since showing another page can disable the wall and delete the cell while this
  // function still needs the medal.
  const api::MedalInfo medal = cell->info;
  // The page is shown from the callback, so it opens after the controller has changed to this
  // medal.
  mc->ChangeMedal(medal.rid, [] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MedalDetailsUI);
  });
  // Viewing is reported for a won medal that has not been seen; a view_at of 0 marks it as unseen.
  if (!medal.is_has || medal.view_at != 0) return;
  auto alive = Alive(cell->gameObject());
  // Runs when the report is answered. The mark is changed if the cell still exists, while the
  // store needs just the copied mid and is updated either way.
  auto seen = [cell, alive, mid = medal.mid] {
    if (alive()) cell->SetNewState(false);
    // The store follows, so a wall built again shows the medal as seen.
    for (auto* list : {&SocialApi::socialData.medals.medaleInfoList})
      for (auto& m : *list)
        if (m.mid == mid && m.view_at == 0) m.view_at = 1;
  };
  if (hooks.viewMedal) return hooks.viewMedal(medal.mid, seen);
  if (auto* net = NetworkController::manager) net->SendViewMedal(medal.mid, seen);
}

// --- detail page -----------------------------------------------------------------------------------

MedalDetailsUI* MedalDetailsUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "MedalDetailsUI");
  auto* page = go->AddComponent<MedalDetailsUI>();
  DialogKit::MakeImage(go, "Bg", {0, 0}, {1920, 1080}, {0.05f, 0.05f, 0.07f, 1});
  page->backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  DialogKit::MakePageTitle(go, "titleText", Tr("MedalDetailTitle"));
  page->homeBtn = DialogKit::MakeButton(go, "homeBtn", {-672, 484}, {120, 64}, Tr("Home")).first;
  page->shareBtn = DialogKit::MakeButton(go, "shareBtn", {0, -440}, {220, 70}, Tr("Share")).first;
  page->medalMask = DialogKit::MakeImage(go, "medalMask", {0, 120}, {420, 420});
  page->medalMask->sprite = kMedalPlaceholder;  // until the medal's picture is here
  page->medalName = DialogKit::MakeText(go, "medalName", {0, -140}, {800, 50}, "", 32);
  page->timeGO = DialogKit::MakeRect(go, "timeGO", {0, -200}, {800, 40});
  page->medalTimeText = DialogKit::MakeText(page->timeGO, "medalTimeText", {0, 0}, {800, 40}, "", 22);
  page->medalProgressText = DialogKit::MakeText(go, "medalProgressText", {0, -260}, {800, 40}, "", 22);
  page->medalRankText = DialogKit::MakeText(go, "medalRankText", {0, -320}, {800, 40}, "", 22);
  // The touch area shares its centre with the 420 picture but is 500 wide, so a drag may begin a
  // little outside the medal.
  auto* touch = DialogKit::MakeRect(go, "medalControl", {0, 120}, {500, 500});
  page->medalControl = touch->AddComponent<MedalControl>();
  page->homeBtn->onClick.AddListener([] {
    if (!UIManager::instance) return;
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
  });
  // The page closes at once, and the refresh message goes out when the home data has arrived, so
  // its receivers do not redraw from the old data.
  page->backBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::MedalDetailsUI);
    RequestHome([] {
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(MedalRefreshMsg{});
    });
  });
  page->shareBtn->onClick.AddListener([] {
    // The medal is read at click time, because the page is built once and shows a different
    // currentMedal on each opening.
    MedalController* mc = MedalController::instance;
    if (!mc) return;
    if (MedalShareUI::instance) MedalShareUI::instance->SetContent(mc->currentMedal);
    ButtonEvent("MedalDetailsUI", "shareBtn", nlohmann::json{{"MedalId", mc->currentMedal.mid}}.dump());
  });
  return page;
}

// The value is multiplied by 1000 for Shown::Date, seconds to milliseconds, so callers pass
// obtain_at as it came. The share card uses it too, which keeps both dates alike.
std::string MedalDetailsUI::ObtainDate(int64_t obtainAt) { return Shown::Date(obtainAt * 1000); }

std::string MedalDetailsUI::GetHeadByType(int medalType) { return ByType(kHeads, medalType); }
std::string MedalDetailsUI::GetUnitByType(int medalType) { return ByType(kUnits, medalType); }

void MedalDetailsUI::OnEnable() {
  MedalController* mc = MedalController::instance;
  if (!mc) return;
  // Touch may still be on from the last opening. It stays off until the turning animation hands
  // over, and for a locked medal it is not turned on at all.
  medalControl->SetTouch(false);
  const bool owned = mc->currentMedal.is_has;
  shareBtn->gameObject()->SetActive(owned);
  timeGO->SetActive(owned);
  // A medal not won has no date: its goal and its holders move up into the date's place.
  const float shift = owned ? 0 : 60;
  // A locked medal's goal moves to -260 + 60 = -200, where timeGO stands, and the holders' line to
  // -260. Both are set on each opening, so a won medal shown next gets its own places back.
  ui::RectTransform::Of(medalProgressText->gameObject())->SetAnchoredPosition({0, -260 + shift});
  ui::RectTransform::Of(medalRankText->gameObject())->SetAnchoredPosition({0, -320 + shift});
  SetContent();
}

void MedalDetailsUI::SetContent() {
  MedalController* mc = MedalController::instance;
  if (!mc) return;
  const api::MedalInfo& m = mc->currentMedal;
  medalName->SetText(m.name);
  medalProgressText->SetText(m.desc);
  // The holders' line says a number or nothing: a medal the list gave no count shows no line
  // with a gap where the count belongs.
  auto rankLine = [&m](const char* key) { return m.rank.empty() ? std::string() : RewardText::Format(key, m.rank); };
  auto alive = Alive(gameObject());
  // A locked medal's own locked art stands in its window: no turning model is drawn for it.
  engine::ui::Image* window = medalMask;
  if (!m.rid.empty() && !m.is_has)
    MedalController::LoadArt(m.rid, [window, alive](std::shared_ptr<engine::Sprite> art) {
      // When the art fails to load, the window keeps the picture it had.
      if (alive() && art) PictureHolder::Show(window, art);
    });
  // A locked medal ends here: it gets no date and no animation, and touch stays off.
  if (!m.is_has) {
    medalRankText->SetText(rankLine("there are {0} knight have received this medal"));
    return;
  }
  medalTimeText->SetText(RewardText::Format("{0} Obtain", ObtainDate(m.obtain_at)));
  medalRankText->SetText(rankLine("the {0} knight to receive this medal"));
  MedalControl* control = medalControl;
  // An owned medal's window shows what the medal camera sees: the turning model, and the touch
  // spin after it.
  medalMask->sprite = MedalController::kMedalPicture;
  medalMask->color = engine::Color::White();
  // Touch is enabled from the animation's callback, so the finger and the animation do not turn
  // the same medal at once.
  mc->PlayRotateAnim(m.rid, [control, alive] {
    if (alive()) control->SetTouch(true);
  });
}

// --- share card ------------------------------------------------------------------------------------

MedalShareUI* MedalShareUI::instance = nullptr;

// Returns the existing card if there is one, so calling it again does no harm. A new card
// registers itself as instance in Awake.
MedalShareUI* MedalShareUI::Create() {
  if (instance) return instance;
  auto go = engine::GameObject::Create("MedalShareUI");
  go->DontDestroyOnLoad();
  go->AddComponent<ui::Canvas>()->sortingOrder = 70;
  auto* card = go->AddComponent<MedalShareUI>();
  // The card in the camera's own units, drawn at the screen's scale (see CalculateRect).
  card->rect = DialogKit::MakeRect(go.get(), "rect", {0, 0}, {card->cameraWidth + 1, card->cameraHeight + 1});
  card->shareBG = DialogKit::MakeImage(card->rect, "shareBG", {0, 0}, {card->cameraWidth + 1, card->cameraHeight + 1});
  card->medalIcon = DialogKit::MakeImage(card->rect, "medalIcon", {-400, 40}, {360, 360});
  card->avatarImg = DialogKit::MakeImage(card->rect, "avatarImg", {200, 220}, {120, 120});
  card->nikeName = DialogKit::MakeText(card->rect, "nikeName", {400, 220}, {300, 50}, "", 30);
  card->medalNameText = DialogKit::MakeText(card->rect, "medalNameText", {300, 80}, {700, 60}, "", 40);
  card->medalTimeText = DialogKit::MakeText(card->rect, "medalTimeText", {300, 0}, {700, 40}, "", 24);
  card->medalRankText = DialogKit::MakeText(card->rect, "medalRankText", {300, -60}, {700, 40}, "", 24);
  card->welcomeText = DialogKit::MakeText(card->rect, "welcomeText", {300, -250}, {900, 40}, "", 24);
  auto cam = engine::GameObject::Create("MedalShareCamera", go.get());
  card->camera = cam->AddComponent<engine::render::Camera>();
  card->camera->depth = -100;
  cam->SetActive(false);  // on only while a card is taken
  // Hidden until the art and the texts are in place; SetContent switches it on just before the
  // picture is taken.
  card->rect->SetActive(false);
  return card;
}

void MedalShareUI::Awake() { instance = this; }

void MedalShareUI::OnDestroy() {
  // Compared first, so destroying an older card does not unregister a newer one.
  if (instance == this) instance = nullptr;
}

void MedalShareUI::OnDisable() { UnloadBGResource(); }

// A missing background is logged and the card is still made, unlike missing medal art, which stops
// the share.
void MedalShareUI::LoadBGResource() {
  auto bg = Resources::LoadSprite(kBackground);
  if (!bg) Log::Warning("[MedalShare] no built-in picture ", kBackground);
  PictureHolder::Show(shareBG, bg);
}

void MedalShareUI::UnloadBGResource() {
  if (shareBG) PictureHolder::Show(shareBG, nullptr);
}

// Starts the whole share: background and avatar first, then the medal's art, and from its callback
// the texts and the screenshot. Nothing is captured until the art has arrived.
void MedalShareUI::SetContent(const api::MedalInfo& info) {
  LoadBGResource();
  auto* gc = GameController::manager;
  const std::string nickname = gc ? gc->userInfo.nickname : "";
  if (gc) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), gc->userInfo.avatar);
  auto alive = Alive(gameObject());
  // The medal and the nickname are captured by value, since the caller passes the controller's
  // currentMedal and that can change before the art is there.
  MedalController::LoadArt(info.rid, [this, alive, info, nickname](std::shared_ptr<engine::Sprite> icon) {
    if (!alive()) return;
    if (!icon) {
      Log::Warning("[MedalShare] the art of ", info.rid, " cannot be loaded; nothing is shared");
      // The card was not shown yet, so giving back the background is all there is to undo.
      UnloadBGResource();
      return;
    }
    PictureHolder::Show(medalIcon, icon);
    nikeName->SetText(nickname);
    welcomeText->SetText(nickname + " " + RewardText::Get("invite you to join QUORIN"));
    medalTimeText->SetText(RewardText::Format("{0} Obtain", MedalDetailsUI::ObtainDate(info.obtain_at)));
    medalRankText->SetText(RewardText::Format("the {0} knight to receive this medal", info.rank));
    medalNameText->SetText(info.name);
    // Activated before the capture starts, or the camera would find no card to draw.
    rect->SetActive(true);
    StartTakeScreenshot();
  });
}

// Works out the card's scale and its rectangle on the screen. The scale follows the width alone:
// on a screen twice as wide as cameraWidth it is 2, the card fills the width, and x adds nothing
// beyond the anchored position. What the height leaves over is split evenly above and below by y.
void MedalShareUI::CalculateRect() {
  const float sw = static_cast<float>(engine::ScreenCapture::screenWidth());
  const float sh = static_cast<float>(engine::ScreenCapture::screenHeight());
  scale = sw / cameraWidth;
  auto* rt = ui::RectTransform::Of(rect);
  // Build made the card one unit larger than the camera's view, and that unit is taken off again
  // here.
  width = rt->sizeDelta.x - 1;
  height = rt->sizeDelta.y - 1;
  x = rt->anchoredPosition().x + (sw - width * scale) / 2;
  y = rt->anchoredPosition().y + (sh - height * scale) / 2;
  rect->transform().SetLocalScale({scale, scale, 1});
}

void MedalShareUI::StartTakeScreenshot() {
  ScreenshortTool::StartAShareFollow();
  // Must come before the capture below, which uses x, y, width, height and scale.
  CalculateRect();
  // Taken once and captured, so the check and the share refer to the same file.
  const std::string file = ScreenshortTool::FileName();
  camera->gameObject()->SetActive(true);
  auto alive = Alive(gameObject());
  StartCoroutine(ScreenshortTool::ScreenCaptureCamera(camera, {x, y, width * scale, height * scale}, [this, alive, file] {
    if (!alive()) return;
    // Switched off before the file is checked, so the camera does not stay on when the picture
    // could not be written.
    camera->gameObject()->SetActive(false);
    std::error_code ec;
    // With the error code passed, an unreadable path counts as no file and does not throw.
    if (!std::filesystem::is_regular_file(file, ec)) {
      Log::Warning("[MedalShare] the card picture was not written");
      return;
    }
    sharedFile = file;
    // The share works from the written file, so the card can be hidden and its background released
    // right after this call.
    ShareUtils::ShareImgByFileName(file, [this] { Share_OnComplete(); });
    rect->SetActive(false);
    UnloadBGResource();
  }));
}

void MedalShareUI::Share_OnComplete() {
  ++shares;
  // Without a platform hook the channel is reported as "Linux".
  const std::string channel = Hooks().platform ? Hooks().platform() : "Linux";
  ButtonEvent("NSShareResultCallback", "OnShareCompleted", nlohmann::json{{"ui", "MedalShareUI"}, {"channel", channel}}.dump());
}

// --- change dialog ---------------------------------------------------------------------------------

ChangeMedalUI* ChangeMedalUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "ChangeMedalUI");
  auto* dlg = go->AddComponent<ChangeMedalUI>();
  dlg->curSelectCntText = DialogKit::MakeText(go, "curSelectCntText", {0, 200}, {300, 50}, "0");
  dlg->confirmBtn = DialogKit::MakeButton(go, "confirmBtn", {-120, -200}, {200, 60}, Tr("OK")).first;
  dlg->closeBtn = DialogKit::MakeButton(go, "closeBtn", {120, -200}, {200, 60}, Tr("Close")).first;
  return dlg;
}

}  // namespace quorin
