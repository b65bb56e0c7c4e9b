/*
 * Shows the stored home notices as a scrolling column of cards and turns a click on a card into a
 * page, a dialog or a hook call. FreshUI reads the list from HomepageMsgMan and hands it to Fill,
 * which gathers the views made so far, lays them out and gives each its notice through SetContent.
 * A card keeps its own copy of the notice and answers clicks from that copy. OnJumpClick checks
 * login, status, machine and, where used, target id in that order and leaves at the first that
 * fails. Targets outside these pages go through static hooks.
 */
#include "home/RecentDevelopmentsUI.h"
#include "engine/text/Texts.h"

#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "home/HomeMessages.h"
#include "home/HomepageMsgMan.h"
#include "home/HomepageUI.h"
#include "net/http/Telemetry.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "shell/HubMessages.h"
#include "shell/LoadingUI.h"
#include "services/OutsideApps.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {

namespace {

// The decimal id of a notice's target, or nullopt (logged) when it is not a number.
std::optional<int64_t> NumericId(const api::NoticeItem& n) {
  int64_t v = 0;
  const char* b = n.id.data();
  const char* e = b + n.id.size();
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole text has to be one number: "42" gives 42, while "42a" stops before the end and a
  // value too big for 64 bits sets ec, so both give nullopt.
  if (n.id.empty() || ec != std::errc() || p != e) {
    engine::Log::Warning("[Home] notice ", n.noticeId, " (type ", n.type, ") has a target id that is not a number: \"",
                         n.id, "\"; nothing opens");
    return std::nullopt;
  }
  return v;
}

void Missing(const char* what) { engine::Log::Warning("[Home] nothing takes the notice jump: ", what); }

InfoConfirmAlert* Alert() { return GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; }

}  // namespace

// --- item ----------------------------------------------------------------------------------------

RecentDevelopmentsItem* RecentDevelopmentsItem::Create(engine::GameObject* parent, const std::string& name) {
  auto* go = HomeKit::MakeRect(parent, name, {0, 0}, {560, 220});
  auto* item = go->AddComponent<RecentDevelopmentsItem>();
  item->Awake();  // the views exist even when the feed is hidden
  return item;
}

void RecentDevelopmentsItem::Awake() {
  // jumpBtn doubles as the mark that the views exist. Create calls Awake directly, so a further
  // call must leave here or every view and click listener would be made twice.
  if (jumpBtn) return;
  auto* go = gameObject();
  // Made before its siblings, so the texts and thumbnail buttons added later lie over the plate
  // and are not covered by it.
  jumpBtn = HomeKit::MakeButton(go, "jumpBtn", {0, 0}, {560, 220});
  avatar = HomeKit::MakeImage(go, "avatar", {-240, 80}, {48, 48});
  avatar->sprite = "Avatar/Default";  // until the publisher's picture is here
  nickname = HomeKit::MakeText(go, "nickname", {-100, 90}, {220, 24});
  position = HomeKit::MakeText(go, "position", {-100, 66}, {217, 20}, "", 14);
  des = HomeKit::MakeText(go, "des", {0, 30}, {520, 40}, "", 16);
  lookDetail = HomeKit::MakeRect(go, "lookDetail", {250, 90}, {40, 24});
  singleImgGo = HomeKit::MakeRect(go, "singleImgGo", {0, -50}, {300, 120});
  singleImg = singleImgGo->AddComponent<engine::ui::Image>();
  singleImg->sprite = "Cover/Placeholder";  // until the thumbnail is here
  singleBtn = singleImgGo->AddComponent<engine::ui::Button>();
  singleBtn->onClick.AddListener([this] { OnImageBtnClick(0); });
  tripImg = HomeKit::MakeRect(go, "tripImg", {0, -50}, {540, 120});
  for (int k = 0; k < 3; ++k) {
    tripImgGo[k] = HomeKit::MakeRect(tripImg, "tripImgGo" + std::to_string(k), {-180.0f + 180.0f * k, 0}, {170, 120});
    tripImgs[k] = tripImgGo[k]->AddComponent<engine::ui::Image>();
    tripImgs[k]->sprite = "Cover/Placeholder";
    tripBtns[k] = tripImgGo[k]->AddComponent<engine::ui::Button>();
    tripBtns[k]->onClick.AddListener([this, k] { OnImageBtnClick(k); });
  }
  jumpBtn->onClick.AddListener([this] { OnJumpClick(); });
  // The card's parts hang from its top and its plate fills it, so that a card as tall as its
  // text alone keeps them in place.
  for (auto& child : go->children()) {
    auto* rt = engine::ui::RectTransform::Of(child.get());
    if (child.get() == jumpBtn->gameObject()) {
      rt->SetStretch();
      continue;
    }
    const engine::Vector2 at = rt->anchoredPosition();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    // Turns an offset from the card's centre into one from its top: the nickname at y 90 moves to
    // 90 - 110 = -20, which stays 20 below the top on a card of either height.
    rt->SetAnchoredPosition({at.x, at.y - RecentDevelopmentsUI::kCardHeight / 2});
  }
}

