/*
 * Shows the selected series on the left and, on the right, either a recycled list of its legs or a
 * panel for one leg. Build makes the widgets once; the fill methods then read SeriesManager's
 * current selection, so what is shown follows what was last selected and loaded. A tap on a row
 * selects its leg, reloads the detail, refills both sides and slides the panel in. pageType (2 for
 * the list, 1 for the panel) and animFinish decide which slide may start. Replies can come after
 * the page is gone, so the callbacks here hold a weak handle and test it before they touch the
 * page.
 */
#include "series/pages/SeriesDetailUI.h"

#include "engine/text/Texts.h"
#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "foundation/UtilColor.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "net/api/ApiCall.h"
#include "net/http/HttpEnvironment.h"
#include "net/http/RequestUrl.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "net/realtime/NetManager.h"
#include "series/SeriesManager.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/assets/AddressableManager.h"
#include "net/pictures/ImageDownloader.h"
#include "engine/MainLoop.h"
#include "foundation/UtilColor.h"

namespace quorin {

namespace {

// Server time in milliseconds, from the network controller when there is one and from NetManager
// otherwise. Series and leg times are in seconds, so multiply those by 1000 before comparing.
int64_t ServerNowMs() {
  if (auto* net = NetworkController::manager) return net->GetServerTime();
  return NetManager::GetTime();
}

// Takes Unix seconds, turns them into the milliseconds DateTime expects and formats them in the
// device's local zone.
std::string LocalTime(int64_t seconds, const char* format) {
  return DateTime::FromUnixMillisecondsLocal(seconds * 1000).ToString(format);
}

// Keeps one decimal even when it is zero: 42.195 gives "42.2" and 40 gives "40.0".
std::string Fixed1(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
// %g drops trailing zeros and keeps six significant digits: 3.50 gives "3.5", 120 gives "120",
// while 1234567 would turn into "1.23457e+06".
std::string Plain(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The label and colours of one status: key goes through Tr before it is shown, text and tag are
// hex colours for the letters and the plate behind them.
struct StatusLook {
  const char* key;
  const char* text;
  const char* tag;
};
// Statuses count from 1, so status 2 reads looks[1], "Ongoing". Anything outside 1 to 3 gives
// null, which callers must test for. The table is static, so the returned pointer stays valid.
const StatusLook* StatusOf(int status) {
  static const StatusLook looks[] = {{"Not Started", "#C1C4C9", "#4C5462"},
                                     {"Ongoing", "#1D202B", "#C0FF35"},
                                     {"EventEnd", "#C1C4C9", "#4C5462"}};
  return status >= 1 && status <= 3 ? &looks[status - 1] : nullptr;
}

engine::ui::Button* Btn(engine::GameObject* parent, const char* name, engine::Vector2 pos, engine::Vector2 size,
                        const std::string& label) {
  return HomeKit::MakeButton(parent, name, pos, size, label);
}

// The series the page shows: the detail of the selected series.
const SeriesDetailInfo* Series() { return SeriesManager::Instance()->CurrentDetail(); }

float X(engine::GameObject* go) { return engine::ui::RectTransform::Of(go)->anchoredPosition().x; }
// Moves an object sideways and keeps its y; both slides go through this, so the rows stay on their
// own lines.
void SetX(engine::GameObject* go, float x) {
  auto* rt = engine::ui::RectTransform::Of(go);
  auto p = rt->anchoredPosition();
  rt->SetAnchoredPosition({x, p.y});
}
float Width(engine::GameObject* go) { return engine::ui::RectTransform::Of(go)->sizeDelta.x; }

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

std::string SeriesDetailUI::LegTime(const api::SeriesEventInfo& leg) {
  // A leg of type 2 shows its start and end joined by "～"; other types show the start alone. The
  // list rows and the leg panel share this text.
  std::string t = LocalTime(leg.start_at, "yyyy.MM.dd HH:mm");
  if (leg.type == 2) t = Tr("{0}～{1}", t, LocalTime(leg.end_at, "yyyy.MM.dd HH:mm"));
  return t;
}

// Refills a reused row for another leg, so whatever depends on the leg has to be set here again. A
// null leg clears info and returns early, leaving the labels as they were; the tap handlers test
// info and then do nothing.
void SeriesDetailItem::SetContent(SeriesLegPtr leg, std::function<void()> onSelect) {
  info = leg;
  if (!leg) return;
  const api::SeriesEventInfo& l = *leg;
  // The race info button and the route ground exclude each other: a leg with isfitLine set shows
  // the ground with its name, another leg shows the button.
  elevationButton->gameObject()->SetActive(!l.isfitLine);
  routeGround->SetActive(l.isfitLine);
  routeGroundName->text = l.isfitLine ? Util::GetLimitNumString(routeGroundName, l.name, 165) : "";
  roadImage->gameObject()->SetActive(l.isSteeringFeel);
  nameText->text = Util::GetLimitNumString(nameText, l.name, 165);
  timeText->text = SeriesDetailUI::LegTime(l);
  if (const StatusLook* s = StatusOf(l.status)) {
    typeText->text = Tr(s->key);
    typeImage->color = HomeKit::HexColor(s->tag);
    // ReadableOn judges the letters against the plate's colour, so typeImage->color has to be set
    // first. The start type tag below follows the same order.
    typeText->color = Util::ReadableOn(HomeKit::HexColor(s->text), typeImage->color);
  }
  if (l.isfitLine) startTypeText->text = l.type == 1 ? Tr("卫星地图·大团赛") : Tr("卫星地图·挑战赛");
  else startTypeText->text = l.type == 1 ? Tr("虚拟场景·大团赛") : Tr("虚拟场景·挑战赛");
  startTypeImage->color = l.type == 1 ? HomeKit::HexColor("#FFDB14") : Util::AccentColor();
  startTypeText->color = Util::ReadableOn(l.type == 1 ? HomeKit::HexColor("#1D202B") : engine::Color::White(), startTypeImage->color);
  // Rows are refilled on each scroll and reload. Without removing the old listeners, one tap would
  // run the handler once for every fill so far.
  elevationButton->onClick.RemoveAllListeners();
  elevationButton->onClick.AddListener([this] { InstantiateRaceUI(); });
  clickButton->onClick.RemoveAllListeners();
  // The handler reads info when tapped instead of capturing the leg, so a row emptied by ScrollTo
  // ignores the tap. Select comes before onSelect because the page's callback loads and shows
  // whatever leg is selected by then.
  clickButton->onClick.AddListener([this, onSelect] {
    if (!info) return;
    SeriesManager::Instance()->Select(info);
    if (onSelect) onSelect();
  });
  bg->color = HomeKit::HexColor("#252935");
  roadTypeLabelObj->SetActive(!l.label.empty());
  roadTypeText->text = l.label;
  indexImg->SetActive(!l.stage.empty());
  // One text object per character of the stage. Surplus objects are hidden, and characters beyond
  // the last object are not drawn.
  for (size_t i = 0; i < stageGlyphs.size(); ++i) {
    engine::ui::Text* g = stageGlyphs[i];
    if (i >= l.stage.size()) {
      g->gameObject()->SetActive(false);
      continue;
    }
    g->gameObject()->SetActive(true);
    // The stage's glyphs centred on their tag.
    const float n = static_cast<float>(std::min(l.stage.size(), stageGlyphs.size()));
    // Glyphs stand 25 apart around the middle: a two-character stage gives n = 2 and x = -12.5 and
    // 12.5, a three-character one gives -25, 0 and 25.
    engine::ui::RectTransform::Of(g->gameObject())->SetAnchoredPosition({25.0f * (static_cast<float>(i) - (n - 1) / 2), 0});
    const char c = l.stage[i];
    if (c == 'S' || (c >= '0' && c <= '9')) g->text = std::string(1, c);
  }
  DrawStrip();
}

// Opens the race information for this row's leg. The leg is selected and the match type set before
// the hook runs, so both are in place when the panel opens. Legs with isfitLine set are refused
// here as well as having their button hidden.
void SeriesDetailItem::InstantiateRaceUI() {
  if (!info || info->isfitLine) return;
  SeriesManager::Instance()->Select(info);
  if (auto* gc = GameController::manager) gc->CurMatchType(MatchType::Competition);
  if (seriesPageHooks.openRaceInformation)
    seriesPageHooks.openRaceInformation(info, SeriesUI::instance ? SeriesUI::instance->gameObject() : nullptr);
  // The detail page makes way for the panel until it closes.
  if (SeriesUI::instance && SeriesUI::instance->detailUI)
    SeriesUI::instance->detailUI->gameObject()->SetActive(false);
}

// ---- page ------------------------------------------------------------------------------------

SeriesDetailUI* SeriesDetailUI::Build(engine::GameObject* parent) {
  // Builds the widget tree once and binds the fixed buttons at the end, when the pointers they use
  // exist. The rows get their handlers in SetContent instead, since those depend on the leg shown.
  auto* root = HomeKit::MakeRect(parent, "SeriesDetailUI", {0, -40}, {1860, 920});
  auto* p = root->AddComponent<SeriesDetailUI>();
  root->SetActive(false);
  // Series panel.
  auto* left = p->leftDetail = HomeKit::MakeRect(root, "LeftDetail", {-480, 0}, {860, 900});
  p->showImage = HomeKit::MakeImage(left, "ShowImage", {0, 200}, {820, 420}, HomeKit::HexColor("#252935"));
  p->headImage = HomeKit::MakeImage(left, "HeadImage", {-340, -60}, {100, 100}, HomeKit::HexColor("#353B4C"));
  p->leftNameText = HomeKit::MakeText(left, "LeftNameText", {60, -40}, {600, 40}, "", 26);
  p->leftTimeText = HomeKit::MakeText(left, "LeftTimeText", {60, -90}, {600, 30}, "", 18);
  p->leftIntroduceButton = Btn(left, "LeftIntroduceButton", {-300, -220}, {180, 60}, Tr("Introduce"));
  p->leftRankButton = Btn(left, "LeftRankButton", {-100, -220}, {180, 60}, Tr("Rank"));
  p->leftEnrollInfoBtn = Btn(left, "LeftEnrollInfoBtn", {100, -220}, {180, 60}, Tr("Enrolled"));
  p->leftPriceButton = Btn(left, "LeftPriceButton", {300, -220}, {180, 60}, Tr("Reward"));
  // Leg list.
  p->rightList = HomeKit::MakeRect(root, "RightList", {470, 0}, {880, 900});
  // The list has a fixed set of rows, which ScrollTo refills for any number of legs. Rows are 135
  // high at steps of 145, leaving a gap of 10: row 0 stands at y = 370, row 1 at 225.
  for (int i = 0; i < kRows; ++i) {
    auto* row = HomeKit::MakeRect(p->rightList, "SeriesDetailItem" + std::to_string(i),
                                  {0, 370.0f - 145.0f * static_cast<float>(i)}, {880, 135});
    auto* item = row->AddComponent<SeriesDetailItem>();
    item->bg = HomeKit::MakeImage(row, "Bg", {0, 0}, {880, 135}, HomeKit::HexColor("#252935"));
    // The whole background is the tap target, so it must catch the pointer. The map picture,
    // ground and sign laid over it have raycastTarget off to let taps through.
    item->bg->raycastTarget = true;
    auto* bgBtn = item->bg->gameObject()->AddComponent<engine::ui::Button>();
    item->clickButton = bgBtn;
    // The leg's map picture on the left, under the row's labels.
    auto* map = HomeKit::MakeRect(row, "MapImage", {-320, 0}, {220, 124});
    item->mapImage = map->AddComponent<engine::ui::RawImage>();
    // Starts fully transparent and inactive, so the slot shows no white block before it has a
    // picture.
    item->mapImage->color = {1, 1, 1, 0};
    item->mapImage->raycastTarget = false;
    map->SetActive(false);
    auto* ground = HomeKit::MakeImage(row, "RouteGround", {-320, 0}, {220, 124});
    ground->sprite = "Series/RouteGround";
    ground->raycastTarget = false;  // a tap goes to the row
    item->routeGround = ground->gameObject();
    // Clear of the label's tag at the top left and the stage's at the bottom left.
    auto* sign = HomeKit::MakeImage(item->routeGround, "RouteSign", {20, 36}, {30, 30});
    sign->sprite = "Series/RouteSign";
    sign->raycastTarget = false;
    item->routeGroundName = HomeKit::MakeText(item->routeGround, "RouteName", {20, 2}, {170, 32}, "", 15);
    item->routeGroundName->alignment = engine::ui::TextAnchor::MiddleCenter;
    item->routeGround->SetActive(false);
    item->nameText = HomeKit::MakeText(row, "NameText", {-40, 35}, {260, 40}, "", 22);
    // Left of the start type, in one size on every row: a date range takes a second line.
    item->timeText = HomeKit::MakeText(row, "TimeText", {-70, -6}, {200, 40}, "", 14);
    item->elevationTransform = HomeKit::MakeRect(row, "ElevationTransform", {-40, -42}, {260, 34});
    auto* strip = item->elevationTransform->AddComponent<engine::ui::HorizontalLayoutGroup>();
    // The pieces take the strip's height: a profile, not a line along its top.
    strip->childControlWidth = strip->childControlHeight = strip->childForceExpandHeight = true;
    // The status and kind are tags, lower and in a smaller type than the buttons beside them.
    item->typeImage = HomeKit::MakeImage(row, "TypeImage", {150, 40}, {110, 26});
    item->typeText = HomeKit::MakeText(item->typeImage->gameObject(), "TypeText", {0, 0}, {110, 26}, "", 14);
    item->typeText->alignment = engine::ui::TextAnchor::MiddleCenter;
    item->startTypeImage = HomeKit::MakeImage(row, "StartTypeImage", {150, -6}, {220, 26});
    item->startTypeText = HomeKit::MakeText(item->startTypeImage->gameObject(), "StartTypeText", {0, 0}, {220, 26}, "", 14);
    item->startTypeText->alignment = engine::ui::TextAnchor::MiddleCenter;
    item->roadImage = HomeKit::MakeImage(row, "RoadImage", {300, 40}, {34, 34}, HomeKit::HexColor("#C0FF35"));
    // The label and the stage stand on tags of their own over the map's corner.
    item->roadTypeLabelObj = HomeKit::MakeRect(row, "RoadTypeLabel", {-380, 46}, {90, 30});
    item->roadTypeLabelObj->AddComponent<engine::ui::Image>()->color = HomeKit::HexColor("#3A4152");
    item->roadTypeText = HomeKit::MakeText(item->roadTypeLabelObj, "RoadTypeText", {0, 0}, {90, 30}, "", 14);
    item->roadTypeText->alignment = engine::ui::TextAnchor::MiddleCenter;
    item->indexImg = HomeKit::MakeRect(row, "IndexImg", {-388, -40}, {80, 40});  // in the map picture's corner
    item->indexImg->AddComponent<engine::ui::Image>()->color = HomeKit::HexColor("#3A4152");
    for (engine::GameObject* tag : {item->roadTypeLabelObj, item->indexImg}) engine::ui::RectTransform::Of(tag)->overlay = true;
    // The three text objects set the longest stage a row can draw. These positions suit three
    // characters; SetContent centres shorter ones again.
    for (int g = 0; g < 3; ++g)
      item->stageGlyphs.push_back(
          HomeKit::MakeText(item->indexImg, "Glyph" + std::to_string(g + 1), {-25.0f + 25.0f * g, 0}, {24, 40}, "", 20));
    item->elevationButton = Btn(row, "ElevationButton", {360, -30}, {130, 50}, Tr("Race info"));
    // Its plate lighter than the row it stands on.
    item->elevationButton->gameObject()->GetComponent<engine::ui::Image>()->color = HomeKit::HexColor("#3A4152");
    row->SetActive(false);
    // The position in rows_ is the slot number: slot s shows leg firstIndex + s. Rows must be
    // added from top to bottom, as the slides also rely on this order.
    p->rows_.push_back(item);
  }
  // Leg panel.
  auto* right = p->rightDetail = HomeKit::MakeRect(root, "RightDetail", {470, 0}, {880, 900});
  right->AddComponent<engine::ui::Image>()->color = HomeKit::HexColor("#1A1E2A");
  p->rightNameText = HomeKit::MakeText(right, "RightNameText", {-100, 400}, {600, 40}, "", 26);
  p->rightTimeText = HomeKit::MakeText(right, "RightTimeText", {-100, 355}, {600, 30}, "", 18);
  p->startTypeImage = HomeKit::MakeImage(right, "StartTypeImage", {290, 400}, {130, 28});  // the leg's status: a tag
  p->startTypeText = HomeKit::MakeText(p->startTypeImage->gameObject(), "StartTypeText", {0, 0}, {130, 28}, "", 14);
  p->startTypeText->alignment = engine::ui::TextAnchor::MiddleCenter;
  p->offlineMatchButton = Btn(right, "OfflineMatchButton", {320, 350}, {180, 40}, "");
  p->offlineText = HomeKit::MakeText(p->offlineMatchButton->gameObject(), "OfflineText", {0, 0}, {180, 40}, Tr("Offline"), 16);
  p->offlineIcon = HomeKit::MakeRect(p->offlineMatchButton->gameObject(), "OfflineIcon", {-80, 0}, {20, 20});
  p->offlineUnderline = HomeKit::MakeRect(p->offlineMatchButton->gameObject(), "OfflineUnderline", {0, -18}, {160, 2});
  p->distanceText = HomeKit::MakeText(right, "DistanceText", {-300, 280}, {200, 40}, "", 20);
  p->slopeText = HomeKit::MakeText(right, "SlopeText", {-100, 280}, {200, 40}, "", 20);
  p->climbText = HomeKit::MakeText(right, "ClimbText", {100, 280}, {200, 40}, "", 20);
  p->closeTimeText = HomeKit::MakeText(right, "CloseTimeText", {300, 280}, {200, 40}, "", 20);
  // Each figure over what it is.
  const char* captions[] = {"Distance", "Avg. gradient", "Climb", "Time limit"};
  for (int i = 0; i < 4; ++i) {
    auto* c = HomeKit::MakeText(right, std::string("FigureCaption") + std::to_string(i), {-300.0f + 200 * i, 248}, {200, 28},
                                Tr(captions[i]), 15);
    c->color = HomeKit::HexColor("#989DA3");
  }
  p->allowSpeedLimit = HomeKit::MakeText(right, "AllowSpeedLimit", {-200, 205}, {400, 30}, "", 16);
  p->allowSpinningDevice = HomeKit::MakeText(right, "AllowSpinningDevice", {200, 205}, {400, 30}, "", 16);
  // The lines under the figures start where the figures do.
  p->scoreText = HomeKit::MakeText(right, "ScoreText", {0, 160}, {800, 40}, "", 20);
  p->descText = HomeKit::MakeText(right, "DescText", {0, 90}, {800, 60}, "", 16);
  p->winText = HomeKit::MakeText(right, "WinText", {0, 30}, {800, 40}, "", 16);
  p->rightRankButton = Btn(right, "RightRankButton", {-300, -60}, {200, 60}, "");
  // The button may bring a text of its own, which is then reused so that two labels don't lie on
  // each other. If there is none, one is made, so rightRankText is set either way.
  p->rightRankText = p->rightRankButton->gameObject()->GetComponentInChildren<engine::ui::Text>();
  if (!p->rightRankText) p->rightRankText = HomeKit::MakeText(p->rightRankButton->gameObject(), "Text", {0, 0}, {200, 60}, "", 18);
  p->rightRankText->alignment = engine::ui::TextAnchor::MiddleCenter;
  p->rightIntegralButton = Btn(right, "RightIntegralButton", {-80, -60}, {200, 60}, Tr("integration rule"));
  p->teamFlagObj = HomeKit::MakeRect(right, "TeamFlagObj", {140, -60}, {40, 40});
  p->teamBtn = Btn(right, "TeamBtn", {300, -60}, {220, 60}, "");
  p->teamTxt = HomeKit::MakeText(p->teamBtn->gameObject(), "TeamTxt", {20, 0}, {160, 60}, "", 16);
  p->teamTxt->alignment = engine::ui::TextAnchor::MiddleLeft;
  p->teamIconBg = HomeKit::MakeImage(p->teamBtn->gameObject(), "TeamIconBg", {-80, 0}, {44, 44});
  p->teamIcon = HomeKit::MakeImage(p->teamBtn->gameObject(), "TeamIcon", {-80, 0}, {40, 40});
  p->ObserverBtn = Btn(right, "ObserverBtn", {-300, -300}, {200, 70}, Tr("Watch"));
  p->startButton = Btn(right, "StartButton", {0, -300}, {280, 70}, "");
  p->startText = HomeKit::MakeText(p->startButton->gameObject(), "StartText", {0, 0}, {280, 70}, "", 20);
  p->startText->alignment = engine::ui::TextAnchor::MiddleCenter;
  p->downloadMapBtn = Btn(right, "DownloadMapBtn", {260, -300}, {180, 70}, "");
  p->downloadingPercent = HomeKit::MakeImage(p->downloadMapBtn->gameObject(), "DownloadingPercent", {0, 0}, {180, 70},
                                             HomeKit::HexColor("#C0FF35", 0.4f));
  // Filled lets the image cover just a part of the button, which suits a progress bar laid over
  // it.
  p->downloadingPercent->type = engine::ui::ImageType::Filled;
  p->downloadPercent = HomeKit::MakeText(p->downloadMapBtn->gameObject(), "DownloadPercent", {0, 0}, {180, 70}, "", 16);
  p->downloadBtnChilds.push_back(
      HomeKit::MakeText(p->downloadMapBtn->gameObject(), "DownloadIcon", {0, 0}, {180, 70}, Tr("startdownload"), 16)
          ->gameObject());
  // The panel closes back to the legs from its top-right corner (the page's back button leads off the page).
  p->backButton = Btn(right, "BackButton", {404, 414}, {44, 44}, "×");  // clear of the panel's corner
  p->downloadMapBtn->onClick.AddListener([p] { p->DownloadMap(); });
  p->downloadMapBtn->gameObject()->SetActive(false);
  // Reads the detail at the moment of the tap, because a reload may have replaced it since the
  // button was built.
  p->teamBtn->onClick.AddListener([] {
    const SeriesDetailInfo* d = Series();
    if (d && seriesPageHooks.openTeamPanel) seriesPageHooks.openTeamPanel(d->mid, d->team_name);
  });
  if (auto* hub = HomeKit::Hub())
    p->refreshTeamBadgeToken_ = hub->Subscribe<UploadBadgrOkMsg>([p](const UploadBadgrOkMsg&) {
      // Unsubscribing in OnDestroy stops further messages but not a request already sent, so the
      // reply needs this handle to learn whether the page still exists.
      std::weak_ptr<engine::GameObject> alive = p->gameObject()->Handle();
      SeriesManager::Instance()->GetDetailData([p, alive] {
        if (!alive.expired()) p->SetContentRightDetailAsync();
      });
    });
  p->BindButtons();
  return p;
}

// Called once, from Build, which is why nothing is removed first; a second call would make each
// button act twice. The handlers look up the selection when pressed and do nothing if the data or
// hook they need is absent.
void SeriesDetailUI::BindButtons() {
  leftIntroduceButton->onClick.AddListener([this] { OpenIntroduce(); });
  leftRankButton->onClick.AddListener([] {
    // The flag lives in the shared SeriesManager and would keep its last value, so it is cleared
    // before the rank page is asked for. The leg's rank button does the same.
    SeriesManager::Instance()->has_integral = false;
    HomeKit::Publish(ShowSeriesPage(SerisePageType::SeriesRankUI));
  });
  leftEnrollInfoBtn->onClick.AddListener([] { HomeKit::Publish(ShowSeriesPage(SerisePageType::EnrolledInfoUI)); });
  leftPriceButton->onClick.AddListener([] {
    const SeriesDetailInfo* d = Series();
    auto* sm = SeriesManager::Instance();
    if (!d || !sm->selectedEntranceEventInfo || !seriesPageHooks.openWeb) return;
    auto* gc = GameController::manager;
    const std::string token = HttpEnvironment::Get() ? HttpEnvironment::Get()->ServerToken() : "";
    // The query is added with "?", so reward_url must not carry one of its own. Names are escaped
    // because riders and organisers may use any characters: an unescaped "A&B" would end the value
    // at "A" and start a new parameter.
    seriesPageHooks.openWeb(d->reward_url + "?tk=" + token + "&omid=" + std::to_string(d->mid) + "&name=" +
                                RequestUrl::EscapeQueryValue(sm->selectedEntranceEventInfo->name) + "&teamName=" +
                                RequestUrl::EscapeQueryValue(gc ? gc->teamName : ""),
                            {});
  });
  // Leads to the address page of the selected leg, so it sends the leg's meid where the series
  // links send mid. It shares its condition with the button's visibility in
  // SetContentRightDetailAsync: has_address.
  offlineMatchButton->onClick.AddListener([] {
    auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
    if (!leg || !leg->has_address || !seriesPageHooks.openWeb) return;
    const std::string token = HttpEnvironment::Get() ? HttpEnvironment::Get()->ServerToken() : "";
    seriesPageHooks.openWeb(leg->address_url + "?tk=" + token + "&meid=" + std::to_string(leg->meid) + "&name=" +
                                RequestUrl::EscapeQueryValue(leg->name),
                            {});
  });
  rightRankButton->onClick.AddListener([] {
    SeriesManager::Instance()->has_integral = false;
    HomeKit::Publish(ShowSeriesPage(SerisePageType::DetailRankUI));
  });
  rightIntegralButton->onClick.AddListener([this] { ShowIntegralRule(); });
  startButton->onClick.AddListener([this] { OnStartPress(); });
  backButton->onClick.AddListener([this] { keskorAnimExit(); });
}

// Lets go of what could still call into the page: the map download handlers registered under this
// pointer, the hub subscription and the tweens, whose lambdas hold this. The render textures kept
// for the rows are released here too.
void SeriesDetailUI::OnDestroy() {
  AddressableManager::RemoveDowwnloadingMapHandle(this);
  AddressableManager::RemoveDownloadMapCompleteHandle(this);
  AddressableManager::RemoveDownloadMapCancelHandle(this);
  if (auto* hub = HomeKit::Hub())
    if (refreshTeamBadgeToken_) hub->Unsubscribe(refreshTeamBadgeToken_);
  for (auto& t : tweens_)
    if (t) t->Kill();
  tweens_.clear();
  for (auto& [meid, texture] : renderTextureDic) ReleaseRenderTexture(texture);
  renderTextureDic.clear();
}

// Fills the page twice: at once from the data at hand, so it doesn't open blank, and again when
// the fresh detail arrives.
void SeriesDetailUI::OnEnable() {
  // startButton stays null until Build has made it; an enable before that has no widgets to fill.
  if (!startButton) return;
  SetStartTouchable(true);
  // The flag is normally raised by a slide's last callback. A slide killed below no longer gets
  // there, and with the flag down neither slide would ever start again.
  animFinish = true;
  for (auto& t : tweens_)
    if (t) t->Kill();
  tweens_.clear();
  // Hiding the page can cut a slide off halfway, so the two sides are put back to what pageType
  // says instead of trusting their last visibility.
  if (pageType == 2) {
    rightList->SetActive(true);
    rightDetail->SetActive(false);
  } else if (pageType == 1) {
    rightList->SetActive(false);
    rightDetail->SetActive(true);
  }
  SetContentLefttDetail();
  SetContentRightList();
  SetContentRightDetailAsync();
  // UpdateItemMethod hands out pictures only while this is true, so rows filled from here on wait
  // for the new set.
  GetRenderTextureOver = false;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetDetailData([this, alive] {
    if (alive.expired()) return;
    SetContentLefttDetail();
    SetContentRightList();
    SetContentRightDetailAsync();
    // Comes after the reload because the offer uses the series' mid and team name from the fresh
    // detail.
    OfferTeamCode();
    // The detail may come after the page was hidden again: no pictures then.
    if (gameObject()->activeInHierarchy()) GetRenderTextureAsync();
  });
}

// Returns the list to its top for the next visit and gives up the leg pictures while the page is
// hidden; OnEnable asks for them again once the detail is in.
void SeriesDetailUI::OnDisable() {
  ScrollTo(0);
  thumbnails_.Stop();
  ReleaseRenderDic();
}

// The first refresh of the start button comes after 3 seconds, later ones about a second apart,
// because taking off 1 leaves roughly 2. One frame takes off 1 at most: after a 5 second stall the
// timer goes 5, 4, 3, 2 and the button is refreshed in three frames running.
void SeriesDetailUI::Update() {
  timer += static_cast<float>(engine::Time::deltaTime());
  if (timer >= 3) {
    UpdateStartButton();
    timer -= 1;
  }
}

// Needs both the detail and the entrance record, as the cover and name come from one and the logo
// and dates from the other. With either absent the left side stays as it is.
void SeriesDetailUI::SetContentLefttDetail() {
  auto* sm = SeriesManager::Instance();
  const SeriesDetailInfo* d = Series();
  if (!d || !sm->selectedEntranceEventInfo) return;
  // Emptied first, so that the pictures of the series shown before don't stand there while the new
  // ones load.
  showImage->sprite = "";
  headImage->sprite = "";
  const std::string cover = sm->selectedEntranceEventInfo->cover, logo = d->logo;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  for (auto [url, img] : {std::pair{cover, showImage}, std::pair{logo, headImage}}) {
    if (url.empty()) continue;
    // The lambda copies the address and the image pointer because the loop variables are gone by
    // the time the download ends.
    ImageDownloader::DownloadImage(url, [alive, url = url, img = img] {
      // The handle is tested before img is used, since the image dies with the page. The tint
      // turns white only when a picture was really shown; otherwise the slot keeps its dark shade.
      if (auto picture = alive.expired() ? nullptr : ImageCache::Find(url); picture && ImageTarget::Of(img).Show(picture))
        img->color = engine::Color::White();  // the picture as it is, not tinted by the empty slot's shade
    }, {});
  }
  leftNameText->text = Util::GetLimitNumString(leftNameText, sm->selectedEntranceEventInfo->name, 259);
  leftTimeText->text = Tr("{0}～{1}", LocalTime(d->start_at, "yyyy.MM.dd"), LocalTime(d->end_at, "yyyy.MM.dd"));
  leftEnrollInfoBtn->gameObject()->SetActive(d->show_enroll == 1);
}

void SeriesDetailUI::SetContentRightList() {
  firstIndex = 0;
  ScrollTo(0);
}

// Fills the rows from leg `index` on, held so that the last row isn't scrolled past the end. With
// 6 rows and 8 legs, index 5 becomes 2 and the rows show legs 2 to 7; with fewer legs than rows it
// is 0. Also used to refill the rows in place by passing firstIndex.
void SeriesDetailUI::ScrollTo(int index) {
  const SeriesDetailInfo* d = Series();
  const int n = d ? static_cast<int>(d->seriesEventInfoList.size()) : 0;
  firstIndex = std::max(0, std::min(index, std::max(0, n - kRows)));
  for (int s = 0; s < static_cast<int>(rows_.size()); ++s) {
    SeriesDetailItem* row = rows_[static_cast<size_t>(s)];
    const int i = firstIndex + s;
    row->gameObject()->SetActive(i < n);
    // A row without a leg is hidden and drops its info, which frees the leg and makes its handlers
    // do nothing.
    if (i < n) UpdateItemMethod(row, i);
    else row->info.reset();
  }
}

// Gives one row the leg at this index. The picture is added only after the pictures are ready;
// until then the row shows its labels alone.
void SeriesDetailUI::UpdateItemMethod(SeriesDetailItem* row, int index) {
  const SeriesDetailInfo* d = Series();
  if (!d || !row || index < 0 || index >= static_cast<int>(d->seriesEventInfoList.size())) return;
  const SeriesLegPtr& leg = d->seriesEventInfoList[static_cast<size_t>(index)];
  row->SetContent(leg, [this] { SelectFromList(); });
  if (GetRenderTextureOver && leg) row->SetRawImage(GetRenderTextureByDic(leg->meid));
}

SeriesDetailItem* SeriesDetailUI::Row(int slot) const {
  return slot >= 0 && slot < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(slot)] : nullptr;
}

// The rows in use, from top to bottom. It tests activeSelf, so the result doesn't depend on
// whether the list around them is visible.
std::vector<SeriesDetailItem*> SeriesDetailUI::Rows() const {
  std::vector<SeriesDetailItem*> out;
  for (auto* r : rows_)
    if (r->gameObject()->activeSelf()) out.push_back(r);
  return out;
}

// Runs after the row has selected its leg. It raises the loading overlay, and every way out of the
// reply must take it down again.
void SeriesDetailUI::SelectFromList() {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetDetailData([this, alive] {
    // The overlay belongs to the game controller and outlives the page, so it is hidden even when
    // the page is gone.
    if (alive.expired()) return api::ApiCall::HideOverlay();
    SetContentLefttDetail();
    SetContentRightDetailAsync();
    // A tap while a slide still runs starts none: the overlay must not stay up.
    if (!animFinish || pageType == 1) return api::ApiCall::HideOverlay();
    keskorAnimEnter([] { api::ApiCall::HideOverlay(); });
  });
}

// Chooses the result line from the leg's status, type and rank; now is passed in, so the choice
// depends on the arguments alone.
std::string SeriesDetailUI::ResultLine(const api::SeriesEventInfo& leg, const SeriesDetailInfo& series, int64_t nowMs) {
  if (leg.status == 1) {
    if (leg.type == 1) return Tr("Course Grades: <color=#FFFFFF>The game hasn't started yet</color>");
    // nowMs is in milliseconds and enroll_start_at in seconds. With enroll_start_at = 2000, a
    // rider who isn't enrolled reads "No result" at 1999000 and the opening date from 2000000 on.
    if (!leg.enrolled && nowMs < series.enroll_start_at * 1000) return Tr("Course Grades: <color=#FFFFFF>No result</color>");
    return Tr("Course Grades: <color=#FFFFFF>Routes open on {0}</color>", LocalTime(leg.start_at, "yyyy.MM.dd"));
  }
  // Ranks count from 1, so 0 or less means there is none yet.
  if (leg.rank < 1) return Tr("Course Grades: <color=#FFFFFF>No result</color>");
  // A negative score is shown as zero time instead of reaching the time formatter.
  return Tr("Course Grades: <color=#FFDB14>rank<size=22>{0}</size>   </color> ({1})", leg.rank,
            Util::SecondToStringWithFormat(std::max(0.0, leg.score), "h:m:s.c"));
}

// Fills the leg panel from the selected leg. The local shared pointer keeps that leg alive
// throughout, even if the selection changes; without a selection the panel keeps its contents.
void SeriesDetailUI::SetContentRightDetailAsync() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  const SeriesDetailInfo* d = Series();
  if (!leg) return;
  const api::SeriesEventInfo& l = *leg;
  ObserverBtn->gameObject()->SetActive(!l.isfitLine);
  ObserverBtn->onClick.RemoveAllListeners();
  // The handler holds the leg this fill was made for, and the old one is removed first, so one tap
  // observes one leg.
  ObserverBtn->onClick.AddListener([this, leg] { OnObserverClick(leg); });
  inDownloading = false;
  offlineMatchButton->gameObject()->SetActive(l.has_address);
  rightNameText->text = Util::GetLimitNumString(rightNameText, l.name, 427);
  rightTimeText->text = LegTime(l);
  // Metres to kilometres with one decimal: 42195 shows as 42.2.
  distanceText->text = Tr("{0} km", Fixed1(l.distance / 1000.0));
  slopeText->text = Plain(l.avg_slope) + "%";
  climbText->text = Tr("{0} m", Plain(l.elevation));
  // Seconds to minutes: 5400 shows as 90.
  closeTimeText->text = Tr("{0} min", l.duration / 60);
  // The result line also needs the series' enrolment start, so it is left alone while there is no
  // detail.
  if (d) scoreText->text = ResultLine(l, *d, ServerNowMs());
  if (const StatusLook* s = StatusOf(l.status)) {
    startTypeText->text = Tr(s->key);
    startTypeImage->color = HomeKit::HexColor(s->tag);
    startTypeText->color = Util::ReadableOn(HomeKit::HexColor(s->text), startTypeImage->color);
  }
  rightRankText->text = Tr(l.type == 1 ? "match list" : "Route Rank");
  allowSpeedLimit->text = Tr(l.allow_speed_device ? "Speedometer allowed" : "The speedometer cannot run");
  allowSpinningDevice->text = Tr(l.allowSpinningDevice ? "Spinning device allowed" : "The spinning device cannot run");
  rightIntegralButton->gameObject()->SetActive(l.has_integral || l.has_team_integral);
  descText->text = Tr("Course description{0}", l.description);
  winText->text = Tr("MatchWinRule{0}", l.win_cond);
  CheckMap();
}

// Shows the rider's team on its button, which is hidden for a rider without one. It needs the leg
// for the country flag and the detail for the name and badge.
void SeriesDetailUI::DrawTeam() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  const SeriesDetailInfo* d = Series();
  if (!leg || !d) return;
  teamFlagObj->SetActive(leg->is_country == 1);
  teamTxt->text = d->is_team ? d->team_name : "";
  teamBtn->gameObject()->SetActive(d->is_team);
  if (!d->badge.empty()) {
    // The badge is set only if the cache already holds it; otherwise the icon stays empty, and it
    // is not fetched here.
    teamIcon->sprite = ImageCache::Find(d->badge) ? d->badge : "";
    teamIcon->color = engine::Color::White();
    teamIconBg->SetEnabled(true);
  } else {
    teamIcon->sprite = "MatchType/Group";  // a team without a badge of its own: the team symbol
    teamIcon->color = engine::Color::White();
    teamIconBg->SetEnabled(false);
  }
}

// Joins the rules the leg has, personal first. The line break belongs to the personal rule, so a
// team rule alone starts without an empty line.
std::string SeriesDetailUI::IntegralRuleText(const api::SeriesEventInfo& leg) {
  std::string text;
  if (leg.has_integral) text += Tr("个人积分规则：{0}", leg.integral_rule) + "\n";
  if (leg.has_team_integral) text += Tr("团体积分规则：{0}", leg.team_integral_rule);
  return text;
}

void SeriesDetailUI::ShowIntegralRule() {
  auto leg = SeriesManager::Instance()->selectedSeriesEventInfo;
  auto* gc = GameController::manager;
  if (!leg || !gc) return;
  const std::string content = IntegralRuleText(*leg);
  // Long rules go to the larger alert. The text is measured with the small alert's own label where
  // possible; otherwise its length in bytes decides, and as a Chinese character takes three bytes
  // in UTF-8, 67 of them (201 bytes) already count as long.
  const bool large = gc->infoConfirmAlert && gc->infoConfirmAlert->contentText
                         ? Util::GetNumString(gc->infoConfirmAlert->contentText, content) > 1130
                         : content.size() > 200;
  // If the larger alert is absent, a long text falls through to the small one.
  if (large && gc->maxConfirmAlert) {
    gc->maxConfirmAlert->ShowAlert(Tr("integration rule"), content, {}, {}, "YES", Tr("I got it"), ConfirmAlertType::Single,
                                   20, 210, false);
  } else if (gc->infoConfirmAlert) {
    gc->infoConfirmAlert->ShowWithText(Tr("integration rule"), content, {}, {}, Tr("I got it"), "NO",
                                       ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter, false, false);
  }
}

// Opens the introduction with the same query as the reward link, but also passes a callback for
// its closing, because the page must reload what the rider may have changed there.
void SeriesDetailUI::OpenIntroduce() {
  const SeriesDetailInfo* d = Series();
  auto* sm = SeriesManager::Instance();
  if (!d || !sm->selectedEntranceEventInfo || !seriesPageHooks.openWeb) return;
  auto* gc = GameController::manager;
  const std::string token = HttpEnvironment::Get() ? HttpEnvironment::Get()->ServerToken() : "";
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  seriesPageHooks.openWeb(d->desc_url + "?tk=" + token + "&omid=" + std::to_string(d->mid) + "&name=" +
                              RequestUrl::EscapeQueryValue(sm->selectedEntranceEventInfo->name) + "&teamName=" +
                              RequestUrl::EscapeQueryValue(gc ? gc->teamName : ""),
                          [this, alive] {
                            if (!alive.expired()) OnIntroduceClosed();
                          });
}

// Clears the team name sent along with the link, reloads the detail and fills the whole page
// again.
void SeriesDetailUI::OnIntroduceClosed() {
  if (auto* gc = GameController::manager) gc->teamName.clear();
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  SeriesManager::Instance()->GetDetailData([this, alive] {
    if (alive.expired()) return;
    auto* sm = SeriesManager::Instance();
    // The reload may bring new leg objects, so the selection is pointed at the fresh one, or
    // cleared if that fails. With no leg selected the page goes back to the list; if the list is
    // already showing, keskorAnimExit returns at once.
    if (sm->selectedSeriesEventInfo) {
      if (!sm->RepointSelectedLeg()) sm->Select(SeriesLegPtr{});
    } else {
      keskorAnimExit();
    }
    SetContentLefttDetail();
    SetContentRightList();
    SetContentRightDetailAsync();
    OfferTeamCode();
  });
}

// Offers to copy the team code after the rider created (1) or joined (2) a team on the web page;
// other values offer nothing.
void SeriesDetailUI::OfferTeamCode() {
  auto* gc = GameController::manager;
  if (!gc) return;
  const int recv = gc->recvTeamEnrollFromWeb;
  // Reset as soon as it is read, so one enrolment is offered once, although both OnEnable and
  // OnIntroduceClosed come here.
  gc->recvTeamEnrollFromWeb = -1;
  if ((recv != 1 && recv != 2) || !gc->infoConfirmAlert) return;
  const SeriesDetailInfo* d = Series();
  const int mid = d ? d->mid : 0;
  const std::string team = d ? d->team_name : "";
  gc->infoConfirmAlert->ShowWithText(
      "Tips", Tr(recv == 1 ? "createdteamip" : "jointeamip"),
      [mid, team] {
        if (seriesPageHooks.copyTeamCode) seriesPageHooks.copyTeamCode(mid, team);
      },
      {}, Tr("copyteamcode"), "", ConfirmAlertType::Single, 20, 160, engine::ui::TextAnchor::MiddleCenter, false, true);
}

// ---- slide animations --------------------------------------------------------------------------

void SeriesDetailUI::keskorAnimEnter(std::function<void()> callback) {
  // Slides the rows out to the left, bottom row first, and then brings the leg panel in. If a
  // slide is running or the panel is already open, it returns without calling the callback.
  if (!animFinish || pageType == 1) return;
  animFinish = false;
  std::vector<SeriesDetailItem*> rows = Rows();
  const int n = static_cast<int>(rows.size());
  const float x0 = X(rightDetail);
  // Parks the panel one width to the left while it is still hidden: 470 - 880 = -410. finish then
  // shows it there and moves it back to x0.
  SetX(rightDetail, x0 - Width(rightDetail));
  auto finish = [this, x0, callback, rows] {
    rightDetail->SetActive(true);
    rightList->SetActive(false);
    // Set before the panel moves, so that if the page is hidden during this part, OnEnable brings
    // back the panel and not the list.
    pageType = 1;
    tweens_.push_back(engine::ui::Tween::To([this] { return X(rightDetail); }, [this](float x) { SetX(rightDetail, x); },
                                            x0, detailAnimDuration)
                          ->SetEase(engine::ui::Ease::InOutCubic)
                          ->OnComplete([this, callback] {
                            // Raised before the callback, so that the callback may itself start a
                            // slide.
                            animFinish = true;
                            if (callback) callback();
                            ScrollTo(firstIndex);  // the rows back where they were
                          }));
  };
  // An empty list has no row whose end could call finish, so it is called directly.
  if (n == 0) return finish();
  const double dur = (n + 1) * 0.1 + 0.2;
  // The resting places are read before any row moves, as they are needed to put the rows back.
  std::vector<float> xs;
  for (auto* r : rows) xs.push_back(X(r->gameObject()));
  for (int i = n - 1; i >= 0; --i) {
    engine::GameObject* go = rows[static_cast<size_t>(i)]->gameObject();
    const float target = xs[static_cast<size_t>(i)] - Width(go);
    auto t = engine::ui::Tween::To([go] { return X(go); }, [go](float x) { SetX(go, x); }, target, dur)
                 ->SetEase(engine::ui::Ease::InOutCubic)
                 ->SetDelay((n - 1 - i) * 0.05);
    // Row 0 has the longest delay and the same duration as the others, so it ends last and carries
    // the finish. With 4 rows the duration is 0.7; row 3 starts at 0, row 0 at 0.15 and ends at
    // 0.85.
    if (i == 0) t->OnComplete([finish, rows, xs] {
      // The rows return to their places before finish hides the list. Left outside, they would
      // pass that position on to the next slide, which takes a row's current x as its resting
      // place.
      for (size_t k = 0; k < rows.size(); ++k) SetX(rows[k]->gameObject(), xs[k]);
      finish();
    });
    // Kept so that OnEnable and OnDestroy can kill slides that are still running.
    tweens_.push_back(t);
  }
}

// The way back: the panel leaves to the left, then the rows come in from the top down. It does
// nothing while a slide runs or when the list is already showing.
void SeriesDetailUI::keskorAnimExit() {
  if (!animFinish || pageType == 2) return;
  animFinish = false;
  const float x0 = X(rightDetail);
  tweens_.push_back(engine::ui::Tween::To([this] { return X(rightDetail); }, [this](float x) { SetX(rightDetail, x); },
                                          x0 - Width(rightDetail), detailAnimDuration)
                        ->SetEase(engine::ui::Ease::InOutCubic)
                        ->OnComplete([this, x0] {
                          rightDetail->SetActive(false);
                          rightList->SetActive(true);
                          pageType = 2;
                          // The hidden panel goes back to its resting place, because
                          // keskorAnimEnter reads the current x as the place to end at.
                          SetX(rightDetail, x0);
                          // Refills the rows at the old scroll position before Rows() counts them,
                          // so the slide covers the legs as they are now.
                          ScrollTo(firstIndex);
                          std::vector<SeriesDetailItem*> rows = Rows();
                          const int n = static_cast<int>(rows.size());
                          // Without rows there is nothing to slide in: the exit ends here.
                          if (n == 0) {
                            animFinish = true;
                            return;
                          }
                          const double dur = (n + 1) * 0.1;
                          for (int i = 0; i < n; ++i) {
                            engine::GameObject* go = rows[static_cast<size_t>(i)]->gameObject();
                            const float xi = X(go);
                            // Each row is moved out at once, not when its delay ends; otherwise
                            // later rows would stand in place and then jump away.
                            SetX(go, xi - Width(go));
                            auto t = engine::ui::Tween::To([go] { return X(go); }, [go](float x) { SetX(go, x); }, xi, dur)
                                         ->SetEase(engine::ui::Ease::InOutCubic)
                                         ->SetDelay(i * 0.1 + 0.2);
                            // The last row has the longest delay, so its end is the end of the
                            // whole slide. With 4 rows the duration is 0.5 and the delays run from
                            // 0.2 to 0.5, so taps open a leg again after 1.0.
                            if (i == n - 1) t->OnComplete([this] { animFinish = true; });
                            tweens_.push_back(t);
                          }
                        }));
}

}  // namespace quorin
