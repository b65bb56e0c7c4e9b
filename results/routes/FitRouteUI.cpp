/*
 * Shows the rider's activity-file routes as a growing list and takes one of them into a ride.
 * OnEnable clears the list and requests page 1; each reply goes through FitRouteManager, whose
 * current page AddRows appends, and OnScroll asks for the next one. A row's start fetches and
 * checks the file, has the server convert it into CompRouteDataMan, checks the devices and enters
 * the ride through the hooks. ResumeRide follows a similar path for a saved ride, without a row.
 * Replies can arrive after the page or row has gone, so callbacks test an object handle before
 * they touch members.
 */
#include "results/routes/FitRouteUI.h"
#include "foundation/Shown.h"
#include "foundation/DialogKit.h"

#include "engine/text/Texts.h"
#include <stdexcept>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "foundation/UtilUi.h"
#include "net/api/ApiCall.h"
#include "results/history/HistoryKit.h"
#include "results/routes/FitDecoder.h"
#include "results/routes/FitRouteManager.h"
#include "ride/hud/map/CompetitionElevation.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"

namespace quorin {

FitRouteUI::Hooks FitRouteUI::hooks;

namespace {

constexpr float kRowHeight = 110;

// Does nothing without a controller or its loading display, so callers need not check.
void Busy(bool on) {
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (on)
    gc->loadingUI->ShowWithText("", 0);
  else
    gc->loadingUI->Hide();
}

// The one-button dialog of this page (title "Tips", button "我知道了").
void Notice(const std::string& text) {
  auto* gc = GameController::manager;
  // Without a dialog to show it in, the text goes to the log.
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[FitRoute] ", text);
    return;
  }
  gc->infoConfirmAlert->ShowWithText("Tips", text, {}, {}, Tr("我知道了"), "NO",
                                     ConfirmAlertType::Single, 20, 160,
                                     engine::ui::TextAnchor::MiddleCenter);
}

}  // namespace

void FitRouteUI::Build() {
  using namespace HistoryKit;
  // OnEnable calls this on every showing; the widgets and their listeners must be made only once,
  // or a click would run its listener twice.
  if (built_) return;
  built_ = true;
  engine::GameObject* go = gameObject();
  PageGround(go);
  backButton = DialogKit::MakeBackButton(go, "backButton").first;
  DialogKit::MakePageTitle(go, "titleText", Tr("My routes"));
  auto* view = Group(go, "scrollRect", {0, -60}, {1400, 800});
  view->AddComponent<engine::ui::Image>()->color = engine::Color::Clear();  // takes the list's drags, unseen
  scrollRect = view->AddComponent<engine::ui::ScrollRect>();
  scrollRect->horizontal = false;
  listContainer = engine::GameObject::Create("Content", view).get();
  auto* rt = engine::ui::RectTransform::Of(listContainer);
  // Fixed to the top edge with the pivot at the top, so the list grows downwards as AddRows raises
  // its height and the rows already there keep their place.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, 0};
  scrollRect->content = rt;
  scrollRect->onValueChanged.AddListener([this](engine::Vector2 p) { OnScroll(p); });
  backButton->onClick.AddListener([this] { gameObject()->SetActive(false); });
}

void FitRouteUI::OnEnable() {
  Build();
  // AddRows places rows by the number of children, so those of the last showing have to go before
  // page 1 arrives.
  Util::DeleteChildren(listContainer);
  engine::ui::RectTransform::Of(listContainer)->sizeDelta = {0, 0};
  requestData = false;
  Request(1, false);
}

// The rows in list order; a child without a FitRouteItem is passed over.
std::vector<FitRouteItem*> FitRouteUI::Rows() const {
  std::vector<FitRouteItem*> rows;
  for (int i = 0; i < listContainer->ChildCount(); ++i)
    if (auto* row = listContainer->Child(i)->GetComponent<FitRouteItem>()) rows.push_back(row);
  return rows;
}