void RecentDevelopmentsItem::SetContent(const api::NoticeItem& notice, int index) {
  // A reused card may still have thumbnail loads waiting out their delay; left running, they would
  // put the former notice's pictures into this one.
  StopAllCoroutines();
  thumbLoadsStarted.clear();
  selfIndex = index;
  // Both layouts go off first, because a notice without pictures returns early below and must not
  // show the frames of the one before.
  singleImgGo->SetActive(false);
  tripImg->SetActive(false);
  data = notice;
  nickname->SetText(notice.publisherName);
  position->SetText(Util::GetLimitNumString(position, notice.publisherDesc, 217));
  des->SetText(notice.desc);
  lookDetail->SetActive(notice.type != 0);
  // Without pictures the card ends under its text (the column moves the next card up).
  engine::ui::RectTransform::Of(gameObject())
      ->SetHeight(notice.smallPic.empty() ? RecentDevelopmentsUI::kTextCardHeight : RecentDevelopmentsUI::kCardHeight);
  // The avatar load belongs to the root object so that it outlives the item.
  if (!notice.publisherPic.empty()) engine::StartDetached(ImageCache::DownloadImage(notice.publisherPic, ImageTarget::Of(avatar)));
  const auto& pics = notice.smallPic;
  if (pics.empty()) return;
  // The third picture of the card at position 2 starts after 2 * 0.5 + 2 * 0.2 = 1.4 s.
  double base = selfIndex * 0.5;
  if (pics.size() == 1) {
    singleImgGo->SetActive(true);
    LoadThumb(singleImg, 0, pics[0], base);
    return;
  }
  tripImg->SetActive(true);
  for (int k = 0; k < 3; ++k) {
    // Two pictures use this layout too, with the third frame hidden; pictures past the third get
    // no thumbnail.
    bool has = static_cast<size_t>(k) < pics.size();
    tripImgGo[k]->SetActive(has);
    if (has) LoadThumb(tripImgs[k], k, pics[static_cast<size_t>(k)], base + k * 0.2);
  }
}

void RecentDevelopmentsItem::LoadThumb(engine::ui::Image* img, int slot, std::string url, double delay) {
  // Everything the coroutine needs is passed as a parameter, which its frame keeps. Captures would
  // live in the lambda object, a temporary that is gone by the time the wait ends.
  StartCoroutine([](RecentDevelopmentsItem* self, engine::ui::Image* img, int slot, std::string url,
                    double delay) -> engine::Task<void> {
    if (delay > 0) co_await engine::WaitSeconds(delay);
    self->thumbLoadsStarted.push_back({slot, engine::Time::time()});
    // The picture covers its frame and keeps its proportions.
    img->preserveAspect = true;
    co_await ImageCache::DownloadImage(url, ImageTarget::Of(img));
  }(this, img, slot, std::move(url), delay));
}

