/*
 * Builds and runs two rider pages, a rank row and a picture viewer; the pages and the row send
 * their requests through SocialApi, the viewer through ImageCache. Opening a page takes the rider
 * id from UserPageStore, restores that rider's like lock, then asks for the profile, which
 * FillContent copies out of SocialApi::socialData once the reply comes. While a lock is held
 * Update counts it up, and OnDisable stores it under the same rider for the next opening. Replies
 * may arrive after a component is gone, so those that touch it first test a handle taken with the
 * request.
 */
#include "social/UserPageUI.h"
#include "foundation/DialogKit.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/PageGround.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "net/api/SocialApi.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "results/history/HistoryKit.h"
#include "rewards/medals/MedalPages.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "social/MyPageUI.h"
#include "social/SocialStore.h"

namespace quorin {

using HistoryKit::Fixed;
using HomeKit::HexColor;

UserPageUI* UserPageUI::instance = nullptr;
UserMainPage* UserMainPage::instance = nullptr;

namespace {

// The page's two panels and the count tiles on the card, a step lighter than the page's ground.
constexpr const char* kPanel = "#252935";
constexpr const char* kTile = "#3A4152";
// The medal wall's width on its panel.
constexpr float kWallWidth = 1080;

// Accepts only text that is a whole number from end to end: "12" and "-3" parse, while "", "12.5",
// "+3" and a value too large for long long give nullopt.
std::optional<long long> WholeNumber(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// "{0:#,0.0}": thousands separated by commas, one decimal.
std::string Grouped1(double v) {
  // The sign is split off first so that it is not counted as a digit when the commas are placed.
  // The text from Fixed must hold a dot, since the tail is cut from there.
  std::string fixed = Fixed(v, 1);
  bool neg = !fixed.empty() && fixed[0] == '-';
  std::string body = neg ? fixed.substr(1) : fixed;
  size_t dot = body.find('.');
  std::string whole = body.substr(0, dot), out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For "1234567" that is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return (neg ? "-" : "") + out + body.substr(dot);
}

uint32_t SignedInId() {
  // 0 stands for no game controller, so callers can compare ids without a null test of their own.
  auto* gc = GameController::manager;
  return gc ? gc->userInfo.id : 0;
}

// Null while there is no network controller; callers test it before each request.
SocialApi* Net() { return NetworkController::manager; }

void Toast(const std::string& key) { HistoryKit::Toast(Tr(key)); }

}  // namespace

std::string LikeCountAfterLike(const std::string& shown) {
  // A count such as "1.2w" is returned as it stands, because one more like cannot be added to its
  // digits; "12" becomes "13".
  if (std::any_of(shown.begin(), shown.end(), [](char c) { return c == 'w' || c == 'W'; })) return shown;
  auto n = WholeNumber(shown);
  return n ? std::to_string(*n + 1) : shown;
}

std::string FansCountAfterFollow(const std::string& shown, bool following) {
  auto n = WholeNumber(shown);
  return n ? std::to_string(*n + (following ? 1 : -1)) : shown;
}

// --- UserPageUI -----------------------------------------------------------------------------

UserPageUI* UserPageUI::Create(engine::GameObject* parent) {
  // The object is made inactive before the component is added, so OnEnable does not run until
  // Build has set the widgets it uses.
  auto go = engine::GameObject::Create("UserPageUI", parent);
  go->SetActive(false);
  auto* page = go->AddComponent<UserPageUI>();
  page->Build();
  instance = page;
  return page;
}

void UserPageUI::Open(int userId) {
  // The id is stored before the page is switched on because OnEnable reads it from the store. When
  // a shown page is switched off first, its OnDisable still saves the lock under the old
  // currentUserId, so the previous rider's lock does not land on the new one.
  UserPageStore::ruzoRUserId = userId;
  if (!instance) {
    engine::Log::Warning("[Social] no user page");
    return;
  }
  instance->gameObject()->SetActive(false);  // a fresh opening even when shown
  instance->gameObject()->SetActive(true);
}

void UserPageUI::Build() {
  engine::GameObject* go = gameObject();
  PageGround::MakeGround(go);
  titleText = DialogKit::MakePageTitle(go, "titleText", "");
  backBtn = DialogKit::MakeBackButton(go, "backBtn").first;
  homeBtn = HomeKit::MakeButton(go, "homeBtn", {836, 484}, {160, 64}, Tr("Home"));
  // Under the page's top band, over the whole page as its siblings are: the rider's card on the
  // left (avatar, name, counts, the follow and like buttons, the totals), the medals on the right.
  auto* body = HomeKit::MakeRect(go, "body", {0, -50}, {1800, 860});
  // Positions are centres: the card, 620 wide, spans -870 to -250 and the medal panel, 1120 wide,
  // -230 to 890. That leaves 20 between them and keeps both inside the body's -900 to 900.
  constexpr float kCardX = -560, kWallX = 330;
  HomeKit::MakeImage(body, "card", {kCardX, 0}, {620, 840}, HexColor(kPanel));
  HomeKit::MakeImage(body, "medalPanel", {kWallX, 0}, {1120, 840}, HexColor(kPanel));
  avatarImg = HomeKit::MakeImage(body, "avatarImg", {kCardX, 290}, {160, 160});
  // Under the avatar: the name and gender, then the three counts, each over its word on a tile.
  nameText = HomeKit::MakeText(body, "nameText", {kCardX, 170}, {420, 44}, "", 26);
  nameText->alignment = engine::ui::TextAnchor::MiddleCenter;
  genderImg = HomeKit::MakeImage(body, "genderImg", {kCardX + 250, 170}, {30, 30});
  // The centres come to -750, -560 and -370; with tiles 170 wide, 20 stays free between
  // neighbours.
  const float countX[] = {kCardX - 190, kCardX, kCardX + 190};
  for (int i = 0; i < 3; ++i)
    HomeKit::MakeImage(body, "countTile" + std::to_string(i), {countX[i], 60}, {170, 100}, HexColor(kTile));
  watchNumText = HomeKit::MakeText(body, "watchNumText", {countX[0], 78}, {160, 36}, "", 24);
  fansNumText = HomeKit::MakeText(body, "fansNumText", {countX[1], 78}, {160, 36}, "", 24);
  supportNumText = HomeKit::MakeText(body, "supportNumText", {countX[2], 78}, {160, 36}, "", 24);
  auto* watchWord = HomeKit::MakeText(body, "watchWord", {countX[0], 38}, {160, 30}, Tr("Following"), 16);
  auto* fansWord = HomeKit::MakeText(body, "fansWord", {countX[1], 38}, {160, 30}, Tr("UserFans"), 16);
  auto* supportWord = HomeKit::MakeText(body, "supportWord", {countX[2], 38}, {160, 30}, Tr("UserSupport"), 16);
  for (engine::ui::Text* t : {watchNumText, fansNumText, supportNumText, watchWord, fansWord, supportWord})
    t->alignment = engine::ui::TextAnchor::MiddleCenter;
  followBtn = HomeKit::MakeButton(body, "followBtn", {kCardX - 120, -70}, {220, 64});
  followBtn->gameObject()->GetComponent<engine::ui::Image>()->color = HexColor(kTile);
  followMark = HomeKit::MakeImage(followBtn->gameObject(), "followMark", {-76, 0}, {24, 24});
  followText = HomeKit::MakeText(followBtn->gameObject(), "followText", {16, 0}, {150, 40});
  followText->alignment = engine::ui::TextAnchor::MiddleLeft;
  supportBtn = HomeKit::MakeButton(body, "supportBtn", {kCardX + 120, -70}, {220, 64});
  // This is the button's own background image, kept so that SetSupportColour and the like
  // animation can recolour it along with the icon and the word.
  supportBg = supportBtn->gameObject()->GetComponent<engine::ui::Image>();
  supportIcon = HomeKit::MakeImage(supportBtn->gameObject(), "supportIcon", {-60, 0}, {30, 30});
  supportIcon->sprite = "like_on";  // a heart, tinted by the like's state
  supportText = HomeKit::MakeText(supportBtn->gameObject(), "supportText", {30, 0}, {130, 40}, Tr("userSupport"));
  supportText->alignment = engine::ui::TextAnchor::MiddleLeft;
  supportTip = HomeKit::MakeRect(body, "supportTip", {kCardX + 120, -130}, {260, 40});
  HomeKit::MakeText(supportTip, "Text", {0, 0}, {260, 40}, Tr("userSupportTip"));
  supportTip->SetActive(false);
  // The rider's totals, each under its word, two by two.
  const float totalX[] = {kCardX - 140, kCardX + 140};
  timeText = HomeKit::MakeText(body, "timeText", {totalX[0], -230}, {240, 40}, "", 24);
  calText = HomeKit::MakeText(body, "calText", {totalX[1], -230}, {240, 40}, "", 24);
  distanceText = HomeKit::MakeText(body, "distanceText", {totalX[0], -340}, {240, 40}, "", 24);
  elevationText = HomeKit::MakeText(body, "elevationText", {totalX[1], -340}, {240, 40}, "", 24);
  const struct {
    const char* name;
    engine::Vector2 at;
    std::string words;
  } figureWords[] = {{"timeWord", {totalX[0], -195}, Tr("Time (min)")}, {"calWord", {totalX[1], -195}, Tr("Calories (kcal)")},
                     {"distanceWord", {totalX[0], -305}, Tr("Distance (km)")}, {"elevationWord", {totalX[1], -305}, Tr("Climb (m)")}};
  for (const auto& w : figureWords) HomeKit::MakeText(body, w.name, w.at, {240, 30}, w.words, 16)->color = HexColor("#989DA3");
  // The wall at the panel's width, from the panel's top.
  medalParent = HomeKit::MakeRect(body, "medalParent", {kWallX, 420 - kWallWidth * 900 / 1600 / 2 - 20},
                                  {kWallWidth, kWallWidth * 900 / 1600});
  emptyMedalTip = HomeKit::MakeRect(body, "emptyMedalTip", {kWallX, 0}, {600, 60});
  HomeKit::MakeText(emptyMedalTip, "Text", {0, 0}, {600, 60}, Tr("userPageNoMedal"));
  followBtn->onClick.AddListener([this] { OnFollow(); });
  supportBtn->onClick.AddListener([this] { OnSupport(); });
  backBtn->onClick.AddListener([this] { OnBack(); });
  homeBtn->onClick.AddListener([this] { OnHome(); });
}

void UserPageUI::OnEnable() {
  // The id is copied so that requests, the like lock and OnDisable keep to one rider even if the
  // shared id changes while the page is up.
  currentUserId = UserPageStore::ruzoRUserId;
  // The lock comes from local data and is applied before the request, so the like button has its
  // right state without waiting for the profile.
  LikeLock lock = UserPageStore::LockOnOpen(currentUserId, SUPPORT_TIME_RATE, SocialClock::Now());
  isCanSupport = !lock.locked;
  timer = lock.locked ? lock.timer : 0;
  SetSupportColour(isCanSupport);
  // Kept by value to tell this request's reply from one for a rider opened later on the same page
  // object.
  const int requested = currentUserId;
  auto alive = gameObject()->Handle();
  if (auto* net = Net())
    net->RequestUserPageInfo(requested, [this, alive, requested] {
      // The handle is tested first, since the other tests already touch the page. A reply is
      // dropped when the page is destroyed, hidden, or now shows another rider.
      if (alive.expired() || !gameObject()->activeSelf() || currentUserId != requested) return;
      FillContent();
    });
}

void UserPageUI::FillContent() {
  // Taken as a copy, because the next profile request from any page refills the shared record; u,
  // c and r refer to the copy.
  userMatchInfo = SocialApi::socialData.userPage;
  const auto& u = userMatchInfo.userinfo;
  const auto& c = userMatchInfo.currInfo;
  const auto& r = userMatchInfo.riding_info;
  titleText->SetText(u.nickname + Tr("userPageTip"));
  // The name must be set before the gender sign is placed, as its PreferredWidth is measured
  // below. A name 200 wide puts the sign 200 / 2 + 28 = 128 right of the name's centre; names over
  // 420 count as 420.
  nameText->SetText(u.nickname);
  genderImg->SetSprite(genderSprites[u.sex != 0 ? 1 : 0]);
  // The gender sign stands just after the centred name.
  engine::ui::RectTransform::Of(genderImg->gameObject())
      ->SetAnchoredPosition({engine::ui::RectTransform::Of(nameText->gameObject())->anchoredPosition().x +
                                 std::min(nameText->PreferredWidth(), 420.0f) / 2 + 28,
                             170});
  // The watch count shows the follows, the fans count the fans.
  watchNumText->SetText(c.followNum);
  fansNumText->SetText(c.fansNum);
  supportNumText->SetText(c.socialNum);
  isFollow = c.isFollow != 0;
  // The state at loading is the base that OnBack compares with to decide whether the follow list
  // needs a refresh.
  srcFollowState = isFollow;
  RefreshFollowButton();
  SetSupportColour(isCanSupport);
  // The captions promise minutes and kilometres, hence the division by 60 here and by 1000 for the
  // distance: a time of 5400 shows as 90.0.
  timeText->SetText(Grouped1(r.time / 60));
  calText->SetText(Grouped1(r.cal));
  distanceText->SetText(Fixed(r.distance / 1000, 1));
  elevationText->SetText(Fixed(r.elevation, 1));
  // Cleared first so that the previous rider's picture does not stand beside the new name while
  // the download runs.
  avatarImg->SetSprite("");
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), u.avatar);
  HistoryKit::Show(emptyMedalTip, SocialApi::socialData.medals.getMedalCount == 0);
  // The wall is built on the first profile only and kept for later ones; SetContent below
  // refreshes it on every fill.
  if (!medalWall) {
    // The wall fills the page's right side: the whole wall, its count, groups and medals, drawn
    // at the side's scale.
    medalWall = UserMedalInfoUI::Build(medalParent);
    // The wall is laid out 1600 wide, so 1080 / 1600 = 0.675 fits it to the panel; its 900 of
    // height becomes 607.5, the height given to medalParent.
    const float scale = kWallWidth / 1600.0f;
    medalWall->gameObject()->transform().SetLocalScale({scale, scale, 1});
  }
  medalWall->gameObject()->SetActive(true);
  medalWall->SetContent();
  ++profilesShown;
}

