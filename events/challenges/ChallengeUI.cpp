/*
 * Builds the challenge page and fills its list of cards from the server's reply. Showing the list
 * panel empties the shared ChallengeManager store and requests the list; the newest reply refills
 * the store and becomes one card per entry. A tap on an unlocked card, or an entry matching
 * SelectedCid, is copied into CurrentChallengeBean before OnJumpTaskPage is called, because the
 * task pages load whatever challenge is current. A tapped competition goes to its own page instead
 * and leaves the current challenge alone.
 */
#include "events/challenges/ChallengeUI.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "events/challenges/ChallengeTaskListPanel.h"
#include "events/challenges/SpinningBikeMatch.h"
#include "foundation/PageGround.h"
#include "foundation/UtilUi.h"
#include "foundation/WordJoin.h"
#include "net/api/EventApi.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"
#include "settings/SettingsMessages.h"

namespace quorin {

// Set by Build and reset by OnDestroy, so a non-null value names the live page. BuildCards reads
// SelectedCid through it and copes with null.
ChallengeUI* ChallengeUI::instance = nullptr;

namespace {

using json = nlohmann::json;

}  // namespace

// --- card ----------------------------------------------------------------------------------------

ChallengeListItem* ChallengeListItem::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ChallengeListItem", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {400, 240};
  auto* card = go->AddComponent<ChallengeListItem>();
  auto* g = go.get();
  card->bgImage = panels::MakeBox(g, "BgImage", {0, 0}, {400, 240}, engine::Color::White(), "Cover/Placeholder")
                      ->GetComponent<engine::ui::Image>();
  // The card's only button sits on this picture, so the picture has to take the pointer hits for
  // the whole 400 x 240 area.
  card->bgImage->raycastTarget = true;
  card->itemButton = card->bgImage->gameObject()->AddComponent<engine::ui::Button>();
  card->titleText = panels::MakeText(g, "TitleText", {20, 20}, {360, 40}, 24, engine::ui::TextAnchor::MiddleLeft);
  // "Ongoing" on a dark badge of its own over the picture, readable on a card of any colour.
  card->goingObj = panels::MakeBox(g, "GoingObj", {270, 64}, {116, 32}, {0.08f, 0.09f, 0.12f, 0.9f});
  panels::MakeText(card->goingObj, "Text", {0, 0}, {116, 32}, 16, engine::ui::TextAnchor::MiddleCenter)->text = Tr("Ongoing");
  // UnlockObj further down fills the same strip (y 190 to 240). SetContent turns on exactly one of
  // the two, by whether the status is 0.
  card->bottomBarObj = panels::MakeNode(g, "BottomBar", {0, 0}, {0, 190}, {400, 50});
  // Each count beside the mark of what it counts: stars, equipment, avatars.
  auto group = [&](const char* name, float x, const char* mark, engine::GameObject** node, engine::ui::Text** text) {
    *node = panels::MakeNode(card->bottomBarObj, name, {0, 0}, {x, 0}, {120, 50});
    panels::MakeBox(*node, "Mark", {4, 10}, {30, 30}, engine::Color::White(), mark);
    *text = panels::MakeText(*node, "Text", {40, 0}, {80, 50}, 18, engine::ui::TextAnchor::MiddleLeft);
  };
  // The three groups have fixed places: hiding one that has nothing to win does not move the
  // others.
  group("Star", 10, "Challenge/star", &card->bottomBarStarGo, &card->bottomBarStarText);
  group("Equip", 140, "Challenge/equip", &card->bottomBarEquipGo, &card->bottomBarEquipText);
  group("Header", 270, "Challenge/avatar", &card->bottomBarHeaderGo, &card->bottomBarHeaderText);
  card->unlockObj = panels::MakeNode(g, "UnlockObj", {0, 0}, {0, 190}, {400, 50});
  card->unlockText = panels::MakeText(card->unlockObj, "UnlockText", {10, 0}, {380, 50}, 18);
  return card;
}