void RecentDevelopmentsItem::SendReport(const char* content) {
  if (!data) return;
  // The id is the notice's own, not that of its target, and the index is the card's place in the
  // feed even for a picture click.
  nlohmann::json body{{"id", data->noticeId}, {"index", selfIndex}, {"content", content}};
  Telemetry::SendButtonClickEvent("RecentDevelopmentsUI", "RecentDevelopmentsItem", body.dump());
}

void RecentDevelopmentsItem::OnImageBtnClick(int index) {
  if (!data) return;
  SendReport("pic");
  // The full-size list can be shorter than the thumbnails, so the slot is checked against it. The
  // test for a negative index comes before the cast, which would turn it into a huge number.
  if (index < 0 || static_cast<size_t>(index) >= data->pic.size()) return;
  ShowDetailImageMessage m;
  m.key = data->pic[static_cast<size_t>(index)];
  HomeKit::Publish(m);
}

void RecentDevelopmentsItem::HintDialog(const std::string& key) {
  if (auto* alert = Alert())
    alert->ShowWithText(Tr("Tips"), HomeKit::Text(key), {}, {}, Tr("I GOT IT"), "",
                        ConfirmAlertType::Single);
}

void RecentDevelopmentsItem::OnJumpClick() {
  if (HomepageUI::hooks.resetDeviceCheck) HomepageUI::hooks.resetDeviceCheck();
  auto* gc = GameController::manager;
  if (!data || !gc) return;
  if (gc->CheckShowGuestLogin()) return;
  // Worked on as a copy, so that n stays whole even if something called below refills this card
  // and replaces data.
  const api::NoticeItem n = *data;
  // Type 11 sends its own click message in its case below, and only once machine and id have
  // passed.
  if (n.type != 11) SendReport("link");
  if (n.type == 0) return;
  // An ended notice opens nothing. Types without a key here, such as 6, end without a dialog as
  // well.
  if (n.status == 0) {
    const char* key = nullptr;
    if (n.type == 2 || n.type == 3 || n.type == 4 || n.type == 10) key = "The event is over";
    if (n.type == 5 || n.type == 12) key = "OnlineClassEnded";
    if (key)
      if (auto* alert = Alert()) alert->ShowWithText("Tips", HomeKit::Text(key), {}, {}, Tr("DETERMINE"), "NO");
    return;
  }
  ConnectMode machine = HomeKit::Machine();
  // Shows the hint when the machine does not fit and passes the result on, so a case can test and
  // leave in one line.
  auto fits = [&](bool ok, const char* hint) {
    if (!ok) HintDialog(hint);
    return ok;
  };
  auto* net = NetworkController::manager;
  switch (n.type) {
    case 1:
      Util::OpenURL(n.url);
      break;
    case 2:
    case 3:
    case 10: {
      if (!fits(machine != ConnectMode::Rower, "ChangeToBicyleOrSpinbike")) return;
      auto id = NumericId(n);
      if (!id) return;
      if (n.type == 2) {
        if (hooks.selectEvent) hooks.selectEvent(*id); else Missing("selectEvent");
      }
      // The page opens only from the reply, after the event was adopted. The callback holds just
      // the id and uses static hooks, so it does not depend on this card still showing the same
      // notice.
      if (net)
        net->GetEventInfo(
            static_cast<int>(*id),
            [read = *id] {
              if (hooks.adoptEvent) hooks.adoptEvent(read);
              HomeKit::ShowPage(UIPageType::MatchDetailUI);
            },
            {});
      break;
    }
    case 4: {
      if (!fits(machine != ConnectMode::Rower, "ChangeToBicyleOrSpinbike")) return;
      auto id = NumericId(n);
      if (!id) return;
      // The page is asked for before the message goes out; a page that starts listening when it
      // opens would miss a message sent first.
      HomeKit::ShowPage(UIPageType::SeriesUI);
      JumpToSeriesDetailListUI m;
      m.seriesId = static_cast<int>(*id);
      HomeKit::Publish(m);
      break;
    }
    case 5:
    case 12: {
      // For type 5 the mode picks the machine: 0 and 3 the bicycle, 1 and 2 the spinning bike, 4
      // and 5 the rower. With another mode ok stays true and the jump goes ahead on whatever
      // machine is set. Type 12 ignores the mode and wants the rower.
      bool ok = true;
      const char* hint = "ChangeToRower";
      if (n.type == 5) {
        if (n.mode == 0 || n.mode == 3) ok = machine == ConnectMode::Bicycle, hint = "ChangeToBicyle";
        else if (n.mode == 1 || n.mode == 2) ok = machine == ConnectMode::SpinningBike, hint = "ChangeToSpinbike";
        else if (n.mode == 4 || n.mode == 5) ok = machine == ConnectMode::Rower;
      } else {
        ok = machine == ConnectMode::Rower;
      }
      if (!fits(ok, hint)) return;
      auto id = NumericId(n);
      if (!id) return;
      HomeKit::ShowPage(UIPageType::Workout);
      if (hooks.jumpWorkout)
        hooks.jumpWorkout(n.mode, n.cid, *id, [] { HomeKit::ShowPage(UIPageType::Workout); });
      else
        Missing("jumpWorkout");
      break;
    }
    case 6: {
      if (!fits(machine != ConnectMode::Rower, "ChangeToBicyleOrSpinbike")) return;
      HomeKit::ShowPage(UIPageType::FreeRide);
      JumpToTargetFreeRideLine m;
      m.id = n.id;
      HomeKit::Publish(m);
      break;
    }
    case 9: {
      if (!fits(machine == ConnectMode::SpinningBike, "ChangeToSpinbike")) return;
      auto id = NumericId(n);
      if (!id || !net) return;
      // The reply may come after the card's object is gone. The callback therefore touches this
      // only once the handle still locks and the object is not marked destroyed.
      auto alive = gameObject()->Handle();
      int64_t mwid = *id;
      net->GetStratPageInfo([alive, mwid, this] {
        if (auto self = alive.lock(); !self || self->destroyed()) return;
        if (hooks.setMusicMatchMwid) hooks.setMusicMatchMwid(mwid); else Missing("setMusicMatchMwid");
        OpenMusicRace();
      });
      break;
    }
    case 11: {
      if (!fits(machine == ConnectMode::SpinningBike, "ChangeToSpinbike")) return;
      auto id = NumericId(n);
      if (!id) return;
      if (hooks.enterTargetClass) hooks.enterTargetClass(*id, true); else Missing("enterTargetClass");
      Telemetry::SentRidingSettingClickMsg("HomepageUI", "firstCourse", "", "");
      break;
    }
    case 13: {
      if (!fits(machine == ConnectMode::Rower, "ChangeToRower")) return;
      if (gc->loadingUI) gc->loadingUI->ShowWithText("");
      if (hooks.enterFreeRow)
        hooks.enterFreeRow([] {
          if (auto* g = GameController::manager; g && g->loadingUI) g->loadingUI->Hide();
        });
      else
        Missing("enterFreeRow");
      break;
    }
    default:
      break;
  }
}