void UserPageUI::RefreshFollowButton() {
  // The mark belongs to the invitation to follow, so it goes once the rider is followed and only
  // the word stays.
  HistoryKit::Show(followMark, !isFollow);
  followText->SetText(isFollow ? Tr("userFollowed") : Tr("userFollow"));
}

void UserPageUI::SetSupportColour(bool unlocked) {
  // The icon and the word share one foreground colour; OnSupport relies on this when it fades both
  // from the word's colour.
  supportBg->color = HexColor(unlocked ? kUnlockedBg : kLockedBg);
  supportIcon->color = HexColor(unlocked ? kUnlockedFg : kLockedFg);
  supportText->color = HexColor(unlocked ? kUnlockedFg : kLockedFg);
}

void UserPageUI::Update() {
  // The timer runs only while locked and starts from the seconds restored by OnEnable: a lock
  // restored at 150 opens after 150 s more on the page.
  if (isCanSupport) return;
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timer >= static_cast<float>(SUPPORT_TIME_RATE)) {
    isCanSupport = true;
    timer = 0;
    SetSupportColour(true);
  }
}

void UserPageUI::OnFollow() {
  // Riders cannot follow themselves, so on their own page the press ends in a toast and no request
  // is sent.
  if (static_cast<uint32_t>(currentUserId) == SignedInId()) {
    Toast("followTip");
    return;
  }
  auto* net = Net();
  if (!net) return;
  auto alive = gameObject()->Handle();
  // The state at the press decides both the request and the result: passing true asks to cancel
  // the follow, and the reply sets the opposite of this value. Nothing on the page changes before
  // the reply.
  const bool was = isFollow;
  net->HandleUserPageFollow(was, currentUserId, false, [this, alive, was] {
    if (alive.expired()) return;
    isFollow = !was;
    RefreshFollowButton();
    // The count is adjusted from the text on screen instead of loading the profile again; "10"
    // becomes "11" on a follow and "9" on an unfollow.
    fansNumText->SetText(FansCountAfterFollow(fansNumText->text, isFollow));
    Toast(isFollow ? "UserWatchSucc" : "CancelUserWatch");
  });
}

