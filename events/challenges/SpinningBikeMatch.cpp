/*
 * Builds and runs one competition page from code: Build lays out the widgets, then OnEnable wires
 * the buttons and starts loading. The competition reply fills the texts and pictures and, on a
 * full load, starts a second request for the class, which sets the axis numbers and gives
 * EnterRoom something to ride. The status from the reply drives the one action button. Replies,
 * dialogs and downloads can finish after the page is gone, so their callbacks test a weak handle
 * before using page members.
 */
#include "events/challenges/SpinningBikeMatch.h"
#include "foundation/DialogKit.h"

#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/storage/Paths.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"
#include "events/challenges/ChallengeManager.h"
#include "events/pages/MatchDetailUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "foundation/UtilColor.h"
#include "home/previews/ScreenshortTool.h"
#include "net/api/ApiCall.h"
#include "net/pictures/ImageCache.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {

SpinningBikeMatch* SpinningBikeMatch::Instance = nullptr;

namespace {

using json = nlohmann::json;

// The plate must be a raycast target to receive taps. Text is created only when the caller passes
// `label`; the share button passes none and adds its own.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                               engine::Vector2 size, engine::ui::Text** label = nullptr) {
  auto* go = panels::MakeBox(parent, name, pos, size, engine::Color{1, 1, 1, 0.1f});
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  auto* b = go->AddComponent<engine::ui::Button>();
  if (label) *label = panels::MakeText(go, "Text", {0, 0}, size, 22);
  return b;
}

}  // namespace

// Only a non-object is an error: a key whose value has the wrong type is treated like a missing
// key. Work goes into a local that is moved to `out` at the end.
std::string Competition::FromJson(const json& j, Competition& out) {
  if (!j.is_object()) return "competition: not an object";
  Competition c;
  auto text = [&](const char* k, std::string& v) {
    if (j.contains(k) && j[k].is_string()) v = j[k].get<std::string>();
  };
  // Reads through 64 bits so that a value too large for the field is dropped, not truncated: a
  // sign_num of 3000000000 leaves 0. A number written as 2.0 counts as a float and is dropped too.
  auto num = [&](const char* k, int32_t& v) {
    if (j.contains(k) && j[k].is_number_integer()) {
      const auto x = j[k].get<int64_t>();
      if (x >= INT32_MIN && x <= INT32_MAX) v = static_cast<int32_t>(x);
    }
  };
  text("name", c.name);
  text("start_at", c.start_at);
  text("end_at", c.end_at);
  num("sign_num", c.sign_num);
  text("content", c.content);
  num("status", c.status);
  num("permission", c.permission);
  text("sign_link", c.sign_link);
  text("poster", c.poster);
  num("mwid", c.mwid);
  text("thumb", c.thumb);
  text("cover", c.cover);
  out = std::move(c);
  return "";
}

