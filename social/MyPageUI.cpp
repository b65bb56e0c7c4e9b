/*
 * Shows two lists, the people the rider follows and the rider's fans, in one page with two tabs.
 * The page asks the network controller for both lists when it is enabled; each reply is read from
 * SocialApi::socialData and poured into rows, which are reused between fills. A row keeps its own
 * record and follow state, and watchType decides which of its two sets counts. After a follow or
 * unfollow succeeds, the row updates its own look and publishes a message, on which the page
 * requests the opposite list. Replies arrive later, so the callbacks test an object handle before
 * they touch a row or the page.
 */
#include "social/MyPageUI.h"
#include "foundation/DialogKit.h"

#include "engine/text/Texts.h"
#include "foundation/UtilColor.h"

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "foundation/PageGround.h"
#include "foundation/UiUtils.h"
#include "home/HomeKit.h"
#include "account/pages/ProfileMessages.h"
#include "net/api/SocialApi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "social/SocialStore.h"
#include "social/UserPageUI.h"

namespace quorin {

using HomeKit::HexColor;

MyPageUI* MyPageUI::instance = nullptr;

namespace ui = engine::ui;

namespace {
// Index 0 is female and 1 male; FillCommon maps any sex other than 0 to index 1.
const char* kGender[2] = {"img_female", "img_male"};

// The text with "{0}" replaced by `n` (appended when the text has no place for it).
std::string FillNumber(std::string text, size_t n) {
  // Only the first "{0}" is replaced, and 3 is its length. With n = 12, "Fans: {0}" becomes "Fans:
  // 12", while "Fans" becomes "Fans12".
  size_t at = text.find("{0}");
  if (at == std::string::npos) return text + std::to_string(n);
  return text.replace(at, 3, std::to_string(n));
}
}

// --- rows -----------------------------------------------------------------------------------

MyPageItem* MyPageItem::Build(engine::GameObject* parent) {
  // The row is 90 high and FillRows places rows 100 apart, which leaves a gap of 10; change the
  // two together.
  auto* go = HomeKit::MakeRect(parent, "MyPageItem", {0, 0}, {1000, 90});
  auto* row = go->AddComponent<MyPageItem>();
  row->avatarImg = HomeKit::MakeImage(go, "avatarImg", {-440, 0}, {70, 70});
  row->avatarBtn = row->avatarImg->gameObject()->AddComponent<engine::ui::Button>();
  row->genderImg = HomeKit::MakeImage(go, "genderImg", {-380, -20}, {24, 24});
  // The name reads as a name (a tap on it opens the rider's page), "online" under it on its line.
  row->nameBtn = HomeKit::MakeButton(go, "nameBtn", {-220, 15}, {280, 40});
  // An almost transparent plate leaves just the name visible, while the button keeps its image.
  if (auto* plate = row->nameBtn->gameObject()->GetComponent<engine::ui::Image>()) plate->color = {0, 0, 0, 0.01f};
  row->nameText = HomeKit::MakeText(row->nameBtn->gameObject(), "nameText", {0, 0}, {280, 40});
  row->nameText->alignment = engine::ui::TextAnchor::MiddleLeft;  // the name, then the line below it
  row->nameText->fontSize = 22;
  row->onlineText = HomeKit::MakeText(go, "onlineText", {-220, -22}, {280, 30});
  row->onlineText->alignment = engine::ui::TextAnchor::MiddleLeft;
  row->badge = HomeKit::MakeImage(go, "badge", {-40, 15}, {30, 30});
  row->typeText = HomeKit::MakeText(go, "typeText", {150, 0}, {240, 40});
  row->typeText->alignment = engine::ui::TextAnchor::MiddleCenter;
  row->typeText->color = HexColor("#989DA3");
  // The three follow buttons share one place and size, so ShowFlag must leave exactly one of them
  // visible.
  row->unwatched = HomeKit::MakeButton(go, "unwatched", {380, 0}, {180, 56}, Tr("userFollow"));
  row->watched = HomeKit::MakeButton(go, "watched", {380, 0}, {180, 56}, Tr("userFollowed"));
  row->doublewatched = HomeKit::MakeButton(go, "doublewatched", {380, 0}, {180, 56}, Tr("userFollowEach"));
  // All three looks lead to one handler, which decides from the stored flags and not from the
  // button tapped.
  for (auto* b : {row->unwatched, row->watched, row->doublewatched}) b->onClick.AddListener([row] { row->OnFollowButton(); });
  // Following (one way or each other) is a state, drawn as one; a tap on it still asks whether
  // to stop following. Follow is the button.
  DialogKit::SetStatusLook(row->watched, true, HexColor("#C9CED6"), "Social/Following", {});
  DialogKit::SetStatusLook(row->doublewatched, true, HexColor("#C0FF35"), "Social/FollowEachOther", {});
  row->avatarBtn->onClick.AddListener([row] { row->OnOpenUser(); });
  row->nameBtn->onClick.AddListener([row] { row->OnOpenUser(); });
  return row;
}

// Fills what both lists show alike. It leaves watchType and the flags alone, so SetFollow and
// SetFans set those themselves.
void MyPageItem::FillCommon(const api::FollowInfo& info) {
  genderImg->SetSprite(kGender[info.sex != 0 ? 1 : 0]);
  nameText->SetText(info.name);
  onlineText->SetText(info.online ? Tr("online") : Tr("offline"));
  onlineText->color = HexColor(info.online ? "#C0FF35" : "#989DA3");
}

// Turns the row into one of the follows list. watchType has to match the record stored here,
// because Flag, OnFollowButton, SendFollow and OnOpenUser all pick their data by it.
void MyPageItem::SetFollow(const api::FollowInfo& info) {
  watchType = 0;
  followInfo = info;
  if (loadAvatars) {
    // Identity 1 takes its picture through AvatarDownload; any other identity loads the address
    // with an ImageCache routine started on this row's handle.
    if (info.identity == 1)
      AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), info.avatar);
    else
      engine::StartRoutine(ImageCache::DownloadImage(info.avatar, ImageTarget::Of(avatarImg)), gameObject()->Handle());
  }
  FillCommon(info);
  // Everyone on this list is already followed, so `follow` tells whether they follow back: true
  // gives "each other", false plain "following".
  followFlag = info.follow ? kDoubleWatched : kWatched;
  // Identity 2 is the organiser, which SendFollow and OnOpenUser also treat differently.
  HistoryKit::Show(badge, info.identity == 2);
  typeText->SetText(Tr("You follow this rider"));
  ShowFlag(followFlag);
}