// Asks for one page. `clearAfter` is true for requests made by scrolling, which hold requestData
// until a second after the reply; the first page never sets that flag and so has nothing to
// release.
void FitRouteUI::Request(int page, bool clearAfter) {
  ++pagesRequested;
  // Tells the callbacks whether the page object still exists when they run.
  auto handle = gameObject()->Handle();
  auto release = [this, handle, clearAfter] {
    if (!clearAfter) return;
    // The next page may be asked for a second after this reply.
    Util::DelayExecuteWithSecond(1.0f, [this, handle] {
      if (!handle.expired()) requestData = false;
    });
  };
  api::ApiCall::Get(
      std::string(kListPath) + std::to_string(page),
      [this, handle, release](const nlohmann::json& data) -> std::string {
        engine::Log::Error("ReqFitRouteInfos===", data.dump());
        if (auto err = FitRouteManager::Instance()->ParseFitRouteData(data); !err.empty()) {
          // A refused reply releases the flag too, otherwise the list could never ask for another
          // page. No rows are added, and the manager still holds the page before, so the next drag
          // asks for the same page again.
          release();
          return err;
        }
        // The manager takes the reply even when the page is gone; only the rows need the page.
        if (!handle.expired()) AddRows();
        release();
        return "";
      },
      [release](int64_t code) {
        engine::Log::Warning("ReqFitRouteInfos Error ", code);
        release();
      });
}

// Appends the manager's current page below the rows already shown. With 20 rows present the next
// has n = 20 and its centre at -110 * 20.5 = -2255; after 20 more the content is 40 * 110 = 4400
// high.
void FitRouteUI::AddRows() {
  for (const FitRouteInfo& info : FitRouteManager::Instance()->fitRouteInfos) {
    int n = listContainer->ChildCount();
    auto* row = FitRouteItem::Create(listContainer);
    engine::ui::RectTransform::Of(row->gameObject())
        ->SetAnchoredPosition({0, -kRowHeight * (static_cast<float>(n) + 0.5f)});
    row->SetFitRouteInfo(info);
  }
  engine::ui::RectTransform::Of(listContainer)->sizeDelta = {
      0, kRowHeight * static_cast<float>(listContainer->ChildCount())};
}

void FitRouteUI::OnScroll(engine::Vector2 pos) {
  const auto& page = FitRouteManager::Instance()->pageInfo;
  // On page 2 of 3 a drag past the end asks for page 3; on page 3 nothing is left to ask for.
  // Scroll events keep coming during a drag, and requestData lets just the first one through.
  if (pos.y >= 0 || requestData || page.pageIndex >= page.totalPage) return;
  requestData = true;
  Request(page.pageIndex + 1, true);
}

FitRouteItem* FitRouteItem::Create(engine::GameObject* parent) {
  using namespace HistoryKit;
  auto go = Group(parent, "FitRouteItem", {0, 0}, {1300, kRowHeight});
  auto* row = go->AddComponent<FitRouteItem>();
  // The route, its date and where it came from in the first column; then the figures in columns
  // 150 wide, each under what it is.
  row->nameText = Label(go, "nameText", {-400, 32}, {300, 30});
  row->startTimeText = Label(go, "startTimeText", {-400, 0}, {300, 30});
  row->deviceNameText = Label(go, "deviceNameText", {-400, -32}, {300, 30});
  const char* captions[] = {"Distance", "Climb", "Calories", "Time"};
  // The captions stand at x = -150, 0, 150 and 300, the same places as the four figures below;
  // move them together.
  for (int i = 0; i < 4; ++i) {
    auto* caption = Label(go, std::string("caption") + std::to_string(i), {-150.0f + 150 * static_cast<float>(i), 18}, {140, 26});
    caption->text = Tr(captions[i]);
    caption->fontSize = 16;
    caption->color = {0.6f, 0.62f, 0.64f, 1};
  }
  row->distanceText = Label(go, "distanceText", {-150, -12}, {140, 30});
  row->elevationText = Label(go, "elevationText", {0, -12}, {140, 30});
  row->calorieText = Label(go, "calorieText", {150, -12}, {140, 30});
  row->timeText = Label(go, "timeText", {300, -12}, {140, 30});
  row->startBtn = Press(go, "startBtn", {540, 0}, {160, 70}, Tr("START"));
  row->startBtn->onClick.AddListener([row] { row->OnStart(); });
  return row;
}

