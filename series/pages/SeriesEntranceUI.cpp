/*
 * Shows the store's series through a fixed pool of cards and leads a tap on to the next page. The
 * cards are built once, hidden; ForceFresh then fills, places and shows them from firstIndex and
 * SeriesManager's list, so it has to run again whenever either changes. Each card keeps its own
 * copy of its series, which feeds the countdown and the tap. A tap runs in a set order: the card
 * selects its series in the store, OnTap loads the detail for that selection, and ItemClick picks
 * the page by enrolment. Callbacks that finish later hold a weak handle to the page's object and
 * leave the page alone once it has expired.
 */
#include "series/pages/SeriesEntranceUI.h"
#include "engine/text/Texts.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "foundation/DateUtils.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/WordJoin.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestUrl.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "net/pictures/ImageDownloader.h"
#include "net/session/NetworkController.h"
#include "net/realtime/NetManager.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"

namespace quorin {

namespace {

// Milliseconds, from the network controller when there is one and otherwise from NetManager.
int64_t ServerNowMs() {
  if (auto* net = NetworkController::manager) return net->GetServerTime();
  return NetManager::GetTime();
}

const engine::Color kGrey = HomeKit::HexColor("#989DA3");
constexpr float kCardPitch = 360;  // from one card's middle to the next

}  // namespace

std::string SeriesEntranceItem::Day(int64_t seconds) {
  return DateTime::FromUnixMillisecondsLocal(seconds * 1000).ToString("yyyy.MM.dd");
}

// Counts towards the end of the series for an enrolled rider and towards the end of enrolment for
// others. The deadline check uses whole seconds, so the deadline's own second still counts as
// running; the time left may then be slightly negative and shows as 1 min.
std::string SeriesEntranceItem::Countdown(const SeriesEntranceInfo& s, int64_t nowMs, bool* over) {
  const int64_t now = nowMs / 1000;
  int64_t deadline = 0;
  if (over) *over = false;
  if (s.vudu_enrolled) {
    if (s.end_at < now) {
      if (over) *over = true;
      return Tr("Series ended");
    }
    deadline = s.end_at;
  } else {
    if (s.sign_end_at < now) {
      if (over) *over = true;
      // Both texts set the over flag; the series' own end takes precedence when both dates have
      // passed.
      return s.end_at < now ? Tr("Series ended") : Tr("Enrolment ended");
    }
    deadline = s.sign_end_at;
  }
  const double r = static_cast<double>(deadline * 1000 - nowMs) / 1000.0;
  const int64_t sec = static_cast<int64_t>(r);
  // One text per shape of the time left, its figures in the slots.
  const bool ofSeries = s.vudu_enrolled;
  if (r <= 60 || r <= 3600) {
    // The last minute shows as 1, never 0; above it, minutes are rounded down, so 3599 s gives 59.
    const int64_t minutes = r <= 60 ? 1 : sec / 60 % 60;
    return ofSeries ? Tr("Series ends in <color=#C0FF35>{0} min</color>", minutes)
                    : Tr("Enrolment ends in <color=#C0FF35>{0} min</color>", minutes);
  }
  // With 7500 s left, 7500 / 3600 gives 2 h and 125 % 60 gives 5 min.
  if (r <= 86400)
    return ofSeries ? Tr("Series ends in <color=#C0FF35>{0} h {1} min</color>", sec / 3600 % 24, sec / 60 % 60)
                    : Tr("Enrolment ends in <color=#C0FF35>{0} h {1} min</color>", sec / 3600 % 24, sec / 60 % 60);
  const double days = r / 86400;
  int64_t whole = static_cast<int64_t>(days);
  // Days are rounded up: 86401 s is just over one day and shows 2, while 259200 s is exactly three
  // and stays 3.
  if (days != static_cast<double>(whole)) ++whole;
  return ofSeries ? Tr("Series ends in <color=#C0FF35>{0} days</color>", whole)
                  : Tr("Enrolment ends in <color=#C0FF35>{0} days</color>", whole);
}

// Runs again each time the card is given another series, so whatever depends on the series is set
// anew here.
void SeriesEntranceItem::SetContent(const SeriesEntranceInfo& series, std::function<void()> callback) {
  info = series;
  if (auto picture = series.cover.empty() ? nullptr : ImageCache::Find(series.cover)) ImageTarget::Of(showImage).Show(picture);
  enrolledTxt->text = series.enrolled_team == 1 ? Tr("团体·已报名") : Tr("已报名");
  enrolledObj->SetActive(series.vudu_enrolled);
  nameText->text = Util::GetLimitNumString(nameText, series.name, 323);
  enrollNumText->text = Util::JoinWords(std::to_string(series.sign_num + series.pub_num), Tr("people enrolled"));
  const bool enrolled = series.vudu_enrolled;
  timeText->text = enrolled ? Tr("Race: {0}～{1}", Day(series.start_at), Day(series.end_at))
                            : Tr("Enrolment: {0}～{1}", Day(series.sign_start_at), Day(series.sign_end_at));
  // Without this, each refill would add another listener, and one tap would run the selection and
  // callback several times.
  clickButton->onClick.RemoveAllListeners();
  clickButton->onClick.AddListener([this, callback] {
    if (!info) return;
    // Selection must come before the callback, because OnTap asks for the detail without naming a
    // series.
    SeriesManager::Instance()->Select(*info);
    if (callback) callback();
  });
  // Fills the countdown at once, so a refilled card does not show the former series' time until
  // the next frame.
  Update();
}

void SeriesEntranceItem::Update() {
  if (!info || !remainTimeText) return;
  bool over = false;
  remainTimeText->text = Countdown(*info, ServerNowMs(), &over);
  remainTimeText->color = over ? kGrey : engine::Color::White();
}

// Creates the page and its pool of cards with no series in them; nothing is visible until
// ForceFresh activates the cards it needs.
SeriesEntranceUI* SeriesEntranceUI::Build(engine::GameObject* parent) {
  auto* root = HomeKit::MakeRect(parent, "SeriesEntranceUI", {0, -40}, {1800, 900});
  auto* p = root->AddComponent<SeriesEntranceUI>();
  p->content = HomeKit::MakeRect(root, "Content", {0, 0}, {1800, 900});
  for (int i = 0; i < kCards; ++i) {
    auto* card = HomeKit::MakeRect(p->content, "SeriesEntranceItem" + std::to_string(i),
                                   {-720.0f + kCardPitch * static_cast<float>(i), 0}, {340, 600});
    auto* item = card->AddComponent<SeriesEntranceItem>();
    item->showImage = HomeKit::MakeImage(card, "ShowImage", {0, 100}, {340, 400});
    item->showImage->sprite = "Cover/Placeholder";  // until the series' cover is here
    item->showImage->coverAspect = true;           // the picture keeps its shape in the tall card
    auto* btnGo = HomeKit::MakeRect(card, "ClickButton", {0, 0}, {340, 600});
    // Covers the whole card so that a tap anywhere on it counts, and is nearly transparent so that
    // the cover shows through.
    btnGo->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.01f};
    item->clickButton = btnGo->AddComponent<engine::ui::Button>();
    item->nameText = HomeKit::MakeText(card, "NameText", {0, -140}, {306, 40}, "", 22);
    item->timeText = HomeKit::MakeText(card, "TimeText", {0, -180}, {306, 30}, "", 16);
    item->remainTimeText = HomeKit::MakeText(card, "RemainTimeText", {0, -215}, {306, 30}, "", 16);
    item->enrollNumText = HomeKit::MakeText(card, "EnrollNumText", {0, -250}, {306, 30}, "", 16);
    item->enrolledObj = HomeKit::MakeRect(card, "EnrolledObj", {100, 270}, {140, 40});
    auto* enrolledMark = item->enrolledObj->AddComponent<engine::ui::Image>();
    // The mark lies over the button and must not catch taps meant for it.
    enrolledMark->raycastTarget = false;
    enrolledMark->color = HomeKit::HexColor("#11B664");  // a green mark under its caption
    item->enrolledTxt = HomeKit::MakeText(item->enrolledObj, "EnrolledTxt", {0, 0}, {140, 40}, "", 16);
    item->enrolledTxt->color = Util::ReadableOn(engine::Color::White(), enrolledMark->color);
    item->enrolledTxt->alignment = engine::ui::TextAnchor::MiddleCenter;
    card->SetActive(false);
    p->items_.push_back(item);
  }
  return p;
}