void ChallengeListItem::SetContent(const ChallengeItemBean& bean,
                                   std::function<void(const ChallengeItemBean&)> clickAction) {
  // The tap listener reads this copy, not the entry in the store, so the card still works after
  // Clear() has emptied the store.
  _bean = bean;
  // Without this, filling the same card twice would run the click action twice per tap.
  itemButton->onClick.RemoveAllListeners();
  itemButton->onClick.AddListener([this, clickAction] {
    if (_bean.status != 0 && clickAction) clickAction(_bean);
  });
  if (!bean.thumb.empty()) ImageCache::SetCacheImage(ImageTarget::Of(bgImage), bean.thumb);
  titleText->text = bean.title;
  goingObj->SetActive(bean.status == 2);
  bottomBarObj->SetActive(bean.status != 0);
  // A total of 0 means this challenge has no such reward, so the group is hidden instead of
  // showing "0/0".
  bottomBarStarGo->SetActive(bean.star_num > 0);
  bottomBarStarText->text = std::to_string(bean.stars_get) + "/" + std::to_string(bean.star_num);
  bottomBarEquipGo->SetActive(bean.equipment_num > 0);
  bottomBarEquipText->text = std::to_string(bean.equipments_get) + "/" + std::to_string(bean.equipment_num);
  bottomBarHeaderGo->SetActive(bean.avatar_num > 0);
  bottomBarHeaderText->text = std::to_string(bean.avatars_get) + "/" + std::to_string(bean.avatar_num);
  unlockObj->SetActive(bean.status == 0);
  unlockText->text = bean.unlock.title.empty() ? "" : Util::JoinWords(Tr("Unlock:"), bean.unlock.title);
}

// --- list panel ----------------------------------------------------------------------------------

ChallengeListPanel* ChallengeListPanel::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ChallengeListPanel", parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<ChallengeListPanel>();
  p->backButton = DialogKit::MakeBackButton(go.get(), "BackButton").first;
  DialogKit::MakePageTitle(go.get(), "TitleText", Tr("Challenges"));
  // Three cards a row (1260 wide), the row in the page's middle.
  p->itemParent = panels::MakeNode(go.get(), "ItemParent", {0, 0}, {330, 120}, {1300, 800});
  p->built_ = true;
  return p;
}

// Empties the store that is shared through ChallengeManager as well as the cards.
// CurrentChallengeBean is left as it is, so open task pages keep their challenge.
void ChallengeListPanel::Clear() {
  ChallengeManager::Instance().ChallengeBeans.clear();
  challengeListItems.clear();
  if (itemParent) Util::DeleteChildren(itemParent, 0);
}

void ChallengeListPanel::OnEnable() {
  // Until Build has set every member there is no button to wire and no parent for cards, so
  // earlier calls do nothing.
  if (!built_) return;
  if (!backWired_) {
    backWired_ = true;  // once (the kit's click sound listens to the button too)
    backButton->onClick.AddListener([] {
      if (UIManager::instance)
        UIManager::instance->HidePage(UIPageType::Challenge, [] {
          if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
        });
      // Sent right after the hide is asked for; the homepage message waits for HidePage's
      // callback.
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(RefreshActivity{});
    });
  }
  Clear();
  Request(Mode::Show);
}

void ChallengeListPanel::OnDisable() {
  if (!built_) return;
  Clear();
}

void ChallengeListPanel::OnRefreshList() {
  Clear();
  Request(Mode::Refresh);
}

void ChallengeListPanel::SetData() {
  Clear();
  Request(Mode::SetData);
}

void ChallengeListPanel::Request(Mode mode) {
  // Each request takes the next number, and a reply builds only while its number is still the
  // latest. With requests 2 and 3 under way, reply 2 is dropped even if it arrives last.
  const uint64_t serial = ++serial_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  EventApi().OnRequestChallengeList(
      ChallengeManager::CurrentMachineWord(),
      [this, alive, serial, mode](const json& data) {
        // This check has to stay first: everything after it, serial_ included, reads members of
        // the panel.
        if (alive.expired()) return;
        // An older request answering after a newer one was sent builds nothing.
        if (serial != serial_) {
          engine::Log::Info("[Challenge] an older list reply was dropped");
          return;
        }
        ChallengeManager& store = ChallengeManager::Instance();
        if (mode == Mode::Show) store.ChallengeBeans.clear();
        engine::Log::Info("[Challenge] list: ", data.dump());
        store.ReadList(data);
        if (mode == Mode::SetData) {
          // The first challenge's tasks (a competition has none).
          auto first = std::find_if(store.ChallengeBeans.begin(), store.ChallengeBeans.end(),
                                    [](const ChallengeItemBean& b) { return !b.IsCompetition(); });
          if (first == store.ChallengeBeans.end()) {
            engine::Log::Info("[Challenge] the list is empty: nothing to open");
          } else {
            // Copied, because showing the panel a few lines further down runs OnEnable, which
            // clears the store this entry lives in.
            store.CurrentChallengeBean = *first;
            if (OnJumpTaskPage) OnJumpTaskPage();
          }
          // Showing a hidden panel runs OnEnable, which sends a Show request of its own, and that
          // reply builds the cards. A panel already visible gets no OnEnable, so its cards are
          // built here.
          if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
          else BuildCards(false);
          return;
        }
        BuildCards(mode == Mode::Show);
      },
      {});
}