void UserPageUI::OnSupport() {
  if (!isCanSupport) {
    Toast("userPageSupportTimeRate");
    return;
  }
  // Locked at the press and not at the reply, so a second press while the request is under way
  // gets the toast and sends no second like. The colours change later, with the animation.
  isCanSupport = false;
  timer = 0;
  auto* net = Net();
  if (!net) return;
  auto alive = gameObject()->Handle();
  net->HandleUserPageSupport(currentUserId, [this, alive] {
    if (alive.expired()) return;
    // The icon swells and turns, comes back, then the button takes the locked colours.
    auto& icon = supportIcon->gameObject()->transform();
    // One setter drives scale and turn together, so both phases below move along the same path: k
    // from 1 to 1.4 with 0 to 35 degrees, then back.
    auto set = [&icon](float k, float deg) {
      icon.SetLocalScale({k, k, 1});
      icon.SetLocalRotation(engine::Quaternion::Euler(0, 0, deg));
    };
    // An earlier animation still running would write the same scale, rotation and colours, so it
    // is ended before the new one starts.
    if (likeAnim_) likeAnim_->Kill();
    auto seq = engine::ui::Sequence::Create();
    // The steps run one after another: 0.5 s to swell, 0.3 s to return and 0.3 s to fade the
    // colours, 1.1 s in all.
    seq->Append(engine::ui::Tween::Float(0, 1, 0.5, [set](float t) { set(1 + 0.4f * t, 35 * t); })->SetEase(engine::ui::Ease::InCubic));
    seq->Append(engine::ui::Tween::Float(1, 0, 0.3, [set](float t) { set(1 + 0.4f * t, 35 * t); })->SetEase(engine::ui::Ease::OutCubic));
    // The start colours are read once here; reading them inside the step would mix from colours
    // the step itself had already changed.
    const engine::Color fromBg = supportBg->color, fromFg = supportText->color;
    const engine::Color toBg = HexColor(kLockedBg), toFg = HexColor(kLockedFg);
    seq->Append(engine::ui::Tween::Float(0, 1, 0.3, [this, fromBg, fromFg, toBg, toFg](float t) {
      auto mix = [t](engine::Color a, engine::Color b) {
        // Each channel moves in a straight line, so t = 0 gives the first colour, 0.5 the middle
        // and 1 the locked colour.
        return engine::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
      };
      supportBg->color = mix(fromBg, toBg);
      supportIcon->color = mix(fromFg, toFg);
      supportText->color = mix(fromFg, toFg);
    }));
    // The steps use the page's widgets with no handle test of their own, so the sequence is tied
    // to the page's object.
    seq->SetLink(gameObject());
    likeAnim_ = seq;
    supportTip->SetActive(true);
    engine::ui::Tween::DelayedCall(3, [this, alive] {
      if (!alive.expired()) supportTip->SetActive(false);
    })->SetLink(gameObject());
    supportNumText->SetText(LikeCountAfterLike(supportNumText->text));
  });
}