// The machine is tested again here because the rider may have changed it while the reply was on
// its way.
void RecentDevelopmentsItem::OpenMusicRace() {
  if (HomeKit::Machine() == ConnectMode::SpinningBike) {
    Telemetry::SentRidingSettingClickMsg("ActiveUI", "MusicMatch", "", "");
    HomeKit::ShowPage(UIPageType::MusicMatchIndexUI);
    return;
  }
  if (auto* alert = Alert())
    alert->ShowWithText("Tips", Tr("In the current version, pedal PK is only available to spinning users"),
                        [] {
                          // Mode and flywheel are set before the message, so its receivers find
                          // the new machine in place. This handler only switches and does not go
                          // on to the race page.
                          HomeKit::SetMode(ConnectMode::SpinningBike);
                          if (BLEBridge::manager) BLEBridge::manager->SetDeviceFlywheel(DeviceFlywheel::DeadFly);
                          HomeKit::Publish(ChangeSportTypeMessage{});
                        },
                        {}, "Switch to spinning", "Cancel");
}

// --- feed ----------------------------------------------------------------------------------------

RecentDevelopmentsUI* RecentDevelopmentsUI::Create(engine::GameObject* page) {
  auto* go = HomeKit::MakeRect(page, "recentDevelopmentsUI", {570, -15}, {600, 700});
  return go->AddComponent<RecentDevelopmentsUI>();
}