void ChallengeListPanel::OpenCompetition(int32_t id) {
  // Stored before the page is shown, so the id is already there when the page opens.
  SpinningBikeMatch::jumpToCompetitionId = id;
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::SpinningBikeMatch);
}

// Rebuilds all cards from the store. SelectedCid is looked at only for a Show reply; a refresh or
// SetData reply leaves it set for the next showing.
void ChallengeListPanel::BuildCards(bool consultSelected) {
  ChallengeManager& store = ChallengeManager::Instance();
  challengeListItems.clear();
  Util::DeleteChildren(itemParent, 0);
  bool matched = false;
  ChallengeUI* page = ChallengeUI::instance;
  for (size_t i = 0; i < store.ChallengeBeans.size(); ++i) {
    const ChallengeItemBean& bean = store.ChallengeBeans[i];
    ChallengeListItem* card = ChallengeListItem::Build(itemParent);
    // Three columns with 30 between cards: entry 4 is column 1, row 1, so it stands at x 430, y
    // 270.
    panels::Place(card->gameObject(), {0, 0}, {430.0f * static_cast<float>(i % 3), 270.0f * static_cast<float>(i / 3)},
                  {400, 240});
    card->SetContent(bean, [this](const ChallengeItemBean& b) {
      if (b.IsCompetition()) return OpenCompetition(b.cid);
      ChallengeManager::Instance().CurrentChallengeBean = b;
      if (OnJumpTaskPage) OnJumpTaskPage();
    });
    challengeListItems.push_back(card);
    if (consultSelected && page && page->SelectedCid != 0 && page->SelectedCid == bean.cid) {
      matched = true;
      // Used up at the first match, so a second entry with the same cid does not match and the
      // next showing does not open the tasks again.
      page->SelectedCid = 0;
      store.CurrentChallengeBean = bean;
    }
  }
  // Opened only after the loop, once every card is in place.
  if (matched && OnJumpTaskPage) OnJumpTaskPage();
}

// --- page shell ----------------------------------------------------------------------------------

ChallengeUI* ChallengeUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ChallengeUI", parent);
  // A page that is still alive wins: the new object is destroyed before it gets a ChallengeUI
  // component, so instance is not touched.
  if (instance && instance->gameObject() && !instance->gameObject()->destroyed()) {
    engine::GameObject::Destroy(go.get());
    return nullptr;
  }
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* page = go->AddComponent<ChallengeUI>();
  PageGround::MakeGround(go.get());
  instance = page;
  page->challengeListPanel = ChallengeListPanel::Build(go.get());
  page->challengeTaskListPanel = ChallengeTaskListPanel::Build(go.get());
  page->challengeTaskListPanel->gameObject()->SetActive(false);
  page->challengeRewardPanel = ChallengeRewardPanel::Build(go.get());
  page->challengeRewardPanel->gameObject()->SetActive(false);
  // Wired before the list is requested, so the reply finds a way to open the task pages.
  page->challengeListPanel->OnJumpTaskPage = [page] { page->OnJumpTaskPage(); };
  // The list loads as soon as the page is there (the panel was built visible).
  page->challengeListPanel->OnEnable();
  return page;
}

void ChallengeUI::OnEnable() {
  // Also covers a call made before Build has created the task panel. Hidden task pages need no
  // refresh, as opening them loads the tasks anyway.
  if (!challengeTaskListPanel || !challengeTaskListPanel->gameObject()->activeSelf()) return;
  if (ChallengeManager::Instance().CurrentChallengeBean) challengeTaskListPanel->OnRefreshData();
}

void ChallengeUI::OnDestroy() {
  SelectedCid = 0;
  if (instance == this) instance = nullptr;
}

void ChallengeUI::OnJumpTaskPage() {
  engine::SetActiveFast(challengeTaskListPanel->gameObject(), true);
  challengeTaskListPanel->SetContent();
}

void ChallengeUI::StartNoviceTutorial(const std::string&, const std::string&) {
  // Hidden first, so that the SetData reply finds the panel inactive and showing it again loads
  // the cards through OnEnable. Both arguments are ignored.
  challengeListPanel->gameObject()->SetActive(false);
  challengeListPanel->SetData();
}

}  // namespace quorin