// Turns the row into one of the fans list. Here `follow` tells whether the rider follows the fan:
// true gives "each other", false offers the follow button. kWatched does not occur on this list,
// since a fan already follows the rider.
void MyPageItem::SetFans(const api::FollowInfo& info) {
  watchType = 1;
  fansInfo = info;
  if (loadAvatars) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), info.avatar);
  FillCommon(info);
  fansFlag = info.follow ? kDoubleWatched : kUnwatched;
  HistoryKit::Show(badge, false);
  typeText->SetText(Tr("Follows you"));
  ShowFlag(fansFlag);
}

// Changes the look only; the caller sets followFlag or fansFlag itself.
void MyPageItem::ShowFlag(int flag) {
  HistoryKit::Show(unwatched, flag == kUnwatched);
  HistoryKit::Show(watched, flag == kWatched);
  HistoryKit::Show(doublewatched, flag == kDoubleWatched);
}

void MyPageItem::OnFollowButton() {
  // A fan counts as followed only in the "each other" state, while on the follows list both
  // kWatched and kDoubleWatched count.
  const bool followed = watchType == 1 ? fansFlag == kDoubleWatched : followFlag != kUnwatched;
  if (!followed) {
    SendFollow(false);
    return;
  }
  // The list may be refilled and this row destroyed while the question is open, so the answer
  // checks the handle before using the row.
  auto alive = gameObject()->Handle();
  HistoryKit::Confirm(Tr("Tips"), Tr("cancelWatchUser"), Tr("DETERMINE"), Tr("Cancel"), [this, alive] {
    if (!alive.expired()) SendFollow(true);
  });
}

// Sends the follow or unfollow and changes the flags in the callback, so the row keeps its old
// look until then. Without a network controller nothing happens.
void MyPageItem::SendFollow(bool cancel) {
  auto* net = NetworkController::manager;
  if (!net) return;
  // Valid for this call only by use: the reference is read before the request goes out, and the
  // callback works from the members instead.
  const api::FollowInfo& info = watchType == 0 ? followInfo : fansInfo;
  // Only the follows list can hold an organiser here; a fan is sent as a rider whatever its
  // identity.
  const bool organiser = watchType == 0 && info.identity == 2;
  auto alive = gameObject()->Handle();
  net->HandleUserPageFollow(cancel, info.uid, organiser, [this, alive, cancel] {
    if (alive.expired()) return;
    UpdateFollowListMessage m;
    m.sender = this;
    if (cancel) {
      (watchType == 1 ? fansFlag : followFlag) = kUnwatched;
    } else if (watchType == 1) {
      fansFlag = kDoubleWatched;
    } else {
      // The row stays on the list after an unfollow, so it can be followed again; the stored
      // record still tells whether the other side follows, which restores the right look.
      followFlag = followInfo.follow ? kDoubleWatched : kWatched;
    }
    // A change on one list shows on the other.
    (watchType == 1 ? m.OnlyUpdateFollow : m.OnlyUpdateFans) = true;
    if (!cancel) HistoryKit::Toast(Tr("UserWatchSucc"));
    ShowFlag(Flag());
    // Published after this row has its new flag and look. MyPageUI then requests the other list,
    // so this list is not refilled by the message.
    HomeKit::Publish(m);
  });
}

