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
#include "home/previews/ScreenshortTool.h"
#include "net/http/Telemetry.h"
#include "results/finish/ResultMath.h"
#include "results/finish/ResultSources.h"
#include "results/finish/ResultText.h"
#include "results/finish/ResultWidgets.h"

namespace quorin {
using engine::Log;

EcoShareUI::Hooks EcoShareUI::hooks;

namespace {
constexpr int kUiLayer = 5;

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
  card->Build();
  return card;
}

void EcoShareUI::Build() {
  if (electricEnergyText) return;
  auto* root = gameObject();
  // The card: a green panel 480 x 760 in the middle of the screen, markers at its corners.
  auto* panel = ResultWidgets::MakeImage(root, "Card");
  Place(panel->gameObject(), {0, 0}, {480, 760});
  panel->color = {0.06f, 0.42f, 0.25f, 1};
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
  otherObj = Place(ResultWidgets::MakeObject(root, "OtherObj"), {0, -240}, {440, 200});
  distanceText = Label(otherObj, "DistanceText", {-110, 60}, 24);
  climbText = Label(otherObj, "ClimbText", {110, 60}, 24);
  kcalText = Label(otherObj, "KcalText", {-110, 10}, 24);
  totalTimeText = Label(otherObj, "TotalTimeText", {110, 10}, 24);
  npText = Label(otherObj, "NpText", {-110, -40}, 24);
  apText = Label(otherObj, "ApText", {110, -40}, 24);
  musicObj = Place(ResultWidgets::MakeObject(root, "MusicObj"), {0, -240}, {440, 200});
  totalScoreText = Label(musicObj, "TotalScoreText", {0, 60}, 30);
  powerScoreText = Label(musicObj, "PowerScoreText", {-140, 10}, 22);
  heartScoreText = Label(musicObj, "HeartScoreText", {0, 10}, 22);
  cadenceScoreText = Label(musicObj, "CadenceScoreText", {140, 10}, 22);
  cadenceHoldText = Label(musicObj, "CadenceHoldText", {-80, -40}, 22);
  completionText = Label(musicObj, "CompletionText", {80, -40}, 22);
}

std::string EcoShareUI::StartTimeText(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm lt{};
  localtime_r(&t, &lt);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d.%02d.%02d %02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1,
                lt.tm_mday, lt.tm_hour, lt.tm_min);
  return buf;
}

void EcoShareUI::SetContent() {
  auto& src = ResultSources::Get();
  startTimeText->SetText(StartTimeText(hooks.startTimeMs ? hooks.startTimeMs() : 0));
  gameNameText->SetText(hooks.gameName ? hooks.gameName() : "");
  userNameText->SetText(hooks.nickname ? hooks.nickname() : "");
  const RidingStatusData* stats = src.stats ? src.stats() : nullptr;
  auto scores = hooks.musicScores ? hooks.musicScores() : std::nullopt;
  musicObj->SetActive(scores.has_value());
  otherObj->SetActive(!scores.has_value());
  if (scores) {
    // Missing scores show "--" rather than reading past the list.
    auto score = [&](size_t i) {
      return i < scores->size() ? std::to_string((*scores)[i]) : std::string("--");
    };
    totalScoreText->SetText(score(0));
    powerScoreText->SetText(score(1));
    heartScoreText->SetText(score(2));
    cadenceScoreText->SetText(score(3));
    cadenceHoldText->SetText(score(4));
    completionText->SetText(score(5) + "%");
  } else {
    distanceText->SetText(ResultText::Format((src.distance ? src.distance() : 0) / 1000, 1));
    climbText->SetText(ResultText::Format(stats ? stats->totalElevation : 0, 1));
    kcalText->SetText(ResultText::Format(stats ? stats->calorie : 0, 1));
    totalTimeText->SetText(
        Util::SecondToStringWithFormat(src.totalRidingTime ? src.totalRidingTime() : 0, "m:s:c"));
    npText->SetText(ResultText::Format(stats ? stats->NP : 0, 1));
    apText->SetText(
        ResultText::Format(stats ? const_cast<RidingStatusData*>(stats)->AvgPower(false) : 0, 1));
  }
  float wh = (stats ? stats->TotalElectricEnergy() : 0) / 60.0f;
  electricEnergyText->SetText(ResultText::Format(wh, 2) + "W·h");
  float co2 = Util::GetCo2(wh);
  co2Text->SetText(ResultText::Format(co2, 2) + "g");
  bool trees = co2 > 50;
  if (trees) treeText->SetText(Util::ConvertToTreeSequestration(co2));
  for (engine::GameObject* go : {treeText->gameObject(), treeObj, treeIcon}) go->SetActive(trees);
}

engine::Vector2 EcoShareUI::GetScreenPoint(engine::GameObject* marker) {
  engine::Rect r = engine::ui::RectTransform::WorldRectOf(marker);
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  float sx = engine::ScreenCapture::screenWidth() / (screen.width > 0 ? screen.width : 1);
  float sy = engine::ScreenCapture::screenHeight() / (screen.height > 0 ? screen.height : 1);
  return {(r.x + r.width / 2) * sx, (screen.height - (r.y + r.height / 2)) * sy};
}

engine::Task<void> EcoShareUI::StartScreenhot() {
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
  engine::Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                    std::abs(a.y - b.y)};
  Log::Info("xMin==", rect.x, " yMin==", rect.y, " width==", rect.width, " height==", rect.height);
  std::string file = ScreenshortTool::FileName();
  co_await ScreenshortTool::ScreenCaptureCamera(screenCamera, rect, nullptr);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    Log::Warning("[EcoShare] the card picture was not written");
    co_return;
  }
  sharedFile = file;
  ShareUtils::ShareImgByFileName(file, [this] { Share_OnComplete(); });
  screenCamera->gameObject()->SetActive(false);
}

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