void SeriesEntranceUI::SetContent() {
  firstIndex = 0;
  ForceFresh();
}

// Matches the pool to the list: slot s shows series firstIndex + s, and slots past the end are
// hidden.
void SeriesEntranceUI::ForceFresh() {
  const int n = static_cast<int>(SeriesManager::Instance()->seriesEntranceInfoList.size());
  // The cards shown stand centred on the page: two series do not crowd its left side.
  const int shown = std::clamp(n - firstIndex, 0, static_cast<int>(items_.size()));
  for (int s = 0; s < static_cast<int>(items_.size()); ++s) {
    SeriesEntranceItem* item = items_[static_cast<size_t>(s)];
    const int index = firstIndex + s;
    auto* rt = engine::ui::RectTransform::Of(item->gameObject());
    rt->SetAnchoredPosition({kCardPitch * (static_cast<float>(s) - static_cast<float>(std::max(shown, 1) - 1) / 2), rt->anchoredPosition().y});
    item->gameObject()->SetActive(index < n);
    if (index < n) UpdateItemMethod(item, index);
    else item->info.reset();
  }
}

void SeriesEntranceUI::UpdateItemMethod(SeriesEntranceItem* row, int index) {
  auto& list = SeriesManager::Instance()->seriesEntranceInfoList;
  if (index < 0 || index >= static_cast<int>(list.size()) || !row) return;
  row->SetContent(list[static_cast<size_t>(index)], [this] { OnTap(); });
}