void RecentDevelopmentsUI::Awake() {
  // The cards stand in a column from its top; more than the column holds scroll in it, clipped
  // to it, so that none lies over the page's buttons below.
  parent = HomeKit::MakeRect(gameObject(), "parent", {0, 0}, {600, kColumnHeight});
  auto* content = engine::ui::RectTransform::Of(parent);
  content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1};
  content->SetAnchoredPosition({0, 0});
  gameObject()->AddComponent<engine::ui::RectMask2D>();
  auto* scroll = gameObject()->AddComponent<engine::ui::ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  // The feed starts hidden and FreshUI never shows it. Whoever activates the object sets off the
  // fill through OnEnable.
  gameObject()->SetActive(false);
}

void RecentDevelopmentsUI::OnEnable() {
  if (gameObject()->activeInHierarchy()) FreshUI();
}

void RecentDevelopmentsUI::FreshUI() {
  const auto& list = HomepageMsgMan::Get().homepageNoticeData().notice;
  if (list.empty()) {
    engine::SetActiveFast(gameObject(), false);
    return;
  }
  Fill(list);
}

void RecentDevelopmentsUI::Fill(const std::vector<api::NoticeItem>& notices) {
  // Only the address is kept, so mData is good for as long as the caller's list lives; the cards
  // do not read it.
  mData = &notices;
  parent->transform().SetLocalPosition(engine::Vector3{0, 0, 0});
  // The last fill cut items down to the cards it showed, so the hidden views are found again among
  // the parent's children. Shown ones come first and keep their order.
  items.clear();
  for (auto& child : parent->children())
    if (auto* item = child->GetComponent<RecentDevelopmentsItem>(); item && child->activeSelf()) items.push_back(item);
  // Hidden views of an earlier, longer fill are used again too.
  for (auto& child : parent->children())
    if (auto* item = child->GetComponent<RecentDevelopmentsItem>(); item && !child->activeSelf()) items.push_back(item);
  // The column's content holds every card (the column's height at least); a card without
  // pictures is as tall as its text.
  auto cardHeight = [](const api::NoticeItem& n) { return n.smallPic.empty() ? kTextCardHeight : kCardHeight; };
  float cards = 0;
  for (const auto& n : notices) cards += cardHeight(n) + kCardGap;
  // The gap after the last card is not counted. Three picture cards need 3 * 230 - 10 = 680 and
  // get the full 700; four need 910 and scroll.
  const float height = std::max(kColumnHeight, cards - kCardGap);
  engine::ui::RectTransform::Of(parent)->SetHeight(height);
  // Card positions count from the middle of the content. At height 910 the top is 455, so the
  // first card's centre lies at 345 and the next at 115.
  float top = height / 2;
  for (size_t i = 0; i < notices.size(); ++i) {
    if (i >= items.size()) {
      items.push_back(RecentDevelopmentsItem::Create(parent, "RecentDevelopmentsItem"));
      ++itemsMade;
    }
    auto* item = items[i];
    // One card under the other from the top of the column.
    const float h = cardHeight(notices[i]);
    // The card is switched on before SetContent starts its thumbnail coroutines.
    engine::SetActiveFast(item->gameObject(), true);
    item->SetContent(notices[i], static_cast<int>(i));
    // SetContent sizes the card by the same test on smallPic; if the two rules parted, cards would
    // overlap or leave holes.
    engine::ui::RectTransform::Of(item->gameObject())->SetAnchoredPosition({0, top - h / 2});
    top -= h + kCardGap;
  }
  for (size_t i = notices.size(); i < items.size(); ++i) engine::SetActiveFast(items[i]->gameObject(), false);
  // Surplus views stay under the parent, hidden, while items again holds exactly one card per
  // notice.
  items.resize(std::min(items.size(), notices.size()));
}

}  // namespace quorin