// An organiser on the follows list opens the organiser page, which takes its id through setRuzoRId
// before the jump; everyone else opens the rider page.
void MyPageItem::OnOpenUser() {
  if (watchType == 0 && followInfo.identity == 2) {
    UiUtils::setRuzoRId(static_cast<int>(followInfo.uid));
    UiUtils::jumpToRuzoRMainPage();
    return;
  }
  UiUtils::jumpToUserMainPage(static_cast<int>(watchType == 0 ? followInfo.uid : fansInfo.uid));
}

// --- page -----------------------------------------------------------------------------------

MyPageUI* MyPageUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MyPageUI", parent);
  return go->AddComponent<MyPageUI>();
}

void MyPageUI::Awake() {
  instance = this;
  // The widgets and listeners are made once; a second call would add a second set of them.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  PageGround::MakeGround(go);
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  DialogKit::MakePageTitle(go, "titleText", Tr("Following and fans"));
  homeBtn = HomeKit::MakeButton(go, "homeBtn", {836, 484}, {160, 64}, Tr("Home"));
  followTab = HomeKit::MakeButton(go, "followTab", {-120, 370}, {200, 56});
  // The selected tab lies in the accent.
  followTabBg = HomeKit::MakeImage(followTab->gameObject(), "bg", {0, 0}, {200, 56}, Util::AccentColor())->gameObject();
  followTabText = HomeKit::MakeText(followTab->gameObject(), "Text", {0, 0}, {200, 56}, Tr("Following"));
  fansTab = HomeKit::MakeButton(go, "fansTab", {120, 370}, {200, 56});
  fansTabBg = HomeKit::MakeImage(fansTab->gameObject(), "bg", {0, 0}, {200, 56}, Util::AccentColor())->gameObject();
  fansTabText = HomeKit::MakeText(fansTab->gameObject(), "Text", {0, 0}, {200, 56}, Tr("UserFans"));
  for (engine::ui::Text* t : {followTabText, fansTabText}) t->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Above the follow lists, from the rows' left edge (their avatars).
  countText = HomeKit::MakeText(go, "countText", {-325, 300}, {300, 40});
  followSide = HomeKit::MakeRect(go, "followSide", {0, -60}, {1100, 640});
  followContent = HomeKit::MakeRect(followSide, "content", {0, 0}, {1100, 640});
  followBlank = HomeKit::MakeRect(followSide, "blank", {0, 0}, {600, 300});
  HomeKit::MakeText(followBlank, "Text", {0, 0}, {600, 40}, Tr("myPageWatchEmpty"));
  fansSide = HomeKit::MakeRect(go, "fansSide", {0, -60}, {1100, 640});
  fansContent = HomeKit::MakeRect(fansSide, "content", {0, 0}, {1100, 640});
  fansBlank = HomeKit::MakeRect(fansSide, "blank", {0, 0}, {600, 300});
  HomeKit::MakeText(fansBlank, "Text", {0, 0}, {600, 40}, Tr("myPageFansEmpty"));
  // A tap on the tab already shown does nothing.
  followTab->onClick.AddListener([this] {
    if (pageIndex != 0) SelectTab(0);
  });
  fansTab->onClick.AddListener([this] {
    if (pageIndex != 1) SelectTab(1);
  });
  // Goes back to the follows tab before leaving, so a page that is kept does not come back on the
  // fans tab.
  homeBtn->onClick.AddListener([this] {
    SelectTab(0);
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HomePage, true);
  });
  backBtn->onClick.AddListener([this] {
    // The hook is optional and is called only when set.
    if (UserPageUI::hooks.resetHomeCamera) UserPageUI::hooks.resetHomeCamera();
    SelectTab(0);
    if (UIManager::instance)
      UIManager::instance->DestoryPage(UIPageType::MyPageUI, [] { HomeKit::Publish(AvatarRefresh{}); });
  });
  // Must come last, because SelectTab and ShowTab use the widgets made above. Any stored index
  // other than 1 opens the follows tab, and the count first shows what socialData holds before the
  // replies arrive.
  SelectTab(UserPageStore::myPageSelectedIndex == 1 ? 1 : 0);
}