void UserPageUI::OnBack() {
  if (hooks.resetHomeCamera) hooks.resetHomeCamera();
  // Only the net change counts: a follow undone before leaving equals the loaded state and sends
  // no message. The message goes out after the page is hidden.
  const bool changed = isFollow != srcFollowState;
  gameObject()->SetActive(false);
  if (changed) HomeKit::Publish(UpdateFollowListMessage{});
}

void UserPageUI::OnHome() {
  // Going home skips the follows page, so that page is destroyed if it exists; no follow list
  // message is sent on this path.
  if (auto* ui = UIManager::instance) {
    if (ui->GetPage(UIPageType::MyPageUI)) ui->DestoryPage(UIPageType::MyPageUI);
  }
  gameObject()->SetActive(false);
  HomeKit::ShowPage(UIPageType::HomePage);
}

void UserPageUI::OnDisable() {
  // The lock must be stored before the two resets below. With isCanSupport already true,
  // StoreOnLeave would write 0 and the rider would be unlocked at the next opening.
  UserPageStore::StoreOnLeave(currentUserId, isCanSupport, timer, SocialClock::Now());
  timer = 0;
  isCanSupport = true;
  if (likeAnim_) likeAnim_->Kill();
  // The tip may still be inside its 3 s, and the next opening, perhaps for another rider, should
  // not start with it.
  supportTip->SetActive(false);
}