SpinningBikeMatch* SpinningBikeMatch::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("SpinningBikeMatch", parent);
  // Tested against the destroyed flag as well as the pointer, so an instance already marked
  // destroyed does not block a new page.
  if (Instance && Instance->gameObject() && !Instance->gameObject()->destroyed()) {
    engine::GameObject::Destroy(go.get());
    return nullptr;
  }
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* p = go->AddComponent<SpinningBikeMatch>();
  PageGround::MakeGround(go.get());
  Instance = p;
  auto* g = go.get();
  p->backButton = DialogKit::MakeBackButton(g, "BackButton").first;
  // The cup's picture at the left; beside it its name, dates, riders, rules and the way in; the
  // class's cadence chart across the foot once it has come.
  p->shareButton = MakeButton(g, "ShareButton", {1716, 24}, {172, 64});
  panels::MakeText(p->shareButton->gameObject(), "Text", {0, 0}, {172, 64}, 24)->text = Tr("Share");
  p->titleText = panels::MakeText(g, "TitleText", {230, 26}, {600, 60}, 30, engine::ui::TextAnchor::MiddleLeft);
  p->matchImage = panels::MakeBox(g, "MatchImage", {80, 130}, {800, 450}, engine::Color::White(), "Cover/Placeholder")
                      ->GetComponent<engine::ui::Image>();
  p->nameText = panels::MakeText(g, "NameText", {940, 130}, {900, 60}, 36, engine::ui::TextAnchor::MiddleLeft);
  panels::MakeBox(g, "TimeIcon", {940, 214}, {32, 32}, engine::Color::White(), "MatchIcon/Clock");
  p->timeText = panels::MakeText(g, "TimeText", {984, 210}, {856, 40}, 24, engine::ui::TextAnchor::MiddleLeft);
  panels::MakeBox(g, "NumIcon", {940, 264}, {32, 32}, engine::Color::White(), "MatchType/Group");
  p->numText = panels::MakeText(g, "NumText", {984, 260}, {856, 40}, 24, engine::ui::TextAnchor::MiddleLeft);
  p->infoText = panels::MakeText(g, "InfoText", {940, 330}, {900, 160}, 22, engine::ui::TextAnchor::UpperLeft);
  p->chartImage = panels::MakeBox(g, "ChartImage", {140, 640}, {1700, 200}, engine::Color::White())
                      ->GetComponent<engine::ui::Image>();
  p->chartImage->gameObject()->SetActive(false);
  // Six labels, 36 apart from y 640 to 820, run down beside the chart, which spans 640 to 840. The
  // last is the fixed zero that SetChartText leaves alone.
  for (int i = 0; i < 6; ++i) {
    auto* t = panels::MakeText(g, "ChartText" + std::to_string(i), {80, 640.0f + 36 * i}, {50, 30}, 16);
    if (i == 5) t->text = "0";
    t->gameObject()->SetActive(false);  // the cadence axis shows with its chart
    p->chartTexts.push_back(t);
  }
  p->goButton = MakeButton(g, "GoButton", {940, 510}, {300, 70}, &p->goText);
  // Set only once every widget pointer is filled, because OnEnable returns early until then. That
  // is why OnEnable is called by hand on the next line.
  p->built_ = true;
  p->OnEnable();
  return p;
}

// Each enabling reloads the competition, and the action label goes back to the sign-up text until
// the reply sets it by status.
void SpinningBikeMatch::OnEnable() {
  if (!built_) return;
  // Listeners add up, so wiring twice would run each click handler twice after a second enable.
  if (!wired_) {
    wired_ = true;
    backButton->onClick.AddListener([this] { OnBackButtonClick(); });
    shareButton->onClick.AddListener([this] { OnShareClick(); });
    goButton->onClick.AddListener([this] { OnButtonGoClick(); });
  }
  titleText->text = Tr("Match_detail");
  goText->text = Tr("Match_apply");
  GetCompetitionData(false);
}

void SpinningBikeMatch::OnDestroy() {
  // The comparison keeps an old page that is torn down late from clearing the pointer of its
  // successor.
  if (Instance == this) Instance = nullptr;
}

