/*
 * Makes a picture card of a ride's electric energy, the CO2 figure derived from it and the ride's
 * main numbers, then captures and shares it. Create builds the widgets, and one of the two
 * SetContent overloads fills them, from the ride in progress or from a saved record.
 * StartScreenhot then captures the screen area between two corner markers and hands the file on
 * for sharing, and Share_OnComplete reports the result. Most outside values come through optional
 * hooks and sources, with a fallback where one is not installed.
 */
#include "results/share/EcoShareUI.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "home/previews/IndexPlayer.h"
#include "home/previews/ScreenshortTool.h"
#include "results/finish/GameResultUI.h"
#include "net/http/Telemetry.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "results/finish/ResultWidgets.h"
#include "results/history/ActivityRecordManager.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "records/upload/RecordUploadMan.h"

namespace quorin {
using engine::Log;

EcoShareUI::Hooks EcoShareUI::hooks;

namespace {
constexpr int kUiLayer = 5;

// Positions an object, puts it on the card's layer and hands it back, so that creating and placing
// fit into one expression.
engine::GameObject* Place(engine::GameObject* go, engine::Vector2 at, engine::Vector2 size) {
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(at);
  go->layer = kUiLayer;
  return go;
}

engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 at,
                        int size) {
  auto* t = ResultWidgets::MakeText(parent, name);
  // 420 wide suits a line of its own; Build narrows the texts that stand side by side.
  Place(t->gameObject(), at, {420, 50});
  t->fontSize = size;
  t->color = {1, 1, 1, 1};
  return t;
}
}  // namespace

EcoShareUI* EcoShareUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("EcoShareUI", parent);
  go->AddComponent<engine::ui::Canvas>()->sortingOrder = 50;
  go->layer = kUiLayer;
  auto* card = go->AddComponent<EcoShareUI>();
  // Built at once, so SetContent can be called on the returned card straight away.
  card->Build();
  return card;
}

void EcoShareUI::Build() {
  // The energy text doubles as the sign that the card is already built.
  if (electricEnergyText) return;
  auto* root = gameObject();
  // The card: a green panel 480 x 760 in the middle of the screen, markers at its corners.
  auto* panel = ResultWidgets::MakeImage(root, "Card");
  Place(panel->gameObject(), {0, 0}, {480, 760});
  panel->color = {0.06f, 0.42f, 0.25f, 1};
  // The markers sit at half the panel's size, 480 / 2 = 240 and 760 / 2 = 380, in opposite
  // corners. StartScreenhot cuts the picture out between them, so a change to the panel's size or
  // place has to be made here too.
  screentop = Place(ResultWidgets::MakeObject(root, "screentop", {2, 2}), {-240, 380}, {2, 2});
  screenbottom =
      Place(ResultWidgets::MakeObject(root, "screenbottom", {2, 2}), {240, -380}, {2, 2});
  userNameText = Label(root, "UserNameText", {0, 320}, 28);
  gameNameText = Label(root, "GameNameText", {0, 280}, 22);
  startTimeText = Label(root, "StartTimeText", {0, 245}, 20);
  rawImage = Place(ResultWidgets::MakeObject(root, "RawImage"), {0, 130}, {200, 160})
                 ->AddComponent<engine::ui::RawImage>();
  electricEnergyText = Label(root, "ElectricEnergyText", {0, 20}, 48);
  co2Text = Label(root, "Co2Text", {0, -40}, 30);
  treeObj = Place(ResultWidgets::MakeObject(root, "TreeObj"), {0, -90}, {420, 40});
  treeIcon = Place(ResultWidgets::MakeObject(treeObj, "TreeIcon"), {-190, 0}, {36, 36});
  treeIcon->AddComponent<engine::ui::Image>()->color = {0.55f, 0.85f, 0.3f, 1};
  treeText = Label(treeObj, "TreeText", {20, 0}, 22);
  curAvatarIamge = ResultWidgets::MakeImage(root, "CurAvatarIamge");
  Place(curAvatarIamge->gameObject(), {-180, 320}, {64, 64});
  // Takes the same place as musicObj below; SetContent switches on one of the two.
  otherObj = Place(ResultWidgets::MakeObject(root, "OtherObj"), {0, -250}, {440, 220});
  distanceText = Label(otherObj, "DistanceText", {-145, 75}, 22);
  climbText = Label(otherObj, "ClimbText", {0, 75}, 22);
  ifText = Label(otherObj, "IfText", {145, 75}, 22);
  tssText = Label(otherObj, "TssText", {-145, 25}, 22);
  kcalText = Label(otherObj, "KcalText", {0, 25}, 22);
  totalTimeText = Label(otherObj, "TotalTimeText", {145, 25}, 22);
  wkgText = Label(otherObj, "WkgText", {-145, -25}, 22);
  npText = Label(otherObj, "NpText", {0, -25}, 22);
  apText = Label(otherObj, "ApText", {145, -25}, 22);
  // The columns are 145 apart, so Label's 420 would make neighbours overlap; 140 fits.
  for (auto* t : {distanceText, climbText, ifText, tssText, kcalText, totalTimeText, wkgText, npText, apText})
    engine::ui::RectTransform::Of(t->gameObject())->sizeDelta = {140, 50};
  musicObj = Place(ResultWidgets::MakeObject(root, "MusicObj"), {0, -250}, {440, 220});
  totalScoreText = Label(musicObj, "TotalScoreText", {0, 75}, 30);
  powerScoreText = Label(musicObj, "PowerScoreText", {-140, 25}, 22);
  heartScoreText = Label(musicObj, "HeartScoreText", {0, 25}, 22);
  cadenceScoreText = Label(musicObj, "CadenceScoreText", {140, 25}, 22);
  cadenceHoldText = Label(musicObj, "CadenceHoldText", {-140, -25}, 22);
  completionText = Label(musicObj, "CompletionText", {0, -25}, 22);
  musicTimeText = Label(musicObj, "MusicTimeText", {140, -25}, 22);
  caloryText = Label(musicObj, "CaloryText", {-140, -75}, 22);
  rankGo = Place(ResultWidgets::MakeObject(musicObj, "RankGo"), {100, -75}, {200, 40});
  rankText = Label(rankGo, "RankText", {0, 0}, 22);
  // These columns are exactly 140 apart, so their texts just touch. The total score and the rank
  // have room of their own and keep Label's width.
  for (auto* t : {powerScoreText, heartScoreText, cadenceScoreText, cadenceHoldText, completionText, musicTimeText,
                  caloryText})
    engine::ui::RectTransform::Of(t->gameObject())->sizeDelta = {140, 50};
}