void UserPageUI::OnDestroy() {
  // Tested because a newer page may have taken the pointer by the time this one is destroyed.
  if (instance == this) instance = nullptr;
}

// --- UserMainPage ---------------------------------------------------------------------------

UserMainPage* UserMainPage::Create(engine::GameObject* parent) {
  // Unlike UserPageUI::Create, this leaves the instance pointer alone; Awake sets it.
  auto go = engine::GameObject::Create("UserMainPage", parent);
  go->SetActive(false);
  auto* page = go->AddComponent<UserMainPage>();
  engine::GameObject* g = go.get();
  PageGround::MakeGround(g);
  page->nameText = HomeKit::MakeText(g, "nameText", {-400, 250}, {300, 40});
  page->genderText = HomeKit::MakeText(g, "genderText", {-400, 200}, {200, 40});
  page->ageText = HomeKit::MakeText(g, "ageText", {-200, 200}, {200, 40});
  page->ftpText = HomeKit::MakeText(g, "ftpText", {-400, 150}, {200, 40});
  page->wkgText = HomeKit::MakeText(g, "wkgText", {-200, 150}, {300, 40});
  page->followNumText = HomeKit::MakeText(g, "followNumText", {-400, 100}, {200, 40});
  page->socialNumText = HomeKit::MakeText(g, "socialNumText", {-200, 100}, {200, 40});
  page->distanceText = HomeKit::MakeText(g, "distanceText", {-400, 50}, {200, 40});
  page->avatarImg = HomeKit::MakeImage(g, "avatarImg", {-600, 250}, {100, 100});
  page->followBtn = HomeKit::MakeButton(g, "followBtn", {-400, -50}, {160, 50}, Tr("UserWatch"));
  page->unfollowBtn = HomeKit::MakeButton(g, "unfollowBtn", {-400, -50}, {160, 50}, Tr("UserWatchCancel"));
  page->supportBtn = HomeKit::MakeButton(g, "supportBtn", {-200, -50}, {160, 50}, Tr("UserSupport"));
  page->backBtn = DialogKit::MakeBackButton(g, "backBtn").first;
  page->selfMark = HomeKit::MakeRect(g, "selfMark", {-400, -50}, {160, 50});
  page->followTip = HomeKit::MakeRect(g, "followTip", {-400, 0}, {200, 40});
  page->supportTip = HomeKit::MakeRect(g, "supportTip", {-200, 0}, {200, 40});
  page->followTip->SetActive(false);
  page->supportTip->SetActive(false);
  // One handler serves both buttons: cancel is false for following and true for unfollowing. It
  // captures the page pointer by value, since the listeners outlive this function.
  auto follow = [page](bool cancel) {
    auto* net = Net();
    if (!net) return;
    auto alive = page->gameObject()->Handle();
    net->HandleUserPageFollow(cancel, page->currentUserId, false, [page, alive, cancel] {
      if (alive.expired()) return;
      page->isFollow = !cancel;
      // The profile is loaded again, so the counts and the choice of button come from the server's
      // answer and not from local arithmetic.
      page->RequestProfile();
      Toast(page->isFollow ? "UserWatchSucc" : "CancelUserWatch");
      if (page->isFollow) {
        page->followTip->SetActive(true);
        engine::ui::Tween::DelayedCall(3, [page, alive] {
          if (!alive.expired()) page->followTip->SetActive(false);
        })->SetLink(page->gameObject());
      }
    });
  };
  page->followBtn->onClick.AddListener([follow] { follow(false); });
  page->unfollowBtn->onClick.AddListener([follow] { follow(true); });
  page->supportBtn->onClick.AddListener([page] {
    // A press while locked is ignored without a toast. The button is also made non-interactable
    // until Update ends the lock.
    if (!page->isCanSupport) return;
    page->isCanSupport = false;
    page->supportBtn->SetInteractable(false);
    page->timer = 0;
    auto* net = Net();
    if (!net) return;
    auto alive = page->gameObject()->Handle();
    net->HandleUserPageSupport(page->currentUserId, [page, alive] {
      if (alive.expired()) return;
      page->RequestProfile();
      page->supportTip->SetActive(true);
      engine::ui::Tween::DelayedCall(3, [page, alive] {
        if (!alive.expired()) page->supportTip->SetActive(false);
      })->SetLink(page->gameObject());
    });
  });
  page->backBtn->onClick.AddListener([page] {
    // The hooks are shared with UserPageUI and each may be unset, so each is tested; this page
    // also restores the rider display.
    if (UserPageUI::hooks.resetHomeCamera) UserPageUI::hooks.resetHomeCamera();
    if (UserPageUI::hooks.restoreHomeRider) UserPageUI::hooks.restoreHomeRider();
    page->gameObject()->SetActive(false);
    HomeKit::Publish(HomepageUIMessage{});
  });
  return page;
}