// The listener captures this page, so OnDestroy has to give the token back.
void MyPageUI::Start() {
  if (auto* hub = HomeKit::Hub())
    listUpdateToken = hub->Subscribe<UpdateFollowListMessage>([this](const UpdateFollowListMessage& m) {
      if (m.OnlyUpdateFollow) {
        RequestFollow();
      } else if (m.OnlyUpdateFans) {
        RequestFans();
      } else {
        RequestFollow();
        RequestFans();
      }
    });
}

// Both lists are requested whichever tab is shown, so the hidden one is filled before the rider
// switches to it.
void MyPageUI::OnEnable() {
  RequestFollow();
  RequestFans();
}

void MyPageUI::OnDestroy() {
  if (auto* hub = HomeKit::Hub()) hub->Unsubscribe(listUpdateToken);
  // Cleared only if it still points here, so a page created later keeps its own entry.
  if (instance == this) instance = nullptr;
}

void MyPageUI::SelectTab(int index) {
  pageIndex = index;
  HistoryKit::Show(followTabBg, index == 0);
  HistoryKit::Show(fansTabBg, index == 1);
  followTabText->color = HexColor(index == 0 ? "#FFFFFF" : "#C1C4C9");
  fansTabText->color = HexColor(index == 1 ? "#FFFFFF" : "#C1C4C9");
  ShowTab();
}

// Counts the records in socialData, not the rows, and shows either the list or its empty note,
// never both.
void MyPageUI::ShowTab() {
  const auto& data = SocialApi::socialData;
  const bool fans = pageIndex == 1;
  const size_t n = fans ? data.fansList.size() : data.followList.size();
  countText->SetText(FillNumber(fans ? Tr("myPageFansNum") : Tr("myPageWatchNum"), n));
  engine::GameObject* content = fans ? fansContent : followContent;
  engine::GameObject* blank = fans ? fansBlank : followBlank;
  content->SetActive(n > 0);
  blank->SetActive(n == 0);
  followSide->SetActive(!fans);
  fansSide->SetActive(fans);
}

void MyPageUI::RequestFollow() {
  auto* net = NetworkController::manager;
  if (!net) return;
  auto alive = gameObject()->Handle();
  // The callback carries no data; the list is read from socialData, which the request is expected
  // to have filled.
  net->RequestFollowList([this, alive] {
    if (alive.expired()) return;
    FillRows(followContent, SocialApi::socialData.followList, false);
    ++followFills;
    // The count and empty note belong to the visible tab. If the other one is open, SelectTab
    // brings them up to date on the next switch.
    if (pageIndex == 0) ShowTab();
  });
}

void MyPageUI::RequestFans() {
  auto* net = NetworkController::manager;
  if (!net) return;
  auto alive = gameObject()->Handle();
  net->RequestFansList([this, alive] {
    if (alive.expired()) return;
    FillRows(fansContent, SocialApi::socialData.fansList, true);
    ++fansFills;
    if (pageIndex == 1) ShowTab();
  });
}

// Makes row i show record i. With 5 rows and 3 records, rows 0 to 2 are refilled and 4 and 3
// destroyed; with 2 rows and 3 records, two are refilled and one is built. An empty list removes
// them all.
void MyPageUI::FillRows(engine::GameObject* content, const std::vector<api::FollowInfo>& list, bool fans) {
  const int have = content->ChildCount();
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    // A reused child is taken to be a MyPageItem without a check, so `content` must hold nothing
    // but rows.
    MyPageItem* row = i < have ? content->Child(i)->GetComponent<MyPageItem>() : MyPageItem::Build(content);
    // Row 0 sits at 230, row 1 at 130, row 2 at 30.
    ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, 230.0f - 100.0f * static_cast<float>(i)});
    if (fans)
      row->SetFans(list[static_cast<size_t>(i)]);
    else
      row->SetFollow(list[static_cast<size_t>(i)]);
  }
  // Runs from the end, so that removing a child does not shift the indexes still to be visited.
  for (int i = have - 1; i >= n; --i) engine::GameObject::DestroyImmediate(content->Child(i));
}

// Gives the rows in list order, or none while the page is not built yet.
std::vector<MyPageItem*> MyPageUI::Rows(bool fans) const {
  std::vector<MyPageItem*> rows;
  engine::GameObject* content = fans ? fansContent : followContent;
  for (int i = 0; content && i < content->ChildCount(); ++i)
    if (auto* r = content->Child(i)->GetComponent<MyPageItem>()) rows.push_back(r);
  return rows;
}

}  // namespace quorin