void EcoShareUI::ShowAvatar() {
  // Without the hook the id is empty, and it is still passed on.
  std::string aid = hooks.avatarId ? hooks.avatarId() : "";
  try {
    if (hooks.setAvatar) hooks.setAvatar(curAvatarIamge, aid);
    else AvatarDownload::SetAvatarImage(ImageTarget::Of(curAvatarIamge), aid);
  } catch (const std::exception& e) {
    Log::Warning("[EcoShare] the avatar could not be shown: ", e.what());
    curAvatarIamge->SetSprite(defaultSp);
  }
}

// Fills the energy line, the CO2 derived from it and the tree line. `wh` has to be in watt hours
// already, as nothing is converted here; `unit` is only the text appended to the number.
void EcoShareUI::ShowEnergy(float wh, const char* unit) {
  electricEnergyText->SetText(ResultText::Format(wh, 2) + unit);
  float co2 = Util::GetCo2(wh);
  co2Text->SetText(ResultText::Format(co2, 2) + "g");
  // Exactly 50 g still hides the tree line. Its text is then left as it was, which does not show
  // because all three objects are switched off.
  bool trees = co2 > 50;
  if (trees) treeText->SetText(Util::ConvertToTreeSequestration(co2));
  for (engine::GameObject* go : {treeText->gameObject(), treeObj, treeIcon}) go->SetActive(trees);
}

std::string EcoShareUI::StartTimeText(int64_t ms) {
  // Whole seconds are enough, since the text ends with the minutes.
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm lt{};
  // Local time of the machine, written into our own struct and not into the shared one that
  // localtime uses.
  localtime_r(&t, &lt);
  // tm counts months from 0 and years from 1900, hence the + 1 and + 1900: January has tm_mon 0
  // and is printed as 01.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d.%02d.%02d %02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1,
                lt.tm_mday, lt.tm_hour, lt.tm_min);
  return buf;
}