void SeriesEntranceUI::ScrollTo(int index) {
  const int n = static_cast<int>(SeriesManager::Instance()->seriesEntranceInfoList.size());
  // The outer max also covers an empty list, where n - 1 is -1 and the result has to be 0.
  firstIndex = std::max(0, std::min(index, n - 1));
  ForceFresh();
}

void SeriesEntranceUI::ScrollZero() {
  // The page may be destroyed before the delayed call runs, so the handle is tested before the
  // page is used.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  Util::DelayFrameForTask(1, [this, alive] {
    if (!alive.expired()) ScrollTo(0);
  });
}

void SeriesEntranceUI::DownLoadImage() {
  // Works on a copy, so the loop does not depend on the store's list staying unchanged while
  // downloads are started.
  const auto list = SeriesManager::Instance()->seriesEntranceInfoList;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].cover.empty()) continue;
    const std::string cover = list[i].cover;
    const int mid = list[i].mid;
    // Later covers are still downloaded, but their callback does nothing; SetContent looks in the
    // cache when a card is filled with that series.
    const bool push = i <= 6;
    ImageDownloader::DownloadImage(
        cover,
        [this, alive, cover, mid, push] {
          if (!push || alive.expired()) return;
          // The card is found by series rather than remembered, since scrolling may have given it
          // another one during the download.
          if (SeriesEntranceItem* item = GetItemByMeid(mid))
            if (auto picture = ImageCache::Find(cover)) ImageTarget::Of(item->showImage).Show(picture);
        },
        {});
  }
}

SeriesEntranceItem* SeriesEntranceUI::GetItemByMeid(int mid) const {
  for (auto* item : items_)
    if (item->gameObject()->activeSelf() && item->info && item->info->mid == mid) return item;
  return nullptr;
}

SeriesEntranceItem* SeriesEntranceUI::Item(int slot) const {
  return slot >= 0 && slot < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(slot)] : nullptr;
}

void SeriesEntranceUI::OnTap() {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetDetailData([this, alive] {
    // Comes before the checks, so the loading overlay is taken down even when the page is gone or
    // nothing is selected.
    api::ApiCall::HideOverlay();
    auto* sm = SeriesManager::Instance();
    if (alive.expired() || !sm->selectedEntranceEventInfo) return;
    ItemClick(*sm->selectedEntranceEventInfo);
  });
}

// Enrolled riders go straight to the leg list; for others the introduction address is built and
// handed to the openWeb hook, and without that hook nothing happens.
void SeriesEntranceUI::ItemClick(const SeriesEntranceInfo& series) {
  if (series.vudu_enrolled) {
    HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailListUI));
    return;
  }
  auto* gc = GameController::manager;
  const std::string token = HttpEnvironment::Get() ? HttpEnvironment::Get()->ServerToken() : "";
  const std::string url = series.introUrl + "?tk=" + token + "&omid=" + std::to_string(series.mid) +
                          "&name=" + RequestUrl::EscapeQueryValue(series.name) +
                          "&teamName=" + RequestUrl::EscapeQueryValue(gc ? gc->teamName : "");
  if (!seriesPageHooks.openWeb) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  seriesPageHooks.openWeb(url, [this, alive] {
    // The team name has already gone into the address, so it is cleared whether or not this page
    // still exists.
    if (auto* root = GameController::manager) root->teamName.clear();
    // Enrolment may have changed meanwhile, so the list is read again before the cards are
    // refilled, keeping the scroll position.
    SeriesManager::Instance()->GetEntranceData([this, alive] {
      if (!alive.expired()) ForceFresh();
    });
  });
}

}  // namespace quorin