void FitRouteItem::SetFitRouteInfo(const FitRouteInfo& info) {
  // A copy, because the manager's list is replaced by the next page while this row stays on
  // screen.
  _fitRouteInfo = info;
  nameText->text = info.name;
  // The distance is kept in metres and shown in kilometres: 42500 becomes 42.5.
  distanceText->text = Shown::With(HistoryKit::Fixed(info.totalDistance / 1000.0, 2), "km");
  elevationText->text = Shown::With(HistoryKit::Fixed(info.elevation, 1), "m");
  calorieText->text = Shown::With(HistoryKit::Fixed(info.cal, 1), "kcal");
  timeText->text = Util::SecondToStringWithFormat(info.time, "h:m:s");
  startTimeText->text = Util::TimeStampToTimeStr(info.startRidingTime, "yyyy.MM.dd HH:mm");
  deviceNameText->text = Tr("来自{0}", info.from);
}

// Ends a start whose conversion failed or gave unusable data, and frees the row for another press.
void FitRouteItem::DataDialog() {
  Notice(Tr("该路线数据异常，无法模拟骑行"));
  openingGame = false;
}

void FitRouteItem::OnStart() {
  // Presses are ignored while a start is already under way.
  if (openingGame) return;
  // 499 m is refused and 500 m goes on. The check comes before openingGame is set, so a refused
  // row needs no release.
  if (_fitRouteInfo.totalDistance < 500) {
    Notice(Tr("骑行记录不足500米，无法进入路线骑行\n请重新选择路线开始骑行"));
    return;
  }
  openingGame = true;
  Busy(true);
  engine::Log::Info("[FitRoute] ", _fitRouteInfo.fileUrl);
  auto handle = gameObject()->Handle();
  // The loading display and the toast do not belong to the row, so they are handled even when it
  // has gone; only the flag needs the handle.
  auto fail = [this, handle] {
    Busy(false);
    HistoryKit::Toast(Tr("fit文件下载失败,请重试"));
    engine::Log::Warning("Get Route Error");
    if (!handle.expired()) openingGame = false;
  };
  // A missing fetcher is reported to the rider like a failed download.
  if (!FitRouteUI::hooks.getFitData) {
    fail();
    return;
  }
  FitRouteUI::hooks.getFitData(
      FitRouteManager::Instance()->fitRouteCommon.sid, _fitRouteInfo.hash_file,
      _fitRouteInfo.fileUrl,
      [this, handle](const std::vector<uint8_t>& bytes) {
        // A file that is not whole is refused: it is then neither cached nor used.
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (FitError e = FitDecoder::CheckWhole(view); e != FitError::None)
          throw std::runtime_error("activity file refused: " + std::string(FitErrorName(e)));
        // Tested after the file check, so the fetcher learns of a bad file even when the row has
        // gone.
        if (handle.expired()) return;
        // The conversion starts from the main loop, not inside the fetcher's callback. The row can
        // disappear in between, hence the second test of the handle.
        engine::MainLoop::Post([this, handle] {
          if (!handle.expired()) Convert();
        });
      },
      fail);
}