// Fills the card from the ride in progress. Each source may be missing, and its figure then falls
// back to zero, an empty text or "--", so the card can be shown at any time.
void EcoShareUI::SetContent() {
  auto& src = ResultSources::Get();
  startTimeText->SetText(StartTimeText(hooks.startTimeMs ? hooks.startTimeMs() : 0));
  gameNameText->SetText(hooks.gameName ? hooks.gameName() : "");
  userNameText->SetText(hooks.nickname ? hooks.nickname() : "");
  ShowAvatar();
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  auto* live = const_cast<RidingStatusData*>(stats);
  auto scores = hooks.musicScores ? hooks.musicScores() : std::nullopt;
  // Whether a score list exists decides the layout, not its length: an empty list still gives the
  // music block, filled with "--".
  musicObj->SetActive(scores.has_value());
  otherObj->SetActive(!scores.has_value());
  const float ridingTime = src.totalRidingTime ? src.totalRidingTime() : 0;
  if (scores) {
    // Missing scores show "--" rather than reading past the list.
    auto score = [&](size_t i) {
      return i < scores->size() ? std::to_string((*scores)[i]) : std::string("--");
    };
    // The live list runs total, power, heart, cadence, hold, completion. A saved record's Scores
    // are ordered differently, so the two overloads cannot share these indexes.
    totalScoreText->SetText(score(0));
    powerScoreText->SetText(score(1));
    heartScoreText->SetText(score(2));
    cadenceScoreText->SetText(score(3));
    cadenceHoldText->SetText(score(4));
    completionText->SetText(score(5) + "%");
    musicTimeText->SetText(Util::SecondToStringWithFormat(ridingTime, "h:m:s"));
    caloryText->SetText(ResultText::Format(stats ? stats->calorie : 0, 1));
  } else {
    sync_messages::UserInfo user = src.user ? src.user() : sync_messages::UserInfo{};
    const float np = src.np ? src.np() : 0;
    const float ap = live ? live->AvgPower(false) : 0;
    distanceText->SetText(ResultText::Format((src.distance ? src.distance() : 0) / 1000, 1));
    climbText->SetText(ResultText::Format(stats ? stats->totalElevation : 0, 1));
    // Without an FTP the result is 0 instead of a division by zero. An np of 200 with an FTP of
    // 250 gives 0.80.
    ifText->SetText(ResultText::Format(user.FTP > 0 ? np / user.FTP : 0, 2));
    // The ride record's TSS; "0.0" when there is none to read.
    RecordUploadMan* uploads = src.uploads ? src.uploads() : nullptr;
    if (uploads && uploads->ridingRecord) tssText->SetText(ResultText::Format(uploads->ridingRecord->TSS, 2));
    else tssText->SetText("0.0");
    kcalText->SetText(ResultText::Format(stats ? stats->calorie : 0, 1));
    const bool explore = src.matchType && src.matchType() == MatchType::ExploreFreeRide;
    // An explore ride takes its time from the ride's statistics and shows it as h:m:s; the other
    // modes use the total riding time in another format.
    totalTimeText->SetText(explore ? Util::SecondToStringWithFormat(stats ? stats->ridingTime : 0, "h:m:s")
                                   : Util::SecondToStringWithFormat(ridingTime, "m:s:c"));
    // Guarded like the FTP above: 210 at a weight of 70 gives 3.0, and an unknown weight gives 0.
    wkgText->SetText(ResultText::Format(user.weight > 0 ? ap / user.weight : 0, 1));
    npText->SetText(ResultText::Format(stats ? stats->NP : 0, 1));
    apText->SetText(ResultText::Format(ap, 1));
  }
  // The finish page's rider picture, once it is drawn.
  if (GameResultUI* page = GameResultUI::Current()) page->SetRenderTexture(rawImage);
  // Divided by 60 to reach the watt hours that ShowEnergy expects: a total of 6000 becomes 100.
  ShowEnergy((stats ? stats->TotalElectricEnergy() : 0) / 60.0f, "W·h");
}