void UserMainPage::Awake() {
  // One instance at a time.
  if (instance && instance != this) {
    // The newcomer is the one destroyed; the page already registered stays the instance.
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
}

void UserMainPage::OnEnable() {
  currentUserId = UserPageStore::ruzoRUserId;
  // The stored seconds are the ones UserPageUI uses, but measured against 30: a stored 45 s
  // unlocks the button here and, with no time away, still locks it against 300 there.
  LikeLock lock = UserPageStore::LockOnOpen(currentUserId, kSupportTimeRate, SocialClock::Now());
  isCanSupport = !lock.locked;
  timer = lock.locked ? lock.timer : 0;
  supportBtn->SetInteractable(isCanSupport);
  RequestProfile();
}

void UserMainPage::RequestProfile() {
  auto* net = Net();
  if (!net) return;
  auto alive = gameObject()->Handle();
  // Runs on opening and again after a follow or a like. A reply for a destroyed or hidden page is
  // dropped, so it cannot overwrite the placeholders set by ResetTexts.
  net->RequestUserPageInfo(currentUserId, [this, alive] {
    if (!alive.expired() && gameObject()->activeSelf()) FillContent();
  });
}

void UserMainPage::FillContent() {
  userMatchInfo = SocialApi::socialData.userPage;
  const auto& u = userMatchInfo.userinfo;
  const auto& c = userMatchInfo.currInfo;
  nameText->SetText(u.nickname);
  genderText->SetText((u.sex != 0 ? Tr("UserMale") : Tr("UserFemale")));
  ageText->SetText(std::to_string(u.age) + Tr("UserAge"));
  // A whole value is shown without decimals and any other with one: 250 gives "250" and 250.5
  // gives "250.5".
  ftpText->SetText(Tr("FTP：{0}", u.FTP == static_cast<float>(static_cast<int>(u.FTP)) ? std::to_string(static_cast<int>(u.FTP)) : Fixed(u.FTP, 1)));
  wkgText->SetText(Tr("{0}：{1}w/kg", Tr("PowerWieghtRate"), Fixed(c.WKG, 1)));
  followNumText->SetText(c.followNum);
  socialNumText->SetText(c.socialNum);
  distanceText->SetText(Fixed(userMatchInfo.riding_info.distance / 1000, 1));
  isFollow = c.isFollow != 0;
  const bool self = static_cast<uint32_t>(currentUserId) == SignedInId();
  // The mark and the two follow buttons stand on the same spot, so these three conditions let
  // exactly one show: the mark on one's own page, otherwise the button for the opposite of the
  // current state.
  selfMark->SetActive(self);
  followBtn->gameObject()->SetActive(!self && !isFollow);
  unfollowBtn->gameObject()->SetActive(!self && isFollow);
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), u.avatar);
}