// Pass false for a full load that also fetches the class, true to refresh only the competition
// after a sign-up; the class already held then stays.
void SpinningBikeMatch::GetCompetitionData(bool handleApplyStatus) {
  const std::string type = ChallengeManager::CurrentConnectMode() == ConnectMode::Bicycle ? "0" : "1";
  const std::string path = "/api/v2/match/competition/" + std::to_string(jumpToCompetitionId) + "?type=" + type;
  // Numbers the requests so that only the newest may change the page: with 1 and 2 both in flight,
  // the reply to 1 finds serial_ at 2 and stops.
  const uint64_t serial = ++serial_;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Get(
      path,
      [this, alive, serial, handleApplyStatus](const json& data) -> std::string {
        Competition c;
        if (auto err = Competition::FromJson(data, c); !err.empty()) return err;
        competition = c;
        // The handle must be tested first: serial_ is a member and cannot be read once the page is
        // gone. The static record above needs no page, so it is written before this test.
        if (alive.expired() || serial != serial_) return "";
        _competition = c;
        setCompetitonInfo(_competition);
        if (!handleApplyStatus) GetStepData(c.mwid, true);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Competition] not loaded: ", code); });
}

// Does nothing unless `isMusic` is true. The reply is parsed into a fresh object that replaces
// _musicWorkout only on success, so a failed parse leaves the earlier class in place.
void SpinningBikeMatch::GetStepData(int workoutId, bool isMusic) {
  if (!isMusic) return;
  auto w = std::make_shared<MusicWorkout>();
  w->id = workoutId;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Get(
      "/api/v2/match/workout/music/" + std::to_string(workoutId),
      [this, alive, w](const json& data) -> std::string {
        TrainingMan* tm = TrainingMan::Instance();
        if (!tm) return "competition: no workout library";
        if (tm->ParseOneMusicWorkout(w, data) != 0) return "competition class: " + tm->lastError;
        if (alive.expired()) return "";
        _musicWorkout = w;
        SetChartText(*w);
        return "";
      },
      [](int64_t code) { engine::Log::Warning("[Competition] class not loaded: ", code); });
}

void SpinningBikeMatch::setCompetitonInfo(const std::optional<Competition>& c) {
  if (!c) return;
  nameText->text = c->name;
  timeText->text = c->start_at + " – " + c->end_at;  // the span as the other pages write it
  std::string num = Tr("Match_apply_number");
  // Fills the first placeholder only: "{0} riders" with 12 gives "12 riders". A translation
  // without the placeholder is shown as it is.
  if (auto at = num.find("{0}"); at != std::string::npos) num.replace(at, 3, std::to_string(c->sign_num));
  numText->text = num;
  infoText->text = c->content;
  // With an empty cover address the placeholder picture stays; with an empty thumb the chart and
  // its axis stay as they were.
  if (!c->cover.empty()) engine::StartDetached(ImageCache::DownloadImage(c->cover, ImageTarget::Of(matchImage)));
  if (!c->thumb.empty()) ShowChartImage(c->thumb);
  status = c->status;
  // The page's action on the accent while it can be taken, a faint plate while it cannot.
  auto set = [this](const char* key, bool enabled) {
    goText->text = Tr(key);
    goButton->SetInteractable(enabled);
    if (auto* plate = goButton->gameObject()->GetComponent<engine::ui::Image>())
      plate->color = enabled ? Util::AccentColor() : engine::Color{1, 1, 1, 0.1f};
  };
  // An unknown status leaves the button's label and state untouched, and OnButtonGoClick ignores
  // it.
  switch (status) {
    case 0: set("Match_apply", true); break;
    case 1: set("Match_applied", false); break;
    case 2: set("Match_enter", true); break;
    case 3: set("Match_end", false); break;
    case 4: set("Match_no_apply", false); break;
    default: break;
  }
}

void SpinningBikeMatch::ShowChartImage(const std::string& address) {
  engine::ui::Image* image = chartImage;
  std::vector<engine::ui::Text*> axis = chartTexts;
  // Chart and axis appear together, once the picture has come. SetChartText may run before or
  // after this, since it only writes texts.
  engine::StartDetached(ImageCache::DownloadImage(address, ImageTarget::Of(image), [image, axis] {
    image->color = engine::Color::White();
    image->gameObject()->SetActive(true);
    for (auto* label : axis) label->gameObject()->SetActive(true);
  }));
}

// A peak of 93.7 is cut to 93 and the step is 93 / 5 = 18, so the labels read 93, 75, 57, 39, 21
// above the fixed 0. No steps, or null ones only, give zeros; a peak below 5 gives step 0 and
// repeats itself.
void SpinningBikeMatch::SetChartText(const Workout& w) {
  float highest = 0;
  for (const auto& step : w.stepList)
    if (step && step->targetCadence > highest) highest = step->targetCadence;
  const int m = static_cast<int>(highest);
  // Written as i + 1 < size because size() - 1 would wrap to a huge number on an empty list.
  for (size_t i = 0; i + 1 < chartTexts.size(); ++i)
    chartTexts[i]->text = std::to_string(m - (m / 5) * static_cast<int>(i));
}

// status starts at -1, so a tap before the first reply does nothing.
void SpinningBikeMatch::OnButtonGoClick() {
  if (status == 2) {
    EnterRoom();
  } else if (status == 0 && _competition) {
    // Only an http(s) address opens in the browser.
    if (!Util::OpenURL(_competition->sign_link))
      engine::Log::Warning("[Competition] the sign-up link was not opened: ", _competition->sign_link);
    ShowTipDialog();
  }
}

// Sign-up happens in the browser, so the page cannot see its result. Both answers therefore run
// the same reload, and the status in the reply decides what the button shows.
void SpinningBikeMatch::ShowTipDialog() {
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  engine::ui::Tween::DelayedCall(0.5, [this, alive] {
    auto* gc = GameController::manager;
    if (alive.expired() || !gc || !gc->infoConfirmAlert) return;
    // Checks the handle again, since the alert belongs to the controller and may be answered after
    // the page has closed.
    auto reload = [this, alive] {
      if (!alive.expired()) GetCompetitionData(true);
    };
    gc->infoConfirmAlert->ShowWithText("Tips", Tr("Match_apply_already"), reload,
                                       reload, "Match_apply_yes", "Match_apply_no");
  })->SetLink(gameObject());
}

void SpinningBikeMatch::EnterRoom() {
  auto* gc = GameController::manager;
  // The class comes from its own request, so status can already be 2 while _musicWorkout is still
  // null.
  if (!gc || !_musicWorkout) {
    engine::Log::Warning("[Competition] the class is not loaded: nothing to enter");
    return;
  }
  // Only in spinning-bike mode does a zero spinAbility stop the entry and bring up the test
  // warning; other modes go straight in.
  if (ChallengeManager::CurrentConnectMode() == ConnectMode::SpinningBike && gc->userInfo.spinAbility == 0) {
    if (auto* ability = SportsAbilityUI::Ensure()) ability->Show(SportsAbilityUI::SportsTestWarn, {});
    return;
  }
  ChallengeManager::EnterSpinWorkout(_musicWorkout, [] {
    if (ChallengeManager::hooks.competitionRideEntered) ChallengeManager::hooks.competitionRideEntered();
  });
}

// For user id 7 and file name a.png the result is <data folder>/7/a.png. Without a controller
// there is no id to build the folder from, so the result is empty too.
std::string SpinningBikeMatch::PosterPath(const std::string& posterUrl) {
  auto* gc = GameController::manager;
  const std::string file = posterUrl.empty() ? "" : MatchDetailUI::PosterFileName(posterUrl);
  if (!gc || file.empty()) return "";
  return (std::filesystem::path(engine::Paths::PersistentDataPath()) / std::to_string(gc->userInfo.id) / file)
      .string();
}

// Shares the stored poster if there is one, otherwise downloads it to that same path first, so
// later taps need no network.
void SpinningBikeMatch::OnShareClick() {
  if (!_competition) return;
  const std::string path = PosterPath(_competition->poster);
  if (path.empty()) return;
  auto share = [](const std::string& p) {
    if (shareFile) shareFile(p);
    else ShareUtils::ShareImgByFileName(p, nullptr);
  };
  // The error_code overloads report trouble without throwing; a file that cannot be examined falls
  // through to the download.
  std::error_code ec;
  // An empty file is what an interrupted download leaves: it is fetched again, not shared.
  if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec) {
    share(path);
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Blocks a second tap from starting another download into the same file. The reply enables the
  // button again on success and failure alike.
  shareButton->SetInteractable(false);
  if (auto* gc = GameController::manager; gc && gc->loadingUI)
    gc->loadingUI->ShowWithText(Tr("Downloading"), 0);
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  engine::WebRequest::Request req;
  req.url = _competition->poster;  // no token: the poster may live on any host
  req.downloadPath = path;
  engine::WebRequest::Send(req, [this, alive, path, share](const engine::WebRequest::Response& r) {
    // Runs before the handle test because the overlay is not part of the page and would otherwise
    // stay up after the page closed.
    api::ApiCall::HideOverlay();
    if (!alive.expired()) shareButton->SetInteractable(true);
    if (!r.Ok()) {
      std::error_code ec;
      // A partial file has a size above zero, so the next tap would take it for the finished
      // poster if it stayed.
      std::filesystem::remove(path, ec);
      engine::Log::Warning("[Competition] poster download failed: ", r.error.empty() ? std::to_string(r.status) : r.error);
      api::ApiCall::Toast(Tr("Download fail"));
      return;
    }
    // If the page has closed meanwhile, nothing is shared, but the file is kept for the next time.
    if (!alive.expired()) share(path);
  });
}

void SpinningBikeMatch::OnBackButtonClick() {
  if (UIManager::instance) UIManager::instance->DestoryPage(UIPageType::SpinningBikeMatch);
}

}  // namespace quorin