void FitRouteItem::Convert() {
  auto& route = CompRouteDataMan::Instance();
  // Emptied before the request, so that CheckData judges this route's profile and not one left by
  // an earlier ride.
  route.ResetData();
  route.ResetIndex();
  Busy(false);
  // The server finds the file by its key; the downloaded bytes are not sent.
  nlohmann::json body{{"key", _fitRouteInfo.fileKey}};
  engine::Log::Info("strBuilder.ToString()", body.dump());
  auto handle = gameObject()->Handle();
  api::ApiCall::Post(
      FitRouteUI::kConvertPath, body,
      [this, handle](const nlohmann::json& data) -> std::string {
        engine::Log::Info("FetchApiData", data.dump());
        CompRouteDataMan::Instance().ParseData(data);
        if (!handle.expired())
          engine::MainLoop::Post([this, handle] {
            if (handle.expired()) return;
            if (!CompRouteDataMan::Instance().CheckData() ||
                FitRouteManager::Instance()->fitRouteCommon.lines.empty()) {
              // No profile, or no road to enter on: the ride cannot be made.
              DataDialog();
              return;
            }
            // Released before the device check, because `pass` may never be called; the rider can
            // then press START again.
            openingGame = false;
            // `enter` may run long after this callback, so it holds its own copy of the route and
            // does not use the row.
            FitRouteInfo chosen = _fitRouteInfo;
            auto enter = [chosen] {
              Busy(true);
              // Set before the hook runs: enterFitRoute is given no route and enters the selected
              // one.
              FitRouteManager::Instance()->selectFitRouteInfo = chosen;
              if (FitRouteUI::hooks.enterFitRoute) FitRouteUI::hooks.enterFitRoute([] {});
              Busy(false);
            };
            // Without an installed device check the ride is entered at once.
            if (FitRouteUI::hooks.checkDevices)
              FitRouteUI::hooks.checkDevices(MatchType::FreeRide, enter);
            else
              enter();
          });
        return "";
      },
      [this, handle](int64_t code) {
        engine::Log::Warning("Request   Code--->", code);
        if (!handle.expired()) DataDialog();
      });
}

namespace {

// The saved route's profile from the server, then the ride (or the page's data dialog).
void ConvertAndEnter(const FitRouteInfo& info) {
  // The same reset, request and check as FitRouteItem::Convert, but with no row to release and no
  // device check. The caller must already have put the route and its roads into the manager, since
  // the check below reads the roads from there.
  auto& route = CompRouteDataMan::Instance();
  route.ResetData();
  route.ResetIndex();
  api::ApiCall::Post(
      FitRouteUI::kConvertPath, nlohmann::json{{"key", info.fileKey}},
      [](const nlohmann::json& data) -> std::string {
        CompRouteDataMan::Instance().ParseData(data);
        engine::MainLoop::Post([] {
          if (!CompRouteDataMan::Instance().CheckData() || FitRouteManager::Instance()->fitRouteCommon.lines.empty()) {
            Notice(Tr("该路线数据异常，无法模拟骑行"));
            return;
          }
          if (FitRouteUI::hooks.enterFitRoute) FitRouteUI::hooks.enterFitRoute([] {});
        });
        return "";
      },
      [](int64_t code) {
        engine::Log::Warning("Request   Code--->", code);
        Notice(Tr("该路线数据异常，无法模拟骑行"));
      });
}

}  // namespace

// True means that the fetch was handed over, not that the ride was entered: a failed fetch shows
// up later as a toast and a failed conversion as a dialog.
bool FitRouteUI::ResumeRide(const FitRouteInfo& info, const FitRouteCommon& common) {
  if (!hooks.getFitData) return false;
  hooks.getFitData(
      common.sid, info.hash_file, info.fileUrl,
      [info, common](const std::vector<uint8_t>& bytes) {
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (FitError e = FitDecoder::CheckWhole(view); e != FitError::None)
          throw std::runtime_error("activity file refused: " + std::string(FitErrorName(e)));
        // The route and roads are captured by value, as the caller's references may be gone by the
        // time this runs.
        engine::MainLoop::Post([info, common] {
          auto* m = FitRouteManager::Instance();
          // The manager is changed only once the file has passed its check, so a failed fetch
          // leaves its current choice and roads alone.
          m->selectFitRouteInfo = info;
          m->fitRouteCommon = common;
          ConvertAndEnter(info);
        });
      },
      [] {
        engine::Log::Warning("Get Route Error");
        HistoryKit::Toast(Tr("fit文件读取失败,请重试"));
      });
  return true;
}

}  // namespace quorin