void UserMainPage::Update() {
  // Counts on from the restored seconds as UserPageUI does, but ends the lock by making the button
  // interactable again instead of recolouring it.
  if (isCanSupport) return;
  timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timer >= kSupportTimeRate) {
    isCanSupport = true;
    timer = 0;
    supportBtn->SetInteractable(true);
  }
}

void UserMainPage::OnDisable() {
  // Stored before the resets, which would otherwise turn a held lock into an open one.
  UserPageStore::StoreOnLeave(currentUserId, isCanSupport, timer, SocialClock::Now());
  timer = 0;
  isCanSupport = true;
  // Placeholders go in on leaving so that the next opening does not show this rider's figures
  // until its own profile arrives.
  ResetTexts();
}

void UserMainPage::ResetTexts() {
  nameText->SetText("---");
  genderText->SetText("-");
  ageText->SetText("-");
  followNumText->SetText("-");
  socialNumText->SetText("-");
  ftpText->SetText(Tr("FTP：{0}", "-"));
  wkgText->SetText(Tr("{0}：{1}", Tr("PowerWieghtRate"), "-"));
  distanceText->SetText("-KM");
  avatarImg->SetSprite("");
}

void UserMainPage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// --- AchivemrntRankItem ---------------------------------------------------------------------

AchivemrntRankItem* AchivemrntRankItem::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "AchivemrntRankItem", {0, 0}, {900, 60});
  auto* row = go->AddComponent<AchivemrntRankItem>();
  row->rankText = HomeKit::MakeText(go, "rankText", {-400, 0}, {80, 40});
  row->nicknameText = HomeKit::MakeText(go, "nicknameText", {-200, 0}, {300, 40});
  row->achievementText = HomeKit::MakeText(go, "achievementText", {50, 0}, {150, 40});
  row->followBtn = HomeKit::MakeButton(go, "followBtn", {250, 0}, {120, 44}, Tr("userFollow"));
  row->supportBtn = HomeKit::MakeButton(go, "supportBtn", {390, 0}, {120, 44}, Tr("userSupport"));
  row->followBtn->onClick.AddListener([row] { row->OnFollow(); });
  row->supportBtn->onClick.AddListener([row] { row->OnSupport(); });
  return row;
}