// Fills the card from a saved record. The record is taken by non-const reference because its
// energy field may be filled in below, and the caller sees that change.
void EcoShareUI::SetContent(RecordDetailInfo& info) {
  startTimeText->SetText(StartTimeText(info.StartTime));
  gameNameText->SetText(info.Name);
  userNameText->SetText(hooks.nickname ? hooks.nickname() : "");
  ShowAvatar();
  // Zero counts as not recorded, and the record's other energy value is used in its place.
  if (info.useElectric4Rec == 0) info.useElectric4Rec = info.useElectric;
  IndexPlayer::ShowCameraPicture(rawImage);  // the home rider, when its figure draws
  // A record has no separate sign for a score list as a live ride does, so its mode decides the
  // layout.
  const bool music = ActivityRecordManager::IsOfMode(info.Type, MatchType::MusicWorkout) ||
                     ActivityRecordManager::IsOfMode(info.Type, MatchType::MusicTeam) ||
                     ActivityRecordManager::IsOfMode(info.Type, MatchType::MusicMatch);
  musicObj->SetActive(music);
  otherObj->SetActive(!music);
  if (music) {
    // No rank is written for a saved record, so the line is hidden.
    rankGo->SetActive(false);
    auto score = [&](size_t i) {
      return i < info.Scores.size() ? std::to_string(info.Scores[i]) : std::string("--");
    };
    // The total has a field of its own here, and Scores starts with the cadence: 0 is cadence, 1
    // power and 2 heart.
    totalScoreText->SetText(std::to_string(info.TotalScore));
    powerScoreText->SetText(score(1));
    heartScoreText->SetText(score(2));
    cadenceScoreText->SetText(score(0));
    cadenceHoldText->SetText(std::to_string(info.CadenceHits));
    completionText->SetText(std::to_string(info.CompletionDegree) + "%");
    musicTimeText->SetText(Util::SecondToStringWithFormat(info.Time, "h:m:s"));
    caloryText->SetText(ResultText::Format(info.Calorie, 1));
  } else {
    distanceText->SetText(ResultText::Format(info.Distance / 1000, 1));
    climbText->SetText(ResultText::Format(info.Elevation, 1));
    ifText->SetText(ResultText::Format(info.If, 2));
    tssText->SetText(ResultText::Format(info.Tss, 2));
    kcalText->SetText(ResultText::Format(info.Calorie, 1));
    totalTimeText->SetText(Util::SecondToStringWithFormat(info.Time, "m:s:c"));
    wkgText->SetText(ResultText::Format(info.WKG, 1));
    npText->SetText(ResultText::Format(info.Np, 1));
    apText->SetText(ResultText::Format(info.Ap, 1));
  }
  // The record's value goes in as it is, without the division by 60 that the live total needs.
  ShowEnergy(info.useElectric4Rec, "w·h");
}

// The centre of a marker in screen pixels, with y turned round to count from the top. On a 1920 x
// 1080 canvas shown at 3840 x 2160, a centre at (720, 920) becomes (720 * 2, (1080 - 920) * 2) =
// (1440, 320).
engine::Vector2 EcoShareUI::GetScreenPoint(engine::GameObject* marker) {
  engine::Rect r = engine::ui::RectTransform::WorldRectOf(marker);
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  // An empty canvas side counts as 1, which avoids a division by zero.
  float sx = engine::ScreenCapture::screenWidth() / (screen.width > 0 ? screen.width : 1);
  float sy = engine::ScreenCapture::screenHeight() / (screen.height > 0 ? screen.height : 1);
  return {(r.x + r.width / 2) * sx, (screen.height - (r.y + r.height / 2)) * sy};
}

engine::Task<void> EcoShareUI::StartScreenhot() {
  // The camera is made on the first capture and kept; later captures only switch it on again.
  if (!screenCamera) {
    auto cam = engine::GameObject::Create("EcoShareCamera", gameObject());
    co_await engine::NextFrame();
    cam->layer = kUiLayer;
    screenCamera = cam->AddComponent<engine::render::Camera>();
    screenCamera->depth = -100;
  } else {
    screenCamera->gameObject()->SetActive(true);
  }
  co_await engine::NextFrame();
  ScreenshortTool::StartAShareFollow();
  engine::Vector2 a = GetScreenPoint(screentop), b = GetScreenPoint(screenbottom);
  // Taking the minimum and the absolute difference gives a proper rectangle whichever marker is
  // further left or higher. Corners at (1440, 320) and (2400, 1840) give a size of 960 x 1520, the
  // 480 x 760 card at twice its size.
  engine::Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                    std::abs(a.y - b.y)};
  Log::Info("xMin==", rect.x, " yMin==", rect.y, " width==", rect.width, " height==", rect.height);
  // Taken before the capture; the same name is then looked for, remembered and shared.
  std::string file = ScreenshortTool::FileName();
  co_await ScreenshortTool::ScreenCaptureCamera(screenCamera, rect, nullptr);
  std::error_code ec;
  // The error_code form does not throw, and a path that cannot be read counts as not written.
  // Nothing is shared then, and sharedFile keeps its earlier value.
  if (!std::filesystem::is_regular_file(file, ec)) {
    Log::Warning("[EcoShare] the card picture was not written");
    co_return;
  }
  sharedFile = file;
  ShareUtils::ShareImgByFileName(file, [this] { Share_OnComplete(); });
  // Switched off, not destroyed, so the next capture takes the shorter branch above.
  screenCamera->gameObject()->SetActive(false);
}

// Reports the finished share as a button event, through the hook when one is installed and
// otherwise through Telemetry. The channel is "Linux" unless the platform hook names another.
void EcoShareUI::Share_OnComplete() {
  std::string body =
      nlohmann::json{{"ui", "EcoShareUI"}, {"channel", hooks.platform ? hooks.platform() : "Linux"}}
          .dump();
  if (hooks.buttonEvent)
    hooks.buttonEvent("NSShareResultCallback", "OnShareCompleted", body);
  else
    Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted", body);
}

}  // namespace quorin