// Fills the texts only. The row's owner must set currentUserId as well, because both buttons send
// nothing for an id of 0 or below, and isFollow if the rider is already followed.
void AchivemrntRankItem::SetData(int rank, const std::string& name, int score) {
  rankText->SetText(std::to_string(rank));
  nicknameText->SetText(name);
  achievementText->SetText(std::to_string(score));
}

void AchivemrntRankItem::OnFollow() {
  if (static_cast<uint32_t>(currentUserId) == SignedInId()) {
    Toast("followTip");
    return;
  }
  auto* net = Net();
  if (!net || currentUserId <= 0) return;
  auto alive = gameObject()->Handle();
  const bool was = isFollow;
  // As on the pages, the first argument asks to cancel when the rider is followed at the press;
  // the flag turns only with the reply.
  net->HandleUserPageFollow(was, currentUserId, false, [this, alive, was] {
    if (alive.expired()) return;
    isFollow = !was;
    Toast(isFollow ? "UserWatchSucc" : "CancelUserWatch");
  });
}

void AchivemrntRankItem::OnSupport() {
  if (!isCanSupport) {
    Toast("userPageSupportTimeRate");
    return;
  }
  auto* net = Net();
  if (!net || currentUserId <= 0) return;
  // Set after the checks above, so a press without a network controller or a valid id does not use
  // up the row's single like.
  isCanSupport = false;  // one like for the row's life
  // The callback captures nothing, so the row may be destroyed before the reply without a handle.
  net->HandleUserPageSupport(currentUserId, [] {});
}

// --- ShowDetailImage ------------------------------------------------------------------------

ShowDetailImage* ShowDetailImage::Build(engine::GameObject* parent) {
  auto* go = HomeKit::MakeRect(parent, "ShowDetailImage", {0, 0}, {1624, 750});
  go->SetActive(false);
  auto* v = go->AddComponent<ShowDetailImage>();
  // As large as the viewer itself, so a press beside the picture closes it just as the X does.
  v->bgBtn = HomeKit::MakeButton(go, "bgBtn", {0, 0}, {1624, 750});
  v->img = HomeKit::MakeImage(go, "img", {0, 0}, {1200, 675});
  v->closeBtn = HomeKit::MakeButton(go, "closeBtn", {760, 340}, {60, 60}, "X");
  auto hide = [v] { v->gameObject()->SetActive(false); };
  v->bgBtn->onClick.AddListener(hide);
  v->closeBtn->onClick.AddListener(hide);
  return v;
}

// The owner must set url before activating the viewer, since the download starts here.
void ShowDetailImage::OnEnable() {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText(Tr("Downloading"));
  downloading = true;
  auto alive = gameObject()->Handle();
  // A copy, so that the lookup at the end uses the address that was requested even if url has been
  // changed meanwhile.
  const std::string address = url;
  auto shown = [this, alive] {
    if (!alive.expired()) img->color = engine::Color::White();
  };
  // The overlay goes whether or not the picture arrives.
  auto finished = [this, alive, address] {
    // This comes before the handle test because the overlay belongs to the game controller: it
    // must go even when the viewer was destroyed during the download.
    if (auto* root = GameController::manager; root && root->loadingUI) root->loadingUI->Hide();
    if (alive.expired()) return;
    downloading = false;
    // The ratio stays as it was when the picture is not in the cache, and the height test keeps
    // the division from meeting zero. A picture of 1600 by 900 gives about 1.78.
    if (auto sprite = ImageCache::Find(address); sprite && sprite->texture && sprite->texture->height() > 0)
      aspectRatio = static_cast<float>(sprite->texture->width()) / static_cast<float>(sprite->texture->height());
  };
  engine::StartRoutine(ImageCache::DownloadImage(address, ImageTarget::Of(img), shown, true, finished));
}

void ShowDetailImage::OnDisable() {
  // Dropping the picture and the ratio keeps the last picture from showing at the next opening
  // while a new one loads.
  img->SetSprite("");
  aspectRatio = 0;
}

}  // namespace quorin
